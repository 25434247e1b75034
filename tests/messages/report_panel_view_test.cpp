// The report panel's controls in a frame like the main window's P_rep: their design state,
// C_rep enabled by the program reader, the switch, the list and the grid, and Timer6.
#include "messages/ui/report_panel_view.h"

#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"
#include "widgets/twips.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

namespace report_panel_view_test {

using namespace kavo;

// Makes the page the server hands out: one table row with a cell per entry, in Big5. The texts go
// in unescaped, so they must hold no markup, and they must be encodable in Big5 because the result
// is unwrapped without a check.
QByteArray view_page(const QStringList& cells) {
    QString html = QStringLiteral("<table><tr>");
    for (const QString& c : cells) html += QStringLiteral("<td>") + c + QStringLiteral("</td>");
    return *CodePage::big5().encode(html + QStringLiteral("</tr></table>"));
}

// The values of a report travel in one cell, joined by carets: numbered(3) gives 1^2^3.
QString numbered(int count) {
    QStringList v;
    for (int i = 1; i <= count; ++i) v << QString::number(i);
    return v.join(u'^');
}

class ReportPanelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        frame.resize(261, 500);
        ReportPanelViewSetup s;
        s.panel.server_base1 = [this] { return server.base(); };
        s.panel.data_site = server.base();
        s.panel.loaded_program_name = [] { return QStringLiteral("demo"); };
        s.panel.notifier = &notifier;
        view = new ReportPanelView(s, frame);
    }

    // Members are destroyed from the last to the first, so the frame goes, and the view it owns
    // with it, while the server and the notifier that the view's setup refers to still exist.
    LoopbackHttpServer server;
    RecordingNotifier notifier;
    QFrame frame;
    ReportPanelView* view = nullptr;  // the frame's
};

TEST_F(ReportPanelViewTest, DesignStateAndPlaces) {
    const ReportPanelControls& c = view->controls();
    EXPECT_EQ(c.C_rep->parentWidget(), &frame);
    EXPECT_EQ(c.C_rep->objectName(), "C_rep");
    EXPECT_EQ(c.C_rep->text(), u("接收報表資料"));
    EXPECT_FALSE(c.C_rep->isEnabled());
    EXPECT_FALSE(c.Cb_rep->isEditable());
    EXPECT_EQ(c.Cb_rep->count(), 0);
    EXPECT_FALSE(view->model().lamp_running());
    EXPECT_EQ(c.MSF1->objectName(), "MSF1");
    EXPECT_EQ(c.MSF1->columnCount(), 4);
    EXPECT_EQ(c.MSF1->rowCount(), 18);
    // A pixel is 15 twips here and fractions are dropped: 4215 gives 281 pixels, and 5755 gives
    // 383 rather than 383.67.
    EXPECT_EQ(c.MSF1->geometry(), twips(120, 420, 3675, 4215, PixelFraction::dropped));
    EXPECT_FALSE(c.Timer6->isActive());

    // The frame is 500 pixels or 7500 twips high, so a grid from 420 to 6175 fits and keeps its
    // full height. At 6000 twips the height becomes 6000 - 60 - 420 = 5520.
    view->place_grid(5755);
    EXPECT_EQ(c.MSF1->geometry(), twips(120, 420, 3675, 5755, PixelFraction::dropped));
    frame.resize(261, 400);  // 6000 twips: the grid ends 60 above the frame's bottom
    view->place_grid(5755);
    EXPECT_EQ(c.MSF1->geometry(), twips(120, 420, 3675, 5520, PixelFraction::dropped));
    view->enable_report_button(true);
    EXPECT_TRUE(c.C_rep->isEnabled());
}

