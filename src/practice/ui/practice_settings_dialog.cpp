/*
 * Lets the user edit practice settings that the caller holds. Values travel between controls and
 * logic as one SettingsBoxes record: show_boxes fills the controls from it, boxes reads them back,
 * and take has take_settings_boxes check the result. The caller's settings are overwritten only
 * when that check succeeds, so a refused or cancelled dialog leaves them as they were. The day and
 * time boxes are also checked when the user leaves them. A refusal names its box, and box_of finds
 * the control that gets the focus.
 */
#include "practice/ui/practice_settings_dialog.h"

#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kavo {

namespace {

constexpr int kDialogFormWidth = 3300;
constexpr int kDialogFormHeight = 5130;
constexpr int kDialogLeft = 120;
constexpr int kDialogBoxLeft = 1140;
// A caption is 60 twips lower in height than a row, so dialog_label moves it down by half of that:
// for the row at 465 it starts at 495.
constexpr int kDialogRowHeight = 285;
constexpr int kDialogCaptionHeight = 225;

QLabel* dialog_label(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* l = new QLabel(text, parent);
    // Beside a box of kDialogRowHeight, level with its text.
    l->setGeometry(twips(left, top + (kDialogRowHeight - kDialogCaptionHeight) / 2, width, kDialogCaptionHeight));
    return l;
}

}  // namespace

// The settings are kept by reference and must outlive the dialog.
PracticeSettingsDialog::PracticeSettingsDialog(PracticeSettings& settings, PracticeSettingsDialogSetup setup,
                                               QWidget* parent)
    : DialogFrame(parent, "F_inp3", QString::fromUtf16(kPracticeSettingsCaption), FormBorder::tool_window),
      settings_(settings),
      setup_(std::move(setup)),
      notifier_(setup_.notifier) {
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    // Fixed at opening: a dialog left open past midnight still checks against the day it was
    // opened on.
    if (!setup_.today.isValid()) setup_.today = QDate::currentDate();
    if (!setup_.fractions) setup_.fractions = clock_fractions();
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kDialogFormWidth, kDialogFormHeight).size());
    build();
    // Comes after build, because it writes to the controls made there.
    show_boxes(open_settings_boxes(settings_, setup_.kept));
}

PracticeSettingsDialog::~PracticeSettingsDialog() = default;

