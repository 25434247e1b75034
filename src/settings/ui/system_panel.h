#pragma once
// P_sys: the system settings panel under the heading "系  統  設  定". It holds the default
// programs of the three copies and the frame "資訊源選擇" with the sixteen quote-source options
// and the custom DDE boxes; on its right the switches, the alarms, the SMS account, the host
// codes and the password lock (system_panel_options.cpp).

#include "common/notifier.h"
#include "settings/system_options.h"
#include "settings/system_settings.h"

#include <QFrame>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kavo {

inline constexpr const char16_t* kSystemPanelTitle = u"系  統  設  定";

class SystemPanel : public QFrame {
    Q_OBJECT
public:
    struct Hooks {
        std::function<Result<SettingsTable>()> settings_table;
        // Opt6's click: the window stores row serv and tells the rest of the program.
        std::function<void(int)> select_quote_source;
        Notifier* notifier = nullptr;
        // Where an edited host code's address goes; the panel keeps its own when none is given.
        std::array<QString, 4>* host_addresses = nullptr;
        // A setting in memory changed: the window passes it on to whatever keeps a copy.
        std::function<void()> settings_changed;
    };

    SystemPanel(Settings& settings, Hooks hooks, QWidget* parent = nullptr);

    // Start-up: the product lists, then every control from the settings read.
    void fill(const std::array<QStringList, 3>& product_items);
    // Start-up: the fixed-source list, then the switches, alarms, texts and the lock from memory.
    void fill_options(const QStringList& fixed_source_items);

    void c_sys_click();         // opens when hidden, closes and saves when shown
    void c_sys_cancle_click();  // always closes and saves
    bool panel_open() const { return open_; }

    // The source chosen elsewhere (going online with a fixed source): checked, no row written.
    void show_source(int option);
    void enable_source_options(bool enabled);

    QPushButton* close_button() const { return close_; }
    QCheckBox* default_program_box() const { return default_on_; }
    QComboBox* product_box(int copy) const { return products_[size_t(copy)]; }
    QLineEdit* file_box(int copy) const { return files_[size_t(copy)]; }
    QLineEdit* topic_box() const { return dde_[0]; }
    QLineEdit* item_box(int item) const { return dde_[size_t(item) + 1]; }
    QRadioButton* source_option(int option) const { return options_[size_t(option)]; }
    QCheckBox* switch_box(SystemSwitch which) const { return switches_[size_t(which)]; }
    QCheckBox* alarm_box(int k) const { return alarms_[size_t(k)]; }  // Chk_err(k)
    QLineEdit* text_box(SystemText which) const { return texts_[size_t(which)]; }
    QLineEdit* sms_account_box() const { return sms_account_; }
    QComboBox* fixed_source_box() const { return fixed_source_; }
    QCheckBox* lock_box() const { return lock_; }
    QPushButton* change_password_button() const { return change_password_; }
    // What C_password opens; tests answer it themselves.
    std::function<void()> open_password_change;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The height of a row of boxes, on both halves of the panel.
    static constexpr int kRow = 22;

    void build_default_programs();
    void build_source_frame();
    void build_options();
    void text_left(SystemText which);
    void report_options(const Status& done);
    void enable_default_fields(bool enabled);
    void enable_dde_boxes(bool enabled);
    void close_and_save(SettingsTable& table);
    void save_dde();
    DefaultProgramFields shown_fields() const;
    void show_fields(const DefaultProgramFields& fields);

    Settings& settings_;
    Hooks hooks_;
    bool open_ = false;
    QLabel* title_ = nullptr;
    QPushButton* close_ = nullptr;
    QCheckBox* default_on_ = nullptr;
    std::array<QComboBox*, 3> products_{};
    std::array<QLineEdit*, 3> files_{};
    QGroupBox* source_frame_ = nullptr;
    std::array<QRadioButton*, kQuoteSourceCount> options_{};
    std::array<QLabel*, 4> dde_labels_{};
    std::array<QLineEdit*, 4> dde_{};

    std::array<QString, 4> own_host_addresses_;
    std::unique_ptr<SystemOptions> options_model_;
    std::array<QCheckBox*, kSystemSwitchCount> switches_{};
    std::array<QCheckBox*, kAlarmCount> alarms_{};
    std::array<QLineEdit*, 10> texts_{};
    QLineEdit* sms_account_ = nullptr;
    QComboBox* fixed_source_ = nullptr;
    QCheckBox* lock_ = nullptr;
    QPushButton* change_password_ = nullptr;
    bool refusing_ = false;  // a refused box's message is on screen
};

}  // namespace kavo
