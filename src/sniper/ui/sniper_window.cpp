/*
 * Builds a fixed-size window of form controls around a SniperModel and keeps the two in step. The
 * constructor creates the model first, then the controls, and show_model copies the model into
 * them. From then on edits go back through bindings_ and a few direct handlers, which stay quiet
 * while bindings_.showing is set. Command buttons and list clicks first call focused_box_passes,
 * because they do not take the focus from a box being typed in; eventFilter runs the same check
 * when the focus really moves, both by way of checked_. List operations return a GridChange, which
 * is drawn into its own list before the current list's button is recoloured.
 */
#include "sniper/ui/sniper_window.h"

#include "common/basic_number.h"
#include "generator/generator_settings.h"
#include "generator/ui/condition_grid_view.h"
#include "program_files/ui/strategy_file_dialog.h"
#include "sniper/sniper_catalogue.h"
#include "widgets/form_look.h"
#include "widgets/message_box_asker.h"
#include "widgets/message_box_notifier.h"
#include "widgets/pick_list.h"
#include "widgets/placement.h"
#include "widgets/settings_bindings.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

namespace kavo {

namespace {

// Positions and sizes in this window are in twips and reach Qt through twips(), so a new control
// must be placed in the same unit.
constexpr int kFormWidth = 8490;
constexpr int kFormHeight = 7695;
constexpr int kPickHeight = 300;
constexpr int kCaptionHeight = 225;  // a check box's or label's 195 twips, with room for the Ming face
constexpr int kCatalogueDelayMs = 10;
// Worn by the C_cond button of the current list; show_grid_colours gives the other one an empty
// style sheet.
constexpr const char* kCurrentGridStyle = "background: rgb(192,255,192);";

// Gives the object name of an array control: element("T_par", 3) is "T_par(3)".
QString element(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// A width of 0 has the label measured from its text; a caller that needs a fixed or centred span
// passes its own.
QLabel* form_label(QWidget* parent, const char* name, const QString& text, int left, int top, int width = 0) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // The measured pixels are turned back into twips, with 60 twips to spare. The label's font
    // comes from its parent, so the window's font must be set before any label is made.
    const int w = width ? width : QFontMetrics(l->font()).horizontalAdvance(text) * int(kTwipsPerPixel) + 60;
    l->setGeometry(twips(left, top, w, kCaptionHeight));
    // The forms' labels write from their top edge.
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Labels are raised above their neighbours at the end of the constructor; without this, one
    // overlapping a box would take the clicks meant for it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The tree's pictures and the window's icon, drawn here rather than taken from anywhere.
QPixmap blank_picture(int size) {
    QPixmap p(size, size);
    // A new pixmap's pixels are undefined until filled, so the pictures would otherwise have
    // rubbish around their shapes.
    p.fill(Qt::transparent);
    return p;
}

QIcon folder_picture(bool open) {
    QPixmap p = blank_picture(16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor edge(150, 110, 20);
    g.setPen(QPen(edge, 1));
    g.setBrush(QColor(240, 200, 80));
    // The half coordinates keep the outline sharp: a pen one pixel wide centred on 1.5 covers
    // exactly 1 to 2, so antialiasing has nothing to blur.
    g.drawRect(QRectF(1.5, 3.5, 5, 2));  // the tab
    g.drawRect(QRectF(1.5, 4.5, 13, 9));
    if (open) {
        QPainterPath lid;
        // The lid is the folder's front leaning to the right: its top edge runs from 3.5 to 15.5
        // and its bottom edge from 1.5 to 13.5, two pixels further left.
        lid.moveTo(3.5, 7.5);
        lid.lineTo(15.5, 7.5);
        lid.lineTo(13.5, 13.5);
        lid.lineTo(1.5, 13.5);
        lid.closeSubpath();
        g.setBrush(QColor(255, 228, 130));
        g.drawPath(lid);
    }
    return QIcon(p);
}

QIcon condition_picture() {
    QPixmap p = blank_picture(16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(30, 90, 170), 1.5));
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    g.setBrush(QColor(200, 30, 30));
    // Without this the blue pen would also ring the red dot. Dot and circle share the centre (8,
    // 8): 6 + 4/2 and 2.5 + 11/2.
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(6, 6, 4, 4));
    return QIcon(p);
}

QIcon window_icon() {
    QPixmap p = blank_picture(32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(180, 20, 20), 2.5));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QRectF(5, 5, 22, 22));
    g.drawEllipse(QRectF(11, 11, 10, 10));
    g.setPen(QPen(QColor(20, 20, 20), 2));
    // The four lines stop at the inner circle, which spans 11 to 21 on both axes, so the middle
    // stays open.
    g.drawLine(QPointF(16, 1), QPointF(16, 11));
    g.drawLine(QPointF(16, 21), QPointF(16, 31));
    g.drawLine(QPointF(1, 16), QPointF(11, 16));
    g.drawLine(QPointF(21, 16), QPointF(31, 16));
    return QIcon(p);
}

}  // namespace

