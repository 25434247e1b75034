// The right part of P_sys: every box saves its own row the moment it is clicked or left.

#include "settings/ui/system_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kavo {

namespace {

// The source frame ends at 4 + 440 = 444, so this half begins 8 further right. The second column
// starts at 452 + 270 + 6 = 728.
constexpr int kLeft = 452;
constexpr int kColumn = 270;
constexpr int kSecond = kLeft + kColumn + 6;

QLabel* option_label(const QString& text, QWidget* parent, const QRect& where) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(where);
    return l;
}

}  // namespace

void SystemPanel::build_options() {
    // The click handlers below and fill_options go through this model. A missing table hook
    // becomes an ordinary failure, so the model needs no separate case for it and report_options
    // can log it.
    options_model_ = std::make_unique<SystemOptions>(
        settings_, hooks_.host_addresses ? *hooks_.host_addresses : own_host_addresses_,
        [this]() -> Result<SettingsTable> {
            if (!hooks_.settings_table) return fail(QStringLiteral("no settings data base"));
            return hooks_.settings_table();
        });
    int y = 4 + kRow + 8;
    for (int i = 0; i < kSystemSwitchCount; ++i) {
        const SystemSwitchInfo& info = system_switch(SystemSwitch(i));
        auto* box = new QCheckBox(QString::fromUtf16(info.caption), this);
        box->setObjectName(QLatin1String(info.object_name));
        box->setGeometry(kLeft, y, kColumn, kRow);
        // clicked is sent for a user's click, while setChecked sends only toggled; filling the
        // boxes in fill_options therefore saves nothing. The lock and the alarms are connected the
        // same way.
        connect(box, &QCheckBox::clicked, this, [this, i](bool ticked) {
            report_options(options_model_->switch_clicked(SystemSwitch(i), ticked));
        });
        switches_[size_t(i)] = box;
        y += kRow;
    }
    // Shown as on the panel; nothing reads or stores it.
    auto* spare = new QCheckBox(QStringLiteral("啟用主機緊急備用模式"), this);
    spare->setObjectName(QStringLiteral("Chk_backup"));
    spare->setGeometry(kLeft, y, kColumn, kRow);
    y += kRow + 6;

    // Makes a box that is saved on leaving: the event filter sees the focus go, and the place in
    // texts_ tells it which setting the box holds. A box made without this helper, such as the SMS
    // account, gets neither.
    auto text_box = [this](SystemText which, const char* name, QWidget* parent, const QRect& where) {
        auto* box = new QLineEdit(parent);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(where);
        box->installEventFilter(this);
        texts_[size_t(which)] = box;
        return box;
    };
    option_label(QStringLiteral("單K最多下單次數        次"), this, QRect(kLeft, y, kColumn, kRow - 2));
    // The label spans the whole row and has a gap in its text. The box is created after it and so
    // lies above it, in the gap at 452 + 112 = 564. T_errtimes is laid out the same way.
    text_box(SystemText::OrdersPerBar, "T_kords", this, QRect(kLeft + 112, y, 36, kRow - 2));
    y += kRow;
    option_label(QStringLiteral("固定資料源"), this, QRect(kLeft, y, 80, kRow - 2));
    fixed_source_ = new QComboBox(this);
    fixed_source_->setObjectName(QStringLiteral("Cb_fixdde"));
    fixed_source_->setGeometry(kLeft + 80, y, kColumn - 80, kRow - 2);
    // activated is sent only when the user picks an item, so clear, addItems and setCurrentText in
    // fill_options don't reach the model.
    connect(fixed_source_, &QComboBox::activated, this,
            [this] { report_options(options_model_->fixed_source_clicked(fixed_source_->currentText())); });
    y += kRow;
    option_label(QStringLiteral("美股日光時間結束日(民國)"), this, QRect(kLeft, y, 170, kRow - 2));
    text_box(SystemText::DaylightEnd, "T_daylight", this, QRect(kLeft + 170, y, kColumn - 170, kRow - 2));
    y += kRow + 6;

    auto* lock_frame = new QGroupBox(QStringLiteral("WLN系統密碼控管"), this);
    lock_frame->setObjectName(QStringLiteral("Frame_password"));
    lock_frame->setGeometry(kLeft, y, kColumn, kRow + 28);
    lock_ = new QCheckBox(QStringLiteral("啟動密碼控管"), lock_frame);
    lock_->setObjectName(QStringLiteral("Chk_pwd"));
    lock_->setGeometry(8, 20, 130, kRow);
    connect(lock_, &QCheckBox::clicked, this, [this](bool ticked) { report_options(options_model_->lock_clicked(ticked)); });
    change_password_ = new QPushButton(QStringLiteral("變更密碼"), lock_frame);
    change_password_->setObjectName(QStringLiteral("C_password"));
    change_password_->setGeometry(kColumn - 98, 18, 90, kRow + 2);
    connect(change_password_, &QPushButton::clicked, this, [this] {
        // Tested at the click, so open_password_change may be set after the panel is built; while
        // it is empty the button does nothing.
        if (open_password_change) open_password_change();
    });
    // Kept because y starts again at the top for the second column; the final height needs the end
    // of both.
    const int left_bottom = lock_frame->geometry().bottom();

    y = 4 + kRow + 8;
    auto* alarm_frame = new QGroupBox(QStringLiteral("系統異常通知"), this);
    alarm_frame->setObjectName(QStringLiteral("Frame_alarm"));
    alarm_frame->setGeometry(kSecond, y, kColumn, 20 + 9 * kRow + 6);
    for (int k = 0; k < kAlarmCount; ++k) {
        auto* box = new QCheckBox(QString::fromUtf16(kAlarmCaptions[size_t(k)]), alarm_frame);
        box->setObjectName(QStringLiteral("Chk_err_%1").arg(k));
        box->setGeometry(8, 20 + k * kRow, kColumn - 16, kRow);
        connect(box, &QCheckBox::clicked, this, [this] {
            // The model gets the state of all alarm boxes at each click, not only the one clicked.
            // alarms_ is complete by then, since no click can arrive before this function has
            // returned.
            std::array<bool, kAlarmCount> ticked{};
            for (size_t j = 0; j < ticked.size(); ++j) ticked[j] = alarms_[j]->isChecked();
            report_options(options_model_->alarm_clicked(ticked));
        });
        alarms_[size_t(k)] = box;
    }
    // The seconds box sits in the gap of its alarm's caption.
    const int gap = 24 + alarms_[2]->fontMetrics().horizontalAdvance(QStringLiteral("交易停滯 "));
    text_box(SystemText::StallSeconds, "T_pricestop", alarm_frame, QRect(8 + gap, 20 + 2 * kRow + 1, 46, kRow - 2));
    int ay = 20 + kAlarmCount * kRow;
    option_label(QStringLiteral("最多通知次數         次"), alarm_frame, QRect(8, ay, kColumn - 16, kRow - 2));
    text_box(SystemText::SmsLimit, "T_errtimes", alarm_frame, QRect(8 + 88, ay, 50, kRow - 2));
    ay += kRow;
    option_label(QStringLiteral("手機"), alarm_frame, QRect(8, ay, 40, kRow - 2));
    text_box(SystemText::Mobile, "T_mobil", alarm_frame, QRect(48, ay, kColumn - 64, kRow - 2));
    y = alarm_frame->geometry().bottom() + 4;

    auto* sms_frame = new QGroupBox(QStringLiteral("簡訊傳送"), this);
    sms_frame->setObjectName(QStringLiteral("Frame_sms"));
    sms_frame->setGeometry(kSecond, y, kColumn, 20 + 2 * kRow + 4);
    option_label(QStringLiteral("帳號"), sms_frame, QRect(8, 20, 40, kRow - 2));
    // Shown only: no handler stores an edit of the account.
    sms_account_ = new QLineEdit(sms_frame);
    sms_account_->setObjectName(QStringLiteral("T_smsid"));
    sms_account_->setGeometry(48, 20, kColumn - 64, kRow - 2);
    option_label(QStringLiteral("密碼"), sms_frame, QRect(8, 20 + kRow, 40, kRow - 2));
    text_box(SystemText::SmsPassword, "T_smspwd", sms_frame, QRect(48, 20 + kRow, kColumn - 64, kRow - 2))
        ->setEchoMode(QLineEdit::Password);
    y = sms_frame->geometry().bottom() + 6;

    for (int host = 1; host <= 4; ++host) {
        option_label(QStringLiteral("國內外商品主機%1 連接碼").arg(host), this, QRect(kSecond, y, 150, kRow - 2));
        // Host 3 becomes the value two after Host1, so the four host values must stay consecutive
        // in SystemText. The name's temporary buffer lives until the call ends, which is enough
        // because setObjectName receives its own QString made from it.
        text_box(SystemText(int(SystemText::Host1) + host - 1), qPrintable(QStringLiteral("T_ip%1").arg(host)), this,
                 QRect(kSecond + 150, y, kColumn - 150, kRow - 2));
        y += kRow;
    }
    // The height is that of the longest column plus 8. The last term stands for the left half: the
    // source frame ends at 34 + 206 = 240, and a gap of 8 and four rows of 22 bring it to 336. The
    // width comes to 728 + 270 + 6 = 1004.
    resize(kSecond + kColumn + 6, std::max({y, left_bottom, 4 + kRow + 8 + 9 * kRow + 8 + 8 + 4 * kRow}) + 8);
}

