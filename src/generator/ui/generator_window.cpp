/*
 * Builds the strategy generator's window and connects it to a GeneratorModel that holds the
 * settings and the condition grids. Each bound widget is registered with an accessor into the
 * settings, so show_model can fill the whole window in one pass after a load, a new file or an
 * opened one. Tokens composed in the line box go to the model, and the change it reports repaints
 * the grid concerned. Grid commands and many settings give the focus back to the line editor,
 * while typed boxes are checked shortly after they are left.
 */
#include "generator/ui/generator_window.h"

#include "catalogue/catalogue.h"
#include "dialogs/ui/qt_dialog_host.h"
#include "editor/ui/keyword_picker.h"
#include "generator/generator_catalogue.h"
#include "generator/ui/condition_grid_view.h"
#include "generator/ui/generator_line_box.h"
#include "program_files/ui/strategy_file_dialog.h"
#include "strategy/program/function_codes.h"
#include "strategy/render/palette_captions.h"
#include "widgets/form_look.h"
#include "widgets/input_box_prompter.h"
#include "widgets/message_box_asker.h"
#include "widgets/message_box_notifier.h"
#include "widgets/palette_button.h"
#include "widgets/pick_list.h"
#include "widgets/settings_bindings.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kavo {

namespace {

constexpr int kWindowWidth = 19155;
constexpr int kWindowHeight = 10215;
constexpr int kComboHeight = 300;
constexpr int kLabelHeight = 195;
constexpr const char* kCurrentGridStyle = "background: rgb(192,255,192);";

// Makes the indexed object name of a control that belongs to an array: element("Cb_tme0", 2) gives
// "Cb_tme0(2)".
QString element(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width = 0) {
    auto* l = new QLabel(text, parent);
    // Width 0 means as wide as the text: the measured pixels are turned into twips and 60 are
    // added as slack. The measuring uses the font the label has at this moment, so the window's
    // font must be set before any label is made.
    const int w = width ? width : QFontMetrics(l->font()).horizontalAdvance(text) * int(kTwipsPerPixel) + 60;
    l->setGeometry(twips(left, top, w, kLabelHeight + 30));
    return l;
}

// The palette's two areas: the statements and what a line is written with in the column beside
// the line editor, the values of the bars and the indicators below the prefix frame.
bool in_palette_column(int code) {
    const CodeKind kind = code_kind(code);
    if (kind == CodeKind::Operator || kind == CodeKind::Keyword) return true;
    // Statements belong in the column, except the two that load an array or set one of its cells;
    // those go to the area below.
    if (kind == CodeKind::Statement) return code != fn::LoadArray && code != fn::SetArrayCell;
    switch (code) {
    case fn::Number: case fn::Yes: case fn::No: case fn::Int: case fn::Round: case fn::InputBox:
    case fn::ReadFile: case fn::Sqr: case fn::Sgn: case fn::Exp: case fn::FindData: case fn::DataCount:
        return true;
    default: break;
    }
    // This tests a run of code numbers, so a code numbered between Text and Cnum lands in the
    // column without being named here.
    return code >= fn::Text && code <= fn::Cnum;
}

}  // namespace

// The catalogue kept by the window when none is handed in. The member order matters: the catalogue
// refers to the dialogs and the input box, and the host to the catalogue, so each is built after
// what it uses and destroyed before it. Without a prompter the owner's input box asks instead.
struct GeneratorWindow::OwnCatalogue {
    OwnCatalogue(Notifier& notifier, QWidget* owner, DialogExchange& exchange, Prompter* prompter,
                 GeneratorCatalogueHost::Grids grids)
        : dialogs(notifier, owner),
          input_box(owner),
          catalogue(dialogs, exchange, notifier, prompter ? *prompter : input_box),
          host(catalogue, std::move(grids)) {}
    QtDialogHost dialogs;
    InputBoxPrompter input_box;
    Catalogue catalogue;
    GeneratorCatalogueHost host;
};

GeneratorWindow::GeneratorWindow(GeneratorWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)),
      setup_(std::move(setup)),
      notifier_(setup_.notifier),
      asker_(setup_.asker) {
    // The palette's names show over the buttons also while another window has the focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setObjectName(QStringLiteral("F_multi3"));
    // Closing the window deletes it, so it must be created on the heap, and a pointer kept
    // elsewhere dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kWindowWidth, kWindowHeight).size());
    // The raw pointers serve both cases: an object handed in stays its owner's, while a message
    // box made here is kept alive by the window. Both must be settled before the model is built,
    // which takes references to them.
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    if (!asker_) {
        own_asker_ = std::make_unique<MessageBoxAsker>(this);
        asker_ = own_asker_.get();
    }
    // Without file dialogs from the setup the window plays that part itself, and the model's
    // requests arrive in choose_file. The cast gives both branches of the conditional the same
    // type.
    GeneratorDialogs& dialogs = setup_.file_dialogs ? *setup_.file_dialogs : static_cast<GeneratorDialogs&>(*this);
    model_ = std::make_unique<GeneratorModel>(static_cast<const GeneratorSetup&>(setup_), dialogs, *notifier_, *asker_);

    catalogue_ = setup_.catalogue;
    // A catalogue from the setup goes first; otherwise one is made here, which needs an exchange.
    // With neither, catalogue_ stays null and build_palette disables the palette's buttons.
    if (!catalogue_ && setup_.exchange) {
        GeneratorCatalogueHost::Grids grids;
        // Both functions ask the model at each call, so the catalogue sees the grids as they stand
        // then and not as they were when the window opened.
        grids.all_lines = [this] { return model_->grid_lines(); };
        grids.current_lines = [this] { return model_->grids().grid(model_->grids().current_grid()).lines(); };
        own_catalogue_ = std::make_unique<OwnCatalogue>(*notifier_, this, *setup_.exchange, setup_.prompter, std::move(grids));
        own_catalogue_->dialogs.set_environment(setup_.dialog_environment);
        catalogue_ = &own_catalogue_->host;
    }
    GeneratorLineBox::Parts line;
    line.catalogue = catalogue_;
    line.pick_keyword = [this](QChar letter) { return pick_keyword(this, letter); };
    line.send = [this](const QStringList& tokens, const QStringList& texts) { return send(tokens, texts); };
    line.notifier = notifier_;
    // Made after catalogue_ is settled, because the box keeps the pointer it is given here.
    line_box_ = new GeneratorLineBox(std::move(line), this);

    build_general();
    build_frames();
    build_palette();
    // Loading comes after all the building: show_model walks through every control array and would
    // meet empty slots if a frame were still missing.
    model_->load();
    show_model();
}

