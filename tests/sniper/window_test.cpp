// The sniper window over its model: the controls and lists it loads with, the controls writing the
// settings, the boxes' checks, the direction boxes, the lists' clicks and buttons, 開新檔案 and the
// settings file; the tree, its choices and 確認送出 over the condition table.
#include "sniper/ui/sniper_window.h"

#include "generator/ui/condition_grid_view.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"
#include "support/scripted_answers.h"
#include "support/scripted_file_dialogs.h"
#include "support/utf8.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <optional>

using namespace kavo;

namespace {

using Answer = ScriptedAsker::Answer;

// Opens the real window over a temporary drive, with the notifier, asker and file dialogs
// scripted. The window is handed pointers to these members, so it has to be deleted before they
// are. Most checks compare the controls with the model behind them, since either side can be wrong
// while the other is right.
class SniperWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sound files have to exist before the window opens, because it fills its sound lists
        // while it is being built.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(u("c/mirvap/wav")));
        for (const char* name : {"b.wav", "a.wav", "notes.txt"}) {
            QFile f(dir_.path() + u("/c/mirvap/wav/") + QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        open_window();
    }
    // Deletes the window while the objects it points to are still alive. A window that deleted
    // itself on closing has already set the QPointer to null, and deleting null does nothing.
    void TearDown() override { delete window_.data(); }

    // Replaces a window that is already open, so a test can change the folder first and then look
    // at a fresh window.
    void open_window() {
        delete window_.data();
        SniperWindowSetup setup;
        setup.drives = &drives_;
        setup.base_folder = u("c:\\mirvap");
        setup.author_identity = u("A123");
        setup.notifier = &notifier_;
        setup.asker = &asker_;
        setup.file_dialogs = &files_;
        window_ = new SniperWindow(setup);
        window_->show();
        window_->activateWindow();
        // QApplication::focusWidget() gives a widget only while one of the application's windows
        // is active, so the focus checks would fail without this wait.
        ASSERT_TRUE(pump_until([this] { return window_->isActiveWindow(); }));
    }
    // Runs the event loop until the window's own timer has filled the catalogue; before that a
    // click in the tree chooses nothing.
    void wait_for_catalogue() { ASSERT_TRUE(pump_until([this] { return window_->model().catalogue_ready(); })); }

    const SniperControls& c() const { return window_->controls(); }
    SniperModel& model() { return window_->model(); }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // The grid whose C_cond shows green.
    int current_grid() const { return window_->model().grids().current_grid(); }
    QStringList shown_rows(int grid) const {
        QStringList out;
        ConditionGridView* v = c().MSF_cond[size_t(grid)];
        for (int r = 0; r < v->rowCount(); ++r) out << v->item(r, 0)->text() + u(":") + v->item(r, 1)->text();
        return out;
    }
    // Rows as a settings file would bring them, shown.
    void fill(int grid, const QStringList& texts) {
        QList<ConditionRow> rows;
        // Gives the rows different lines, counting up from 26: 017|26|021, then 017|27|021 and so
        // on.
        for (int k = 0; k < texts.size(); ++k) rows << ConditionRow{QStringLiteral("017|%1|021").arg(k + 26), texts[k]};
        model().grids().fill(grid, rows);
        // Filling the lists changes just the model; the window shows the rows after this call.
        window_->show_model();
    }
    void click_row(ConditionGridView* grid, int r) {
        // r counts from 1 as the lists do, the view's index from 0. In an empty list the index is
        // not valid and the point lies on no row, which is how the tests click on an empty list.
        const QPoint at = grid->visualRect(grid->model()->index(r - 1, 1)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // An item view receives its mouse events through its viewport, so that is where they
            // go. The button is among the held ones at the press and no longer at the release.
            QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &event);
        }
    }
    // Runs the events posted so far: the check of a box that was just left among them.
    static void settle() {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        ASSERT_TRUE(pump_until([&ran] { return ran; }));
    }
    static void set_text(QWidget* box, const QString& text) {
        if (auto* e = qobject_cast<QLineEdit*>(box)) e->setText(text);
        // In an editable combo box this sets the text itself; in a pick list it selects the entry
        // of that text and does nothing if there is none.
        if (auto* b = qobject_cast<QComboBox*>(box)) b->setCurrentText(text);
    }
    static QString text_of(QWidget* box) {
        if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
        return qobject_cast<QComboBox*>(box)->currentText();
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int k = 0; k < box->count(); ++k) out << box->itemText(k);
        return out;
    }

    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    RecordingNotifier notifier_;
    ScriptedAsker asker_;
    ScriptedFileDialogs files_;
    QPointer<SniperWindow> window_;
};

