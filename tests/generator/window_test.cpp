// The generator window over its model: the defaults it shows, the focus rule, the box checks, the
// grids' clicks and colours and the line editor's send.
#include "generator/ui/generator_window.h"

#include "catalogue/catalogue.h"
#include "dialogs/dialog_exchange.h"
#include "generator/ui/condition_grid_view.h"
#include "generator/ui/generator_line_box.h"
#include "strategy/program/function_codes.h"
#include "support/dialog_host.h"
#include "support/palette_fit.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"
#include "support/scripted_answers.h"
#include "support/utf8.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>
#include <QTimer>

using namespace kavo;

namespace {

// Each code's token is its three digits, its text the table's caption; no dialog is asked.
struct CodeCatalogue : PaletteCatalogue {
    // Exit is reported as absent so that the palette has a button that must be disabled.
    bool has_member(int code) const override { return code != fn::Exit; }
    std::optional<Composed> ask(int code, const QString&) override {
        // The code must have an entry in the function table, since its caption becomes the text.
        // The preset is ignored, so editing a token gives the plain code again.
        return Composed{QStringLiteral("%1").arg(code, 3, 10, QChar(u'0')), QString::fromUtf16(function_code_info(code)->caption)};
    }
};

// Shows a real window over a temporary drive, with the messages recorded and the questions
// answered from a list. The tests act through the widgets and then look at the widgets, the model
// or the focus.
class GeneratorWindowTest : public ::testing::Test {
protected:
    // The setup stands here and not in a constructor because the fatal assertions return from
    // their function.
    void SetUp() override {
        ASSERT_TRUE(QDir(dir_.path()).mkpath(u("c/mirvap/wav")));
        for (const char* name : {"b.wav", "a.wav"}) {
            QFile f(dir_.path() + u("/c/mirvap/wav/") + QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The setup holds pointers to members of the fixture, which therefore have to outlive the
        // window.
        setup_.drives = &drives_;
        setup_.base_folder = u("c:\\mirvap");
        setup_.notifier = &notifier_;
        setup_.asker = &asker_;
        setup_.catalogue = &catalogue_;
        window_ = new GeneratorWindow(setup_);
        window_->show();
        window_->activateWindow();
        // Qt reports a focus widget only while one of its windows is active, and activation
        // arrives as an event. Without this wait the focus checks could run too early.
        ASSERT_TRUE(pump_until([this] { return window_->isActiveWindow(); }));
    }
    // Runs before the members are destroyed, so the window never outlives what it points to. The
    // guarded pointer is null once the window has deleted itself, and deleting null does nothing.
    void TearDown() override { delete window_.data(); }

    const GeneratorControls& c() const { return window_->controls(); }
    QWidget* focus() const { return QApplication::focusWidget(); }
    QWidget* line_editor() const { return window_->line_editor(); }
    // The codes' tokens into the line editor, then 送出.
    void send_line(std::initializer_list<int> codes) {
        // The buttons are found by code and at() throws for a code without one, so a wrong code
        // ends the test instead of being passed over.
        for (int code : codes) c().C_op.at(code)->click();
        window_->line_box().button("C_send")->click();
    }
    // Rows are counted from 1 as in the model, the view's index from 0; column 1 holds the text.
    // The event goes to the viewport because that is where an item view receives the mouse.
    void mouse(ConditionGridView* grid, int r, QEvent::Type type) {
        const QPoint at = grid->visualRect(grid->model()->index(r - 1, 1)).center();
        // The button state is the one after the event: a release names the left button as its
        // cause but reports none as still held.
        QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
    void click_row(ConditionGridView* grid, int r) {
        mouse(grid, r, QEvent::MouseButtonPress);
        mouse(grid, r, QEvent::MouseButtonRelease);
    }
    // Follows the order in which Qt delivers a real double-click: press, release, double-click,
    // release. The first pair is a full click, so the row is marked before the edit starts.
    void double_click_row(ConditionGridView* grid, int r) {
        click_row(grid, r);
        mouse(grid, r, QEvent::MouseButtonDblClick);
        mouse(grid, r, QEvent::MouseButtonRelease);
    }
    // Runs the events posted so far: the check of a box that was just left among them.
    static void settle() {
        bool ran = false;
        // A timer of zero fires from the event loop after what is already queued, so once ran is
        // set the posted checks have had their turn.
        QTimer::singleShot(0, [&ran] { ran = true; });
        ASSERT_TRUE(pump_until([&ran] { return ran; }));
    }
    // The checked boxes are of two kinds, a line edit or an editable combo box. The cast that does
    // not fit gives null and is skipped.
    static void set_text(QWidget* box, const QString& text) {
        if (auto* e = qobject_cast<QLineEdit*>(box)) e->setText(text);
        if (auto* b = qobject_cast<QComboBox*>(box)) b->setCurrentText(text);
    }
    // A box that is no line edit has to be a combo box here, as the second cast is used without a
    // test.
    static QString text_of(QWidget* box) {
        if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
        return qobject_cast<QComboBox*>(box)->currentText();
    }
    static bool green(QPushButton* b) { return b->styleSheet().contains(u("rgb(192,255,192)")); }
    // Gives back the list of green grids and not just the first, so that a test also notices two
    // grids shown as current at once.
    QList<int> green_grids() const {
        QList<int> out;
        for (int i = 0; i < 7; ++i) {
            if (green(c().C_cond[size_t(i)])) out << i;
        }
        return out;
    }
    QStringList row_texts(int grid) const {
        QStringList out;
        ConditionGridView* v = c().MSF_cond[size_t(grid)];
        for (int r = 0; r < v->rowCount(); ++r) out << v->item(r, 0)->text() + u(":") + v->item(r, 1)->text();
        return out;
    }

    // The temporary directory comes first because drives_ is built from its path, and it is
    // removed last.
    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    RecordingNotifier notifier_;
    ScriptedAsker asker_;
    CodeCatalogue catalogue_;
    GeneratorWindowSetup setup_;
    QPointer<GeneratorWindow> window_;
};

TEST_F(GeneratorWindowTest, LoadsWithTheDefaults) {
    EXPECT_EQ(window_->windowTitle(), u("策略產生器 - [未命名]"));
    EXPECT_EQ(c().Cb_kind->currentText(), u("5分線"));
    EXPECT_EQ(c().Cb_kind->count(), 10);
    EXPECT_EQ(c().Cb_prod->currentText(), u("TX 台指期"));
    EXPECT_EQ(c().Cb_prod->count(), 4);
    // The system route, Opt_ord[0], is off at load and disabled, so the user cannot switch it on.
    EXPECT_TRUE(c().Opt_ord[1]->isChecked());
    EXPECT_FALSE(c().Opt_ord[0]->isChecked());
    EXPECT_FALSE(c().Opt_ord[0]->isEnabled());
    EXPECT_EQ(c().T_cmd->text(), u("c:\\cmd.txt"));
    EXPECT_TRUE(c().Chk_price->isChecked());
    EXPECT_FALSE(c().Chk_price->isEnabled());
    EXPECT_FALSE(c().Chk_msg->isChecked());
    EXPECT_EQ(c().T_mobil->text().size(), 10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c().T_qty1[size_t(i)]->text(), u("1"));
        EXPECT_EQ(c().T_qty0[size_t(i)]->text(), u("1"));
    }
    // In both pairs the first box can be changed, while the second is checked and fixed.
    for (const auto& pair : {c().Chk_1, c().Chk_0}) {
        EXPECT_TRUE(pair[0]->isChecked());
        EXPECT_TRUE(pair[0]->isEnabled());
        EXPECT_TRUE(pair[1]->isChecked());
        EXPECT_FALSE(pair[1]->isEnabled());
    }
    EXPECT_EQ(c().Chk_1[0]->text(), u("空單"));
    EXPECT_EQ(c().Chk_0[0]->text(), u("多單"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c().Cb_tme0[size_t(i)]->currentText(), u("850"));
        EXPECT_EQ(c().Cb_tme1[size_t(i)]->currentText(), u("1345"));
        EXPECT_EQ(c().Cb_tme0[size_t(i)]->count(), 60);
        EXPECT_FALSE(c().Chk_lmt[size_t(i)]->isChecked());
        EXPECT_EQ(c().Cb_lmt[size_t(i)]->currentText(), u("Va"));
        EXPECT_FALSE(c().Chk_stop1[size_t(i)]->isChecked());
        EXPECT_FALSE(c().Chk_stop0[size_t(i)]->isChecked());
    }
    const char16_t* long_marks[] = {u"▲", u"△", u"◎"};
    const char16_t* short_marks[] = {u"▼", u"▽", u"◎"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c().Cb_prc1[size_t(i)]->currentText(), u("開盤價"));
        EXPECT_EQ(c().Cb_prc0[size_t(i)]->count(), 30);
        EXPECT_EQ(c().Cb_sig1[size_t(i)]->currentText(), QString::fromUtf16(long_marks[i]));
        EXPECT_EQ(c().Cb_sig0[size_t(i)]->currentText(), QString::fromUtf16(short_marks[i]));
        EXPECT_EQ(c().Cb_sig1[size_t(i)]->count(), 12);
        EXPECT_EQ(c().Cb_exit1[size_t(i)]->currentText(), u("30"));
        EXPECT_EQ(c().Cb_exit0[size_t(i)]->count(), 26);
    }
    // Six sound boxes list the two files made in the setup. The first by name is chosen even
    // though b.wav was created first.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(c().Chk_sound[size_t(i)]->isChecked());
        EXPECT_EQ(c().Cb_sound[size_t(i)]->currentText(), u("a.wav"));
        EXPECT_EQ(c().Cb_sound[size_t(i)]->count(), 2);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c().Cb_stop1[size_t(i)]->currentText(), u("任一筆單"));
        EXPECT_EQ(c().Cb_stop0[size_t(i)]->count(), 2);
        EXPECT_EQ(c().Cb_tme9[size_t(i)]->currentText(), u("1345"));
    }
    EXPECT_EQ(c().Chk_stop1[2]->text(), u("設定浮動停利  任一筆單進場後，自高點回檔"));
    EXPECT_EQ(c().Chk_stop0[2]->text(), u("設定浮動停利  任一筆單進場後，自低點反彈"));
    EXPECT_EQ(c().Chk_stop1[3]->text(), u("設定尾盤出場  K線時間為"));
    for (ConditionGridView* grid : c().MSF_cond) EXPECT_EQ(grid->rowCount(), 0);
    // Grid 0 is current from the start, so a line can be sent without a grid being chosen.
    EXPECT_EQ(green_grids(), QList<int>{0});
    EXPECT_EQ(window_->line_box().line().count(), 0);
    // The object name carries the index in brackets, and findChild must give the same widget as
    // the array.
    EXPECT_EQ(window_->findChild<QComboBox*>(u("Cb_tme0(2)")), c().Cb_tme0[2]);
    EXPECT_EQ(c().frames[PrefixGrid]->title(), u("前置程式"));
}