void PracticeSettingsDialog::build() {
    auto line_box = [this](const char* name, int left, int top, int width) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setAlignment(Qt::AlignCenter);
        b->setGeometry(twips(left, top, width, kDialogRowHeight));
        return b;
    };
    auto check = [this](const char* name, const QString& text, int top, int width) {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips(kDialogLeft, top, width, kDialogRowHeight));
        return b;
    };

    c_.Chk_rnd = check("Chk_rnd", QStringLiteral("電腦隨機選取日期"), 120, 3000);

    dialog_label(this, QStringLiteral("開始日期"), kDialogLeft, 465, 1000);
    c_.T_day = line_box("T_day", kDialogBoxLeft, 465, 1200);
    c_.C_date = new QPushButton(QStringLiteral("查"), this);
    c_.C_date->setObjectName(QStringLiteral("C_date"));
    c_.C_date->setGeometry(twips(2400, 465, 420, kDialogRowHeight));
    c_.C_date->setStyleSheet(QStringLiteral("background: rgb(255,255,0);"));
    auto* day_hint = new QLabel(QStringLiteral("(請輸入民國年月日，例如 1010801)"), this);
    day_hint->setWordWrap(true);
    day_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    day_hint->setGeometry(twips(kDialogLeft, 780, 3060, 420));

    dialog_label(this, QStringLiteral("開始時間"), kDialogLeft, 1200, 1000);
    c_.T_tme = line_box("T_tme", kDialogBoxLeft, 1200, 720);
    dialog_label(this, QStringLiteral("(數字4碼)"), 1920, 1200, 1260);

    dialog_label(this, QStringLiteral("交易商品"), kDialogLeft, 1545, 1000);
    c_.Cb_prod = new QComboBox(this);
    c_.Cb_prod->setObjectName(QStringLiteral("Cb_prod"));
    // The list has a single entry, so show_boxes can fall back to index 0 for a product it does
    // not find.
    c_.Cb_prod->addItem(QString::fromUtf16(kPracticeProductEntry));
    c_.Cb_prod->setGeometry(twips(kDialogBoxLeft, 1545, 2040, kDialogRowHeight + 15));

    dialog_label(this, QStringLiteral("前置K線數"), kDialogLeft, 1890, 1000);
    c_.T_pre = line_box("T_pre", kDialogBoxLeft, 1890, 720);
    dialog_label(this, QStringLiteral("根K線"), 1920, 1890, 1000);
    dialog_label(this, QStringLiteral("交易K線數"), kDialogLeft, 2235, 1000);
    c_.T_trd = line_box("T_trd", kDialogBoxLeft, 2235, 720);
    dialog_label(this, QStringLiteral("根K線"), 1920, 2235, 1000);

    c_.Chk_max = check("Chk_max", QStringLiteral("最大部位限制"), 2580, 1560);
    c_.T_max = line_box("T_max", 1680, 2580, 540);
    dialog_label(this, QStringLiteral("口"), 2280, 2580, 600);
    c_.Chk_disp = check("Chk_disp", QStringLiteral("隱藏K線日期"), 2925, 3000);
    c_.Chk_per = check("Chk_per", QStringLiteral("每口交易扣除"), 3270, 1560);
    c_.T_per = line_box("T_per", 1680, 3270, 540);
    dialog_label(this, QStringLiteral("點手續費"), 2280, 3270, 960);
    c_.Chk_think = check("Chk_think", QStringLiteral("設定單根K線思考時間"), 3615, 2160);
    c_.T_sec = line_box("T_sec", 2280, 3615, 540);
    dialog_label(this, QStringLiteral("秒"), 2880, 3615, 360);
    c_.Chk_end = check("Chk_end", QStringLiteral("固定於"), 3960, 900);
    c_.T_end = line_box("T_end", 1020, 3960, 600);
    dialog_label(this, QStringLiteral("分K時結束交易"), 1680, 3960, 1560);
    c_.Chk_exe = check("Chk_exe", QStringLiteral("可以執行交易策略檔"), 4305, 3000);

    c_.C_ok = new QPushButton(QStringLiteral("確定"), this);
    c_.C_ok->setObjectName(QStringLiteral("C_ok"));
    c_.C_ok->setGeometry(twips(480, 4680, 1020, 330));
    c_.C_cancle = new QPushButton(QStringLiteral("取消"), this);
    c_.C_cancle->setObjectName(QStringLiteral("C_cancle"));
    c_.C_cancle->setGeometry(twips(1800, 4680, 1020, 330));
    // A box being typed in keeps the focus when a button is clicked: 取消 never checks it, 確定
    // checks every box itself.
    for (QPushButton* b : {c_.C_date, c_.C_ok, c_.C_cancle}) b->setFocusPolicy(Qt::NoFocus);
    c_.C_ok->setDefault(true);
    // 確定 runs take instead of closing directly, so the dialog stays open while a box is refused.
    set_ok(c_.C_ok, [this] { take(); });
    set_cancel(c_.C_cancle);

    // The day is only disabled, not cleared, and comes back as typed when the tick is taken away.
    connect(c_.Chk_rnd, &QCheckBox::toggled, this, [this](bool on) { c_.T_day->setEnabled(!on); });
    // Only the thinking time and the end time follow their ticks; T_max and T_per stay open for
    // typing when theirs are off.
    connect(c_.Chk_think, &QCheckBox::toggled, c_.T_sec, &QWidget::setEnabled);
    connect(c_.Chk_end, &QCheckBox::toggled, c_.T_end, &QWidget::setEnabled);
    connect(c_.C_date, &QPushButton::clicked, this, [this] {
        // The date picker is optional, and without one the button does nothing. An empty answer
        // means no choice and keeps the typed day.
        if (!setup_.pick_date) return;
        const QString picked = setup_.pick_date();
        if (!picked.isEmpty()) c_.T_day->setText(picked);
    });
    // Just these two boxes are checked on being left; the others wait for 確定.
    c_.T_day->installEventFilter(this);
    c_.T_tme->installEventFilter(this);
}

void PracticeSettingsDialog::show_boxes(const SettingsBoxes& b) {
    c_.Chk_rnd->setChecked(b.random_date);
    c_.T_day->setText(b.day);
    c_.T_day->setEnabled(!b.random_date);
    c_.T_tme->setText(b.time);
    // Compares the whole text without regard to case; a product not in the list selects the first
    // entry.
    const int entry = c_.Cb_prod->findText(b.product, Qt::MatchFixedString);
    c_.Cb_prod->setCurrentIndex(entry < 0 ? 0 : entry);
    c_.T_pre->setText(b.pre_bars);
    c_.T_trd->setText(b.trade_bars);
    c_.Chk_max->setChecked(b.max_on);
    c_.T_max->setText(b.max_lots);
    c_.Chk_disp->setChecked(b.hide_dates);
    c_.Chk_per->setChecked(b.fee_on);
    c_.T_per->setText(b.fee_points);
    c_.Chk_think->setChecked(b.think_on);
    c_.T_sec->setText(b.think_secs);
    // A new tick box is already off, and setting it off again emits no toggled signal. Without
    // this line T_sec would stay enabled when the dialog opens with thinking time off; T_end is
    // set outright for the same reason.
    c_.T_sec->setEnabled(b.think_on);
    c_.Chk_end->setChecked(b.end_on);
    c_.T_end->setText(b.end_time);
    c_.T_end->setEnabled(b.end_on);
    c_.Chk_exe->setChecked(b.strategy_allowed);
}