TEST_F(SniperWindowTest, LoadsWithTheDefaults) {
    EXPECT_EQ(window_->windowTitle(), u("當沖狙擊手"));
    EXPECT_EQ(window_->objectName(), u("F_multi5"));
    EXPECT_EQ(window_->size(), twips(0, 0, 8490, 7695).size());
    EXPECT_FALSE(window_->windowIcon().isNull());
    // a.wav comes first by name although b.wav was created first.
    EXPECT_EQ(model().settings(), loaded_sniper_settings(u("a.wav")));

    EXPECT_EQ(items(c().Cb_kind), (QStringList{u("5分線"), u("10分線"), u("15分線"), u("20分線"), u("30分線"), u("60分線"),
                                               u("90分線"), u("120分線"), u("150分線"), u("300分線")}));
    EXPECT_EQ(c().Cb_kind->currentText(), u("5分線"));
    EXPECT_EQ(items(c().Cb_prod), (QStringList{u("TX 台指期"), u("TE 電子期"), u("TF 金融期"), u("MTX 小台指期")}));
    EXPECT_EQ(c().Cb_prod->currentText(), u("TX 台指期"));
    EXPECT_TRUE(c().Opt_ord[0]->isChecked());
    EXPECT_FALSE(c().Opt_ord[1]->isChecked());
    EXPECT_EQ(c().Opt_ord[1]->text(), u("透過下單機下單"));
    EXPECT_EQ(c().T_cmd->text(), u("c:\\cmd.txt"));
    EXPECT_EQ(c().T_qty1->text(), u("1"));
    EXPECT_EQ(c().T_qty1->objectName(), u("T_qty1(0)"));
    EXPECT_FALSE(c().Chk_msg->isChecked());
    EXPECT_EQ(c().T_mobil->text(), u("0912345678"));
    EXPECT_TRUE(c().Chk_op[0]->isChecked());
    EXPECT_FALSE(c().Chk_op[1]->isChecked());
    EXPECT_EQ(c().Chk_op[1]->text(), u("操作多單"));

    for (QCheckBox* b : c().Chk_stop1) EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    for (QComboBox* b : c().Cb_stop1) EXPECT_EQ(items(b), QStringList{u("任一筆單")});
    for (QLineEdit* b : c().T_stop1) EXPECT_EQ(b->text(), u("20"));
    EXPECT_EQ(c().Chk_stop1[2]->text(), u("設定浮動停利 進場後，自高點回檔"));
    EXPECT_EQ(c().Chk_stop1[3]->text(), u("設定尾盤出場  K線時間為"));
    const QStringList times = items(c().Cb_tme9);
    // From 850 to 1345 in steps of five minutes: 295 minutes are 59 steps and so 60 entries. The
    // hours carry no leading zero.
    EXPECT_EQ(times.size(), 60);
    EXPECT_EQ(times.mid(0, 3), (QStringList{u("850"), u("855"), u("900")}));
    EXPECT_EQ(times.mid(58), (QStringList{u("1340"), u("1345")}));
    EXPECT_EQ(c().Cb_tme9->currentText(), u("1345"));
    // The pick lists take no typed text; the sound boxes do.
    for (QComboBox* b : {c().Cb_kind, c().Cb_prod, c().Cb_stop1[0], c().Cb_stop1[1], c().Cb_tme9}) {
        EXPECT_FALSE(b->isEditable()) << b->objectName().toStdString();
    }
    // The sound boxes are kept under the keys 0 and 2 with nothing under 1, so loops over them
    // name the two keys.
    ASSERT_EQ(c().Cb_sound.size(), 2u);
    for (int i : {0, 2}) {
        EXPECT_FALSE(c().Chk_sound.at(i)->isChecked());
        EXPECT_TRUE(c().Cb_sound.at(i)->isEditable());
        EXPECT_EQ(items(c().Cb_sound.at(i)), (QStringList{u("a.wav"), u("b.wav")}));
        EXPECT_EQ(c().Cb_sound.at(i)->currentText(), u("a.wav"));
    }

    EXPECT_EQ(c().Label3->text(), u("----------------------------- 建倉條件 -----------------------------"));
    EXPECT_EQ(c().Label8->text(), u("----------------------------- 平倉條件 -----------------------------"));
    for (ConditionGridView* grid : c().MSF_cond) {
        EXPECT_EQ(grid->rowCount(), 0);
        EXPECT_EQ(grid->columnCount(), 2);
        EXPECT_EQ(grid->columnWidth(0), to_pixels(300));
        EXPECT_EQ(grid->columnWidth(1), to_pixels(3500));
    }
    EXPECT_EQ(current_grid(), 0);

    EXPECT_EQ(c().Frame1->title(), u("參數設定"));
    for (int k = 0; k < kSniperParameterBoxes; ++k) {
        // The boxes are hidden until a condition is chosen, but they already hold the 10 that a
        // first choice will show.
        EXPECT_FALSE(c().L_par[size_t(k)]->isVisible());
        EXPECT_FALSE(c().T_par[size_t(k)]->isVisible());
        EXPECT_EQ(c().L_par[size_t(k)]->text(), u("參數"));
        EXPECT_EQ(c().T_par[size_t(k)]->text(), u("10"));
    }
    EXPECT_TRUE(c().T_pname->text().isEmpty());
    EXPECT_TRUE(c().T_pname->isReadOnly());
    EXPECT_TRUE(c().T_prg->toPlainText().isEmpty());
    EXPECT_TRUE(c().T_prg->isReadOnly());
    EXPECT_EQ(c().C_send->text(), u("確認送出"));
    EXPECT_EQ(c().C_compile->text(), u("待命執行"));
    EXPECT_EQ(focus(), c().TreeView1);
    // The timer ticks after 10 milliseconds and has stopped by the time the catalogue is ready.
    EXPECT_EQ(c().Timer1->interval(), 10);
    wait_for_catalogue();
    EXPECT_FALSE(c().Timer1->isActive());
    EXPECT_TRUE(notifier_.messages.isEmpty());
}

