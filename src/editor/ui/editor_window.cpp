/*
 * Builds the strategy editor's window and keeps it in step with an EditorModel. The constructor
 * settles the notifier first, then the model, its catalogue, the program area, the command row and
 * the palette, since each step uses what came before it. Commands run on the model, and show_model
 * then copies its state back into the controls. The model in turn calls the window through the
 * EditorDialogs and EditorView overrides, which open message boxes and dialogs or repaint the
 * program area. Positions are given in twips and turned into pixels by twips().
 */
#include "editor/ui/editor_window.h"

#include "catalogue/catalogue.h"
#include "dialogs/ui/qt_dialog_host.h"
#include "editor/editor_catalogue.h"
#include "editor/ui/copy_range_dialog.h"
#include "editor/ui/keyword_picker.h"
#include "program_files/ui/strategy_file_dialog.h"
#include "strategy/program/function_codes.h"
#include "widgets/form_look.h"
#include "widgets/input_box_prompter.h"
#include "widgets/message_box_asker.h"
#include "widgets/message_box_notifier.h"
#include "widgets/palette_button.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>

namespace kavo {

namespace {

// Twips. The palette's pitch is 15 more than a button's width (750 against 735) and height (270
// against 255), which leaves the gap between neighbours.
constexpr int kAreaLeft = 60;
constexpr int kAreaTop = 600;
constexpr int kPaletteLeft = 12960;
constexpr int kPaletteColumns = 8;
constexpr int kPaletteWidth = 735;
constexpr int kPaletteHeight = 255;
constexpr int kPalettePitchX = 750;
constexpr int kPalettePitchY = 270;


// The stored number goes through colour_of_long, as its red and blue sit the other way round from
// a style sheet's #rrggbb.
void show_colour(QPushButton* b, quint32 colour) {
    b->setStyleSheet(QStringLiteral("background: %1;").arg(colour_of_long(colour).name()));
}


}  // namespace

// The member order matters: catalogue is built on dialogs and input_box, and host on catalogue, so
// each must be declared after what it refers to. Destruction then runs in the opposite order.
// input_box is built even when a prompter is given, and is then not handed on.
struct EditorWindow::OwnCatalogue {
    OwnCatalogue(Notifier& notifier, QWidget* owner, DialogExchange& exchange, EditorModel& model, Prompter* prompter)
        : dialogs(notifier, owner),
          input_box(owner),
          catalogue(dialogs, exchange, notifier, prompter ? *prompter : input_box),
          host(catalogue, model) {}
    QtDialogHost dialogs;
    InputBoxPrompter input_box;
    Catalogue catalogue;
    EditorCatalogueHost host;
};

// setup is moved into setup_ before notifier_ reads it, which holds because setup_ is declared
// first in the class. From here on the constructor must use setup_, as the parameter has been
// emptied.
EditorWindow::EditorWindow(EditorWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)),
      setup_(std::move(setup)),
      notifier_(setup_.notifier),
      measurer_(ming_font(9)) {
    setObjectName(QStringLiteral("F_multi2"));
    setWindowTitle(QStringLiteral("策略編輯器"));
    // The palette's names show over the buttons also while another window has the focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Settled before the model is made, because the model's constructor and OwnCatalogue both
    // receive *notifier_.
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    // The window passes itself as the model's dialogs and view; the bases are private, so the
    // casts work only inside the class. area_ is null until the ProgramArea is made below, so
    // nothing up to there may lead to focus_program_area or redraw_program.
    model_ = std::make_unique<EditorModel>(*setup_.drives, setup_.code_page, setup_.author_identity,
                                           setup_.flags ? *setup_.flags : own_flags_, static_cast<EditorDialogs&>(*this),
                                           static_cast<EditorView&>(*this), *notifier_);
    model_->set_text_measurer(&measurer_);
    // A given catalogue wins. Without one the window builds its own, but needs an exchange block
    // for it; with neither, set_catalogue below receives null.
    if (!setup_.catalogue && setup_.exchange) {
        own_catalogue_ = std::make_unique<OwnCatalogue>(*notifier_, this, *setup_.exchange, *model_, setup_.prompter);
        own_catalogue_->dialogs.set_environment(setup_.dialog_environment);
        setup_.catalogue = &own_catalogue_->host;
    }
    model_->set_catalogue(setup_.catalogue);
    // The window opens on a program of one line, laid out after the measurer and the catalogue
    // have been set.
    model_->program().line_count = 1;
    model_->layout_line(1);
    // Width 12960 + 8 * 750 + 60 = 19020 twips, height 600 + 10515 + 120 = 11235: the palette's
    // right edge and the program area's lower edge, each with a margin.
    setFixedSize(twips(0, 0, kPaletteLeft + kPaletteColumns * kPalettePitchX + 60, kAreaTop + 10515 + 120).size());

    area_ = new ProgramArea(*model_, measurer_, this);
    area_->setGeometry(twips(kAreaLeft, kAreaTop, kProgramAreaWidth, kProgramAreaHeight));
    // A key handled in the program area changes the model directly, so the buttons, title and
    // period box are reread after it.
    connect(area_, &ProgramArea::edited, this, &EditorWindow::show_model);
    colours_ = read_editor_colours(*setup_.drives, setup_.base_folder);
    // Both builders must run before show_model, which looks up C_file, C_fore and C_back by name
    // and uses them without a null check.
    build_commands();
    build_palette();
    show_model();
}