// Defined here, where OwnCatalogue is a complete type, as its deletion requires.
GeneratorWindow::~GeneratorWindow() = default;

QWidget* GeneratorWindow::line_editor() const { return line_box_->box(); }

// ---- building -----------------------------------------------------------------------------

QComboBox* GeneratorWindow::pick_list(QWidget* parent, const QString& name, const QStringList& items, int left, int top,
                                      int width, std::function<QString&(GeneratorSettings&)> field, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    if (editable) editable_as_typed(box);
    box->addItems(items);
    box->setMaxVisibleItems(12);
    box->setGeometry(twips(left, top, width, kComboHeight));
    // The accessor returns a reference, so one function serves for both reading and writing the
    // setting. An editable box is bound with an empty list, as its text need not be one of the
    // entries.
    bindings_.pick(box, editable ? QStringList{} : items, std::move(field));
    return box;
}

// The box is left empty here; its text comes from the settings when show_model runs the bindings.
QLineEdit* GeneratorWindow::text_box(QWidget* parent, const QString& name, int left, int top, int width, int height,
                                     std::function<QString&(GeneratorSettings&)> field) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(twips(left, top, width, height));
    bindings_.text(box, std::move(field));
    return box;
}

QCheckBox* GeneratorWindow::check_box(QWidget* parent, const QString& name, const QString& text, int left, int top,
                                      int width, std::function<bool&(GeneratorSettings&)> field) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setGeometry(twips(left, top, width, kLabelHeight + 30));
    // Without an accessor the box is tied to no setting and keeps the state its caller gives it,
    // as the box for the flat position in build_entry does.
    if (field) {
        bindings_.flag(box, std::move(field));
    }
    return box;
}

void GeneratorWindow::focus_rule(QComboBox* pick) {
    // A user's choice only; the model's values shown raise no choice.
    connect(pick, &QComboBox::activated, this, [this] { line_editor()->setFocus(); });
}

void GeneratorWindow::focus_rule(QCheckBox* box) {
    // The clicked signal comes from the user alone; toggled would also fire while show_model sets
    // the boxes and would move the focus then.
    connect(box, &QCheckBox::clicked, this, [this] { line_editor()->setFocus(); });
}

// Registers a box for the check made after it loses the focus. `number` asks for the quantity
// check, `points` for the points check; with neither, just the typed text is examined. An editable
// list must already be editable here, because its inner line edit is the widget that can lose the
// focus and needs the filter too.
void GeneratorWindow::checked_on_leaving(QWidget* box, bool number, bool points) {
    checked_[box] = {number, points};
    box->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
}

