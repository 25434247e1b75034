// The hand-built action windows: Enter and Esc in their key controls only, the template shown as
// it is built, the occurrence boxes over their captions' blanks, the trigger rows' boxes, and the
// DDE sources offered by name; and every dialog's window: its controls in place, its typed text kept,
// its entries shown again when it is reopened with them.
#include "dialogs/ui/command_template_dialog.h"
#include "dialogs/ui/import_source_dialog.h"
#include "dialogs/ui/indicator_dialog.h"
#include "dialogs/ui/load_array_dialog.h"
#include "dialogs/ui/max_min_dialog.h"
#include "dialogs/ui/parameter_dialog.h"
#include "dialogs/ui/position_item_dialog.h"
#include "dialogs/ui/trigger_dialog.h"

#include "support/pump.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace kavo;

namespace hand_built_windows {

// The key goes straight to the target and is handled before the call returns, with no event loop
// needed. Qt hands a key that the widget does not accept on to its parent, so a row where a box
// ignores Enter or Esc also tests what the window does with it.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
}

using Make = std::function<std::unique_ptr<DialogFrame>(DialogExchange&, Notifier&)>;

// Each entry builds one kind of window behind the common DialogFrame pointer, so that one loop can
// drive them all. The window works on the block and notes passed by reference, and the caller must
// keep both alive as long as the window.
Make position = [](DialogExchange& b, Notifier& n) { return std::make_unique<PositionItemDialog>(b, n); };
Make command = [](DialogExchange& b, Notifier& n) { return std::make_unique<CommandTemplateDialog>(b, n); };
Make trigger = [](DialogExchange& b, Notifier& n) { return std::make_unique<TriggerDialog>(b, n); };
Make source = [](DialogExchange& b, Notifier& n) { return std::make_unique<ImportSourceDialog>(b, n); };

// A control of the window a Make builds.
using Control = std::function<QWidget*(DialogFrame&)>;
// The cast is not checked at run time, so a table row must pair this control with the Make of the
// same window. The item number is captured by value because the returned function outlives this
// call.
Control position_option(int item) {
    return [item](DialogFrame& d) -> QWidget* { return static_cast<PositionItemDialog&>(d).option(item); };
}
Control position_box(int b) {
    return [b](DialogFrame& d) -> QWidget* { return static_cast<PositionItemDialog&>(d).box(b); };
}
Control trigger_row(int row) {
    return [row](DialogFrame& d) -> QWidget* { return static_cast<TriggerDialog&>(d).row_option(row); };
}
// Boxes are counted from 0 here, while their form names count from 1: trigger_box(2) is the box
// named Cb3.
Control trigger_box(int b) {
    return [b](DialogFrame& d) -> QWidget* { return static_cast<TriggerDialog&>(d).box(b); };
}
Control template_path() {
    return [](DialogFrame& d) -> QWidget* { return static_cast<CommandTemplateDialog&>(d).path_box(); };
}
Control template_count() {
    return [](DialogFrame& d) -> QWidget* { return static_cast<CommandTemplateDialog&>(d).count_box(); };
}
Control source_name() {
    return [](DialogFrame& d) -> QWidget* { return static_cast<ImportSourceDialog&>(d).name_box(); };
}
Control source_topic() {
    return [](DialogFrame& d) -> QWidget* { return static_cast<ImportSourceDialog&>(d).topic_box(); };
}
Control source_bar() {
    return [](DialogFrame& d) -> QWidget* { return static_cast<ImportSourceDialog&>(d).bar_box(); };
}