TEST_F(SniperWindowTest, ControlsStandWhereTheFormPlacesThem) {
    // Positions and sizes are in twips, relative to the parent. In Frame1 even boxes stand left
    // and odd ones right, 300 twips a row: box 3 is in the second row at 240 + 300 = 540, box 4 in
    // the third at 840.
    struct Place { QWidget* control; int left, top, width, height; };
    const Place places[] = {
        {c().T_pname, 180, 360, 3435, 270},     {c().T_prg, 180, 900, 3435, 615},
        {c().Frame1, 180, 1620, 3435, 1215},    {c().C_send, 180, 2880, 3435, 315},
        {c().TreeView1, 180, 3240, 3435, 4215}, {c().C_new, 3840, 0, 1095, 315},
        {c().C_compile, 7080, 0, 1395, 315},    {c().Cb_sound.at(2), 4920, 7260, 3375, 300},
        {c().T_qty1, 4680, 1140, 495, 270},     {c().T_mobil, 7080, 1140, 1095, 270},
        {c().C_cond[0], 3780, 2160, 315, 1695}, {c().MSF_cond[0], 4080, 2160, 4095, 1695},
        {c().C_cond[1], 3780, 5700, 315, 1575}, {c().MSF_cond[1], 4080, 5700, 4095, 1575},
        {c().C_up[0], 8220, 2160, 195, 255},    {c().C_clsn[0], 8220, 2880, 195, 255},
        {c().C_down[1], 8220, 5940, 195, 255},  {c().C_deln[1], 8220, 6180, 195, 255},
        // In Frame1: two pairs a row, the boxes at 720 and 2340.
        {c().T_par[0], 720, 240, 795, 270},     {c().T_par[3], 2340, 540, 795, 270},
        {c().T_par[4], 720, 840, 795, 270},
    };
    for (const Place& p : places) {
        EXPECT_EQ(p.control->geometry(), twips(p.left, p.top, p.width, p.height)) << p.control->objectName().toStdString();
    }
    // Every control stays inside the form, and no caption is cut by the control after it.
    for (QWidget* w : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow()) continue;
        EXPECT_TRUE(window_->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    std::vector<QAbstractButton*> captioned;
    for (QCheckBox* b : window_->findChildren<QCheckBox*>()) captioned.push_back(b);
    for (QRadioButton* b : c().Opt_ord) captioned.push_back(b);
    for (QAbstractButton* b : captioned) {
        // A button narrower than its size hint would cut its own caption. The loop below looks for
        // the other case, a neighbour lying over it.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        for (QWidget* other : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == b || qobject_cast<QLabel*>(other) || other->isWindow()) continue;
            // The form's own places overlap by a pixel here and there.
            EXPECT_FALSE(b->geometry().adjusted(1, 0, -1, 0).intersects(other->geometry()))
                << b->objectName().toStdString() << " " << other->objectName().toStdString();
        }
    }
}

TEST_F(SniperWindowTest, WithoutSoundFilesBothSoundListsAreEmpty) {
    ASSERT_TRUE(QDir(dir_.path() + u("/c/mirvap/wav")).removeRecursively());
    // The lists are filled when a window is built, so the missing folder shows only in a new one.
    // It counts as an empty folder and brings no message.
    open_window();
    for (int i : {0, 2}) {
        EXPECT_EQ(c().Cb_sound.at(i)->count(), 0);
        EXPECT_TRUE(c().Cb_sound.at(i)->currentText().isEmpty());
    }
    EXPECT_TRUE(notifier_.messages.isEmpty());
}

TEST_F(SniperWindowTest, ControlsWriteTheSettingsAndShowThem) {
    c().Cb_kind->setCurrentIndex(2);
    c().Cb_prod->setCurrentIndex(3);
    c().Opt_ord[1]->click();
    c().T_cmd->setText(u("d:\\orders.txt"));
    c().T_qty1->setText(u("3"));
    c().Chk_msg->click();
    c().T_mobil->setText(u("0987654321"));
    c().Chk_sound.at(0)->click();
    c().Cb_sound.at(0)->setCurrentText(u("b.wav"));
    c().Chk_stop1[0]->click();
    c().T_stop1[0]->setText(u("15"));
    c().Chk_stop1[1]->click();
    c().T_stop1[1]->setText(u("40"));
    c().Chk_stop1[2]->click();
    c().T_stop1[2]->setText(u("7.5"));
    c().Chk_stop1[3]->click();
    c().Cb_tme9->setCurrentText(u("1300"));
    c().Chk_sound.at(2)->click();
    // mine.wav is not in the folder. The sound boxes are editable, so a typed name reaches the
    // settings all the same.
    c().Cb_sound.at(2)->setCurrentText(u("mine.wav"));
    // click() toggles the box without giving it the focus, and it is the focus that clears the
    // other direction. That is why the expected settings have both sides on.
    c().Chk_op[1]->click();
    c().T_par[4]->setText(u("55"));

    SniperSettings expected = loaded_sniper_settings(u("a.wav"));
    expected.period = u("15分線");
    expected.product = u("MTX 小台指期");
    expected.system_route = false;
    expected.command_file = u("d:\\orders.txt");
    expected.lots = u("3");
    expected.sms = true;
    expected.mobile = u("0987654321");
    expected.entry_sound = true;
    expected.entry_sound_file = u("b.wav");
    expected.stop_loss = true;
    expected.stop_loss_points = u("15");
    expected.take_profit = true;
    expected.take_profit_points = u("40");
    expected.trailing = true;
    expected.trailing_points = u("7.5");
    expected.tail_exit = true;
    expected.tail_exit_time = u("1300");
    expected.exit_sound = true;
    expected.exit_sound_file = u("mine.wav");
    expected.long_side = true;
    EXPECT_EQ(model().settings(), expected);
    // The parameter boxes are kept apart from the settings, so they are compared on their own.
    EXPECT_EQ(model().parameters()[4], u("55"));

    // And the other way: the model's values shown, every box at once.
    SniperSettings shown = loaded_sniper_settings(u("b.wav"));
    shown.period = u("60分線");
    shown.system_route = true;
    shown.lots = u("2");
    shown.short_side = false;
    shown.tail_exit_time = u("905");
    // Assigning to the model leaves the controls as they were until show_model() runs.
    model().settings() = shown;
    window_->show_model();
    EXPECT_EQ(c().Cb_kind->currentText(), u("60分線"));
    EXPECT_TRUE(c().Opt_ord[0]->isChecked());
    EXPECT_EQ(c().T_qty1->text(), u("2"));
    EXPECT_FALSE(c().Chk_op[0]->isChecked());
    EXPECT_FALSE(c().Chk_stop1[0]->isChecked());
    EXPECT_EQ(c().Cb_tme9->currentText(), u("905"));
    EXPECT_EQ(c().Cb_sound.at(2)->currentText(), u("b.wav"));
    EXPECT_EQ(c().T_par[4]->text(), u("55"));
    // Setting a control can make it report a change and write to the settings. The comparison
    // shows that filling the controls one after another leaves the model's values as they were.
    EXPECT_EQ(model().settings(), shown);
}