void GeneratorWindow::build_general() {
    // Each entry carries the address of the member it fills, so one loop can both create the
    // buttons and store them.
    struct Command { QPushButton** button; const char* name; const char16_t* text; int left; int width; };
    const Command commands[] = {
        {&c_.C_new, "C_new", u"開新檔案", 10980, 1260},    {&c_.C_open, "C_open", u"開啟舊檔", 12240, 1260},
        {&c_.C_file, "C_file", u"存檔", 13500, 1140},        {&c_.C_compile, "C_compile", u"編譯策略", 14640, 1275},
    };
    for (const Command& c : commands) {
        auto* b = new QPushButton(QString::fromUtf16(c.text), this);
        b->setObjectName(QString::fromLatin1(c.name));
        // The click itself leaves the focus where it is; the handlers below move it to the line
        // editor through redraw.
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(twips(c.left, 0, c.width, 315));
        *c.button = b;
    }
    connect(c_.C_new, &QPushButton::clicked, this, [this] {
        // The line being written is thrown away only when the model really started a new file; if
        // it answers false, the line and the controls stay as they are.
        if (model_->new_file()) {
            line_box_->line().clear();
            show_model();
        }
        setWindowTitle(model_->caption());
        line_box_->redraw();
    });
    connect(c_.C_open, &QPushButton::clicked, this, [this] {
        // Opening a file refreshes the controls but, unlike a new file, leaves the line in the
        // editor untouched.
        if (model_->open()) show_model();
        setWindowTitle(model_->caption());
        line_box_->redraw();
    });
    connect(c_.C_file, &QPushButton::clicked, this, [this] {
        model_->save();
        line_box_->redraw();
    });
    connect(c_.C_compile, &QPushButton::clicked, this, [this] {
        model_->compile();
        line_box_->redraw();
    });

    label(this, QStringLiteral("預設K線"), 10980, 420);
    c_.Cb_kind = pick_list(this, QStringLiteral("Cb_kind"), generator_period_list(), 11760, 360, 1275,
                           [](GeneratorSettings& s) -> QString& { return s.general.period; });
    label(this, QStringLiteral("交易商品"), 13140, 420);
    c_.Cb_prod = pick_list(this, QStringLiteral("Cb_prod"), generator_product_list(), 13980, 360, 1935,
                           [](GeneratorSettings& s) -> QString& { return s.general.product; });

    c_.Opt_ord[0] = new QRadioButton(QStringLiteral("WLN系統下單"), this);
    c_.Opt_ord[0]->setGeometry(twips(10980, 720, 1395, 225));
    c_.Opt_ord[1] = new QRadioButton(QStringLiteral("透過下單機下單"), this);
    // Its caption is wider in this face than in the forms' own: it and 買賣時簡訊通知 start a little left.
    c_.Opt_ord[1]->setGeometry(twips(12420, 720, 1665, 225));
    for (int i = 0; i < 2; ++i) c_.Opt_ord[size_t(i)]->setObjectName(element("Opt_ord", i));
    // The system route cannot be chosen: only 開新檔案 or a file selects it.
    c_.Opt_ord[0]->setEnabled(false);
    // One connection is enough, since radio buttons under one parent exclude each other: choosing
    // the second switches the first off, and the handler writes false. The `showing` test keeps
    // show_model's own setChecked from being written back as a choice.
    connect(c_.Opt_ord[0], &QRadioButton::toggled, this, [this](bool on) {
        if (!bindings_.showing) model_->settings().general.system_route = on;
    });
    c_.T_cmd = text_box(this, QStringLiteral("T_cmd"), 14100, 660, 1815, 270,
                        [](GeneratorSettings& s) -> QString& { return s.general.command_file; });
    checked_on_leaving(c_.T_cmd, false, false);

    c_.Chk_price = check_box(this, QStringLiteral("Chk_price"), {}, 10980, 1020, 255,
                             [](GeneratorSettings& s) -> bool& { return s.general.market_price; });
    c_.Chk_price->setEnabled(false);
    // The caption is a label of its own, so it is not greyed along with the disabled box.
    label(this, QStringLiteral("市價買賣"), 11220, 1020);
    c_.Chk_msg = check_box(this, QStringLiteral("Chk_msg"), QStringLiteral("買賣時簡訊通知"), 12420, 1020, 1665,
                           [](GeneratorSettings& s) -> bool& { return s.general.sms; });
    c_.T_mobil = text_box(this, QStringLiteral("T_mobil"), 14100, 960, 1815, 270,
                          [](GeneratorSettings& s) -> QString& { return s.general.mobile; });
    checked_on_leaving(c_.T_mobil, false, false);
}

void GeneratorWindow::build_frames() {
    struct Frame { int grid; int left; int top; int width; int height; };
    // The long side takes the left column and the short side the right, with equal tops and
    // heights in each pair. Controls inside a frame are placed relative to that frame, which lets
    // one builder serve both sides.
    const Frame frames[] = {
        {LongEntryGrid, 60, 60, 5355, 3315},    {ShortEntryGrid, 5460, 60, 5355, 3315},
        {LongAddOnGrid, 60, 3420, 5355, 3075},  {ShortAddOnGrid, 5460, 3420, 5355, 3075},
        {LongExitGrid, 60, 6540, 5355, 3555},   {ShortExitGrid, 5460, 6540, 5355, 3555},
        {PrefixGrid, 10920, 2880, 5055, 2115},
    };
    for (const Frame& f : frames) {
        auto* box = new QGroupBox(QString::fromUtf16(kGeneratorGridCaptions[size_t(f.grid)]), this);
        box->setObjectName(element("Frame", f.grid));
        box->setGeometry(twips(f.left, f.top, f.width, f.height));
        c_.frames[size_t(f.grid)] = box;
    }
    // Each pass fills only its own side's slots in the shared arrays, so the focus rules and sound
    // checks below must wait until both passes are done.
    for (Side side : {Side::Long, Side::Short}) {
        const bool l = side == Side::Long;
        build_entry(side, c_.frames[l ? LongEntryGrid : ShortEntryGrid]);
        build_add_on(side, c_.frames[l ? LongAddOnGrid : ShortAddOnGrid]);
        build_exit(side, c_.frames[l ? LongExitGrid : ShortExitGrid]);
    }
    // The prefix frame holds a condition grid and its buttons alone; it has no lots, times or
    // sounds to bind.
    build_grid(PrefixGrid, c_.frames[PrefixGrid], 60, 240, 4335, 1815, 4740);
    // The arrays that serve both sides.
    for (QComboBox* b : c_.Cb_tme0) focus_rule(b);
    for (QComboBox* b : c_.Cb_tme1) focus_rule(b);
    for (QComboBox* b : c_.Cb_tme9) focus_rule(b);
    for (QComboBox* b : c_.Cb_prc1) focus_rule(b);
    for (QComboBox* b : c_.Cb_prc0) focus_rule(b);
    for (QComboBox* b : c_.Cb_lmt) focus_rule(b);
    for (QCheckBox* b : c_.Chk_sound) focus_rule(b);
    for (QCheckBox* b : c_.Chk_lmt) focus_rule(b);
    // A sound name may be typed freely, so neither number check applies, just the one for typed
    // text.
    for (QComboBox* b : c_.Cb_sound) checked_on_leaving(b, false, false);
}

