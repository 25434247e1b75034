#pragma once
// P_sys: the system settings panel under the heading "系  統  設  定". It holds the default
// programs of the three copies and the frame "資訊源選擇" with the sixteen quote-source options
// and the custom DDE boxes. The right part is kept free for the panel's other settings.

#include "app/system_settings.h"

#include <QFrame>
#include <array>
#include <functional>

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
    };

    SystemPanel(Settings& settings, Hooks hooks, QWidget* parent = nullptr);

    // Start-up: the product lists, then every control from the settings read.
    void fill(const std::array<QStringList, 3>& product_items);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_default_programs();
    void build_source_frame();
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
};

}  // namespace kavo