TEST_F(GeneratorWindowTest, EveryPaletteCaptionIsWholeOnItsButton) {
    for (const auto& [code, b] : c().C_op) expect_caption_fits(b);
    EXPECT_TRUE(window_->testAttribute(Qt::WA_AlwaysShowToolTips));
}

TEST_F(GeneratorWindowTest, PaletteHoldsItsButtonsInItsTwoAreas) {
    // A button counts for an area only when its whole rectangle lies inside. The two areas overlap
    // in a strip between 5040 and 5115 twips, so the column is tried first and a button is counted
    // once.
    int column = 0;
    int below = 0;
    // The arguments are left, top, width and height in twips; the width is written as right edge
    // minus left edge, here 19035 - 16020 = 3015.
    const QRect column_area = twips(16020, 0, 19035 - 16020, 5115);
    const QRect below_area = twips(10920, 5040, 19035 - 10920, 10035 - 5040);
    for (const auto& [code, b] : c().C_op) {
        const QRect place = b->geometry();
        if (column_area.contains(place)) {
            ++column;
        } else {
            EXPECT_TRUE(below_area.contains(place)) << code;
            ++below;
        }
        // A button without a member stays in its place but is disabled, which here concerns Exit.
        EXPECT_EQ(b->isEnabled(), catalogue_.has_member(code)) << code;
    }
    EXPECT_EQ(column, 77);
    EXPECT_EQ(below, 152);
    // These codes have no button. The casts give the list a single type, which the loop needs.
    for (int code : {int(fn::Goto), int(fn::ChangePercent), int(fn::Xor), int(fn::Log), int(fn::ArrayDivergence),
                     int(fn::HotKey), int(fn::SettlementDay), int(fn::Obv), int(fn::WavePoint), int(fn::Parameter),
                     int(fn::Turnover), int(fn::RangeMaxDayTrade)}) {
        EXPECT_EQ(c().C_op.count(code), 0u) << code;
    }
    EXPECT_EQ(c().C_op.at(fn::Number)->text(), u("數"));
    EXPECT_EQ(c().C_op.at(fn::Vm)->text(), u("Vm"));
    // Spaced apart from the editor's captions "區間  第二" and "跳空類型".
    EXPECT_EQ(c().C_op.at(fn::RangeSecond)->text(), u("區間第二"));
    EXPECT_EQ(c().C_op.at(fn::GapType)->text(), u("跳空  類型"));
    // Starting b after a compares two different frames once, which makes 21 pairs for the 7
    // frames.
    for (int a = 0; a < 7; ++a) {
        for (int b = a + 1; b < 7; ++b) {
            EXPECT_FALSE(c().frames[size_t(a)]->geometry().intersects(c().frames[size_t(b)]->geometry())) << a << " " << b;
        }
    }
}