// Fills the entry frame of one side. Names ending in 1 belong to the long side and those ending in
// 0 to the short side. Arrays shared by both sides are divided by index: for times and limits the
// long entry has 0, the long add-on 1, the short entry 2 and the short add-on 3; for sounds the
// long side has 0 to 2 and the short side 3 to 5, each in the order entry, add-on, exit.
void GeneratorWindow::build_entry(Side side, QGroupBox* f) {
    const bool l = side == Side::Long;
    const char* qty = l ? "T_qty1" : "T_qty0";
    const int window = l ? 0 : 2;  // Cb_tme0, Cb_tme1, Chk_lmt, Cb_lmt
    const int sound = l ? 0 : 3;
    label(f, QStringLiteral("建倉口數"), 120, 300);
    // The accessor outlives this call inside the bindings, so it captures `side` by value; a
    // reference would dangle.
    QLineEdit* lots = text_box(f, element(qty, 0), 960, 240, 495, 270,
                               [side](GeneratorSettings& s) -> QString& { return s.side(side).entry.lots; });
    label(f, QStringLiteral("口"), 1500, 300);
    label(f, QStringLiteral("建倉之前提部位狀態"), 1920, 300);
    // The box names the position opposite to the frame's side: the long entry offers 空單 and the
    // short entry 多單, and both write from_opposite of their own side.
    const char* opposite = l ? "Chk_1" : "Chk_0";
    QCheckBox* from_opposite =
        check_box(f, element(opposite, 0), l ? QStringLiteral("空單") : QStringLiteral("多單"), 3720, 300, 675,
                  [side](GeneratorSettings& s) -> bool& { return s.side(side).entry.from_opposite; });
    // An entry from a flat position is always allowed.
    QCheckBox* flat = check_box(f, element(opposite, 1), {}, 4440, 300, 255, nullptr);
    flat->setChecked(true);
    flat->setEnabled(false);
    label(f, QStringLiteral("空手"), 4680, 300);
    (l ? c_.T_qty1 : c_.T_qty0)[0] = lots;
    (l ? c_.Chk_1 : c_.Chk_0) = {from_opposite, flat};
    // Lots must pass both the typed text check and the quantity check when the box is left.
    checked_on_leaving(lots, true, false);

    QCheckBox* timed = check_box(f, element(l ? "Chk_tme1" : "Chk_tme0", 0), QStringLiteral("允許建倉時間"), 120, 600,
                                 1395, [side](GeneratorSettings& s) -> bool& { return s.side(side).entry.time_window; });
    (l ? c_.Chk_tme1 : c_.Chk_tme0)[0] = timed;
    focus_rule(timed);
    c_.Cb_tme0[size_t(window)] = pick_list(f, element("Cb_tme0", window), generator_time_list(), 1560, 540, 915,
                                           [side](GeneratorSettings& s) -> QString& { return s.side(side).entry.window_from; });
    label(f, QStringLiteral("~"), 2535, 600);
    c_.Cb_tme1[size_t(window)] = pick_list(f, element("Cb_tme1", window), generator_time_list(), 2700, 540, 915,
                                           [side](GeneratorSettings& s) -> QString& { return s.side(side).entry.window_to; });
    c_.Chk_lmt[size_t(window)] = check_box(f, element("Chk_lmt", window), QStringLiteral("限價"), 3720, 600, 675,
                                           [side](GeneratorSettings& s) -> bool& { return s.side(side).entry.limit; });
    c_.Cb_lmt[size_t(window)] = pick_list(f, element("Cb_lmt", window), variable_list(), 4380, 540, 735,
                                          [side](GeneratorSettings& s) -> QString& { return s.side(side).entry.limit_variable; });
    build_grid(l ? LongEntryGrid : ShortEntryGrid, f, 60, 840, 4695, 1755, 5040);

    label(f, QStringLiteral("系統用於計算績效之參考價位"), 120, 2640);
    (l ? c_.Cb_prc1 : c_.Cb_prc0)[0] =
        pick_list(f, element(l ? "Cb_prc1" : "Cb_prc0", 0), reference_price_list(), 2520, 2580, 1035,
                  [side](GeneratorSettings& s) -> QString& { return s.side(side).entry.reference_price; });
    label(f, QStringLiteral("顯示訊號"), 3660, 2640);
    (l ? c_.Cb_sig1 : c_.Cb_sig0)[0] =
        pick_list(f, element(l ? "Cb_sig1" : "Cb_sig0", 0), mark_list(), 4500, 2580, 675,
                  [side](GeneratorSettings& s) -> QString& { return s.side(side).entry.mark; }, true);
    c_.Chk_sound[size_t(sound)] = check_box(f, element("Chk_sound", sound), QStringLiteral("發出聲音"), 120, 2940, 1035,
                                            [side](GeneratorSettings& s) -> bool& { return s.side(side).entry.sound; });
    // The list is created empty; show_model fills it with the model's sound files before the
    // chosen name is shown.
    c_.Cb_sound[size_t(sound)] = pick_list(f, element("Cb_sound", sound), {}, 1200, 2880, 3975,
                                           [side](GeneratorSettings& s) -> QString& { return s.side(side).entry.sound_file; }, true);
}