TEST_F(SniperWindowTest, BoxesAreCheckedWhenLeft) {
    // The parameter boxes show once a condition is chosen; shown here as a choice would.
    for (QLineEdit* b : c().T_par) b->show();
    const QString parameter = u("參數必須為數字!!");
    const QString not_a_number = u("此欄位必須是數字!!");
    // Taken from the model, so the test follows its wording. The bar is one of the refused
    // characters, so there is a text to take.
    const QString refusal = *SniperModel::typed_text_refusal(u("|"));
    struct Case { QWidget* box; const char16_t* text; std::optional<QString> message; };
    // A case without a message has to pass. "1O" ends in the letter O, so a box that merely starts
    // with a digit is refused, while "-2.5" and "007" count as numbers.
    const Case cases[] = {
        {c().T_par[0], u"", parameter},          {c().T_par[5], u"abc", parameter},
        {c().T_par[2], u"-2.5", std::nullopt},   {c().T_par[1], u"007", std::nullopt},
        {c().T_qty1, u"x", not_a_number},        {c().T_qty1, u"2", std::nullopt},
        {c().T_stop1[0], u"", not_a_number},     {c().T_stop1[2], u"1O", not_a_number},
        {c().T_stop1[1], u"12.5", std::nullopt}, {c().T_cmd, u"c:\\a|b.txt", refusal},
        {c().T_cmd, u"d:\\cmd.txt", std::nullopt}, {c().T_mobil, u"09\"1", refusal},
        {c().Cb_sound.at(2), u"x～.wav", refusal}, {c().Cb_sound.at(0), u"my~.wav", refusal},
        {c().Cb_sound.at(0), u"ding.wav", std::nullopt},
    };
    for (const Case& k : cases) {
        const std::string name = k.box->objectName().toStdString() + " " + QString::fromUtf16(k.text).toStdString();
        notifier_.clear();
        k.box->setFocus(Qt::TabFocusReason);
        set_text(k.box, QString::fromUtf16(k.text));
        // Moving the focus away starts the check. It runs from a posted event, so its result is
        // there only after the event loop has turned.
        c().Chk_msg->setFocus(Qt::TabFocusReason);
        if (k.message) {
            ASSERT_TRUE(pump_until([this] { return !notifier_.messages.isEmpty(); })) << name;
            // Runs what is still waiting after the first message, so that a second message for the
            // same box would be caught.
            settle();
            EXPECT_EQ(notifier_.messages, QStringList{*k.message}) << name;
            EXPECT_EQ(notifier_.captions, QStringList{QString()}) << name;
            // In an editable combo box the focus may be on the line edit inside it, so a focused
            // child of the box counts as well.
            EXPECT_TRUE(focus() == k.box || focus()->parentWidget() == k.box) << name;
        } else {
            settle();
            EXPECT_TRUE(notifier_.messages.isEmpty()) << name;
            EXPECT_EQ(focus(), c().Chk_msg) << name;
        }
        EXPECT_EQ(text_of(k.box), QString::fromUtf16(k.text)) << name;
        if (k.message) {
            // Mended and left again: it passes, and the next case starts without a message.
            set_text(k.box, u("1"));
            c().Chk_msg->setFocus(Qt::TabFocusReason);
            settle();
            EXPECT_EQ(notifier_.messages.size(), 1) << name;
        }
    }
}

TEST_F(SniperWindowTest, CommandsCheckTheBoxBeingTypedInFirst) {
    // The buttons take no focus: the box is not left, and the command checks it before it acts.
    c().T_qty1->setFocus(Qt::TabFocusReason);
    c().T_qty1->setText(u("abc"));
    // The check refuses the box, so the compile does not run; otherwise its own message about the
    // missing entry would stand beside this one.
    c().C_compile->click();
    EXPECT_EQ(notifier_.messages, QStringList{u("此欄位必須是數字!!")});
    EXPECT_EQ(focus(), c().T_qty1);
    c().C_file->click();
    // The save command stops at the same check, before it opens its dialog.
    EXPECT_TRUE(files_.asked.empty());
    notifier_.clear();
    c().T_qty1->setText(u("2"));
    // With the number mended the command reaches the compile, which now refuses for its own
    // reason: there is no entry row, and no program is written.
    c().C_compile->click();
    EXPECT_EQ(notifier_.messages, QStringList{u("無進場策略，為無效的策略!!")});
    EXPECT_FALSE(drives_.exists(u("c:\\mirvap\\qtrd.rda")));
}