TEST_F(GeneratorWindowTest, ControlsWriteTheModelAndShowIt) {
    c().T_cmd->setText(u("d:\\x.txt"));
    c().Chk_msg->click();
    c().Cb_kind->setCurrentIndex(2);
    c().Cb_exit0[1]->setCurrentText(u("Vq"));
    c().Chk_stop0[3]->click();
    // A reference into the model, not a copy, so the checks read what the controls have just
    // written. Index 2 of the period list is 15分線, after 5 and 10 minutes.
    const GeneratorSettings& s = window_->model().settings();
    EXPECT_EQ(s.general.command_file, u("d:\\x.txt"));
    EXPECT_TRUE(s.general.sms);
    EXPECT_EQ(s.general.period, u("15分線"));
    EXPECT_EQ(s.short_side.exit.take_profit_points, u("Vq"));
    EXPECT_TRUE(s.short_side.exit.end_of_day);

    // A file's period the list lacks is shown as one more entry while it stands.
    window_->model().settings().general.period = u("週線");
    window_->model().settings().long_side.add_on.window_to = u("1400");
    window_->show_model();
    EXPECT_EQ(c().Cb_kind->currentText(), u("週線"));
    EXPECT_EQ(c().Cb_kind->count(), 11);
    EXPECT_EQ(c().Cb_tme1[1]->currentText(), u("1400"));
    window_->model().settings().general.period = u("5分線");
    window_->show_model();
    // The extra entry goes when the model no longer needs it, back from 11 to 10, and taking it
    // out must not write another period into the model.
    EXPECT_EQ(c().Cb_kind->count(), 10);
    EXPECT_EQ(window_->model().settings().general.period, u("5分線"));
}