// Fills the add-on frame of one side. Its lots and the largest position take slots 1 and 2 of the
// quantity boxes, after the entry's slot 0. Its reference price and signal take slot 1, between
// the entry's 0 and the exit's 2, so the short add-on, for example, uses Cb_prc0(1), Cb_tme0(3)
// and Chk_sound(4).
void GeneratorWindow::build_add_on(Side side, QGroupBox* f) {
    const bool l = side == Side::Long;
    const char* qty = l ? "T_qty1" : "T_qty0";
    const int window = l ? 1 : 3;
    const int sound = l ? 1 : 4;
    label(f, QStringLiteral("每次加碼口數"), 120, 300);
    QLineEdit* lots = text_box(f, element(qty, 1), 1260, 240, 495, 270,
                               [side](GeneratorSettings& s) -> QString& { return s.side(side).add_on.lots; });
    label(f, QStringLiteral("口"), 1800, 300);
    label(f, l ? QStringLiteral("最多多單部位") : QStringLiteral("最多空單部位"), 2220, 300);
    QLineEdit* most = text_box(f, element(qty, 2), 3360, 240, 495, 270,
                               [side](GeneratorSettings& s) -> QString& { return s.side(side).add_on.max_lots; });
    label(f, QStringLiteral("口"), 3900, 300);
    (l ? c_.T_qty1 : c_.T_qty0)[1] = lots;
    (l ? c_.T_qty1 : c_.T_qty0)[2] = most;
    // Both boxes are checked as quantities, each on its own; nothing here compares the lots of one
    // add-on with the largest position.
    checked_on_leaving(lots, true, false);
    checked_on_leaving(most, true, false);

    QCheckBox* timed = check_box(f, element(l ? "Chk_tme1" : "Chk_tme0", 1), QStringLiteral("允許加碼時間"), 120, 600,
                                 1395, [side](GeneratorSettings& s) -> bool& { return s.side(side).add_on.time_window; });
    (l ? c_.Chk_tme1 : c_.Chk_tme0)[1] = timed;
    focus_rule(timed);
    c_.Cb_tme0[size_t(window)] = pick_list(f, element("Cb_tme0", window), generator_time_list(), 1560, 540, 915,
                                           [side](GeneratorSettings& s) -> QString& { return s.side(side).add_on.window_from; });
    label(f, QStringLiteral("~"), 2535, 600);
    c_.Cb_tme1[size_t(window)] = pick_list(f, element("Cb_tme1", window), generator_time_list(), 2700, 540, 915,
                                           [side](GeneratorSettings& s) -> QString& { return s.side(side).add_on.window_to; });
    c_.Chk_lmt[size_t(window)] = check_box(f, element("Chk_lmt", window), QStringLiteral("限價"), 3720, 600, 675,
                                           [side](GeneratorSettings& s) -> bool& { return s.side(side).add_on.limit; });
    c_.Cb_lmt[size_t(window)] = pick_list(f, element("Cb_lmt", window), variable_list(), 4380, 540, 735,
                                          [side](GeneratorSettings& s) -> QString& { return s.side(side).add_on.limit_variable; });
    build_grid(l ? LongAddOnGrid : ShortAddOnGrid, f, 60, 840, 4695, l ? 1515 : 1455, 5040);

    label(f, QStringLiteral("系統用於計算績效之參考價位"), 120, 2400);
    (l ? c_.Cb_prc1 : c_.Cb_prc0)[1] =
        pick_list(f, element(l ? "Cb_prc1" : "Cb_prc0", 1), reference_price_list(), 2520, 2340, 1035,
                  [side](GeneratorSettings& s) -> QString& { return s.side(side).add_on.reference_price; });
    label(f, QStringLiteral("顯示訊號"), 3660, 2400);
    (l ? c_.Cb_sig1 : c_.Cb_sig0)[1] =
        pick_list(f, element(l ? "Cb_sig1" : "Cb_sig0", 1), mark_list(), 4500, 2340, 675,
                  [side](GeneratorSettings& s) -> QString& { return s.side(side).add_on.mark; }, true);
    c_.Chk_sound[size_t(sound)] = check_box(f, element("Chk_sound", sound), QStringLiteral("發出聲音"), 120, 2700, 1035,
                                            [side](GeneratorSettings& s) -> bool& { return s.side(side).add_on.sound; });
    c_.Cb_sound[size_t(sound)] = pick_list(f, element("Cb_sound", sound), {}, 1200, 2640, 3975,
                                           [side](GeneratorSettings& s) -> QString& { return s.side(side).add_on.sound_file; }, true);
}