TEST_F(SniperWindowTest, DirectionBoxesClearEachOtherOnTheFocus) {
    // Short first and long second, the order of the two direction boxes.
    const auto sides = [this] { return std::pair{model().settings().short_side, model().settings().long_side}; };
    // The focus alone, without a click, shows its part by itself: it clears the other box. A
    // user's click does both, first the focus and then the toggle, so exactly one side ends up
    // checked.
    c().Chk_op[1]->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(c().Chk_op[0]->isChecked());
    EXPECT_FALSE(c().Chk_op[1]->isChecked());  // the box that got the focus keeps its state
    EXPECT_EQ(sides(), std::pair(false, false));
    c().Chk_op[1]->click();
    EXPECT_EQ(sides(), std::pair(false, true));
    c().Chk_op[0]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(sides(), std::pair(false, false));
    c().Chk_op[0]->click();
    EXPECT_EQ(sides(), std::pair(true, false));

    // Coming back to the window with the focus on a direction box clears nothing.
    c().Chk_op[1]->setChecked(true);
    // The box has the focus already, and setting it again would send no focus event; it has to
    // lose the focus first.
    c().Chk_op[0]->clearFocus();
    c().Chk_op[0]->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(sides(), std::pair(true, true));
}

TEST_F(SniperWindowTest, ListClicksAndButtons) {
    ConditionGridView* exits = c().MSF_cond[1];
    fill(1, {u("If　A　Then"), u("If　B　Then"), u("If　C　Then")});
    EXPECT_EQ(shown_rows(1), (QStringList{u("1:If　A　Then"), u("2:If　B　Then"), u("3:If　C　Then")}));
    // A one-line row keeps the least height the face needs.
    EXPECT_EQ(exits->rowHeight(0), std::max(to_pixels(200), exits->verticalHeader()->minimumSectionSize()));
    // A line takes 23 characters and 200 twips. 24 characters need two lines, 400 twips; 70 are
    // one more than three full lines and need four, 800 twips.
    fill(0, {QString(24, u'x'), QString(70, u'x')});
    EXPECT_EQ(c().MSF_cond[0]->rowHeight(0), to_pixels(400));
    EXPECT_EQ(c().MSF_cond[0]->rowHeight(1), to_pixels(800));
    fill(0, {});

    // A click on an empty list changes nothing, not even the current list.
    click_row(c().MSF_cond[0], 1);
    EXPECT_EQ(current_grid(), 0);
    // Buttons without their precondition do nothing and ask nothing.
    for (QPushButton* b : {c().C_up[1], c().C_down[1], c().C_deln[1], c().C_clsn[0]}) b->click();
    EXPECT_EQ(current_grid(), 0);
    EXPECT_TRUE(asker_.questions.isEmpty());

    click_row(exits, 2);
    EXPECT_TRUE(exits->row_is_blue(2));
    EXPECT_EQ(current_grid(), 1);
    click_row(exits, 3);  // the highlight moves: one marked row
    EXPECT_FALSE(exits->row_is_blue(2));
    EXPECT_TRUE(exits->row_is_blue(3));
    c().C_down[1]->click();  // the last row: nothing
    // The third row changes places with the second and the mark goes with it: A, B, C becomes A,
    // C, B with row 2 marked.
    c().C_up[1]->click();
    EXPECT_EQ(shown_rows(1), (QStringList{u("1:If　A　Then"), u("2:If　C　Then"), u("3:If　B　Then")}));
    EXPECT_TRUE(exits->row_is_blue(2));
    EXPECT_EQ(model().grids().grid(1).insert_mark, 2);
    c().C_cond[0]->click();
    EXPECT_EQ(current_grid(), 0);
    // The marked row moves up once more, which gives C, A, B with row 1 marked. That is the row
    // the delete below removes, leaving A, B.
    c().C_up[1]->click();  // acting makes its list current
    EXPECT_EQ(current_grid(), 1);
    EXPECT_TRUE(exits->row_is_blue(1));

    asker_.answers = {Answer::no, Answer::yes};
    c().C_deln[1]->click();
    EXPECT_EQ(exits->rowCount(), 3);
    c().C_deln[1]->click();
    EXPECT_EQ(shown_rows(1), (QStringList{u("1:If　A　Then"), u("2:If　B　Then")}));
    EXPECT_FALSE(exits->row_is_blue(1));
    EXPECT_EQ(asker_.questions, (QStringList{u("是否刪除此行?"), u("是否刪除此行?")}));
    EXPECT_EQ(asker_.captions, (QStringList{u("注意"), u("注意")}));
    click_row(exits, 1);
    click_row(exits, 1);  // the marked row again: unmarked
    EXPECT_FALSE(exits->row_is_blue(1));
    EXPECT_EQ(model().grids().grid(1).insert_mark, -1);

    // Makes list 0 current so that the clearing shows its effect: a No leaves list 0 current, a
    // Yes makes the cleared list 1 current.
    c().C_cond[0]->click();
    asker_.answers = {Answer::no, Answer::yes};
    c().C_clsn[1]->click();
    EXPECT_EQ(exits->rowCount(), 2);
    EXPECT_EQ(current_grid(), 0);
    c().C_clsn[1]->click();
    EXPECT_EQ(exits->rowCount(), 0);
    EXPECT_EQ(current_grid(), 1);
    EXPECT_EQ(asker_.questions.last(), u("是否清除本欄所有程式?"));
    // The questions asked without an icon are the same as all those asked in this test.
    EXPECT_EQ(asker_.without_icon, asker_.questions);
}