TEST_F(GeneratorWindowTest, ChoicesAndClicksGiveTheLineEditorTheFocus) {
    // moves tells whether a choice in this box hands the focus to the line editor. The boxes with
    // false are as important, since they must leave the focus alone.
    struct Pick { QComboBox* box; bool moves; };
    std::vector<Pick> picks;
    for (QComboBox* b : c().Cb_tme0) picks.push_back({b, true});
    for (QComboBox* b : c().Cb_tme1) picks.push_back({b, true});
    for (QComboBox* b : c().Cb_tme9) picks.push_back({b, true});
    for (QComboBox* b : c().Cb_prc1) picks.push_back({b, true});
    for (QComboBox* b : c().Cb_prc0) picks.push_back({b, true});
    for (QComboBox* b : c().Cb_lmt) picks.push_back({b, true});
    for (QComboBox* b : {c().Cb_kind, c().Cb_prod, c().Cb_stop1[0], c().Cb_stop0[1], c().Cb_sig1[0], c().Cb_sig0[2]}) {
        picks.push_back({b, false});
    }
    for (const Pick& p : picks) {
        // The focus starts on a widget outside the line editor, so a move there can be seen.
        c().Chk_msg->setFocus();
        // Qt emits activated for a choice by the user and not for a change made by the program, so
        // the signal is sent by hand.
        emit p.box->activated(1);
        EXPECT_EQ(focus() == line_editor(), p.moves) << p.box->objectName().toStdString();
    }
    struct Click { QCheckBox* box; bool moves; };
    std::vector<Click> clicks;
    for (QCheckBox* b : c().Chk_sound) clicks.push_back({b, true});
    for (QCheckBox* b : c().Chk_stop1) clicks.push_back({b, true});
    for (QCheckBox* b : c().Chk_stop0) clicks.push_back({b, true});
    for (QCheckBox* b : c().Chk_lmt) clicks.push_back({b, true});
    for (QCheckBox* b : {c().Chk_tme1[0], c().Chk_tme1[1], c().Chk_tme0[0], c().Chk_tme0[1]}) clicks.push_back({b, true});
    for (QCheckBox* b : {c().Chk_msg, c().Chk_1[0], c().Chk_0[0]}) clicks.push_back({b, false});
    for (const Click& k : clicks) {
        // The phone box is a neutral starting point. Its text passes the check when it is left, as
        // the empty message list at the end confirms.
        c().T_mobil->setFocus();
        k.box->click();
        EXPECT_EQ(focus() == line_editor(), k.moves) << k.box->objectName().toStdString();
    }
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join(u' ').toStdString();
}