// Defined here because OwnCatalogue is complete only in this file, and unique_ptr needs the
// complete type to delete it.
EditorWindow::~EditorWindow() = default;

// Null for a code that has no palette button.
QPushButton* EditorWindow::palette_button(int code) const {
    const auto it = palette_.find(code);
    return it == palette_.end() ? nullptr : it->second;
}

// Searches the child widgets by object name, and gives null for an unknown one. The names are
// those set in build_commands, so a button renamed there must be renamed at its uses too.
QPushButton* EditorWindow::button(const char* name) const { return findChild<QPushButton*>(QString::fromLatin1(name)); }

// n counts the buttons placed, not the codes, so a code without a button leaves no hole in the
// grid.
void EditorWindow::build_palette() {
    int n = 0;
    std::vector<CaptionRoom> rooms;
    for (int code = 0; code < kFunctionCodeCount; ++code) {
        if (!has_editor_palette_button(code)) continue;
        // The number's button is named apart from the tokens it writes.
        const QString caption = code == fn::Number ? QStringLiteral("數字")
                                                   : model_->palette_captions().caption(code).value_or(
                                                         QString::fromUtf16(function_code_info(code)->caption));
        auto* b = new PaletteButton(caption, this);
        b->setObjectName(QStringLiteral("C_op%1").arg(code));
        // Without focus of its own, a clicked button leaves the keyboard with the program area.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(caption);
        // Fills row by row. With n = 9 the column is 9 % 8 = 1 and the row 9 / 8 = 1, so left is
        // 12960 + 750 = 13710 and top 600 + 270 = 870.
        b->setGeometry(twips(kPaletteLeft + (n % kPaletteColumns) * kPalettePitchX, kAreaTop + (n / kPaletteColumns) * kPalettePitchY,
                             kPaletteWidth, kPaletteHeight));
        rooms.push_back({caption, b->caption_room().width()});
        // 股票代號 composes nothing: greyed, so that a click on it is not taken for one refused.
        b->setEnabled(model_->has_member(code) && code != fn::Unused099);
        connect(b, &QPushButton::clicked, this, [this, code] {
            model_->press_code(code);
            show_model();
        });
        palette_[code] = b;
        ++n;
    }
    // One face for the whole palette.
    const QFont face = palette_face(rooms);
    // Set after the loop, since the face is chosen from the captions and room of the whole set.
    // show_model may change captions later but leaves this font in place.
    for (const auto& [code, b] : palette_) b->setFont(face);
}

