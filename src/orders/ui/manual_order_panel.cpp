/*
 * Shows the manual order's controls and drives its model from a timer. The constructor makes only
 * the model and the timer; make_controls() builds the widgets when first needed. Clicks go to the
 * model, which calls back through the ManualOrderWindow methods, and arming_changed() then starts
 * or stops the timer and updates the buttons. While armed, each timeout copies the controls into
 * the model's inputs before the model's tick, so an edit counts from the next tick on. Notices
 * appear in a separate frame under another parent.
 */
#include "orders/ui/manual_order_panel.h"

#include "common/basic_number.h"
#include "widgets/twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

namespace kavo {

namespace {

// A condition row: captions and the number boxes between them, as the row reads.
struct Segment {
    const char16_t* text;  // nullptr: a number box
    // -1 where there is no box; with a null text as well, the place is empty.
    int box;
};
using Row = std::array<Segment, 5>;
constexpr Segment B(int box) { return {nullptr, box}; }
constexpr Segment T(const char16_t* text) { return {text, -1}; }
constexpr Segment E{nullptr, -1};

// The row index is the condition number that evaluate() switches on. Each row must begin with a
// text, which becomes its check box, and the rows together must name every box from 0 to 32 once,
// because read_inputs() reads them all without a null check.
const std::array<Row, kManualConditions> kRows{{
    {T(u"價格碰觸"), B(0), T(u"點"), E, E},
    {T(u"價格碰觸MA"), B(1), T(u"線"), E, E},
    {T(u"價格碰觸EMA"), B(2), T(u"線"), E, E},
    {T(u"價格碰觸技術線"), B(3), E, E, E},
    {T(u"自最近"), B(31), T(u"根K線之高點回跌"), B(4), T(u"點")},
    {T(u"自最近"), B(32), T(u"根K線之低點上漲"), B(5), T(u"點")},
    {T(u"KD黃金交叉  參數"), B(6), E, E, E},
    {T(u"KD死亡交叉  參數"), B(7), E, E, E},
    {T(u"MA黃金交叉  均線1"), B(8), T(u"均線2"), B(9), E},
    {T(u"MA死亡交叉  均線1"), B(10), T(u"均線2"), B(11), E},
    {T(u"EMA黃金交叉  均線1"), B(12), T(u"均線2"), B(13), E},
    {T(u"EMA死亡交叉  均線1"), B(14), T(u"均線2"), B(15), E},
    {T(u"KDJ指標 參數"), B(16), T(u"數值大於"), B(17), E},
    {T(u"KDJ指標 參數"), B(18), T(u"數值小於"), B(19), E},
    {T(u"價格碰觸布林通道上緣  誤差"), B(20), T(u"點"), E, E},
    {T(u"價格碰觸布林通道下緣  誤差"), B(21), T(u"點"), E, E},
    {T(u"跌破前"), B(22), T(u"根K線低點"), E, E},
    {T(u"漲破前"), B(23), T(u"根K線高點"), E, E},
    {T(u"MACD黃金交叉 MACD"), B(24), B(25), B(26), E},
    {T(u"MACD死亡交叉 MACD"), B(27), B(28), B(29), E},
    {T(u"立即送單  價位"), B(30), T(u"(市價單不需填)"), E, E},
}};

const QString kText = QStringLiteral("color: white; border: none; background: transparent; font-size: 11px;");
// On the dark panel the style's own indicators do not show; these are drawn light on dark, filled
// when ticked.
const QString kChoice = QStringLiteral(
    "QCheckBox, QRadioButton { color: white; border: none; background: transparent; font-size: 11px; }"
    "QCheckBox::indicator, QRadioButton::indicator { width: 9px; height: 9px; border: 1px solid rgb(200,200,200);"
    " background: black; }"
    "QRadioButton::indicator { border-radius: 5px; }"
    "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: rgb(255,255,128); }");
const QString kBox = QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid gray; font-size: 11px; }");
// The same looks for the conditions' frame, given once: a sheet of its own costs every one of the
// frame's seventy-odd controls a parse. Each control names its look in kLook; the frame's rules
// stand over the panel's as the controls' own did.
constexpr char kLook[] = "manualLook";
const QString kFrameLooks = QStringLiteral(
    "QFrame#Frame_mnu { border: 1px solid rgb(96,96,96); }"
    "QLabel[manualLook=\"text\"] { color: white; border: none; background: transparent; font-size: 11px; }"
    "QLineEdit[manualLook=\"box\"] { background: white; color: black; border: 1px solid gray; font-size: 11px; }"
    "QCheckBox[manualLook=\"choice\"], QRadioButton[manualLook=\"choice\"] { color: white; border: none;"
    " background: transparent; font-size: 11px; }"
    "QCheckBox[manualLook=\"choice\"]::indicator, QRadioButton[manualLook=\"choice\"]::indicator { width: 9px;"
    " height: 9px; border: 1px solid rgb(200,200,200); background: black; }"
    "QRadioButton[manualLook=\"choice\"]::indicator { border-radius: 5px; }"
    "QCheckBox[manualLook=\"choice\"]::indicator:checked, QRadioButton[manualLook=\"choice\"]::indicator:checked"
    " { background: rgb(255,255,128); }");

// Inside the frame the frame's sheet gives `sheet`'s look; elsewhere the control takes `sheet`.
void give_look(QWidget* control, const QWidget* frame, const QString& sheet, const char* look) {
    // While the frame is not made yet, the frame pointer is null and no control's parent matches,
    // so controls made earlier take the sheet directly.
    if (control->parentWidget() == frame) control->setProperty(kLook, QLatin1String(look));
    else control->setStyleSheet(sheet);
}
constexpr QRgb kUnarmedColour = qRgb(192, 255, 192);
constexpr QRgb kArmedColour = qRgb(255, 45, 150);

}  // namespace

