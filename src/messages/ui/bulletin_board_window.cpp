/*
 * Shows the bulletins in a three-column grid that is filled once, shortly after the window is
 * made. The constructor starts a timer, whose tick runs refresh(): the board fetches, list() fills
 * the grid, and tell() shows a message if there is one. Both the fetch and the message can outlast
 * the window, so each is followed by a check that it still exists. Losing the activation closes
 * the window, except while its own message is up.
 */
#include "messages/ui/bulletin_board_window.h"

#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

namespace kavo {

namespace bulletin_board_window_detail {

// In twips, like the widths in the column table; twips() and to_pixels() turn them into pixels.
constexpr int kBoardWidth = 9630;
constexpr int kBoardHeight = 4815;
constexpr int kBoardRefreshDelayMs = 100;

// Shape of one grid column. The colour is that of the cells, as the header text is white in every
// column. list() pairs the entries by position with its texts, so a column added here needs a text
// there.
struct BoardColumn {
    const char16_t* header;
    int width;
    Qt::Alignment alignment;
    QColor colour;
};
const BoardColumn kBoardColumns[] = {
    {u"日期", 900, Qt::AlignCenter, QColor(0, 0, 128)},
    {u"標示", 450, Qt::AlignCenter, QColor(255, 0, 255)},
    {u"公　告　內　容", 7850, Qt::AlignLeft | Qt::AlignVCenter, QColor(255, 0, 0)},
};

}  // namespace bulletin_board_window_detail

using namespace bulletin_board_window_detail;

BulletinBoardWindow::BulletinBoardWindow(BulletinBoardWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_dialog)),
      setup_(std::move(setup)),
      notifier_(setup_.notifier),
      board_(setup_.board) {
    setObjectName(QStringLiteral("F_board"));
    setWindowTitle(QString::fromUtf16(kBulletinBoardCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kBoardWidth, kBoardHeight).size());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(p);
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    build();
    centre_on_screen(*this, parent);
    // The tick comes from the event loop, after the constructor has returned, which leaves the
    // caller time to show the window and connect to refreshed().
    c_.Timer1->start(kBoardRefreshDelayMs);
}

BulletinBoardWindow::~BulletinBoardWindow() = default;

void BulletinBoardWindow::build() {
    c_.MSF1 = new QTableWidget(0, int(std::size(kBoardColumns)), this);
    c_.MSF1->setObjectName(QStringLiteral("MSF1"));
    c_.MSF1->setGeometry(twips(60, 60, 9495, 4515));
    c_.MSF1->verticalHeader()->hide();
    c_.MSF1->verticalHeader()->setMinimumSectionSize(1);
    c_.MSF1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling by whole rows lets list() put a row exactly at the top edge.
    c_.MSF1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    c_.MSF1->horizontalHeader()->setSectionsClickable(false);
    c_.MSF1->horizontalHeader()->setHighlightSections(false);
    c_.MSF1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    c_.MSF1->setStyleSheet(QStringLiteral(
        "QTableWidget { background: white; }"
        "QHeaderView::section { background: rgb(0,128,0); color: rgb(255,255,255); border: 1px solid gray; }"));

    c_.Label1 = new QLabel(QString::fromUtf16(kBulletinLegend), this);
    c_.Label1->setObjectName(QStringLiteral("Label1"));
    c_.Label1->setGeometry(twips(120, 4620, 6315, 195));
    c_.Label1->setStyleSheet(QStringLiteral("color: rgb(255,255,0);"));

    c_.Timer1 = new QTimer(this);
    c_.Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(c_.Timer1, &QTimer::timeout, this, [this] { refresh(); });
}

bool BulletinBoardWindow::event(QEvent* event) {
    // A box of its own takes the activation for a moment; the board stays for it.
    if (event->type() == QEvent::WindowDeactivate && !telling_) close();
    return QWidget::event(event);
}

void BulletinBoardWindow::refresh() {
    // The timer repeats by default; left running, it could start a second refresh while this one
    // waits.
    c_.Timer1->stop();
    QPointer<BulletinBoardWindow> self(this);
    const BulletinRefresh got = board_.refresh();
    // On either condition the window may be gone, so no member is used after this.
    if (got.end == BulletinRefresh::End::Gone || !self) return;
    if (got.end == BulletinRefresh::End::Closes) {
        // tell() returns false when the window was destroyed under the message, and close() would
        // then act on a dead object.
        if (tell(got.message, got.icon)) close();
        return;
    }
    // The rows are listed before any message is shown, so the grid is already filled behind the
    // box.
    list(got.rows);
    if (!got.message.isEmpty() && !tell(got.message, got.icon)) return;
    emit refreshed();
}

void BulletinBoardWindow::list(const QList<BulletinRecord>& rows) {
    QTableWidget& grid = *c_.MSF1;
    // Hidden while it is filled, so that the grid is not repainted for each cell.
    grid.hide();
    for (int column = 0; column < int(std::size(kBoardColumns)); ++column) {
        const BoardColumn& shape = kBoardColumns[column];
        grid.setColumnWidth(column, to_pixels(shape.width));
        auto* header = new QTableWidgetItem(QString::fromUtf16(shape.header));
        header->setTextAlignment(Qt::AlignCenter);
        header->setForeground(QColor(255, 255, 255));
        grid.setHorizontalHeaderItem(column, header);
    }
    grid.clearContents();
    grid.setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const BulletinRecord& b = rows[row];
        const QString texts[] = {bulletin_date_text(b.msg_date), bulletin_mark(b.level), b.msg_txt};
        for (int column = 0; column < int(std::size(kBoardColumns)); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setTextAlignment(kBoardColumns[column].alignment);
            item->setForeground(kBoardColumns[column].colour);
            grid.setItem(row, column, item);
        }
    }
    grid.show();
    top_row_ = bulletin_top_row(int(rows.size()));
    // top_row_ counts the header as 0 and the table does not: a top row of 5 is table row 4. At 1
    // the list already stands at its start.
    if (top_row_ > 1) grid.scrollToItem(grid.item(top_row_ - 1, 0), QAbstractItemView::PositionAtTop);
}

// Returns whether the window still exists after the message; a caller must not touch it on false.
bool BulletinBoardWindow::tell(const QString& text, NoticeIcon icon) {
    QPointer<BulletinBoardWindow> self(this);
    telling_ = true;
    notifier_->message_with_icon(icon, text);
    if (!self) return false;
    telling_ = false;
    // A window closed under the box is only deleted later by Qt, so it can still exist here though
    // hidden, and must not be raised.
    if (isVisible()) {
        raise();
        activateWindow();
    }
    return true;
}

}  // namespace kavo