// setup_ is declared before notifier_ and asker_, so it is already filled when they are read from
// it. The model is declared after the own notifier and asker and is therefore destroyed before
// them, which matters because it is given references to them.
SniperWindow::SniperWindow(SniperWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)),
      setup_(std::move(setup)),
      notifier_(setup_.notifier),
      asker_(setup_.asker) {
    setObjectName(QStringLiteral("F_multi5"));
    setWindowTitle(QString::fromUtf16(kSniperCaption));
    setWindowIcon(window_icon());
    // Closing discards the lists and the settings; the next opening loads afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kFormWidth, kFormHeight).size());
    // A notifier that was handed in remains the caller's and has to outlive the window; only the
    // fallback is owned here. The asker follows the same rule.
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    if (!asker_) {
        own_asker_ = std::make_unique<MessageBoxAsker>(this);
        asker_ = own_asker_.get();
    }
    // With no dialogs given, the window itself serves as the model's GeneratorDialogs and the
    // model's requests end in choose_file. The base is private, so this conversion is possible
    // only inside the class.
    GeneratorDialogs& dialogs = setup_.file_dialogs ? *setup_.file_dialogs : static_cast<GeneratorDialogs&>(*this);
    // Must come before the build steps and show_model: the grids, the settings and the handlers
    // are all reached through model_.
    model_ = std::make_unique<SniperModel>(static_cast<const SniperSetup&>(setup_), dialogs, *notifier_, *asker_);

    // The order has to match SniperTreePicture, because picture() indexes by the enum's value. The
    // pictures must also exist before fill_tree, which puts them on the nodes.
    pictures_ = {folder_picture(false), folder_picture(true), condition_picture()};
    build_picker();
    build_orders();
    build_entry();
    build_exits();
    fill_tree();
    // A label that reaches into the box below it stays readable over it.
    for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) l->raise();
    // Needs every control in place, since it goes through the whole of the parameter, sound and
    // list arrays without testing for null.
    show_model();

    // The catalogue comes once the load is over, so a click before it chooses nothing.
    c_.Timer1 = new QTimer(this);
    c_.Timer1->setObjectName(QStringLiteral("Timer1"));
    c_.Timer1->setInterval(kCatalogueDelayMs);
    connect(c_.Timer1, &QTimer::timeout, this, [this] {
        // A QTimer repeats by default; stopping it in its own handler makes the catalogue load
        // once. The handler cannot run before the constructor has returned to the event loop.
        c_.Timer1->stop();
        model_->fill_catalogue();
    });
    c_.Timer1->start();
}

SniperWindow::~SniperWindow() = default;

// ---- building -----------------------------------------------------------------------------

QComboBox* SniperWindow::pick_list(const QString& name, const QStringList& items, int left, int top, int width,
                                   std::function<QString&(SniperSettings&)> field, bool editable) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    // Has to precede checked_on_leaving for the same box, which looks for the inner line edit that
    // only an editable box has.
    if (editable) editable_as_typed(box);
    box->addItems(items);
    box->setMaxVisibleItems(12);
    box->setGeometry(twips(left, top, width, kPickHeight));
    // Bound after the items are in: adding items to an empty box selects the first one, and an
    // earlier binding could take that for a choice. Editable boxes are bound without a fixed list,
    // because show_model replaces their items with the model's sound files.
    bindings_.pick(box, editable ? QStringList{} : items, std::move(field));
    return box;
}