TEST_F(SniperWindowTest, NewFileAfterItsQuestion) {
    fill(0, {u("If　A　Then")});
    c().C_cond[1]->click();
    c().Cb_kind->setCurrentIndex(4);
    c().T_qty1->setText(u("3"));
    c().Chk_stop1[2]->click();
    c().Opt_ord[1]->click();
    // Unchecks the short side, so neither direction is on. Loading would check it, so the box
    // staying clear shows that the new file kept the direction.
    c().Chk_op[0]->click();
    c().Cb_sound.at(2)->setCurrentText(u("b.wav"));
    c().T_par[1]->setText(u("25"));
    asker_.answers = {Answer::no, Answer::yes};
    c().C_new->click();
    EXPECT_EQ(c().MSF_cond[0]->rowCount(), 1);
    EXPECT_EQ(c().T_qty1->text(), u("3"));
    c().C_new->click();
    EXPECT_EQ(asker_.questions, (QStringList{u("是否放棄目前資料?"), u("是否放棄目前資料?")}));
    EXPECT_EQ(c().MSF_cond[0]->rowCount(), 0);
    EXPECT_EQ(current_grid(), 0);
    EXPECT_EQ(c().Cb_kind->currentText(), u("5分線"));
    EXPECT_EQ(c().T_qty1->text(), u("1"));
    EXPECT_FALSE(c().Chk_stop1[2]->isChecked());
    EXPECT_TRUE(c().Opt_ord[0]->isChecked());
    // The direction, the sound files and the parameters stay.
    EXPECT_FALSE(c().Chk_op[0]->isChecked());
    EXPECT_EQ(c().Cb_sound.at(2)->currentText(), u("b.wav"));
    EXPECT_EQ(c().T_par[1]->text(), u("25"));
}