TEST_F(GeneratorWindowTest, BoxesAreCheckedWhenLeft) {
    // The refusal text is taken from the model for a single "|", so the test does not repeat its
    // wording. It must have a value, since it is read without a test.
    const QString refusal = *GeneratorModel::typed_text_refusal(u("|"));
    struct Case { QWidget* box; const char16_t* text; std::optional<QString> message; bool focus_moves; };
    const QString not_a_number = u("此欄位必須是數字!!");
    // Quantities must be numbers; the Cb_exit boxes also take a variable such as "Vq", though not
    // "vq". The remaining boxes take free text and refuse some characters. focus_moves says where
    // the focus goes after passing: to the line editor, or where the user went.
    const Case cases[] = {
        {c().T_qty1[0], u"", not_a_number, false},   {c().T_qty1[0], u"abc", not_a_number, false},
        {c().T_qty0[2], u"0", std::nullopt, true},   {c().T_qty1[1], u"1.5", std::nullopt, true},
        {c().Cb_exit1[0], u"Vq", std::nullopt, true}, {c().Cb_exit0[2], u"vq", not_a_number, false},
        {c().Cb_exit1[2], u"12.5", std::nullopt, true}, {c().T_cmd, u"c:\\a|b.txt", refusal, false},
        {c().T_mobil, u"09\"1", refusal, false},     {c().Cb_sound[4], u"x～.wav", refusal, false},
        {c().T_qty0[0], u"1~", refusal, false},      {c().T_cmd, u"d:\\cmd.txt", std::nullopt, false},
    };
    for (const Case& k : cases) {
        const std::string name = k.box->objectName().toStdString() + " " + QString::fromUtf16(k.text).toStdString();
        notifier_.clear();
        k.box->setFocus();
        set_text(k.box, QString::fromUtf16(k.text));
        // Leaving the box is what starts the check, and the reason given is the Tab key, as when
        // the user moves on.
        c().Chk_msg->setFocus(Qt::TabFocusReason);
        if (k.message) {
            // The message comes from a check that runs later from the event loop, so it has to be
            // waited for.
            ASSERT_TRUE(pump_until([this] { return !notifier_.messages.isEmpty(); })) << name;
            EXPECT_EQ(notifier_.messages, QStringList{*k.message}) << name;
            EXPECT_EQ(notifier_.captions, QStringList{QString()}) << name;
            // In an editable combo box the focus may be held by its inner line edit, whose parent
            // is the box.
            EXPECT_TRUE(focus() == k.box || focus()->parentWidget() == k.box) << name;
        } else if (k.focus_moves) {
            EXPECT_TRUE(pump_until([this] { return focus() == line_editor(); })) << name;
        } else {
            // The check runs after the focus has settled; a box that passes leaves it where it went.
            settle();
            EXPECT_EQ(focus(), c().Chk_msg) << name;
        }
        if (!k.message) { EXPECT_TRUE(notifier_.messages.isEmpty()) << name; }
        // A refused text stays in the box, so the user can correct it instead of typing it again.
        EXPECT_EQ(text_of(k.box), QString::fromUtf16(k.text)) << name;
        if (k.message) {
            // Mended, and left again: the box passes and the next case starts without a message.
            set_text(k.box, u("1"));
            c().Chk_msg->setFocus(Qt::TabFocusReason);
            // The focus must have left the box and its inner line edit before the next case
            // begins, or that case would start in the middle of this check.
            ASSERT_TRUE(pump_until([&] { return focus() != k.box && focus()->parentWidget() != k.box; })) << name;
            settle();
        }
    }
}