QLineEdit* SniperWindow::text_box(QWidget* parent, const QString& name, int left, int top, int width, int height,
                                  std::function<QString&(SniperSettings&)> field) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(twips(left, top, width, height));
    // The parameter boxes pass no field, as their text belongs to the model's parameter list and
    // not to the settings; build_picker connects them itself.
    if (field) {
        bindings_.text(box, std::move(field));
    }
    return box;
}

QCheckBox* SniperWindow::check_box(const QString& name, const QString& text, int left, int top, int width,
                                   std::function<bool&(SniperSettings&)> field) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setGeometry(twips(left, top, width, kCaptionHeight));
    bindings_.flag(box, std::move(field));
    return box;
}

QPushButton* SniperWindow::command(const QString& name, const QString& text, QWidget* parent, const QRect& place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // A box being typed in keeps the focus; the command checks it first (focused_box_passes).
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(place);
    return b;
}

// Registers a box for the check that both eventFilter and focused_box_passes run. A box missing
// from checked_ may be left with any text in it.
void SniperWindow::checked_on_leaving(QWidget* box, Check how) {
    checked_[box] = how;
    box->installEventFilter(this);
    // Either the combo or its inner line edit may be the one that reports the focus, so both are
    // watched. checked_ holds only the combo, and the lookups step up from the line edit to its
    // parent.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
}

void SniperWindow::build_picker() {
    form_label(this, "Label5", QStringLiteral("條件說明"), 240, 120, 2715);
    c_.T_pname = new QLineEdit(this);
    c_.T_pname->setObjectName(QStringLiteral("T_pname"));
    c_.T_pname->setReadOnly(true);
    c_.T_pname->setGeometry(twips(180, 360, 3435, 270));
    form_label(this, "Label7", QStringLiteral("條件語法"), 180, 720, 2715);
    c_.T_prg = new QPlainTextEdit(this);
    c_.T_prg->setObjectName(QStringLiteral("T_prg"));
    c_.T_prg->setReadOnly(true);
    c_.T_prg->setGeometry(twips(180, 900, 3435, 615));

    c_.Frame1 = new QGroupBox(QStringLiteral("參數設定"), this);
    c_.Frame1->setObjectName(QStringLiteral("Frame1"));
    c_.Frame1->setGeometry(twips(180, 1620, 3435, 1215));
    // The boxes fill two columns row by row, in Frame1's own coordinates. For k = 3: right column,
    // row 1, with the label at 1620, 585 and the box at 2340, 540.
    for (int k = 0; k < kSniperParameterBoxes; ++k) {
        const bool right = k % 2 == 1;
        const int row = k / 2;
        auto* name = new QLabel(QStringLiteral("參數"), c_.Frame1);
        name->setObjectName(element("L_par", k));
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setGeometry(twips(right ? 1620 : 0, 300 + 300 * row - 15, 675, kCaptionHeight));
        // Label and box stay hidden until choose() finds that the chosen condition has a parameter
        // for them.
        name->hide();
        c_.L_par[size_t(k)] = name;
        QLineEdit* box = text_box(c_.Frame1, element("T_par", k), right ? 2340 : 720, 240 + 300 * row, 795, 270, nullptr);
        box->setAlignment(Qt::AlignCenter);
        box->hide();
        c_.T_par[size_t(k)] = box;
        connect(box, &QLineEdit::textChanged, this, [this, k](const QString& text) {
            // The guard keeps show_model's own setText from being written back. The index is used
            // directly, so the model's list must already hold an entry for each box.
            if (!bindings_.showing) model_->parameters()[k] = text;
        });
        checked_on_leaving(box, Check::Parameter);
    }
    c_.C_send = command(QStringLiteral("C_send"), QStringLiteral("確認送出"), this, twips(180, 2880, 3435, 315));
    connect(c_.C_send, &QPushButton::clicked, this, [this] {
        if (!focused_box_passes()) return;
        // Only a successful send has a change to draw, while the colours are refreshed either way.
        if (model_->send()) show_grid_change(model_->last_change());
        show_grid_colours();
    });

    c_.TreeView1 = new QTreeWidget(this);
    c_.TreeView1->setObjectName(QStringLiteral("TreeView1"));
    c_.TreeView1->setGeometry(twips(180, 3240, 3435, 4215));
    c_.TreeView1->setHeaderHidden(true);
    c_.TreeView1->setColumnCount(1);
    c_.TreeView1->setIconSize(QSize(16, 16));
    c_.TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // itemClicked reports mouse clicks only, so moving through the tree with the arrow keys
    // chooses nothing. The tree takes the focus when clicked, so a box being left is checked by
    // eventFilter and not here.
    connect(c_.TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { choose(node); });
    connect(c_.TreeView1, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* node) { node->setIcon(0, picture(SniperTreePicture::CollapsedGroup)); });
    connect(c_.TreeView1, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { node->setIcon(0, picture(SniperTreePicture::ExpandedGroup)); });
}

