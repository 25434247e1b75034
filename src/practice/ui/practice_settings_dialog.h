#pragma once
// F_inp3 "交易訓練選項設定": the practice scenario's boxes over SettingsBoxes. 確定 takes them into
// a scratch record and commits it only when every box converts.

#include "common/notifier.h"
#include "practice/practice_settings.h"
#include "widgets/dialog_frame.h"

#include <QDate>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavo {

inline constexpr const char16_t* kPracticeSettingsCaption = u"交易訓練選項設定";

struct PracticeSettingsDialogSetup {
    // practice_settings_kept: the boxes show the settings; off, the settings are emptied first.
    bool kept = false;
    // 查: a day as ROC date text (F_monview), empty when closed without a pick.
    std::function<QString()> pick_date;
    // Message boxes; the dialog's own when none is given.
    Notifier* notifier = nullptr;
    // today_roc_date's day and the random date's draws; the clock's when not given.
    QDate today;
    Fractions fractions;
};

struct PracticeSettingsControls {
    QCheckBox* Chk_rnd = nullptr;
    QLineEdit* T_day = nullptr;
    QPushButton* C_date = nullptr;
    QLineEdit* T_tme = nullptr;
    QComboBox* Cb_prod = nullptr;
    QLineEdit* T_pre = nullptr;
    QLineEdit* T_trd = nullptr;
    QCheckBox* Chk_max = nullptr;
    QLineEdit* T_max = nullptr;
    QCheckBox* Chk_disp = nullptr;
    QCheckBox* Chk_per = nullptr;
    QLineEdit* T_per = nullptr;
    QCheckBox* Chk_think = nullptr;
    QLineEdit* T_sec = nullptr;
    QCheckBox* Chk_end = nullptr;
    QLineEdit* T_end = nullptr;
    QCheckBox* Chk_exe = nullptr;
    QPushButton* C_ok = nullptr;
    QPushButton* C_cancle = nullptr;
};

class PracticeSettingsDialog : public DialogFrame {
    Q_OBJECT
public:
    // Opening: empties `settings` unless setup.kept; 確定 writes them whole.
    PracticeSettingsDialog(PracticeSettings& settings, PracticeSettingsDialogSetup setup, QWidget* parent = nullptr);
    ~PracticeSettingsDialog() override;

    const PracticeSettingsControls& controls() const { return c_; }
    // The boxes as typed.
    SettingsBoxes boxes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void show_boxes(const SettingsBoxes& boxes);
    void box_left(QLineEdit* box);
    void refuse(const BoxRefusal& refusal);
    void take();
    QLineEdit* box_of(SettingsBox box) const;

    PracticeSettings& settings_;
    PracticeSettingsDialogSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    Notifier* notifier_;
    PracticeSettingsControls c_;
    bool refocusing_ = false;
};

// Shows F_inp3 modally over `parent`; true when 確定 took the boxes into `settings`.
bool edit_practice_settings(QWidget* parent, PracticeSettings& settings, PracticeSettingsDialogSetup setup);

}  // namespace kavo