// The box the user went to is itself left when the focus is taken back. One message and the focus
// on the first box show that this does not start a second round.
TEST_F(GeneratorWindowTest, RefusedBoxKeepsTheFocusFromTheBoxItWasLeftFor) {
    c().T_qty1[0]->setFocus();
    c().T_qty1[0]->setText(u("abc"));
    c().T_qty1[1]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([this] { return !notifier_.messages.isEmpty(); }));
    // Gives a possible second message the time to arrive before the count is checked.
    settle();
    EXPECT_EQ(notifier_.messages, QStringList{u("此欄位必須是數字!!")});
    EXPECT_EQ(focus(), c().T_qty1[0]);
}

TEST_F(GeneratorWindowTest, GridClicksColoursAndSends) {
    ConditionGridView* grid = c().MSF_cond[0];
    send_line({fn::If, fn::Yes, fn::Then});
    send_line({fn::If, fn::No, fn::Then});
    send_line({fn::If, fn::Yes, fn::And, fn::No, fn::Then});
    EXPECT_EQ(row_texts(0), (QStringList{u("1:If　是　Then"), u("2:If　否　Then"), u("3:If　是　And　否　Then")}));
    EXPECT_EQ(window_->line_box().line().count(), 0);
    EXPECT_EQ(focus(), line_editor());

    // A click on an empty grid changes nothing, not even the current grid.
    click_row(c().MSF_cond[3], 1);
    EXPECT_EQ(green_grids(), QList<int>{0});

    click_row(grid, 2);
    EXPECT_TRUE(grid->row_is_blue(2));
    EXPECT_FALSE(grid->row_is_blue(1));
    // The button of grid 4 changes the current grid and leaves the mark in grid 0, which the next
    // click on that row then removes.
    c().C_cond[4]->click();
    EXPECT_EQ(green_grids(), QList<int>{4});
    EXPECT_EQ(focus(), line_editor());
    click_row(grid, 2);  // the marked row again: unmarked, and grid 0 current
    EXPECT_FALSE(grid->row_is_blue(2));
    EXPECT_EQ(green_grids(), QList<int>{0});

    // A double-click is one click, then the edit: the row marked and loaded before its first token.
    double_click_row(grid, 2);
    EXPECT_TRUE(grid->row_is_blue(2));
    EXPECT_EQ(window_->model().grids().grid(0).insert_mark, 2);
    GeneratorLineBox& box = window_->line_box();
    EXPECT_EQ(box.line().tokens(), (QStringList{u("017"), u("027"), u("021")}));
    EXPECT_EQ(box.line().cursor(), 1);
    EXPECT_EQ(focus(), line_editor());
    // The caret goes from 1 to 2, C_del takes the 否 that follows it and the button puts 是 in its
    // place, so row 2 becomes If 是 Then.
    box.button("C_right")->click();
    box.button("C_del")->click();
    c().C_op.at(fn::Yes)->click();
    box.button("C_send")->click();
    EXPECT_EQ(row_texts(0), (QStringList{u("1:If　是　Then"), u("2:If　是　Then"), u("3:If　是　And　否　Then")}));
    // Replaced in place and painted white, yet still the insertion point.
    EXPECT_FALSE(grid->row_is_blue(2));
    // The mark is still at 2, so the new line becomes row 2 and the row just replaced moves to 3.
    // The former third row is now the fourth.
    send_line({fn::If, fn::No, fn::Then});
    EXPECT_EQ(row_texts(0), (QStringList{u("1:If　是　Then"), u("2:If　否　Then"), u("3:If　是　Then"),
                                         u("4:If　是　And　否　Then")}));

    // ▲ moves the marked row with its mark; 刪 asks, 清 asks.
    click_row(grid, 4);
    c().C_up[0]->click();
    EXPECT_TRUE(grid->row_is_blue(3));
    // The widget counts from 0, so item (2, 1) is the text of row 3, where the marked row has
    // moved.
    EXPECT_EQ(grid->item(2, 1)->text(), u("If　是　And　否　Then"));
    // The first deletion is declined and must keep all four rows; the second takes the marked row
    // 3, the long one.
    asker_.answers = {ScriptedAsker::Answer::no, ScriptedAsker::Answer::yes};
    c().C_deln[0]->click();
    EXPECT_EQ(grid->rowCount(), 4);
    c().C_deln[0]->click();
    EXPECT_EQ(row_texts(0), (QStringList{u("1:If　是　Then"), u("2:If　否　Then"), u("3:If　是　Then")}));
    EXPECT_EQ(asker_.questions, (QStringList{u("是否刪除此行?"), u("是否刪除此行?")}));
    c().C_deln[0]->click();  // no mark: nothing asked
    asker_.answers = {ScriptedAsker::Answer::yes};
    c().C_clsn[0]->click();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(asker_.questions.last(), u("是否清除本欄所有程式?"));
    // The two lists being equal means that these questions were all asked without an icon.
    EXPECT_EQ(asker_.without_icon, asker_.questions);
    EXPECT_EQ(focus(), line_editor());

    // A line the check refuses stays in the editor and goes nowhere.
    c().C_op.at(fn::Then)->click();
    c().C_op.at(fn::If)->click();
    box.button("C_send")->click();
    EXPECT_EQ(box.line().count(), 2);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(notifier_.messages.isEmpty());
}