// Each group becomes a top node with its conditions below it. The last condition over all groups
// is remembered for showEvent to scroll to; with no conditions it stays null and nothing is
// scrolled.
void SniperWindow::fill_tree() {
    QTreeWidgetItem* last = nullptr;
    for (const SniperGroup& group : sniper_groups()) {
        auto* node = new QTreeWidgetItem(c_.TreeView1, QStringList{group.label});
        node->setIcon(0, picture(SniperTreePicture::ExpandedGroup));
        for (const SniperCondition* condition : group.conditions) {
            last = new QTreeWidgetItem(node, QStringList{sniper_condition_label(*condition)});
            last->setIcon(0, picture(SniperTreePicture::Condition));
        }
        node->setExpanded(true);
    }
    last_node_ = last;
}

void SniperWindow::build_orders() {
    // The button member points into c_, so the loop below can store each new button in its named
    // control.
    struct Command { QPushButton** button; const char* name; const char16_t* text; int left; int width; };
    const Command commands[] = {
        {&c_.C_new, "C_new", u"開新檔案", 3840, 1095},   {&c_.C_open, "C_open", u"開啟舊檔", 4920, 1095},
        {&c_.C_file, "C_file", u"存檔", 6000, 1095},      {&c_.C_compile, "C_compile", u"待命執行", 7080, 1395},
    };
    for (const Command& k : commands) {
        QPushButton* b = command(QString::fromLatin1(k.name), QString::fromUtf16(k.text), this, twips(k.left, 0, k.width, 315));
        QPalette white = b->palette();
        white.setColor(QPalette::Button, Qt::white);
        b->setPalette(white);
        *k.button = b;
    }
    connect(c_.C_new, &QPushButton::clicked, this, [this] {
        // When new_file() returns false the controls are left exactly as they were.
        if (focused_box_passes() && model_->new_file()) show_model();
    });
    connect(c_.C_open, &QPushButton::clicked, this, [this] {
        if (!focused_box_passes() || !model_->open()) return;
        show_model();
        // show_model has already filled each list with show_all; show_opened follows because it
        // applies only to lists that come from an opened file.
        for (int i = 0; i < kSniperGridCount; ++i) c_.MSF_cond[size_t(i)]->show_opened(model_->grids().grid(i));
    });
    connect(c_.C_file, &QPushButton::clicked, this, [this] {
        if (focused_box_passes()) model_->save();
    });
    connect(c_.C_compile, &QPushButton::clicked, this, [this] {
        if (focused_box_passes()) model_->compile();
    });

    form_label(this, "Label4", QStringLiteral("預設K線"), 3840, 480);
    c_.Cb_kind = pick_list(QStringLiteral("Cb_kind"), sniper_period_list(), 4620, 420, 975,
                           [](SniperSettings& s) -> QString& { return s.period; });
    form_label(this, "Label6", QStringLiteral("交易商品"), 5880, 480);
    c_.Cb_prod = pick_list(QStringLiteral("Cb_prod"), generator_product_list(), 6660, 420, 1575,
                           [](SniperSettings& s) -> QString& { return s.product; });

    c_.Opt_ord[0] = new QRadioButton(QStringLiteral("WLN系統下單"), this);
    c_.Opt_ord[0]->setGeometry(twips(3840, 840, 1395, kCaptionHeight));
    c_.Opt_ord[1] = new QRadioButton(QStringLiteral("透過下單機下單"), this);
    // The captions are wider in this face than in the forms' own: T_cmd and Chk_msg make room.
    c_.Opt_ord[1]->setGeometry(twips(5220, 840, 1650, kCaptionHeight));
    for (int i = 0; i < 2; ++i) c_.Opt_ord[size_t(i)]->setObjectName(element("Opt_ord", i));
    // The two radio buttons share a parent and so exclude each other: ticking the second unticks
    // the first, which also fires this signal. One connection therefore records both choices.
    connect(c_.Opt_ord[0], &QRadioButton::toggled, this, [this](bool on) {
        if (!bindings_.showing) model_->settings().system_route = on;
    });
    c_.T_cmd = text_box(this, QStringLiteral("T_cmd"), 6885, 780, 1395, 270,
                        [](SniperSettings& s) -> QString& { return s.command_file; });
    checked_on_leaving(c_.T_cmd, Check::StoredText);

    form_label(this, "Label1", QStringLiteral("操作口數"), 3840, 1200);
    c_.T_qty1 = text_box(this, element("T_qty1", 0), 4680, 1140, 495, 270,
                         [](SniperSettings& s) -> QString& { return s.lots; });
    c_.T_qty1->setAlignment(Qt::AlignCenter);
    checked_on_leaving(c_.T_qty1, Check::Number);
    form_label(this, "Label2", QStringLiteral("口"), 5280, 1200);
    c_.Chk_msg = check_box(QStringLiteral("Chk_msg"), QStringLiteral("買賣簡訊通知"), 5550, 1200, 1500,
                           [](SniperSettings& s) -> bool& { return s.sms; });
    c_.T_mobil = text_box(this, QStringLiteral("T_mobil"), 7080, 1140, 1095, 270,
                          [](SniperSettings& s) -> QString& { return s.mobile; });
    checked_on_leaving(c_.T_mobil, Check::StoredText);

    c_.Chk_op[0] = check_box(element("Chk_op", 0), QStringLiteral("操作空單"), 3840, 1560, 1095,
                             [](SniperSettings& s) -> bool& { return s.short_side; });
    c_.Chk_op[1] = check_box(element("Chk_op", 1), QStringLiteral("操作多單"), 5040, 1560, 1095,
                             [](SniperSettings& s) -> bool& { return s.long_side; });
    // Watched for gaining the focus only. They have no entry in checked_, so leaving them checks
    // nothing.
    for (QCheckBox* b : c_.Chk_op) b->installEventFilter(this);
}