// Fills the exit frame of one side with four rules: stop loss, take profit, trailing and end of
// day. They share the index of their check box, but not each has every control: the first two have
// a scope and points, the trailing rule has points alone, and the last has a time from Cb_tme9,
// slot 0 for long and 1 for short.
void GeneratorWindow::build_exit(Side side, QGroupBox* f) {
    const bool l = side == Side::Long;
    const char* stop = l ? "Chk_stop1" : "Chk_stop0";
    const char* scope = l ? "Cb_stop1" : "Cb_stop0";
    const char* points = l ? "Cb_exit1" : "Cb_exit0";
    // References to the side's own arrays, so that the assignments below fill the window's members
    // directly.
    auto& stops = l ? c_.Chk_stop1 : c_.Chk_stop0;
    auto& scopes = l ? c_.Cb_stop1 : c_.Cb_stop0;
    auto& exits = l ? c_.Cb_exit1 : c_.Cb_exit0;
    const int sound = l ? 2 : 5;

    stops[0] = check_box(f, element(stop, 0), QStringLiteral("設定停損"), 60, 300, 1095,
                         [side](GeneratorSettings& s) -> bool& { return s.side(side).exit.stop_loss; });
    scopes[0] = pick_list(f, element(scope, 0), scope_list(), 1200, 240, 1155,
                          [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.stop_loss_scope; });
    label(f, QStringLiteral("損失超過"), 2400, 300);
    // The points lists are editable: the user picks a variable or types a value, and
    // check_left_box examines the result later.
    exits[0] = pick_list(f, element(points, 0), variable_list(), 3180, 240, 735,
                         [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.stop_loss_points; }, true);
    label(f, QStringLiteral("點出場"), 3960, 300);

    stops[1] = check_box(f, element(stop, 1), QStringLiteral("設定停利"), 60, 600, 1095,
                         [side](GeneratorSettings& s) -> bool& { return s.side(side).exit.take_profit; });
    scopes[1] = pick_list(f, element(scope, 1), scope_list(), 1200, 540, 1155,
                          [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.take_profit_scope; });
    label(f, QStringLiteral("獲利超過"), 2400, 600);
    exits[1] = pick_list(f, element(points, 1), variable_list(), 3180, 540, 735,
                         [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.take_profit_points; }, true);
    label(f, QStringLiteral("點出場"), 3960, 600);

    // The caption tells the direction the points are counted in: down from the high for a long
    // position, up from the low for a short one.
    stops[2] = check_box(f, element(stop, 2),
                         l ? QStringLiteral("設定浮動停利  任一筆單進場後，自高點回檔")
                           : QStringLiteral("設定浮動停利  任一筆單進場後，自低點反彈"),
                         60, 900, 3990, [side](GeneratorSettings& s) -> bool& { return s.side(side).exit.trailing; });
    // The caption is longer in this face than in the forms' own: the box and its unit move right.
    exits[2] = pick_list(f, element(points, 2), variable_list(), 4065, 840, 645,
                         [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.trailing_points; }, true);
    label(f, QStringLiteral("點出場"), 4740, 900);

    stops[3] = check_box(f, element(stop, 3), QStringLiteral("設定尾盤出場  K線時間為"), 60, 1200, 2460,
                         [side](GeneratorSettings& s) -> bool& { return s.side(side).exit.end_of_day; });
    c_.Cb_tme9[l ? 0 : 1] = pick_list(f, element("Cb_tme9", l ? 0 : 1), generator_time_list(), 2580, 1140, 915,
                                      [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.end_of_day_time; });
    label(f, QStringLiteral("時出場"), 3540, 1200);
    for (QCheckBox* b : stops) focus_rule(b);
    // The points flag replaces the typed text check instead of adding to it, see check_left_box.
    for (QComboBox* b : exits) checked_on_leaving(b, false, true);

    build_grid(l ? LongExitGrid : ShortExitGrid, f, 60, 1440, 4695, 1455, 5040);

    label(f, QStringLiteral("系統用於計算績效之參考價位"), 120, 2940);
    (l ? c_.Cb_prc1 : c_.Cb_prc0)[2] =
        pick_list(f, element(l ? "Cb_prc1" : "Cb_prc0", 2), reference_price_list(), 2520, 2880, 1035,
                  [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.reference_price; });
    label(f, QStringLiteral("顯示訊號"), 3660, 2940);
    (l ? c_.Cb_sig1 : c_.Cb_sig0)[2] =
        pick_list(f, element(l ? "Cb_sig1" : "Cb_sig0", 2), mark_list(), 4500, 2880, 675,
                  [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.mark; }, true);
    c_.Chk_sound[size_t(sound)] = check_box(f, element("Chk_sound", sound), QStringLiteral("發出聲音"), 120, 3240, 1035,
                                            [side](GeneratorSettings& s) -> bool& { return s.side(side).exit.sound; });
    c_.Cb_sound[size_t(sound)] = pick_list(f, element("Cb_sound", sound), {}, 1200, 3180, 3975,
                                           [side](GeneratorSettings& s) -> QString& { return s.side(side).exit.sound_file; }, true);

}