TEST_F(GeneratorWindowTest, NewFileAfterItsQuestion) {
    send_line({fn::If, fn::Yes, fn::Then});
    c().T_qty1[0]->setText(u("3"));
    // A token is left unsent in the editor, to show further down that a new file empties the line
    // too.
    c().C_op.at(fn::If)->click();
    asker_.answers = {ScriptedAsker::Answer::no, ScriptedAsker::Answer::yes};
    // The first answer is no: the row and the quantity 3 must survive. The second click is
    // answered yes and resets them.
    c().C_new->click();
    EXPECT_EQ(c().MSF_cond[0]->rowCount(), 1);
    EXPECT_EQ(c().T_qty1[0]->text(), u("3"));
    c().C_new->click();
    EXPECT_EQ(asker_.questions, (QStringList{u("是否放棄目前資料?"), u("是否放棄目前資料?")}));
    EXPECT_EQ(window_->windowTitle(), u("KAVO策略產生器 - [未命名]"));
    EXPECT_EQ(c().MSF_cond[0]->rowCount(), 0);
    EXPECT_EQ(c().T_qty1[0]->text(), u("1"));
    // After a new file the system route is chosen, while a freshly loaded window starts with the
    // other one.
    EXPECT_TRUE(c().Opt_ord[0]->isChecked());
    EXPECT_FALSE(c().Opt_ord[1]->isChecked());
    EXPECT_EQ(window_->line_box().line().count(), 0);
    // The user may leave the system route but not choose it again.
    c().Opt_ord[1]->click();
    EXPECT_FALSE(window_->model().settings().general.system_route);
}

TEST_F(GeneratorWindowTest, ClosingDeletesTheWindow) {
    window_->close();
    // The deletion may come from the event loop after close returns, so the test waits for the
    // guarded pointer to turn null.
    EXPECT_TRUE(pump_until([this] { return window_.isNull(); }));
}

}  // namespace