void SniperWindow::build_entry() {
    c_.Label3 = form_label(this, "Label3",
                           QStringLiteral("----------------------------- 建倉條件 -----------------------------"), 3840,
                           1920, 4335);
    c_.Label3->setAlignment(Qt::AlignCenter);
    build_grid(0, 2160, 1695);
    c_.Chk_sound[0] = check_box(element("Chk_sound", 0), QStringLiteral("發出聲音"), 3840, 3900, 1095,
                                [](SniperSettings& s) -> bool& { return s.entry_sound; });
    // Starts without items; show_model fills it from the model's sound files. Its key in the map
    // must have a matching field here, as the exit box under key 2 does.
    c_.Cb_sound[0] = pick_list(element("Cb_sound", 0), {}, 4920, 3840, 3375,
                               [](SniperSettings& s) -> QString& { return s.entry_sound_file; }, true);
    checked_on_leaving(c_.Cb_sound[0], Check::StoredText);
}

void SniperWindow::build_exits() {
    // The trailing stop's and the tail exit's captions are wider in this face than in the forms'
    // own: the boxes after them, with the other points boxes in their column, stand further right.
    constexpr int kPointsLeft = 7020;
    c_.Label8 = form_label(this, "Label8",
                           QStringLiteral("----------------------------- 平倉條件 -----------------------------"), 3840,
                           4260, 4335);
    c_.Label8->setAlignment(Qt::AlignCenter);

    c_.Chk_stop1[0] = check_box(element("Chk_stop1", 0), QStringLiteral("設定停損"), 3840, 4560, 1095,
                                [](SniperSettings& s) -> bool& { return s.stop_loss; });
    c_.Cb_stop1[0] = pick_list(element("Cb_stop1", 0), sniper_scope_list(), 4920, 4500, 1155,
                               [](SniperSettings& s) -> QString& { return s.stop_loss_scope; });
    form_label(this, "Label19", QStringLiteral("損失超過"), 6120, 4560);
    c_.T_stop1[0] = text_box(this, element("T_stop1", 0), kPointsLeft, 4500, 615, 270,
                             [](SniperSettings& s) -> QString& { return s.stop_loss_points; });
    // The points box ends at 7020 + 615 = 7635, so this offset of 660 leaves a gap of 45 twips
    // before the label. The three points rows share the column and must move together.
    form_label(this, "Label20", QStringLiteral("點出場"), kPointsLeft + 660, 4560);

    c_.Chk_stop1[1] = check_box(element("Chk_stop1", 1), QStringLiteral("設定停利"), 3840, 4860, 1095,
                                [](SniperSettings& s) -> bool& { return s.take_profit; });
    c_.Cb_stop1[1] = pick_list(element("Cb_stop1", 1), sniper_scope_list(), 4920, 4800, 1155,
                               [](SniperSettings& s) -> QString& { return s.take_profit_scope; });
    form_label(this, "Label21", QStringLiteral("獲利超過"), 6120, 4860);
    c_.T_stop1[1] = text_box(this, element("T_stop1", 1), kPointsLeft, 4800, 615, 270,
                             [](SniperSettings& s) -> QString& { return s.take_profit_points; });
    form_label(this, "Label22", QStringLiteral("點出場"), kPointsLeft + 660, 4860);

    // The width of 7020 - 3840 = 3180 twips lets the caption run exactly up to the points box.
    c_.Chk_stop1[2] = check_box(element("Chk_stop1", 2), QStringLiteral("設定浮動停利 進場後，自高點回檔"), 3840, 5160,
                                kPointsLeft - 3840, [](SniperSettings& s) -> bool& { return s.trailing; });
    c_.T_stop1[2] = text_box(this, element("T_stop1", 2), kPointsLeft, 5100, 615, 270,
                             [](SniperSettings& s) -> QString& { return s.trailing_points; });
    form_label(this, "Label23", QStringLiteral("點出場"), kPointsLeft + 660, 5160);
    // Must follow the creation of all three boxes, because it uses each pointer unchecked.
    for (QLineEdit* box : c_.T_stop1) {
        box->setAlignment(Qt::AlignCenter);
        checked_on_leaving(box, Check::Number);
    }

    c_.Chk_stop1[3] = check_box(element("Chk_stop1", 3), QStringLiteral("設定尾盤出場  K線時間為"), 3840, 5460, 2460,
                                [](SniperSettings& s) -> bool& { return s.tail_exit; });
    // Begins where the check box before it ends, 3840 + 2460 = 6300; widening that caption means
    // moving this box and the label after it.
    c_.Cb_tme9 = pick_list(element("Cb_tme9", 0), generator_time_list(), 6300, 5400, 915,
                           [](SniperSettings& s) -> QString& { return s.tail_exit_time; });
    form_label(this, "Label24", QStringLiteral("時出場"), 7260, 5460);

    build_grid(1, 5700, 1575);
    c_.Chk_sound[2] = check_box(element("Chk_sound", 2), QStringLiteral("發出聲音"), 3840, 7320, 1095,
                                [](SniperSettings& s) -> bool& { return s.exit_sound; });
    c_.Cb_sound[2] = pick_list(element("Cb_sound", 2), {}, 4920, 7260, 3375,
                               [](SniperSettings& s) -> QString& { return s.exit_sound_file; }, true);
    checked_on_leaving(c_.Cb_sound[2], Check::StoredText);
}