TEST_F(SniperWindowTest, SettingsFileRoundTrip) {
    fill(0, {u("If　A　Then"), u("If　B　Then")});
    fill(1, {u("If　C　Then")});
    c().Cb_kind->setCurrentIndex(1);
    c().Cb_prod->setCurrentIndex(2);
    c().T_cmd->setText(u("d:\\x.txt"));
    c().Chk_stop1[1]->click();
    c().T_stop1[1]->setText(u("35"));
    c().Cb_tme9->setCurrentText(u("1200"));
    // A copy to compare with after the new file has reset the settings and the open has brought
    // them back.
    const SniperSettings saved = model().settings();
    files_.choices = {FileChoice{u("c:\\mirvap\\day.qda"), {}, u("my day")}};
    c().C_file->click();
    EXPECT_EQ(files_.asked, std::vector<FileDialogMember>{FileDialogMember::SaveSniperSettings});
    EXPECT_EQ(notifier_.messages, QStringList{u("存檔完畢!!")});
    EXPECT_TRUE(drives_.exists(u("c:\\mirvap\\day.qda")));

    asker_.answers = {Answer::yes};
    c().C_new->click();
    // The parameters are not part of the settings file, so this 33 still has to stand after the
    // open.
    c().T_par[0]->setText(u("33"));
    click_row(c().MSF_cond[1], 1);  // no rows: nothing
    // Makes list 1 current, so that the return to list 0 can be seen to come from the open.
    c().C_cond[1]->click();
    // A cancelled dialog changes nothing.
    files_.choices = {FileChoice{}, FileChoice{u("c:\\mirvap\\day"), u("day"), {}}};
    // The first choice has no path and counts as a cancel. The second one names the file without
    // its extension, and the open finds day.qda.
    c().C_open->click();
    EXPECT_EQ(c().MSF_cond[0]->rowCount(), 0);
    c().C_open->click();
    EXPECT_EQ(model().settings(), saved);
    EXPECT_EQ(c().Cb_kind->currentText(), u("10分線"));
    EXPECT_EQ(c().Cb_prod->currentText(), u("TF 金融期"));
    EXPECT_EQ(c().T_cmd->text(), u("d:\\x.txt"));
    EXPECT_TRUE(c().Chk_stop1[1]->isChecked());
    EXPECT_EQ(c().T_stop1[1]->text(), u("35"));
    EXPECT_EQ(c().Cb_tme9->currentText(), u("1200"));
    EXPECT_EQ(shown_rows(0), (QStringList{u("1:If　A　Then"), u("2:If　B　Then")}));
    EXPECT_EQ(shown_rows(1), (QStringList{u("1:If　C　Then")}));
    EXPECT_EQ(current_grid(), 0);
    EXPECT_EQ(c().T_par[0]->text(), u("33"));

    // A file that does not read changes nothing of the window.
    QFile cut(dir_.path() + u("/c/mirvap/cut.qda"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The file breaks off in its second line, long before the settings are complete.
    cut.write("3\r\n1");
    cut.close();
    notifier_.clear();
    // A value to be lost if the failed open touched the controls.
    c().T_qty1->setText(u("4"));
    files_.choices = {FileChoice{u("c:\\mirvap\\cut.qda"), u("cut.qda"), {}}};
    c().C_open->click();
    EXPECT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(notifier_.captions, QStringList{u("錯誤")});
    EXPECT_EQ(c().T_qty1->text(), u("4"));
    EXPECT_EQ(shown_rows(0).size(), 2);
}

// Opened rows take 30 characters a step; a move redraws them by the lists' own 23.
TEST_F(SniperWindowTest, OpenedRowsTakeTheFilesHeightsUntilRedrawn) {
    // At 30 characters a step both 40 and 50 need two steps, 400 twips. At 23 a step 40 still
    // needs two but 50 needs three, 600 twips, so the second row shows which rule was used.
    fill(0, {QString(40, u'數'), QString(50, u'數')});
    files_.choices = {FileChoice{u("c:\\mirvap\\h.qda"), {}, {}}, FileChoice{u("c:\\mirvap\\h.qda"), {}, {}}};
    c().C_file->click();
    c().C_open->click();
    ConditionGridView* grid = c().MSF_cond[0];
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->rowHeight(0), to_pixels(400));
    EXPECT_EQ(grid->rowHeight(1), to_pixels(400));
    click_row(grid, 1);
    // The move redraws both rows and puts the 50 characters on top, so the first height becomes
    // 600 and the second stays 400.
    c().C_down[0]->click();
    EXPECT_EQ(grid->rowHeight(0), to_pixels(600));
    EXPECT_EQ(grid->rowHeight(1), to_pixels(400));
}

TEST_F(SniperWindowTest, ClosingDeletesTheWindow) {
    window_->close();
    // The window is deleted from the event loop after close() has returned, so the test waits for
    // the QPointer to turn null.
    EXPECT_TRUE(pump_until([this] { return window_.isNull(); }));
}

// ---- over the condition table ---------------------------------------------------------------

class SniperTreeTest : public SniperWindowTest {
protected:
    void SetUp() override {
        SniperWindowTest::SetUp();
    }
    QTreeWidgetItem* node(const QString& label) const {
        const QList<QTreeWidgetItem*> found = c().TreeView1->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        // A label found twice counts as not found, so a test cannot act on the wrong node by
        // accident.
        return found.size() == 1 ? found.first() : nullptr;
    }
    void click(const QString& label) {
        QTreeWidgetItem* n = node(label);
        ASSERT_NE(n, nullptr) << label.toStdString();
        // Sends the tree's signal directly, so the node need not be scrolled into view and the
        // window need not be shown yet.
        emit c().TreeView1->itemClicked(n, 0);
    }
    // The condition chosen, its boxes filled and sent.
    void send(const QString& label, const QStringList& values) {
        click(label);
        for (int k = 0; k < values.size(); ++k) c().T_par[size_t(k)]->setText(values[k]);
        c().C_send->click();
    }
    int visible_pairs() const {
        int n = 0;
        for (int k = 0; k < kSniperParameterBoxes; ++k) {
            EXPECT_EQ(c().L_par[size_t(k)]->isVisible(), c().T_par[size_t(k)]->isVisible());
            // Adds 1 for a visible box. A widget counts as visible only while its window is shown,
            // so this needs a shown window.
            n += c().T_par[size_t(k)]->isVisible();
        }
        return n;
    }
    QString line(int grid, int r) { return model().grids().grid(grid).rows[r - 1].line; }
};

TEST_F(SniperTreeTest, TreeHoldsTheGroupsAndConditionsInOrder) {
    QStringList labels;
    QList<QTreeWidgetItem*> nodes;
    for (int g = 0; g < c().TreeView1->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = c().TreeView1->topLevelItem(g);
        nodes << group;
        // A group is followed by its conditions, as the tree shows them. The 107 labels are 10
        // groups and 97 conditions, and index 42 is a group with its first condition at 43.
        for (int k = 0; k < group->childCount(); ++k) nodes << group->child(k);
        EXPECT_TRUE(group->isExpanded()) << group->text(0).toStdString();
        // Copies of one picture share their cache key, so equal keys mean that the node uses the
        // window's own picture.
        EXPECT_EQ(group->icon(0).cacheKey(), window_->picture(SniperTreePicture::ExpandedGroup).cacheKey());
    }
    for (QTreeWidgetItem* n : nodes) labels << n->text(0);
    ASSERT_EQ(labels.size(), 107);
    EXPECT_EQ(c().TreeView1->topLevelItemCount(), 10);
    EXPECT_EQ(labels[0], u("黃金交叉"));
    EXPECT_EQ(labels[1], u("MA黃金交叉"));
    EXPECT_EQ(labels[42], u("行情相關(小於)"));
    EXPECT_EQ(labels[43], u("最低價小於MA"));
    EXPECT_EQ(labels[99], u("其他"));
    EXPECT_EQ(labels[106], u("碰觸(跨越)技術線"));
    EXPECT_EQ(nodes[1]->icon(0).cacheKey(), window_->picture(SniperTreePicture::Condition).cacheKey());
    // Scrolled to the last condition.
    QTreeWidget* tree = c().TreeView1;
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(nodes[106])));
    EXPECT_FALSE(tree->viewport()->rect().intersects(tree->visualItemRect(nodes[0])));

    QTreeWidgetItem* group = nodes[42];
    // The picture follows the state in both directions, so the group is closed and then opened
    // again.
    group->setExpanded(false);
    EXPECT_EQ(group->icon(0).cacheKey(), window_->picture(SniperTreePicture::CollapsedGroup).cacheKey());
    group->setExpanded(true);
    EXPECT_EQ(group->icon(0).cacheKey(), window_->picture(SniperTreePicture::ExpandedGroup).cacheKey());
}