TEST_F(ReportPanelViewTest, SwitchChoiceAndRefreshThroughTheControls) {
    const ReportPanelControls& c = view->controls();
    server.serve("onfm_name.asp", FixturePage::ok(view_page({u("日報"), u("週報")})));
    server.serve("onfm_data.asp", FixturePage::ok(view_page({"6", numbered(150)})));
    view->enable_report_button(true);

    c.C_rep->click();
    EXPECT_EQ(c.C_rep->text(), u("關閉報表資料"));
    // The list opens with an empty entry, so two report names make three entries and 週報 has index
    // 2. None is selected until the user picks one.
    ASSERT_EQ(c.Cb_rep->count(), 3);
    EXPECT_EQ(c.Cb_rep->itemText(0), "");
    EXPECT_EQ(c.Cb_rep->itemText(2), u("週報"));
    EXPECT_EQ(c.Cb_rep->currentIndex(), -1);

    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // emitted by hand.
    c.Cb_rep->setCurrentIndex(2);
    emit c.Cb_rep->activated(2);
    EXPECT_TRUE(c.Timer6->isActive());
    EXPECT_EQ(c.Timer6->interval(), 3000);
    EXPECT_EQ(c.MSF1->columnCount(), 6);
    // 150 values in 6 columns fill 25 rows, more than the least 18. The last value lands in row
    // 24, column 5, as 24 * 6 + 5 = 149 counted from zero.
    EXPECT_EQ(c.MSF1->rowCount(), 25);
    ASSERT_NE(c.MSF1->item(24, 5), nullptr);
    EXPECT_EQ(c.MSF1->item(24, 5)->text(), "150");
    EXPECT_EQ(c.MSF1->item(0, 0)->textAlignment(), int(Qt::AlignCenter));

    // A shorter report: the grid falls back to its least size and its other cells are emptied.
    server.serve("onfm_data.asp", FixturePage::ok(view_page({"3", "a^b"})));
    // Invoking the timeout by name runs the refresh at once, without 3 seconds of waiting; the
    // signal is private to QTimer and cannot be emitted from here.
    ASSERT_TRUE(QMetaObject::invokeMethod(c.Timer6, "timeout"));
    EXPECT_EQ(c.MSF1->columnCount(), 4);
    EXPECT_EQ(c.MSF1->rowCount(), 18);
    EXPECT_EQ(c.MSF1->item(0, 1)->text(), "b");
    EXPECT_EQ(c.MSF1->item(0, 2), nullptr);
    EXPECT_EQ(c.MSF1->item(5, 3), nullptr);
    EXPECT_FALSE(view->model().lamp_running());

    // The empty entry stops the refresh and leaves the last report on the grid.
    c.Cb_rep->setCurrentIndex(0);
    emit c.Cb_rep->activated(0);
    EXPECT_FALSE(c.Timer6->isActive());
    EXPECT_EQ(c.MSF1->item(0, 1)->text(), "b");

    emit c.Cb_rep->activated(1);
    c.C_rep->click();
    EXPECT_EQ(c.C_rep->text(), u("接收報表資料"));
    EXPECT_FALSE(c.Timer6->isActive());
}

// The demo server's two reports at the panel's size: each text whole in its column at the grid's
// font, and every column inside the grid. A table wider than the grid scrolls sideways, its
// scroll bar inside the panel.
TEST_F(ReportPanelViewTest, EveryTextShowsWholeAndAWiderTableScrollsVisibly) {
    const ReportPanelControls& c = view->controls();
    // A child of a hidden window does not count as visible, so the scroll bar checks need the
    // frame shown.
    frame.show();
    view->place_grid(5755);
    // The first row of the values is the heading row: 18 values in 6 columns make three rows, and
    // 20 in 4 make five.
    const struct {
        const char* name;
        QString columns;
        QString values;
        bool scrolls;
    } cases[] = {
        {"持倉明細", "6", u("商品^方向^口數^均價^現價^損益^TX^多單^1^17235^17243^8^MTX^空單^2^17260^17243^34"), false},
        {"今日交易統計", "4",
         u("項目^多單^空單^合計^交易次數^3^2^5^已實現點數^42^-15^27^未實現點數^8^34^42^總點數^50^19^69"), false},
        {"a wide table", "8", QStringList(8 * 3, u("未實現損益點數")).join(u'^'), true},
    };
    server.serve("onfm_name.asp", FixturePage::ok(view_page({u("r")})));
    view->enable_report_button(true);
    c.C_rep->click();
    // Qt's item delegate leaves the focus frame margin plus one pixel on both sides of a text. A
    // column must be wider than the bare text by this much, or the text is cut short with dots.
    const int margins = 2 * (c.MSF1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, c.MSF1) + 1);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        server.serve("onfm_data.asp", FixturePage::ok(view_page({t.columns, t.values})));
        emit c.Cb_rep->activated(1);
        QTableWidget& grid = *c.MSF1;
        // The grid's columns, then its scroll bar as the columns' widths leave it.
        ASSERT_TRUE(pump_until([&] {
            return grid.columnCount() == t.columns.toInt() && grid.horizontalScrollBar()->isVisible() == t.scrolls;
        })) << grid.columnCount();
        const QFontMetrics metrics(grid.font());
        int total = 0;
        for (int column = 0; column < grid.columnCount(); ++column) {
            total += grid.columnWidth(column);
            for (int row = 0; row < grid.rowCount(); ++row) {
                const QTableWidgetItem* item = grid.item(row, column);
                if (!item) continue;
                EXPECT_LE(metrics.horizontalAdvance(item->text()) + margins, grid.columnWidth(column))
                    << item->text().toStdString();
            }
        }
        QScrollBar* bar = grid.horizontalScrollBar();
        if (t.scrolls) {
            EXPECT_TRUE(bar->isVisible());
            EXPECT_GT(total, grid.viewport()->width());
            EXPECT_GT(bar->maximum(), 0);
            // The bar lies inside the grid, and the grid inside the panel.
            EXPECT_LE(grid.geometry().bottom(), frame.height());
        } else {
            EXPECT_LE(total, grid.viewport()->width());
            EXPECT_FALSE(bar->isVisible());
        }
    }
}

}  // namespace report_panel_view_test