// Makes one condition list with its selector on the left and four row buttons on the right. The
// index i ties them to the model's grid of the same number, 0 for entry and 1 for exit.
void SniperWindow::build_grid(int i, int top, int height) {
    QPushButton* cond = command(element("C_cond", i), QStringLiteral("策\n略\n條\n件"), this, twips(3780, top, 315, height));
    c_.C_cond[size_t(i)] = cond;
    auto* grid = new ConditionGridView(i, GridKind::Sniper, 3500, this);
    grid->setObjectName(element("MSF_cond", i));
    grid->setGeometry(twips(4080, top, 4095, height));
    c_.MSF_cond[size_t(i)] = grid;
    connect(grid, &ConditionGridView::row_clicked, this, [this](int g, int r) {
        if (!focused_box_passes()) return;
        // click() changes the model first and returns what changed, so only the affected rows need
        // redrawing. It may also alter the current list, hence the recolouring.
        show_grid_change(model_->grids().click(g, r));
        show_grid_colours();
    });
    connect(cond, &QPushButton::clicked, this, [this, i] {
        if (!focused_box_passes()) return;
        // Choosing a list alters no rows, so only the colours are refreshed.
        model_->grids().choose(i);
        show_grid_colours();
    });

    using Command = std::function<GridChange(int)>;
    struct Button { std::array<QPushButton*, kSniperGridCount>* array; const char* name; const char16_t* text; Command act; };
    const Button buttons[] = {
        {&c_.C_up, "C_up", u"▲", [this](int g) { return model_->grids().up(g); }},
        {&c_.C_down, "C_down", u"▼", [this](int g) { return model_->grids().down(g); }},
        {&c_.C_deln, "C_deln", u"刪", [this](int g) { return model_->delete_row(g); }},
        {&c_.C_clsn, "C_clsn", u"清", [this](int g) { return model_->clear_grid(g); }},
    };
    // Each button is 255 twips high but the step is 240, so neighbours share an edge. For the
    // entry list at 2160 the tops are 2160, 2400, 2640 and 2880.
    for (int k = 0; k < 4; ++k) {
        QPushButton* b = command(element(buttons[k].name, i), QString::fromUtf16(buttons[k].text), this,
                                 twips(8220, top + 240 * k, 195, 255));
        b->setFont(ming_font(8));
        b->setStyleSheet(QStringLiteral("padding: 0px;"));
        (*buttons[k].array)[size_t(i)] = b;
        // The action is copied into the handler because the buttons table is gone once this
        // function returns.
        connect(b, &QPushButton::clicked, this, [this, i, act = buttons[k].act] {
            if (!focused_box_passes()) return;
            show_grid_change(act(i));
            show_grid_colours();
        });
    }
}