// Creates the command row from a table of name, text, left and width, then connects each button by
// its name. Neighbours are mostly 15 twips apart: C_open ends at 60 + 915 = 975 and C_file starts
// at 990.
void EditorWindow::build_commands() {
    struct Command { const char* name; const char16_t* text; int left; int width; };
    const Command commands[] = {
        {"C_open", u"開啟舊檔", 60, 915},    {"C_file", u"存檔", 990, 615},      {"C_txt", u"存文字檔", 1620, 915},
        {"C_new", u"開新檔案", 2550, 915},   {"C_del", u"刪除", 3480, 615},      {"C_delln", u"刪除列", 4110, 735},
        {"C_insln", u"插入列", 4860, 735},   {"C_copy", u"複製", 5610, 615},     {"C_paste", u"貼上", 6240, 615},
        {"C_edit", u"編輯", 6870, 615},      {"C_goto", u"跳至...", 7500, 735},  {"C_kup", u"K↑", 8250, 495},
        {"C_kdown", u"K↓", 8760, 495},       {"C_fore", u"", 9270, 375},         {"C_back", u"", 9660, 375},
        {"Command1", u"預設K線", 11610, 855}, {"C_multi3", u"策略產生器", 12960, 1215},
        {"C_main", u"切換至程式交易平台", 14190, 2295}, {"C_perform", u"切換至策略歷史回測", 16500, 2295},
    };
    for (const Command& c : commands) {
        auto* b = new QPushButton(QString::fromUtf16(c.text), this);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setFont(ming_font(9));
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(twips(c.left, 60, c.width, 315));
    }
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("Cb_kind"));
    period_->addItems(period_box_texts());
    period_->setGeometry(twips(10080, 60, 1470, 315));
    period_->setFocusPolicy(Qt::NoFocus);
    // The title line is a button as wide as the program area. It ends at 390 + 210 = 600, exactly
    // where the area begins, and a click on it refreshes the model.
    title_ = new QPushButton(this);
    title_->setObjectName(QStringLiteral("C_refresh"));
    title_->setFont(ming_font(9));
    title_->setFocusPolicy(Qt::NoFocus);
    title_->setGeometry(twips(kAreaLeft, 390, kProgramAreaWidth, 210));

    // The button is found by name when connecting, so it must already exist: a name missing from
    // the table would connect nothing.
    auto on = [this](const char* name, auto handler) { connect(button(name), &QPushButton::clicked, this, handler); };
    on("C_open", [this] { after(&EditorModel::open_program); });
    on("C_file", [this] { after(&EditorModel::save_program); });
    on("C_txt", [this] { after(&EditorModel::export_text); });
    on("C_new", [this] { after(&EditorModel::new_program); });
    on("C_del", [this] { after(&EditorModel::delete_token); });
    on("C_delln", [this] { after(&EditorModel::delete_line); });
    on("C_insln", [this] { after(&EditorModel::insert_line); });
    on("C_copy", [this] { after(&EditorModel::copy_lines); });
    on("C_paste", [this] { after(&EditorModel::paste_lines); });
    on("C_edit", [this] { after(&EditorModel::edit_token); });
    on("C_goto", [this] { after(&EditorModel::go_to_line); });
    // These two pass an argument, so they cannot go through after().
    on("C_kup", [this] { model_->shift_periods(true); show_model(); });
    on("C_kdown", [this] { model_->shift_periods(false); show_model(); });
    on("C_fore", [this] { choose_colour(true); });
    on("C_back", [this] { choose_colour(false); });
    on("Command1", [this] { focus_program_area(); });
    connect(title_, &QPushButton::clicked, this, [this] { after(&EditorModel::refresh); });
    on("C_main", [this] { if (setup_.show_main) setup_.show_main(); });
    on("C_perform", [this] { if (setup_.show_backtest) setup_.show_backtest(); });
    on("C_multi3", [this] { if (setup_.show_generator) setup_.show_generator(); });
    // Enabled once, by whether the setup brought a callback; an empty std::function must not be
    // called, and the click handlers test for that as well.
    button("C_multi3")->setEnabled(bool(setup_.show_generator));
    button("C_main")->setEnabled(bool(setup_.show_main));
    button("C_perform")->setEnabled(bool(setup_.show_backtest));
    // textActivated comes from a user's choice and not from setCurrentText, so show_model can set
    // the box without writing back into the model.
    connect(period_, &QComboBox::textActivated, this, [this](const QString& text) {
        model_->program().period_text = text;
        // The first choice after the window opened leaves the focus in the box.
        if (period_combo_loading_) {
            period_combo_loading_ = false;
            return;
        }
        focus_program_area();
    });
}

// Takes an EditorModel method without arguments or result. The model is shown after the command
// has finished, and the focus goes back to the program area last, also when the command opened a
// dialog.
void EditorWindow::after(void (EditorModel::*command)()) {
    ((*model_).*command)();
    show_model();
    focus_program_area();
}