void SystemPanel::fill_options(const QStringList& fixed_source_items) {
    const Settings& s = settings_;
    // Raised while the controls take their values from memory and lowered at the end; a return
    // added in between would leave it raised.
    options_model_->loading = true;
    // The order must be that of SystemSwitch, because switches_ is indexed by it; a new switch
    // needs its value at the matching place here.
    const bool switches[] = {s.command_log_on, s.online_at_start_on, s.debug_on, s.bar_backup_on, s.counter_save_on};
    for (size_t i = 0; i < switches_.size(); ++i) switches_[i]->setChecked(switches[i]);
    // The flags are counted from 1 and the boxes from 0, so box 0 shows alarm_flags[1]. Only the
    // value 1 ticks a box.
    for (size_t k = 0; k < alarms_.size(); ++k) alarms_[k]->setChecked(s.alarm_flags[k + 1] == 1);
    // Position i must hold the text for SystemText(i), the index text_box used for texts_.
    // Swapping two entries would show a value in the wrong box, and leaving that box would store
    // it under the wrong setting.
    const QString texts[] = {s.sms_password,   s.stall_seconds,       s.sms_limit,           s.orders_per_bar,
                             s.alarm_mobile,   s.daylight_end,        s.connection_codes[0], s.connection_codes[1],
                             s.connection_codes[2], s.connection_codes[3]};
    for (size_t i = 0; i < texts_.size(); ++i) texts_[i]->setText(texts[i]);
    sms_account_->setText(s.sms_account);
    fixed_source_->clear();
    fixed_source_->addItems(fixed_source_items);
    // This combo box isn't editable, so setCurrentText can only select a text already in the list;
    // the items have to be added first.
    fixed_source_->setCurrentText(s.fixed_source);
    lock_->setChecked(s.password_lock_on);
    options_model_->loading = false;
    // The addresses decoded at start-up are the window's; only a later edit replaces one.
}