// ---- showing and events -------------------------------------------------------------------

void SniperWindow::show_model() {
    // Stays set for the whole refresh, or the handlers would write half-shown values back into the
    // model. An early return added below would leave it set and edits would no longer reach the
    // model.
    bindings_.showing = true;
    const SniperSettings& s = model_->settings();
    const QStringList& sounds = model_->sound_files();
    // The sound lists must be brought up to date before bindings_.show, since refilling an emptied
    // box puts the first file into it. An unchanged list is left alone.
    for (const auto& [i, box] : c_.Cb_sound) {
        QStringList items;
        for (int k = 0; k < box->count(); ++k) items << box->itemText(k);
        if (items != sounds) {
            box->clear();
            box->addItems(sounds);
        }
    }
    bindings_.show(model_->settings());
    // Both calls are needed: an exclusive radio button ignores being unticked directly. With
    // system_route false and the first one ticked, this call does nothing and the next one moves
    // the mark.
    c_.Opt_ord[0]->setChecked(s.system_route);
    c_.Opt_ord[1]->setChecked(!s.system_route);
    const QStringList& parameters = model_->parameters();
    // value() yields an empty text when the model has fewer parameters than there are boxes.
    for (int k = 0; k < kSniperParameterBoxes; ++k) c_.T_par[size_t(k)]->setText(parameters.value(k));
    for (int i = 0; i < kSniperGridCount; ++i) c_.MSF_cond[size_t(i)]->show_all(model_->grids().grid(i));
    show_grid_colours();
    bindings_.showing = false;
}

void SniperWindow::choose(QTreeWidgetItem* node) {
    // The node's text is the key the model looks up, so the tree must show exactly what
    // sniper_condition_label returns. When the model refuses it, the previous choice stays on
    // display.
    if (!node || !model_->choose(node->text(0))) return;
    const SniperCondition& chosen = *model_->chosen();
    c_.T_pname->setText(node->text(0));
    c_.T_prg->setPlainText(sniper_condition_template(chosen));
    const QStringList& names = sniper_condition_parameters(chosen);
    // A condition with two parameters shows boxes 0 and 1 and hides the rest. Text already in a
    // box is not touched here, and a hidden box is not checked on losing the focus.
    for (int k = 0; k < kSniperParameterBoxes; ++k) {
        const bool used = k < names.size();
        if (used) c_.L_par[size_t(k)]->setText(names[k]);
        c_.L_par[size_t(k)]->setVisible(used);
        c_.T_par[size_t(k)]->setVisible(used);
    }
}