// Takes the controls as they stand, disabled boxes included, and checks nothing. A field added to
// show_boxes has to be added here too, or its value is lost on 確定.
SettingsBoxes PracticeSettingsDialog::boxes() const {
    SettingsBoxes b;
    b.random_date = c_.Chk_rnd->isChecked();
    b.day = c_.T_day->text();
    b.time = c_.T_tme->text();
    b.product = c_.Cb_prod->currentText();
    b.pre_bars = c_.T_pre->text();
    b.trade_bars = c_.T_trd->text();
    b.max_on = c_.Chk_max->isChecked();
    b.max_lots = c_.T_max->text();
    b.hide_dates = c_.Chk_disp->isChecked();
    b.fee_on = c_.Chk_per->isChecked();
    b.fee_points = c_.T_per->text();
    b.think_on = c_.Chk_think->isChecked();
    b.think_secs = c_.T_sec->text();
    b.end_on = c_.Chk_end->isChecked();
    b.end_time = c_.T_end->text();
    b.strategy_allowed = c_.Chk_exe->isChecked();
    return b;
}

bool PracticeSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !refocusing_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window coming up, or a list opening, is no leaving of the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // After the focus has settled where it went.
            QTimer::singleShot(0, this, [this, box = QPointer<QLineEdit>(qobject_cast<QLineEdit*>(watched))] {
                // By now the box may be deleted, hidden by the closing dialog, or disabled because
                // 電腦隨機選取日期 was ticked; none of these should bring a message.
                if (box && box->isVisible() && box->isEnabled()) box_left(box);
            });
        }
    }
    // The event is passed on, so the box still handles its own loss of focus.
    return DialogFrame::eventFilter(watched, event);
}

// The day is judged against the dialog's today, the time by its text alone; any other box passes
// unchecked.
void PracticeSettingsDialog::box_left(QLineEdit* box) {
    std::optional<BoxRefusal> refused;
    if (box == c_.T_day) refused = check_day_box(box->text(), setup_.today);
    if (box == c_.T_tme) refused = check_time_box(box->text());
    if (refused) refuse(*refused);
}

void PracticeSettingsDialog::refuse(const BoxRefusal& refusal) {
    notifier_->message(refusal.message);
    QLineEdit* box = box_of(refusal.box);
    // A refusal without a usable box ends with its message, since a disabled box cannot take the
    // focus.
    if (!box || !box->isEnabled()) return;
    // Taking the focus from the other watched box sends it a FocusOut that is not the user's
    // doing; the flag keeps eventFilter from checking that box as well.
    refocusing_ = true;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    refocusing_ = false;
}

QLineEdit* PracticeSettingsDialog::box_of(SettingsBox box) const {
    switch (box) {
    case SettingsBox::Day: return c_.T_day;
    case SettingsBox::Time: return c_.T_tme;
    case SettingsBox::PreBars: return c_.T_pre;
    case SettingsBox::TradeBars: return c_.T_trd;
    case SettingsBox::ThinkSecs: return c_.T_sec;
    case SettingsBox::EndTime: return c_.T_end;
    case SettingsBox::MaxLots: return c_.T_max;
    case SettingsBox::FeePoints: return c_.T_per;
    }
    // The switch has no default, so a compiler can warn when a new SettingsBox value lacks its
    // case; until then refuse shows only the message for it.
    return nullptr;
}

void PracticeSettingsDialog::take() {
    TakenSettings taken = take_settings_boxes(boxes(), setup_.today, setup_.fractions);
    // Without settings the dialog stays open with everything as typed, and the refusal, if there
    // is one, leads to the box at fault.
    if (!taken.settings) {
        if (taken.refusal) refuse(*taken.refusal);
        return;
    }
    // The only write to the caller's settings, made before accept so that they are in place when
    // exec returns.
    settings_ = *taken.settings;
    accept();
}

// Runs the dialog modally. True means the settings now hold the new values; after false they are
// unchanged.
bool edit_practice_settings(QWidget* parent, PracticeSettings& settings, PracticeSettingsDialogSetup setup) {
    PracticeSettingsDialog dialog(settings, std::move(setup), parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kavo