// Copies from the model to the controls and writes nothing back, so it can be called after a
// command whether or not that changed anything.
void EditorWindow::show_model() {
    const EditorProgram& p = model_->program();
    title_->setText(p.title_caption);
    button("C_file")->setEnabled(p.save_enabled);
    // The box is not editable, so a text that is not among its items leaves the selection as it
    // was.
    if (period_->currentText() != p.period_text) period_->setCurrentText(p.period_text);
    show_colour(button("C_fore"), colours_.text);
    show_colour(button("C_back"), colours_.background);
    for (auto& [code, b] : palette_) {
        // A code without a caption in the model keeps the one its button already shows.
        if (const std::optional<QString> caption = model_->palette_captions().caption(code)) {
            b->setText(*caption);
            b->setToolTip(*caption);
        }
    }
    area_->set_colours(colours_);
    area_->update();
}

// text picks which colour changes: true the program's text, false its background. exec() blocks
// until the chooser closes.
void EditorWindow::choose_colour(bool text) {
    QColorDialog chooser(this);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    chooser.setWindowTitle(QStringLiteral("色彩"));
    // Invalid until a first colour has been accepted. The last choice is shared, so a colour
    // picked for the text is also where the background's chooser starts.
    if (last_chosen_.isValid()) chooser.setCurrentColor(last_chosen_);
    // A cancelled chooser keeps the colours as they were.
    if (chooser.exec() == QDialog::Accepted && chooser.selectedColor().isValid()) {
        last_chosen_ = chooser.selectedColor();
        (text ? colours_.text : colours_.background) = long_of_colour(last_chosen_);
        model_->refresh();
    }
    // Runs after a cancel too, so that the keyboard returns to the program area.
    show_model();
    focus_program_area();
}

// Centred on the first call only; later calls leave the window where the user moved it.
void EditorWindow::bring_to_front() {
    if (!placed_) {
        centre_on_screen(*this, parentWidget());
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    focus_program_area();
}

// The colours are written at each close, changed or not. A failed write is reported, but the event
// is still accepted and the window closes.
void EditorWindow::closeEvent(QCloseEvent* event) {
    // The window only hides: the program being edited is kept for the next 編輯.
    if (Status written = write_editor_colours(*setup_.drives, setup_.base_folder, colours_); !written) {
        notifier_->message(written.error(), QStringLiteral("錯誤"));
    }
    event->accept();
}

// The kavo:: is needed: inside the class the plain name finds this one-argument member and hides
// the free function.
std::optional<CopyRange> EditorWindow::ask_copy_range(const QString& preset) {
    return kavo::ask_copy_range(this, preset, *notifier_);
}

// Uses the window's own input box even when setup_.prompter is set; that prompter is passed to
// OwnCatalogue alone.
std::optional<QString> EditorWindow::ask_line_number() { return InputBoxPrompter(this).ask(QStringLiteral("跳至行號")); }

QString EditorWindow::pick_keyword(QChar letter) { return kavo::pick_keyword(this, letter); }

FileChoice EditorWindow::file_dialog(FileDialogMember member, bool open_mode) {
    return show_file_dialog(this, {member, setup_.drives, setup_.base_folder, open_mode});
}

// File dialogs from the setup come first, here and in the two methods below. Otherwise the mode is
// read from the same flags object the model was constructed with, so both see one state.
QString EditorWindow::choose_program_file() {
    if (setup_.file_dialogs) return setup_.file_dialogs->choose_program_file();
    const FileDialogFlags& flags = setup_.flags ? *setup_.flags : own_flags_;
    return file_dialog(FileDialogMember::OpenProgram, flags.open_mode).path;
}

// Here the mode is the caller's argument and not the flags' value. The choice is repacked into the
// model's own type.
ProgramSaveChoice EditorWindow::choose_save_file(bool open_mode) {
    if (setup_.file_dialogs) return setup_.file_dialogs->choose_save_file(open_mode);
    const FileChoice choice = file_dialog(FileDialogMember::SaveProgram, open_mode);
    return {choice.path, choice.file_name, choice.title};
}

QString EditorWindow::choose_text_file() {
    if (setup_.file_dialogs) return setup_.file_dialogs->choose_text_file();
    return file_dialog(FileDialogMember::SaveText, false).path;
}

bool EditorWindow::ask_yes_no(const QString& text, const QString& caption) {
    return MessageBoxAsker(this).ask_yes_no(text, caption);
}

// Needs area_, so it may be called only once the constructor has made the program area.
void EditorWindow::focus_program_area() { area_->setFocus(); }

void EditorWindow::redraw_program() { area_->update(); }

}  // namespace kavo