// Builds condition grid `i` with its heading button on the left and four command buttons on the
// right. The same `i` is the index in the control arrays, in the object names and in the model's
// grids, so the three must stay in step. `buttons_left` is measured from the frame, like `left`,
// not from the grid.
void GeneratorWindow::build_grid(int i, QGroupBox* f, int left, int top, int width, int height, int buttons_left) {
    auto* cond = new QPushButton(QStringLiteral("策\n略\n條\n件"), f);
    cond->setObjectName(element("C_cond", i));
    cond->setFocusPolicy(Qt::NoFocus);
    cond->setGeometry(twips(left, top, 315, height));
    c_.C_cond[size_t(i)] = cond;
    auto* grid = new ConditionGridView(i, GridKind::Generator, 4400, f);
    grid->setObjectName(element("MSF_cond", i));
    // The heading button is 315 wide and the grid starts 300 to its right, so they overlap by 15
    // twips and leave no gap.
    grid->setGeometry(twips(left + 300, top, width, height));
    c_.MSF_cond[size_t(i)] = grid;
    connect(grid, &ConditionGridView::row_clicked, this, [this](int g, int r) {
        // The model acts first and returns what changed; the view then repaints from the model's
        // state, never from its own.
        show_grid_change(model_->grids().click(g, r));
        after_grid_command();
    });
    // The double-click's first click has come as a click already.
    connect(grid, &ConditionGridView::row_double_clicked, this, [this](int g, int r) {
        // Asks the model for the row to edit. The heading colours are refreshed before the answer
        // is tested, so they match the model's current grid whether or not there is a row.
        const std::optional<ConditionRow> row = model_->grids().edit(g, r);
        show_grid_colours();
        if (!row) {
            line_editor()->setFocus();
            return;
        }
        line_box_->line().load(row_tokens(*row), row_texts(*row));
        line_box_->redraw();
    });
    connect(cond, &QPushButton::clicked, this, [this, i] {
        // Makes this grid the current one without touching its rows, so there is no change to
        // show, just the colours.
        model_->grids().choose(i);
        after_grid_command();
    });

    // Points to the button array as a whole; the slot for this grid is picked with `i` in the
    // loop.
    struct Button { std::array<QPushButton*, 7>* array; const char* name; const char16_t* text; };
    const Button buttons[] = {
        {&c_.C_up, "C_up", u"▲"}, {&c_.C_down, "C_down", u"▼"}, {&c_.C_deln, "C_deln", u"刪"}, {&c_.C_clsn, "C_clsn", u"清"},
    };
    for (int k = 0; k < 4; ++k) {
        auto* b = new QPushButton(QString::fromUtf16(buttons[k].text), f);
        b->setObjectName(element(buttons[k].name, i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(ming_font(8));
        // The button is just 255 twips wide, so the usual padding would leave no room for its one
        // character.
        b->setStyleSheet(QStringLiteral("padding: 0px;"));
        // The buttons are stacked without gaps, 240 twips apart: the fourth (k = 3) starts 720
        // below the grid's top.
        b->setGeometry(twips(buttons_left, top + 240 * k, 255, 240));
        (*buttons[k].array)[size_t(i)] = b;
    }
    connect(c_.C_up[size_t(i)], &QPushButton::clicked, this, [this, i] {
        show_grid_change(model_->grids().up(i));
        after_grid_command();
    });
    connect(c_.C_down[size_t(i)], &QPushButton::clicked, this, [this, i] {
        show_grid_change(model_->grids().down(i));
        after_grid_command();
    });
    connect(c_.C_deln[size_t(i)], &QPushButton::clicked, this, [this, i] {
        // Deleting and clearing are asked of the model itself, whereas moving a row goes straight
        // to its grids; the returned change is shown the same way.
        show_grid_change(model_->delete_row(i));
        after_grid_command();
    });
    connect(c_.C_clsn[size_t(i)], &QPushButton::clicked, this, [this, i] {
        show_grid_change(model_->clear_grid(i));
        after_grid_command();
    });
}

// Creates the palette, one button for each code that has one in the generator. Codes are visited
// in rising order, which therefore also fixes the order of the buttons on the screen in both
// areas.
void GeneratorWindow::build_palette() {
    constexpr int kColumnLeft = 16020;
    constexpr int kColumnPitchX = 750;
    constexpr int kColumnPitchY = 250;
    constexpr int kColumnRows = 20;
    constexpr int kBelowLeft = 10920;
    constexpr int kBelowTop = 5040;
    constexpr int kBelowPitchX = 810;
    constexpr int kBelowPitchY = 310;
    constexpr int kBelowColumns = 10;
    const PaletteCaptions captions;
    // The two buttons the generator spaces apart from the editor; they stand as written.
    struct OwnCaption { int code; const char16_t* text; };
    // These are returned before simplified() is reached, which would shrink the two spaces in the
    // second caption to one.
    constexpr OwnCaption own_captions[] = {{fn::RangeSecond, u"區間第二"}, {fn::GapType, u"跳空  類型"}};
    auto caption_of = [&](int code) {
        for (const OwnCaption& own : own_captions) {
            if (own.code == code) return QString::fromUtf16(own.text);
        }
        // The fallback is evaluated even when the palette has a caption of its own, so
        // function_code_info must know every code that gets a button.
        return captions.caption(code).value_or(QString::fromUtf16(function_code_info(code)->caption)).simplified();
    };
    // Each area counts its own buttons, so a code placed in one leaves no hole in the other.
    int in_column = 0;
    int below = 0;
    std::vector<CaptionRoom> rooms;
    for (int code = 0; code < kFunctionCodeCount; ++code) {
        if (!has_generator_palette_button(code)) continue;
        const QString caption = caption_of(code);
        auto* b = new PaletteButton(caption, this);
        b->setObjectName(element("C_op", code));
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(caption);
        QRect place;
        if (in_palette_column(code)) {
            // The column area fills downwards, 20 to a column: in_column 23 gives column 1, row 3,
            // so left 16020 + 750 = 16770 and top 3 * 250 = 750. The 15 taken off the size leaves
            // a thin gap between neighbours.
            place = twips(kColumnLeft + (in_column / kColumnRows) * kColumnPitchX, (in_column % kColumnRows) * kColumnPitchY,
                          kColumnPitchX - 15, kColumnPitchY - 15);
            ++in_column;
        } else {
            // The lower area fills to the right, 10 to a row: below 12 gives column 2, row 1, so
            // left 10920 + 1620 = 12540 and top 5040 + 310 = 5350.
            place = twips(kBelowLeft + (below % kBelowColumns) * kBelowPitchX, kBelowTop + (below / kBelowColumns) * kBelowPitchY,
                          kBelowPitchX - 15, kBelowPitchY - 15);
            ++below;
        }
        b->setGeometry(place);
        // Taken after setGeometry, since the room for a caption depends on the button's size.
        rooms.push_back({caption, b->caption_room().width()});
        b->setEnabled(catalogue_ && catalogue_->has_member(code));
        connect(b, &QPushButton::clicked, this, [this, code] { line_box_->press_code(code); });
        c_.C_op[code] = b;
    }
    // One face is chosen from all captions and their rooms together, so it can be set only after
    // the loop, and a new long caption may change the look of the whole palette.
    const QFont face = palette_face(rooms);
    for (const auto& [code, b] : c_.C_op) b->setFont(face);
}

// ---- showing and events -------------------------------------------------------------------

void GeneratorWindow::show_model() {
    // Marks the changes below as coming from the model, so that handlers do not take them for the
    // user's. The flag is cleared at the end by hand; a return in between would leave the window
    // deaf to later choices.
    bindings_.showing = true;
    GeneratorSettings& s = model_->settings();
    const QStringList& sounds = model_->sound_files();
    for (QComboBox* box : c_.Cb_sound) {
        QStringList items;
        for (int k = 0; k < box->count(); ++k) items << box->itemText(k);
        // A list is refilled only if it differs from the model's files. This must come before the
        // bindings show their values, because clear() also wipes the text of an editable box.
        if (items != sounds) {
            box->clear();
            box->addItems(sounds);
        }
    }
    bindings_.show(model_->settings());
    // The two route buttons are not in the bindings, so their state is set here by hand.
    c_.Opt_ord[0]->setChecked(s.general.system_route);
    c_.Opt_ord[1]->setChecked(!s.general.system_route);
    for (int i = 0; i < kGeneratorGridCount; ++i) c_.MSF_cond[size_t(i)]->show_all(model_->grids().grid(i));
    show_grid_colours();
    setWindowTitle(model_->caption());
    bindings_.showing = false;
    // Repaints the box without redraw(), which would also take the focus.
    line_box_->box()->update();
}

void GeneratorWindow::show_grid_change(const GridChange& change) {
    // A negative grid means that nothing changed, so callers can pass on any result without
    // testing it.
    if (change.grid < 0) return;
    c_.MSF_cond[size_t(change.grid)]->show_change(model_->grids().grid(change.grid), change);
}

void GeneratorWindow::show_grid_colours() {
    const int current = model_->grids().current_grid();
    for (int i = 0; i < kGeneratorGridCount; ++i) {
        // All the heading buttons are styled anew, since the previous current grid is not known
        // here; an empty sheet gives a button its normal look back.
        c_.C_cond[size_t(i)]->setStyleSheet(i == current ? QString::fromLatin1(kCurrentGridStyle) : QString());
    }
}

void GeneratorWindow::after_grid_command() {
    show_grid_colours();
    line_editor()->setFocus();
}

// Called by the line box when the user sends the line. The last change is read only after a
// successful store, as it would otherwise describe an earlier command; the returned false makes
// the line box keep its tokens.
bool GeneratorWindow::send(const QStringList& tokens, const QStringList& texts) {
    const bool stored = model_->send(tokens, texts);
    if (stored) show_grid_change(model_->last_change());
    show_grid_colours();
    return stored;
}

void GeneratorWindow::bring_to_front() {
    // Centred the first time only, so a window the user has moved stays where it was put when it
    // is called up again.
    if (!placed_) {
        centre_on_screen(*this, parentWidget());
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    line_editor()->setFocus();
}

// Watches the boxes registered by checked_on_leaving and starts their check when the focus leaves
// them. The event itself is never held back, so the boxes treat it as usual.
bool GeneratorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* w = qobject_cast<QWidget*>(watched);
        // In an editable list the focus leaves the inner line edit, which is not registered
        // itself; its parent list is the key to look up.
        if (w && !checked_.count(w) && qobject_cast<QComboBox*>(w->parentWidget())) w = w->parentWidget();
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window, the list of the box opening, or the focus taken back by a refused box
        // is no leaving of the box.
        if (w && checked_.count(w) && !refocusing_ && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            // After the focus has settled where it went, as the box's own leaving is told.
            QTimer::singleShot(0, this, [this, box = QPointer<QWidget>(w)] {
                // The box may be destroyed before the timer fires, in which case the QPointer is
                // null. If the window goes first, the timer's call is dropped with it.
                if (box) check_left_box(box);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Checks the text of a box that was left and stops at the first refusal. A quantity passes the
// typed text check and then the number check, a points box just the points check, and any other
// box just the typed text check. The box must be registered, as at() throws otherwise; eventFilter
// makes sure of that.
void GeneratorWindow::check_left_box(QWidget* box) {
    const Checked how = checked_.at(box);
    const QString text = text_of(box);
    std::optional<QString> refusal;
    if (!how.points) refusal = GeneratorModel::typed_text_refusal(text);
    if (!refusal && how.number && !passes_quantity_check(text)) refusal = QString::fromUtf16(kNotANumberMessage);
    if (!refusal && how.points && !passes_points_check(text)) refusal = QString::fromUtf16(kNotANumberMessage);
    if (refusal) {
        notifier_->message(*refusal);
        // Taking the focus back makes another widget lose it. If that is a checked box too, its
        // own check would start and the two could pull the focus to and fro; the flag stops this
        // while setFocus runs.
        refocusing_ = true;
        box->setFocus(Qt::OtherFocusReason);
        refocusing_ = false;
        return;
    }
    // After an accepted quantity or points value the line editor gets the focus, even if the user
    // went to another control; after plain text the focus stays where the user put it.
    if (how.number || how.points) line_editor()->setFocus();
}

// Serves the model's file requests when the setup brings no dialogs of its own. Without flags in
// the setup the open mode counts as off.
FileChoice GeneratorWindow::choose_file(FileDialogMember member) {
    return show_file_dialog(this, {member, setup_.drives, setup_.base_folder, setup_.flags && setup_.flags->open_mode});
}

}  // namespace kavo