void SystemPanel::text_left(SystemText which) {
    if (refusing_) return;
    QLineEdit* box = texts_[size_t(which)];
    // There are three outcomes: a failure is logged, a contained text is the message of a refusal,
    // and an empty optional means the entry was taken.
    Result<std::optional<QString>> refused = options_model_->text_left(which, box->text());
    if (!refused) {
        report_options(Status(refused.failure()));
        return;
    }
    if (!refused->has_value()) {
        if (hooks_.settings_changed) hooks_.settings_changed();
        return;
    }
    // Raised before the message, because the message and setFocus can both move the focus and
    // bring eventFilter back here; such nested calls return at the top. It must be lowered on
    // every way out, or no text box would be saved again.
    refusing_ = true;
    if (hooks_.notifier) hooks_.notifier->message(**refused);
    // Taking the focus back from the box the user went to is no leaving of that box: were it
    // refused too, the two would hand the focus and their messages back and forth for ever.
    box->setFocus();
    refusing_ = false;
}

void SystemPanel::report_options(const Status& done) {
    // The panel tells the user nothing of a failed write; the log keeps it.
    if (!done) qWarning().noquote() << "system setting not saved:" << done.error();
    // Called after a failed write too, so the hook can't be taken as proof that a row was stored.
    if (hooks_.settings_changed) hooks_.settings_changed();
}

}  // namespace kavo