TEST_F(SniperTreeTest, ClickChoosesOnlyOnceTheCatalogueIsThere) {
    // A window whose timer has not ticked yet.
    delete window_.data();
    SniperWindowSetup setup;
    setup.drives = &drives_;
    setup.base_folder = u("c:\\mirvap");
    setup.notifier = &notifier_;
    setup.asker = &asker_;
    setup.file_dialogs = &files_;
    window_ = new SniperWindow(setup);
    // No event has been handled since this window was built, so its timer cannot have ticked. The
    // tree already has its nodes, but the click chooses nothing.
    click(u("MA黃金交叉"));
    EXPECT_TRUE(c().T_pname->text().isEmpty());
    EXPECT_EQ(model().chosen(), nullptr);
    window_->show();
    wait_for_catalogue();

    click(u("MA黃金交叉"));
    EXPECT_EQ(c().T_pname->text(), u("MA黃金交叉"));
    const SniperCondition* chosen = find_sniper_condition(u("MA黃金交叉"));
    // Compares the addresses: the model points at the entry of the condition table itself.
    ASSERT_EQ(model().chosen(), chosen);
    EXPECT_EQ(c().T_prg->toPlainText(), sniper_condition_template(*chosen));
    ASSERT_EQ(visible_pairs(), 2);
    EXPECT_EQ(c().L_par[0]->text(), sniper_condition_parameters(*chosen)[0]);
    EXPECT_EQ(c().L_par[1]->text(), sniper_condition_parameters(*chosen)[1]);

    // A group chooses nothing.
    click(u("死亡交叉"));
    EXPECT_EQ(c().T_pname->text(), u("MA黃金交叉"));
    EXPECT_EQ(model().chosen(), chosen);
    EXPECT_EQ(visible_pairs(), 2);
}

TEST_F(SniperTreeTest, ChoiceShowsOneBoxPerParameterAndKeepsTheirValues) {
    wait_for_catalogue();
    struct Case { const char* label; int parameters; };
    // The counts go 5, 0, 1, 2, so boxes have to be hidden as well as shown again. The 7 in the
    // first box has to outlast the condition that shows no box at all.
    const Case cases[] = {{"DIF位階大於某數", 5}, {"最高價大於前一日最高價", 0}, {"碰觸(跨越)技術線", 1}, {"MA黃金交叉", 2}};
    c().T_par[0]->setText(u("7"));
    for (const Case& k : cases) {
        click(u(k.label));
        EXPECT_EQ(visible_pairs(), k.parameters) << k.label;
        EXPECT_EQ(c().T_par[0]->text(), u("7")) << k.label;
    }
    EXPECT_EQ(model().parameters()[0], u("7"));
}

TEST_F(SniperTreeTest, SendFillsTheCurrentList) {
    wait_for_catalogue();
    c().C_send->click();  // nothing chosen: nothing
    EXPECT_EQ(c().MSF_cond[0]->rowCount(), 0);

    send(u("MA黃金交叉"), {u("10"), u("20")});
    ASSERT_EQ(c().MSF_cond[0]->rowCount(), 1);
    // The parameters are written with three digits each, so 10 and 20 stand in the line as 010020.
    EXPECT_EQ(line(0, 1), u("017|0610D010020|008|026|014|177|008|0251|021"));
    const QString text = model().grids().grid(0).rows[0].text;
    EXPECT_EQ(shown_rows(0), QStringList{u("1:") + text});
    EXPECT_EQ(c().MSF_cond[0]->rowHeight(0), std::max(to_pixels(condition_row_height(text, GridKind::Sniper)),
                                                      c().MSF_cond[0]->verticalHeader()->minimumSectionSize()));

    // Another period and the exit list.
    c().Cb_kind->setCurrentText(u("10分線"));
    c().C_cond[1]->click();
    send(u("EMA死亡交叉"), {u("5"), u("20")});
    send(u("EMA死亡交叉"), {u("5"), u("20")});
    EXPECT_EQ(c().MSF_cond[1]->rowCount(), 2);
    EXPECT_EQ(line(1, 2), u("017|0610E0050201|008|026|014|177|008|025-1|021"));
    // The same condition sent twice gives two equal rows; duplicates are kept.
    EXPECT_EQ(line(1, 1), line(1, 2));
    // Before the marked row, which is then unmarked.
    click_row(c().MSF_cond[1], 2);
    send(u("碰觸(跨越)技術線"), {u("3")});
    // The new row takes the place of the marked row 2, and the old row 2 becomes row 3. The number
    // cells are counted again, so the last one reads 3.
    EXPECT_EQ(line(1, 2), u("017|0320E|010|27303|014|0330E|012|27303|021"));
    EXPECT_EQ(c().MSF_cond[1]->rowCount(), 3);
    for (int r = 1; r <= 3; ++r) EXPECT_FALSE(c().MSF_cond[1]->row_is_blue(r));
    EXPECT_EQ(c().MSF_cond[1]->item(2, 0)->text(), u("3"));

    // A box that holds no number when the send reads it: refused, nothing stored.
    c().T_par[0]->setText(u("abc"));
    c().C_send->click();
    EXPECT_EQ(c().MSF_cond[1]->rowCount(), 3);
    // The notifier is not cleared in this test, so the single message also shows that the sends
    // before it went through without one.
    EXPECT_EQ(notifier_.messages, QStringList{u("參數必須為數字!!")});
}

}  // namespace