// Each row builds a fresh window, sends one key to one control and checks four things: whether the
// window closed, how it closed, what value1 holds and which messages came. A row without a message
// expects that none was raised.
TEST(HandBuiltActionWindows, EnterAndEscActOnlyInTheKeyControls) {
    struct Case {
        const char* name;
        Make make;
        Control control;
        int key;
        bool closes;
        bool accepted;
        const char* value1;  // after the key
        const char* message = nullptr;
    };
    // Enter on the last position option still answers with the first item, because the key accepts
    // the window without choosing the option it is sent to. The rows for an empty path and an
    // empty name show the other outcome of Enter in a key control: a message, and the window stays
    // open.
    const Case cases[] = {
        {"position: Enter on the first option", position, position_option(0), Qt::Key_Return, true, true, "0平均成本價位"},
        {"position: Enter on the last option", position, position_option(11), Qt::Key_Enter, true, true, "0平均成本價位"},
        {"position: Esc on an option", position, position_option(10), Qt::Key_Escape, true, false, ""},
        {"position: Enter in an occurrence box", position, position_box(0), Qt::Key_Return, false, false, ""},
        {"position: Esc in an occurrence box", position, position_box(6), Qt::Key_Escape, false, false, ""},
        {"template: Enter in the empty path", command, template_path(), Qt::Key_Return, false, false, "", "尚未輸入命令檔路徑!!"},
        {"template: Esc in the path", command, template_path(), Qt::Key_Escape, true, false, ""},
        {"template: Enter in the count list", command, template_count(), Qt::Key_Return, false, false, ""},
        {"trigger: Enter in the scope list", trigger, trigger_box(0), Qt::Key_Return, true, true, "0"},
        {"trigger: Esc in the scope list", trigger, trigger_box(0), Qt::Key_Escape, true, false, ""},
        {"trigger: Enter in the points box", trigger, trigger_box(2), Qt::Key_Return, false, false, ""},
        {"trigger: Enter on a row's option", trigger, trigger_row(0), Qt::Key_Return, false, false, ""},
        {"source: Enter in the empty name", source, source_name(), Qt::Key_Return, false, false, "", "LinkTopic欄位不可空白"},
        {"source: Esc in the name", source, source_name(), Qt::Key_Escape, true, false, ""},
        {"source: Enter in the topic", source, source_topic(), Qt::Key_Return, false, false, ""},
        {"source: Enter in the bar list", source, source_bar(), Qt::Key_Return, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNotifier notes;
        DialogExchange block;
        block.preset = "Va|Vb";
        // The old value proves that a window clears value1 when it opens. Rows that stay open or
        // cancel expect an empty string, and they would find "old" if the clearing were dropped.
        block.value1 = "old";
        std::unique_ptr<DialogFrame> dialog = c.make(block, notes);
        dialog->show();
        QWidget* target = c.control(*dialog);
        ASSERT_NE(target, nullptr);
        target->setFocus();
        press(target, c.key);
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        // A QDialog's result is Rejected before it has been closed at all, so this line cannot
        // tell a cancelled window from an open one. The visibility check above makes that
        // difference.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(block.value1, QString::fromUtf8(c.value1));
        EXPECT_EQ(notes.messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
}

TEST(HandBuiltActionWindows, OccurrenceBoxesLieOverTheBlankRunAndAnswerForTheirItem) {
    RecordingNotifier notes;
    DialogExchange block;
    block.preset = "Va|Vb";
    block.value1 = "rate";
    PositionItemDialog dialog(block, notes);
    dialog.show();
    for (int item = 0; item < PositionItemModel::kItems; ++item) {
        SCOPED_TRACE(item);
        // Not every item has an occurrence box; a negative number marks those without one, and
        // they have no geometry to compare.
        const int b = PositionItemModel::box_of(item);
        if (b < 0) continue;
        const QRect option = dialog.option(item)->geometry();
        const QRect box = dialog.box(b)->geometry();
        EXPECT_TRUE(option.contains(box.center()));
        // Clear of "第" before the run and of the caption's words after it.
        const QFontMetrics metrics(dialog.option(item)->font());
        EXPECT_GE(box.left(), option.left() + metrics.horizontalAdvance(QStringLiteral("第")));
        // The last part after a space is the wording that follows the blank run in the caption.
        // Its width, taken from the width of the whole text, gives the place where the box has to
        // end.
        const QString tail = PositionItemModel::caption(item).section(u' ', -1);
        // The measured widths cover the text alone, while the option's left edge lies before its
        // round mark. The 40 pixels make room for the mark and the gap after it.
        EXPECT_LE(box.right(), option.left() + metrics.horizontalAdvance(dialog.option(item)->text()) -
                                   metrics.horizontalAdvance(tail) + 40);
    }
    // Three entries: the two names from preset and the declared rate, which is offered with its #
    // in last place.
    EXPECT_EQ(dialog.box(6)->count(), 3);
    EXPECT_EQ(dialog.box(6)->itemText(2), "rate#");
    dialog.option(11)->setChecked(true);
    // Option 11 reads its count from box 6. Text that is neither a number nor an offered name is
    // refused, and the window stays open so that the entry can be corrected.
    dialog.box(6)->setEditText("abc");
    press(dialog.option(11), Qt::Key_Return);
    EXPECT_EQ(notes.messages, QStringList{"次數必須是數字!!"});
    EXPECT_TRUE(dialog.isVisible());
    dialog.box(6)->setCurrentIndex(2);
    press(dialog.option(11), Qt::Key_Return);
    // The item is written as a single character before its caption: item 0 as 0, item 11 as B. The
    // count travels separately in params[1].
    EXPECT_EQ(block.value1, "B" + PositionItemModel::caption(11));
    EXPECT_EQ(block.params[1], "rate#");
}

TEST(HandBuiltActionWindows, TemplateShowsEachPressAndThePathTakesBackslashes) {
    RecordingNotifier notes;
    DialogExchange block;
    CommandTemplateDialog dialog(block, notes);
    dialog.show();
    QPlainTextEdit* format = dialog.format_box();
    auto click = [&](int index) { dialog.op_button(index)->click(); };
    struct Step {
        int button;
        const char* shown;
    };
    // The steps build on one another. Button 42 takes back the last piece: on an empty template it
    // does nothing, and after [Enter] one press removes all seven characters, not just the
    // bracket. The order matters, since each expected text assumes the presses before it.
    const Step steps[] = {{42, ""}, {13, "[hh]"}, {68, "[hh]:"}, {15, "[hh]:[nn]"}, {43, "[hh]:[nn][Enter]"},
                          {42, "[hh]:[nn]"}, {80, "[hh]:[nn]9"}, {44, "[hh]:[nn]9□"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        click(s.button);
        EXPECT_EQ(format->toPlainText(), QString::fromUtf8(s.shown));
    }
    QLineEdit* path = dialog.path_box();
    dialog.count_box()->setCurrentIndex(1);
    // The path is typed with forward slashes and answered with backslashes, c:\orders\out.txt. The
    // template is returned exactly as the format box shows it.
    path->setText("c:/orders/out.txt");
    press(path, Qt::Key_Return);
    EXPECT_EQ(block.value1, "[hh]:[nn]9□");
    EXPECT_EQ(block.value2, "c:\\orders\\out.txt");
    EXPECT_EQ(block.value3, "不限");
}

TEST(HandBuiltActionWindows, ChoosingARowEnablesOnlyItsBoxes) {
    RecordingNotifier notes;
    DialogExchange block;
    TriggerDialog dialog(block, notes);
    dialog.show();
    // The numbers in this test are those of the form names, counted from 1, so one is taken off
    // for the accessor.
    auto box = [&](int number) { return dialog.box(number - 1); };
    struct Case {
        int row;
        std::vector<int> enabled;  // box numbers
    };
    // Rows are visited out of order, 0, 2, 1, 3, and the loop looks at all boxes each time. A box
    // left enabled from the row before would therefore be found, not just one that failed to open.
    const Case cases[] = {{0, {1, 2, 3}}, {2, {6, 7, 8}}, {1, {4, 5}}, {3, {9, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        dialog.row_option(c.row)->setChecked(true);
        for (int n = 1; n <= TriggerModel::kBoxes; ++n) {
            EXPECT_EQ(box(n)->isEnabled(), std::find(c.enabled.begin(), c.enabled.end(), n) != c.enabled.end()) << n;
        }
    }
    dialog.row_option(2)->setChecked(true);
    // Row 2 owns boxes 6, 7 and 8, which end up in params[1], params[2] and params[3]; the row
    // number itself is value1. The x in box 8 is refused, and after that box alone is corrected
    // the other two entries must still be there.
    box(6)->setEditText("10");
    box(8)->setEditText("x");
    box(7)->setCurrentIndex(1);
    dialog.ok_button()->click();
    EXPECT_EQ(notes.messages, QStringList{"點數必須是數字!!"});
    box(8)->setEditText("25");
    dialog.ok_button()->click();
    EXPECT_EQ(block.value1, "2");
    EXPECT_EQ(block.params[1], "10");
    EXPECT_EQ(block.params[2], "低點上漲");
    EXPECT_EQ(block.params[3], "25");
}

TEST(HandBuiltActionWindows, PickedSourceFillsTheLinkAndARefusedOkLeavesTheFileAlone) {
    QTemporaryDir dir;
    const QString file = dir.filePath("import.inf");
    const DialogEnvironment env{.sound_files = {}, .play_sound = {}, .import_file = file};
    // The file starts with two sources that share a topic and differ in their item. It is read
    // back further down with the same code page, without which the Chinese names would not compare
    // equal.
    ASSERT_TRUE(write_import_sources(file, {{"價格", "srv|quote", "price"}, {"量", "srv|quote", "volume"}}, env.code_page));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are kept so that even a rewrite with the same sources in another form would
    // show. The file is closed at once, since the same QFile is opened again after the window has
    // gone.
    const QByteArray before = f.readAll();
    f.close();

    RecordingNotifier notes;
    DialogExchange block;
    block.value1 = "rate";
    {
        ImportSourceDialog dialog(block, notes, nullptr, &env);
        dialog.show();
        QComboBox* name = dialog.name_box();
        ASSERT_EQ(name->count(), 2);
        name->setCurrentIndex(1);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user. The test emits it to stand for the pick that fills the topic and the item.
        emit name->activated(1);
        EXPECT_EQ(dialog.topic_box()->text(), "srv|quote");
        EXPECT_EQ(dialog.item_box()->text(), "volume");
        // With the item emptied, Enter is refused, and Esc then closes the window. Neither the
        // refusal nor the cancel may touch the file, which the comparison after this block
        // confirms.
        dialog.item_box()->clear();
        press(name, Qt::Key_Return);
        EXPECT_EQ(notes.messages, QStringList{"LinkItem欄位不可空白"});
        press(name, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    EXPECT_TRUE(block.value1.isEmpty());

    // The cancelled window emptied value1, so the declared name has to be supplied again before
    // the next window can offer rate#.
    block.value1 = "rate";
    ImportSourceDialog dialog(block, notes, nullptr, &env);
    dialog.show();
    QComboBox* bar = dialog.bar_box();
    // The last entry of the bar list is the declared name, which is why value1 comes back as
    // rate#.
    bar->setCurrentIndex(bar->count() - 1);
    dialog.topic_box()->setText("srv|quote");
    dialog.item_box()->setText("price");
    QComboBox* name = dialog.name_box();
    name->setEditText("收盤");
    press(name, Qt::Key_Return);
    EXPECT_EQ(block.value1, "rate#");
    EXPECT_EQ(block.value4, "收盤");
    const Result<QList<ImportSource>> kept = read_import_sources(file, env.code_page);
    ASSERT_TRUE(kept);
    // The link typed above, srv|quote with price, is the one stored as 價格. Accepting it under the
    // name 收盤 leaves two sources with 收盤 in front, so a known link does not add a third.
    ASSERT_EQ(kept->size(), 2);
    EXPECT_EQ(kept->front().name, "收盤");
}

// Any dialog's window, as the dialog host builds it.
std::unique_ptr<DialogFrame> dialog_window(DialogId id, DialogExchange& block, Notifier& notes) {
    // Seven dialogs have a window class of their own; the rest are built by ParameterDialog from
    // their id. A dialog that gains its own class needs a case here, or the tests that walk
    // all_dialogs() would go on testing it as a table window. No environment is passed, so tests
    // that need sound files or a source file build those windows themselves.
    switch (id) {
    case DialogId::Input5: return std::make_unique<MaxMinDialog>(block, notes);
    case DialogId::Input7: return std::make_unique<IndicatorDialog>(block, notes);
    case DialogId::Input53: return std::make_unique<LoadArrayDialog>(block, notes);
    case DialogId::Input54: return position(block, notes);
    case DialogId::Input60: return command(block, notes);
    case DialogId::Input64: return trigger(block, notes);
    case DialogId::Input69: return source(block, notes);
    default: return std::make_unique<ParameterDialog>(id, block, notes);
    }
}

TEST(HandBuiltActionWindows, EveryWindowKeepsItsControlsInsideAndClearOfTheButtons) {
    for (DialogId id : all_dialogs()) {
        SCOPED_TRACE(dialog_name(id).toStdString());
        RecordingNotifier notes;
        DialogExchange block;
        block.preset = "Va|Vb";
        block.value1 = "rate";
        std::unique_ptr<DialogFrame> dialog = dialog_window(id, block, notes);
        dialog->show();
        const QWidget* ok_button = dialog->ok_button();
        const QWidget* cancel_button = dialog->cancel_button();
        ASSERT_TRUE(ok_button && cancel_button);
        const QRect ok = ok_button->geometry();
        const QRect cancel = cancel_button->geometry();
        // Only direct children are taken, because their geometry is in the dialog's own
        // coordinates. A nested widget's rectangle is relative to its parent and could not be
        // compared with the buttons.
        for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Controls that are hidden in the default state may share a place with others, so they
            // are left out, as are the two buttons themselves.
            if (!w->isVisibleTo(dialog.get()) || w == ok_button || w == cancel_button) continue;
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_TRUE(dialog->rect().contains(w->geometry()));
            EXPECT_FALSE(w->geometry().intersects(ok));
            EXPECT_FALSE(w->geometry().intersects(cancel));
        }
    }
}

// Every dialog and its controls keep their form names, which tools and test messages print: a
// row's controls are named by its fields, an option button by its field and its place.
TEST(HandBuiltActionWindows, EveryWindowAndItsControlsKeepTheirFormNames) {
    for (DialogId id : all_dialogs()) {
        SCOPED_TRACE(dialog_name(id).toStdString());
        RecordingNotifier notes;
        DialogExchange block;
        block.preset = "Va|Vb";
        std::unique_ptr<DialogFrame> dialog = dialog_window(id, block, notes);
        EXPECT_EQ(dialog->objectName(), dialog_name(id));
        EXPECT_EQ(dialog->ok_button()->objectName(), "C_ok");
        // The spelling C_cancle is part of the form name and must stay as it is.
        EXPECT_EQ(dialog->cancel_button()->objectName(), "C_cancle");
        // The cast gives null for the windows with a class of their own. They have no field table
        // to walk, so their names are listed one by one below.
        const auto* table = qobject_cast<const ParameterDialog*>(dialog.get());
        if (!table) continue;
        const std::vector<FieldForm>& fields = table->model().form().fields;
        for (size_t f = 0; f < fields.size(); ++f) {
            const std::vector<QWidget*>& controls = table->controls(int(f));
            ASSERT_FALSE(controls.empty()) << fields[f].name;
            for (size_t k = 0; k < controls.size(); ++k) {
                const QString name = QLatin1String(fields[f].name);
                // The controls of an option field are numbered from 0, as in Opt(0) and Opt(1).
                // Any other field gives its plain name to each of its controls, however many there
                // are.
                EXPECT_EQ(controls[k]->objectName(), fields[f].options ? QStringLiteral("%1(%2)").arg(name).arg(k) : name);
            }
        }
    }

    RecordingNotifier notes;
    DialogExchange block;
    block.preset = "a09KD";
    PositionItemDialog position_dialog(block, notes);
    CommandTemplateDialog command_dialog(block, notes);
    TriggerDialog trigger_dialog(block, notes);
    ImportSourceDialog source_dialog(block, notes);
    IndicatorDialog indicator_dialog(block, notes);
    MaxMinDialog max_min_dialog(block, notes);
    std::vector<std::pair<const QObject*, QString>> names = {
        {command_dialog.format_box(), "L_format"}, {command_dialog.path_box(), "T_path"}, {command_dialog.count_box(), "Cb1"},
        {source_dialog.bar_box(), "Cb1"}, {source_dialog.topic_box(), "T_topic"}, {source_dialog.item_box(), "T_item"},
        {source_dialog.name_box(), "Cb2"},
        {indicator_dialog.position_box(), "Cb1"}, {indicator_dialog.kind_box(), "Cb2"}, {indicator_dialog.ema_box(), "Chk1"},
    };
    for (int item = 0; item < PositionItemModel::kItems; ++item) names.push_back({position_dialog.option(item), QStringLiteral("Opt1(%1)").arg(item)});
    for (int b = 0; b < PositionItemModel::kBoxes; ++b) names.push_back({position_dialog.box(b), QStringLiteral("Cb(%1)").arg(b)});
    // An index may have no button, and op_button then returns null. Such an index is skipped
    // without renumbering, so a button's name still gives the index to pass to op_button.
    for (int i = 0; i < int(CommandTemplateModel::buttons().size()); ++i) {
        if (const QPushButton* b = command_dialog.op_button(i)) names.push_back({b, QStringLiteral("C_op(%1)").arg(i)});
    }
    for (int row = 0; row < TriggerModel::kRows; ++row) names.push_back({trigger_dialog.row_option(row), QStringLiteral("Opt1(%1)").arg(row)});
    // The name counts from 1 and the accessor from 0: box(0) is Cb1. The position boxes above use
    // the same number for both.
    for (int b = 0; b < TriggerModel::kBoxes; ++b) names.push_back({trigger_dialog.box(b), QStringLiteral("Cb%1").arg(b + 1)});
    // The parameter boxes share one name without a number, so a message that prints it does not
    // tell the rows apart.
    for (int row = 0; row < IndicatorModel::kRows; ++row) names.push_back({indicator_dialog.parameter_box(row), QStringLiteral("Cb_par")});
    for (int k = 0; k < MaxMinModel::kBoxes; ++k) names.push_back({max_min_dialog.box(k), QStringLiteral("Chk_var(%1)").arg(k)});
    for (const auto& [object, name] : names) EXPECT_EQ(object->objectName(), name);
}

// A window accepted and then reopened with its entries shows what was entered, not its defaults.
TEST(HandBuiltActionWindows, AReopenedWindowShowsItsEntries) {
    QTemporaryDir dir;
    const DialogEnvironment env{.sound_files = [] { return QStringList{"CHARGE.WAV", "DOORBEL2.WAV"}; },
                                .play_sound = {},
                                .import_file = dir.filePath("import.inf")};
    using Acts = std::function<void(DialogFrame&)>;
    // enter fills in the first window and shows checks the second one. Both work on the same
    // exchange, which is the only thing that carries the entries across apart from the shared
    // environment.
    struct Case {
        DialogId id;
        Acts enter;
        Acts shows;
    };
    const Case cases[] = {
        {DialogId::Input7,
         [](DialogFrame& frame) {
             auto& d = static_cast<IndicatorDialog&>(frame);
             d.position_box()->setCurrentText("前2");
             d.kind_box()->setCurrentText("15分");
             d.parameter_box(0)->setEditText("181");
             d.ema_box()->setChecked(true);
         },
         [](DialogFrame& frame) {
             auto& d = static_cast<IndicatorDialog&>(frame);
             EXPECT_EQ(d.position_box()->currentText(), "前2");
             EXPECT_EQ(d.kind_box()->currentText(), "15分");
             EXPECT_EQ(d.parameter_box(0)->currentText(), "181");
             EXPECT_TRUE(d.ema_box()->isChecked());
         }},
        {DialogId::Input5, [](DialogFrame& frame) { static_cast<MaxMinDialog&>(frame).box(1)->setChecked(true); },
         [](DialogFrame& frame) {
             auto& d = static_cast<MaxMinDialog&>(frame);
             EXPECT_FALSE(d.box(0)->isChecked());
             EXPECT_TRUE(d.box(1)->isChecked());
         }},
        {DialogId::Input60,
         [](DialogFrame& frame) {
             auto& d = static_cast<CommandTemplateDialog&>(frame);
             d.op_button(13)->click();
             d.path_box()->setText("c:/orders/out.txt");
             d.count_box()->setCurrentIndex(1);
         },
         [](DialogFrame& frame) {
             auto& d = static_cast<CommandTemplateDialog&>(frame);
             EXPECT_EQ(d.format_box()->toPlainText(), "[hh]");
             // The box shows the path with the slashes that were typed, although the answer in
             // value2 carries backslashes.
             EXPECT_EQ(d.path_box()->text(), "c:/orders/out.txt");
             EXPECT_EQ(d.count_box()->currentText(), "不限");
         }},
        {DialogId::Input69,
         [](DialogFrame& frame) {
             auto& d = static_cast<ImportSourceDialog&>(frame);
             d.bar_box()->setCurrentIndex(3);
             d.topic_box()->setText("srv|quote");
             d.item_box()->setText("price");
             d.name_box()->setEditText("收盤");
         },
         [](DialogFrame& frame) {
             auto& d = static_cast<ImportSourceDialog&>(frame);
             EXPECT_EQ(d.bar_box()->currentIndex(), 3);
             EXPECT_EQ(d.topic_box()->text(), "srv|quote");
             EXPECT_EQ(d.item_box()->text(), "price");
             EXPECT_EQ(d.name_box()->currentText(), "收盤");
         }},
        {DialogId::Input64,
         [](DialogFrame& frame) {
             auto& d = static_cast<TriggerDialog&>(frame);
             d.row_option(2)->setChecked(true);
             // This is the box named Cb8, the last of the three that row 2 enables. Reopening has
             // to restore the row as well as the text, or the box would show 25 but be disabled.
             d.box(7)->setEditText("25");
         },
         [](DialogFrame& frame) {
             auto& d = static_cast<TriggerDialog&>(frame);
             EXPECT_TRUE(d.row_option(2)->isChecked());
             EXPECT_TRUE(d.box(7)->isEnabled());
             EXPECT_EQ(d.box(7)->currentText(), "25");
         }},
        // A name typed after the pick stays; the pick stays marked.
        {DialogId::Input70,
         [](DialogFrame& frame) {
             auto& d = static_cast<ParameterDialog&>(frame);
             // The pick comes before the typing because selecting a row writes its file name into
             // Text1. In the other order the typed path would be overwritten.
             d.field_control<QListWidget>("File1")->setCurrentRow(1);
             d.field_control<QLineEdit>("Text1")->setText("c:/snd/DOORBEL3.WAV");
             d.field_control<QComboBox>("Cb_tms")->setCurrentIndex(1);
         },
         [](DialogFrame& frame) {
             auto& d = static_cast<ParameterDialog&>(frame);
             EXPECT_EQ(d.field_control<QListWidget>("File1")->currentRow(), 1);
             EXPECT_EQ(d.field_control<QLineEdit>("Text1")->text(), "c:/snd/DOORBEL3.WAV");
             EXPECT_EQ(d.field_control<QComboBox>("Cb_tms")->currentIndex(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dialog_name(c.id).toStdString());
        RecordingNotifier notes;
        DialogExchange block;
        block.preset = c.id == DialogId::Input7 ? "a09KD" : "Va|Vb|Vc";
        block.ema_mode = -1;
        // The source and sound windows need the environment, which dialog_window does not pass.
        // Both are converted to the base pointer explicitly, as the returns of a lambda must agree
        // on one type.
        const auto open = [&] {
            if (c.id == DialogId::Input69) return std::unique_ptr<DialogFrame>(std::make_unique<ImportSourceDialog>(block, notes, nullptr, &env));
            if (c.id == DialogId::Input70) return std::unique_ptr<DialogFrame>(std::make_unique<ParameterDialog>(c.id, block, notes, nullptr, &env));
            return dialog_window(c.id, block, notes);
        };
        {
            std::unique_ptr<DialogFrame> first = open();
            first->show();
            c.enter(*first);
            first->ok_button()->click();
            // A refused window would leave nothing worth reopening, so the case stops here and
            // prints the messages that explain the refusal.
            ASSERT_EQ(first->result(), QDialog::Accepted) << notes.messages.join(u'\n').toStdString();
        }
        // The second window starts from the same preset as the first, so what it shows differently
        // can only come from the entries kept in the block.
        block.preset = c.id == DialogId::Input7 ? "a09KD" : "Va|Vb|Vc";
        block.reopen = true;
        std::unique_ptr<DialogFrame> again = open();
        again->show();
        c.shows(*again);
        // Opening the window uses the flag up, so a later window on the same block does not take
        // it for another reopening.
        EXPECT_FALSE(block.reopen);
    }

    // The font has no control of its own to set here: its entries come from the model.
    RecordingNotifier notes;
    DialogExchange block;
    TableDialogModel text(dialog_form(DialogId::Input39));
    text.load(block);
    // The model stands in for the first window: the font is set on it directly, and ok() writes
    // the entries into the block just as an accepted window would. The reopened window must then
    // have the font both in its sample and in its own model.
    text.set_font(text.field_index("C_font"), {"Courier", 14, true, false});
    ASSERT_TRUE(text.ok(block, notes));
    block.reopen = true;
    ParameterDialog again(DialogId::Input39, block, notes);
    const QFont sample = again.font_sample()->font();
    EXPECT_EQ(sample.family(), "Courier");
    EXPECT_EQ(sample.pointSize(), 14);
    EXPECT_TRUE(sample.bold());
    EXPECT_EQ(again.model().field(again.model().field_index("C_font")).font.family, "Courier");
}

// A name typed in lower case is kept as typed, though the lists offer it capitalised: the
// catalogue then refuses "vq" instead of taking the variable Vq.
TEST(HandBuiltActionWindows, EveryEditableBoxKeepsWhatIsTyped) {
    int boxes = 0;
    for (DialogId id : all_dialogs()) {
        SCOPED_TRACE(dialog_name(id).toStdString());
        RecordingNotifier notes;
        DialogExchange block;
        block.preset = "a09KD";  // a kind letter for the indicator dialog; names for the rest
        std::unique_ptr<DialogFrame> dialog = dialog_window(id, block, notes);
        dialog->show();
        dialog->activateWindow();
        // Activation arrives through the event loop, so the test waits for it. In a window that is
        // not active setFocus gives no real focus, and the clearFocus below would not end any
        // editing.
        ASSERT_TRUE(pump_until([&] { return dialog->isActiveWindow(); }));
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            if (!box->isEditable() || !box->isEnabled() || !box->isVisibleTo(dialog.get())) continue;
            SCOPED_TRACE(box->objectName().toStdString());
            ++boxes;
            box->setFocus();
            box->lineEdit()->clear();
            for (const char* key : {"v", "q"}) {
                // The key code is counted from V: q lies five letters before v, which gives
                // Qt::Key_Q. The line edit inserts the text passed last, and that is what makes
                // the letters lower case.
                QKeyEvent typed(QEvent::KeyPress, Qt::Key_V + (key[0] - 'v'), Qt::NoModifier, QString::fromLatin1(key));
                QCoreApplication::sendEvent(box->lineEdit(), &typed);
            }
            box->clearFocus();  // leaving the box ends the editing, where a list may match the text
            EXPECT_EQ(box->currentText(), "vq");
            // An editable QComboBox comes with a completer that ignores case and could turn the
            // typed letters into a listed name. It has to be removed on each box, which the text
            // alone would not prove for a list without a match.
            EXPECT_EQ(box->completer(), nullptr);
        }
    }
    // The filter above skips boxes silently, so a fault that hid or disabled them all would let
    // the loop pass without testing anything.
    EXPECT_GT(boxes, 20);
}

}  // namespace hand_built_windows