void SniperWindow::show_grid_change(const GridChange& change) {
    // A negative grid number marks a change that concerns no list.
    if (change.grid < 0) return;
    c_.MSF_cond[size_t(change.grid)]->show_change(model_->grids().grid(change.grid), change);
}

void SniperWindow::show_grid_colours() {
    const int current = model_->grids().current_grid();
    for (int i = 0; i < kSniperGridCount; ++i) {
        c_.C_cond[size_t(i)]->setStyleSheet(i == current ? QString::fromLatin1(kCurrentGridStyle) : QString());
    }
}

void SniperWindow::bring_to_front() {
    // Centred on the first call only, so a window the user has moved comes back where it was left.
    if (!placed_) {
        centre_on_screen(*this, parentWidget());
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}

void SniperWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The tree opens on its last condition, with the focus for the first choice; its viewport has
    // its size only once it is shown.
    if (last_node_) {
        c_.TreeView1->scrollToItem(last_node_);
        // Cleared so that a later showing keeps the position the user scrolled to.
        last_node_ = nullptr;
    }
    if (!started_) {
        c_.TreeView1->setFocus();
        started_ = true;
    }
}

bool SniperWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return QWidget::eventFilter(watched, event);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Coming back to the window, or a list opening or closing, is no move of the focus.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return QWidget::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn) {
        // A direction box that gets the focus clears the other one, so at most one is ticked.
        for (int i = 0; i < 2; ++i) {
            // Gaining the focus is enough: tabbing onto box 0 unticks box 1 even if box 0 is never
            // ticked. On a click the focus arrives with the press, before the release ticks the
            // box.
            if (w == c_.Chk_op[size_t(i)]) c_.Chk_op[size_t(1 - i)]->setChecked(false);
        }
        return QWidget::eventFilter(watched, event);
    }
    if (w && !checked_.count(w) && qobject_cast<QComboBox*>(w->parentWidget())) w = w->parentWidget();
    // While check_box_left hands the focus back, the box that loses it is not checked; otherwise
    // two boxes with refused texts could keep sending the focus to each other.
    if (w && checked_.count(w) && !refocusing_) {
        // After the focus has settled where it went, as the box's own leaving is told.
        QTimer::singleShot(0, this, [this, box = QPointer<QWidget>(w)] {
            // By the time this runs the box may have been deleted, which empties the QPointer, or
            // hidden by choose().
            if (box && box->isVisible()) check_box_left(box);
        });
    }
    // The filter only observes; the event still goes on to the box.
    return QWidget::eventFilter(watched, event);
}

// Returns true when the text passes. Otherwise it reports the reason, puts the focus back and
// returns false, so the calling command stops. The box must be registered, as at() throws for an
// unknown key.
bool SniperWindow::check_box_left(QWidget* box) {
    const QString text = text_of(box);
    std::optional<QString> refusal;
    switch (checked_.at(box)) {
    case Check::Parameter:
        if (!reads_as_number(text)) refusal = QString::fromUtf16(kSniperParameterNotANumber);
        break;
    case Check::Number:
        if (!passes_quantity_check(text)) refusal = QString::fromUtf16(kNotANumberMessage);
        break;
    // This check supplies its own message, or none when the text is accepted.
    case Check::StoredText: refusal = SniperModel::typed_text_refusal(text); break;
    }
    if (!refusal) return true;
    notifier_->message(*refusal);
    // The flag need only span this one call, since the other box's FocusOut is delivered inside
    // setFocus.
    refocusing_ = true;
    box->setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
    return false;
}

bool SniperWindow::focused_box_passes() {
    // The window's buttons and lists take no focus, so a box being typed in is not left when one is
    // clicked: it is checked here before the command reads it.
    QWidget* w = QApplication::focusWidget();
    if (w && !checked_.count(w) && qobject_cast<QComboBox*>(w->parentWidget())) w = w->parentWidget();
    // A control without a check, or one that belongs to another window, does not hold up the
    // command.
    if (!w || !checked_.count(w) || w->window() != this) return true;
    return check_box_left(w);
}

FileChoice SniperWindow::choose_file(FileDialogMember member) {
    // Without flags the open mode is passed as false. The value is read at each call, so a change
    // to it applies to the next dialog.
    return show_file_dialog(this, {member, setup_.drives, setup_.base_folder, setup_.flags && setup_.flags->open_mode});
}

}  // namespace kavo