namespace {

// A window with the catalogue of its own, on an empty install folder.
struct CatalogueWindow {
    // The setup names no catalogue and gives an exchange instead, so the palette composes through
    // the real catalogue. The exchange lets a test see what a dialog was offered.
    CatalogueWindow() {
        QDir(dir.path()).mkpath(u("c/mirvap"));
        GeneratorWindowSetup setup;
        setup.drives = &drives;
        setup.base_folder = u("c:\\mirvap");
        setup.notifier = &notifier;
        setup.asker = &asker;
        setup.exchange = &exchange;
        window = std::make_unique<GeneratorWindow>(setup);
    }
    QTemporaryDir dir;
    DriveMapper drives{dir.path()};
    RecordingNotifier notifier;
    ScriptedAsker asker;
    DialogExchange exchange;
    // Declared last, so the window is destroyed before the drives, notifier, asker and exchange it
    // was given pointers to.
    std::unique_ptr<GeneratorWindow> window;
};

TEST(GeneratorWindowCatalogue, PaletteComposesThroughTheCatalogue) {
    CatalogueWindow f;
    GeneratorWindow& window = *f.window;
    RecordingNotifier& notifier = f.notifier;
    // Every button whose member has landed is live, those of the variables and the statements too.
    int live_from_va = 0;
    for (const auto& [code, b] : window.controls().C_op) {
        EXPECT_EQ(b->isEnabled(), Catalogue::has_member(code)) << code;
        // Without this count the loop would also pass if the codes from Va upwards were disabled
        // throughout.
        if (code >= fn::Va && b->isEnabled()) ++live_from_va;
    }
    EXPECT_GT(live_from_va, 0);
    for (int code : {int(fn::If), int(fn::Yes), int(fn::Then)}) {
        ASSERT_TRUE(window.controls().C_op.at(code)->isEnabled()) << code;
        // These three codes add their tokens at once; no dialog has to be answered for them.
        window.controls().C_op.at(code)->click();
    }
    EXPECT_EQ(window.line_box().line().tokens(), (QStringList{u("017"), u("026"), u("021")}));
    window.line_box().button("C_send")->click();
    EXPECT_EQ(window.model().grids().grid(0).row_count(), 1);
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u' ').toStdString();
}

// 自訂變數 offers the names of the grid chosen last; the other dialogs those of every grid.
TEST(GeneratorWindowCatalogue, NamedVariableOffersTheChosenGridsNames) {
    CatalogueWindow f;
    GeneratorWindow& window = *f.window;
    ConditionGrids& grids = window.model().grids();
    // A token of code 270 carries a name behind its digits, so grid 0 uses a, and grid 3 uses c
    // and then b. The "=" between them, 008, adds no name.
    grids.fill(0, {{u("270a"), u("a#")}});
    grids.fill(3, {{u("270c|008|270b"), u("c#　=　b#")}});
    grids.choose(3);
    ::DialogHost dialogs;
    // The answer is arranged before the click, because the dialog opens during it and has to be
    // closed for the click to return.
    dialogs.reject();
    window.controls().C_op.at(fn::Named)->click();
    // The preset is a first entry followed by the names, divided by "/". From grid 3 they come in
    // order of appearance, c before b, and the a of grid 0 is missing.
    EXPECT_EQ(f.exchange.preset, u("變數1/c/b"));
    dialogs.reject();
    window.controls().C_op.at(fn::Debug)->click();
    // With the names of all grids the order is that of the grids: a from grid 0, then c and b from
    // grid 3.
    EXPECT_EQ(f.exchange.preset, u("變數1/a/c/b"));
    // Both dialogs were rejected, so neither may have put a token into the line.
    EXPECT_TRUE(window.line_box().line().tokens().isEmpty());
}

TEST(GeneratorWindowCatalogue, KeysReachCodesWithoutAButtonAndEditSkipsATokenWithoutAMember) {
    CatalogueWindow f;
    GeneratorWindow& window = *f.window;
    RecordingNotifier& notifier = f.notifier;
    ASSERT_EQ(window.controls().C_op.count(fn::Xor), 0u);
    // Xor has no button, so the key is the way tested here to reach it; it must give the same kind
    // of token and text as a button would.
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier);
    QCoreApplication::sendEvent(window.line_box().box(), &x);
    EXPECT_EQ(window.line_box().line().tokens(), QStringList{u("121")});
    EXPECT_EQ(window.line_box().line().texts(), QStringList{u("Xor")});

    GeneratorLine& line = window.line_box().line();
    // The line is loaded directly with a code the catalogue has no member for, and with an empty
    // text. One step right puts the caret at 2, just before that token.
    line.load({u("000"), u("112")}, {u("+"), QString()});
    line.right();
    window.line_box().button("C_edit")->click();
    // With nobody to ask for 112 the edit ends without a change: the token stays, the caret stays
    // at 2 and no message is shown.
    EXPECT_EQ(line.tokens(), (QStringList{u("000"), u("112")}));
    EXPECT_EQ(line.cursor(), 2);
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u' ').toStdString();
}

}  // namespace