// The model gets this panel as its window and must exist before arming_changed(), which asks it
// for the state. That first call runs without controls.
ManualOrderPanel::ManualOrderPanel(Parts parts) : parts_(parts) {
    model_ = std::make_unique<ManualOrder>(parts_.bars, parts_.drives, parts_.code_page, *this);
    monitor_.setInterval(kManualTickMs);
    connect(&monitor_, &QTimer::timeout, this, &ManualOrderPanel::tick);
    arming_changed();
}

ManualOrderPanel::~ManualOrderPanel() = default;

// start_ stands for all the controls: build() sets it, so later calls return at once.
// show_arming() follows, because the arming state may have been reported before there were buttons
// to show it.
void ManualOrderPanel::make_controls() {
    if (start_) return;
    build();
    show_arming();
}

void ManualOrderPanel::build() {
    QWidget& panel = parts_.order_panel;
    QFrame* frame = nullptr;  // made in its place in the panel's order, under the file line
    // The helpers capture frame by reference, so the same helper gives a sheet to controls made
    // before the frame and a look name to those inside it.
    auto label = [&](const QString& text, QWidget* parent, int x, int y, int w) {
        auto* l = new QLabel(text, parent);
        give_look(l, frame, kText, "text");
        l->setGeometry(x, y, w, 18);
        return l;
    };
    auto box = [&](const QString& text, QWidget* parent, int x, int y, int w) {
        auto* e = new QLineEdit(text, parent);
        give_look(e, frame, kBox, "box");
        e->setGeometry(x, y, w, 18);
        return e;
    };
    auto radio = [&](const QString& text, QWidget* parent, int x, int y, int w) {
        auto* r = new QRadioButton(text, parent);
        give_look(r, frame, kChoice, "choice");
        r->setGeometry(x, y, w, 18);
        return r;
    };

    // The group keeps the three sides exclusive among themselves, whatever other radio buttons
    // share the panel.
    auto* side_group = new QButtonGroup(&panel);
    const char16_t* side_texts[] = {u"平倉", u"多單建倉", u"空單建倉"};
    for (int i = 0; i < 3; ++i) {
        sides_[size_t(i)] = radio(QString::fromUtf16(side_texts[i]), &panel, 4 + i * 84, 58, 82);
        sides_[size_t(i)]->setObjectName(QStringLiteral("Opt_pos(%1)").arg(i));
        side_group->addButton(sides_[size_t(i)]);
    }
    sides_[0]->setChecked(true);
    label(QStringLiteral("操作口數"), &panel, 4, 80, 60);
    quantity_ = box(QStringLiteral("1"), &panel, 66, 80, 40);
    quantity_->setObjectName(QStringLiteral("T_mnuqty"));
    label(QStringLiteral("下單機命令檔"), &panel, 4, 102, 80);
    command_ = box(QStringLiteral("c:\\cmd.txt"), &panel, 84, 102, 132);
    command_->setObjectName(QStringLiteral("T_cmd"));
    command_->setToolTip(QStringLiteral("yyyy/mm/dd hh:nn:ss 部位 價格"));
    auto* pick = new QPushButton(QStringLiteral("查"), &panel);
    pick->setObjectName(QStringLiteral("C_cmd"));
    pick->setGeometry(220, 101, 36, 20);
    connect(pick, &QPushButton::clicked, this, &ManualOrderPanel::pick_file);

    frame = new QFrame(&panel);
    frame->setObjectName(QStringLiteral("Frame_mnu"));
    // The conditions, then the And/Or row: the buttons below must end inside the panel.
    frame->setGeometry(2, 126, panel.width() > 8 ? panel.width() - 4 : 257, 20 + kManualConditions * 20 + 24);
    frame->setStyleSheet(kFrameLooks);
    label(QStringLiteral("條件設定"), frame, 6, 1, 80);
    const QFontMetrics metrics(frame->font());
    for (int c = 0; c < kManualConditions; ++c) {
        const int y = 20 + c * 20;
        int x = 4;
        bool first = true;
        // x moves along the row by each control's width plus 2 pixels, so a longer caption pushes
        // the rest to the right.
        for (const Segment& s : kRows[size_t(c)]) {
            if (s.text) {
                const QString text = QString::fromUtf16(s.text);
                if (first) {
                    auto* check = new QCheckBox(text, frame);
                    check->setObjectName(QStringLiteral("Chk_mnu(%1)").arg(c));
                    give_look(check, frame, kChoice, "choice");
                    // Measured after give_look(), because the font size comes from the frame's
                    // sheet and changes the width.
                    const int w = check->sizeHint().width();
                    check->setGeometry(x, y, w, 18);
                    conditions_[size_t(c)] = check;
                    x += w + 2;
                } else {
                    QLabel* l = label(text, frame, x, y, 0);
                    const int w = l->sizeHint().width();
                    l->resize(w, 18);
                    x += w + 2;
                }
                first = false;
            } else if (s.box >= 0) {
                // The two price boxes, 0 and 30, are wider to fit larger numbers.
                const int w = s.box == 30 || s.box == 0 ? 40 : 28;
                QLineEdit* e = box(manual_number_defaults()[size_t(s.box)], frame, x, y, w);
                e->setObjectName(QStringLiteral("T_mnu(%1)").arg(s.box));
                // Lets eventFilter() check the text when the box is left. The quantity box has no
                // filter; order_line() checks it instead.
                e->installEventFilter(this);
                // Stored by box number, not by place: box 31 stands in row 4, before box 4.
                numbers_[size_t(s.box)] = e;
                x += w + 2;
            }
        }
    }
    const int mode_y = 20 + kManualConditions * 20 + 2;
    label(QStringLiteral("多重選項時以"), frame, 4, mode_y, 74);
    and_ = radio(QStringLiteral("且(And)"), frame, 80, mode_y, 66);
    and_->setObjectName(QStringLiteral("Opt_mnu(0)"));
    or_ = radio(QStringLiteral("或(Or)"), frame, 148, mode_y, 60);
    or_->setObjectName(QStringLiteral("Opt_mnu(1)"));
    label(QStringLiteral("方式處理"), frame, 208, mode_y, 50);
    auto* mode_group = new QButtonGroup(frame);
    mode_group->addButton(and_);
    mode_group->addButton(or_);
    // Matches and_mode being false by default; read_inputs() looks only at the other button.
    or_->setChecked(true);

    // Follows the frame's height: 20 + 21 * 20 + 24 = 464, so the buttons start at 126 + 464 + 4 =
    // 594.
    const int buttons_y = 126 + frame->height() + 4;
    start_ = new QPushButton(QStringLiteral("開始執行"), &panel);
    start_->setObjectName(QStringLiteral("C_mstart0"));
    start_->setGeometry(4, buttons_y, 82, 24);
    confirm_ = new QPushButton(QStringLiteral("再確認"), &panel);
    confirm_->setObjectName(QStringLiteral("C_mstart1"));
    confirm_->setGeometry(90, buttons_y, 80, 24);
    cancel_ = new QPushButton(QStringLiteral("取消"), &panel);
    cancel_->setObjectName(QStringLiteral("C_mstart2"));
    cancel_->setGeometry(174, buttons_y, 80, 24);
    // The handlers change nothing on the panel themselves; the new state comes back through
    // arming_changed().
    connect(start_, &QPushButton::clicked, this, [this] { model_->start_click(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { model_->confirm_click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_->cancel_click(); });

    auto* sound_test = new QPushButton(QStringLiteral("聲響測試"), &panel);
    sound_test->setObjectName(QStringLiteral("C_sound"));
    sound_test->setGeometry(4, buttons_y + 28, 82, 22);
    connect(sound_test, &QPushButton::clicked, this, [this] { play_wav(QString::fromUtf16(kManualSound)); });
    sound_box_ = new QCheckBox(QStringLiteral("送單後發出提示聲響"), &panel);
    sound_box_->setObjectName(QStringLiteral("Chk_sound"));
    sound_box_->setStyleSheet(kChoice);
    sound_box_->setGeometry(90, buttons_y + 30, 166, 18);
    sound_box_->setChecked(true);

    // The notice belongs to another parent, so it can lie outside the order panel; it stays hidden
    // until show_notice().
    notice_ = new QFrame(&parts_.notice_parent);
    notice_->setObjectName(QStringLiteral("P_mnu"));
    notice_->setFrameShape(QFrame::Box);
    notice_->setStyleSheet(QStringLiteral("QFrame#P_mnu { background: rgb(255,255,192); border: 2px solid rgb(128,0,0); }"));
    notice_caption_ = new QLabel(QStringLiteral("手動下單已完成!!"), notice_);
    notice_caption_->setObjectName(QStringLiteral("Label42"));
    notice_caption_->setStyleSheet(QStringLiteral("color: rgb(192,0,0); font-size: 18px; font-weight: bold;"));
    notice_caption_->setAlignment(Qt::AlignCenter);
    notice_caption_->setGeometry(4, 6, 232, 28);
    notice_detail_ = new QLabel(notice_);
    notice_detail_->setObjectName(QStringLiteral("L_mnu"));
    notice_detail_->setStyleSheet(QStringLiteral("color: black; font-size: 12px;"));
    notice_detail_->setAlignment(Qt::AlignCenter);
    notice_detail_->setGeometry(4, 36, 232, 20);
    notice_close_ = new QPushButton(QStringLiteral("關閉"), notice_);
    notice_close_->setObjectName(QStringLiteral("C_mnuclose"));
    notice_close_->setGeometry(90, 62, 60, 24);
    connect(notice_close_, &QPushButton::clicked, notice_, &QWidget::hide);
    notice_->hide();
    // Applies a position that was given before the notice existed.
    place_notice(notice_left_twips_);
}

// The position is kept even without a notice, so it may be set before or after the controls are
// made. Only the left edge is in twips; the top and the size are fixed pixels.
void ManualOrderPanel::place_notice(double left_twips) {
    notice_left_twips_ = left_twips;
    if (notice_) notice_->setGeometry(to_pixels(left_twips, PixelFraction::dropped), 200, 240, 94);
}

void ManualOrderPanel::tick() {
    read_inputs();
    model_->tick();
}

// Needs the controls: nothing here checks for null. The number texts go over unconverted, and the
// model reads them when a condition needs them.
void ManualOrderPanel::read_inputs() {
    ManualOrderInputs& in = model_->inputs;
    in.side = sides_[1]->isChecked() ? ManualSide::Long : sides_[2]->isChecked() ? ManualSide::Short : ManualSide::Close;
    in.quantity = quantity_->text();
    in.command_file = command_->text();
    for (int c = 0; c < kManualConditions; ++c) in.ticked[size_t(c)] = conditions_[size_t(c)]->isChecked();
    for (int b = 0; b < kManualNumbers; ++b) in.numbers[size_t(b)] = numbers_[size_t(b)]->text();
    in.and_mode = and_->isChecked();
}

// The notice may be asked for before the controls exist, so they are made first. raise() puts it
// above its siblings, which could otherwise cover it.
void ManualOrderPanel::show_notice(const QString& caption, const QString& detail) {
    make_controls();
    notice_caption_->setText(caption);
    notice_detail_->setText(detail);
    notice_->show();
    notice_->raise();
}

void ManualOrderPanel::log_order(const QString& line) {
    if (order_log) order_log(line);
}

void ManualOrderPanel::play_wav(const QString& file_name) {
    if (sound) sound(file_name);
}

// Lets the notice be painted before the model's click method returns. Other waiting events run
// here too, so the model settles its arming state before it calls this.
void ManualOrderPanel::process_events() { QCoreApplication::processEvents(); }

// The model also calls this on the way to Confirming and when a cancel finds it idle, so
// armed_changed may get false several times in a row. The timer runs in the armed state only, and
// its first tick comes one interval after start().
void ManualOrderPanel::arming_changed() {
    if (start_) show_arming();
    if (model_->armed()) {
        monitor_.start();
    } else {
        monitor_.stop();
    }
    if (armed_changed) armed_changed(model_->armed());
}

void ManualOrderPanel::show_arming() {
    const ManualArming state = model_->arming();
    const bool armed = state == ManualArming::Armed;
    start_->setText(armed ? QStringLiteral("中止執行") : QStringLiteral("開始執行"));
    // By its palette: a style sheet would draw the button through a new cached image at every
    // repaint. Its border takes the window colour.
    const QColor face(armed ? kArmedColour : kUnarmedColour);
    QPalette colours;
    colours.setColor(QPalette::Button, face);
    colours.setColor(QPalette::Window, face);
    colours.setColor(QPalette::ButtonText, Qt::black);
    start_->setPalette(colours);
    // Idle allows start and cancel, Confirming allows confirm and cancel, and Armed leaves only
    // the start button, which then stops the run.
    start_->setEnabled(state != ManualArming::Confirming);
    confirm_->setEnabled(state == ManualArming::Confirming);
    cancel_->setEnabled(!armed);
}

// Checks a number box when the focus leaves it, but only warns and returns the focus; the event is
// not swallowed, so the box still handles it. While the timer runs, a half-typed text can reach
// the model before this check.
bool ManualOrderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !refocusing_) {
        // Switching to another window or opening the box's own menu is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
            return QObject::eventFilter(watched, event);
        }
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && !reads_as_number(box->text())) {
            // The message and setFocus() can cause further focus events; the flag keeps them from
            // opening a second message.
            refocusing_ = true;
            parts_.notifier.message(QStringLiteral("必須為數字!!"));
            box->setFocus();
            refocusing_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ManualOrderPanel::pick_file() {
    QString chosen;
    // A set handler replaces the dialog, and its path is used as it is. The dialog returns a host
    // path, which has to become a system path, since write_order() maps the box's text back with
    // host_path().
    if (pick_command_file) {
        chosen = pick_command_file();
    } else {
        const QString host = QFileDialog::getSaveFileName(&parts_.order_panel, QStringLiteral("檔案管理"),
                                                          parts_.drives.drive_folder(u'c'));
        if (host.isEmpty()) return;
        // A path without a mapping becomes empty, which leaves the box as it was.
        chosen = parts_.drives.system_path(host).value_or(QString());
    }
    if (!chosen.isEmpty()) command_->setText(chosen);
}

}  // namespace kavo
