#pragma once
// F_multi3 "策略產生器": the strategy generator's window. Its state is the GeneratorModel beside
// it; the window shows the model, writes every change of a control back into it and forwards the
// buttons, the grids' clicks and the line editor's 送出.

#include "common/asker.h"
#include "common/code_page.h"
#include "common/notifier.h"
#include "common/prompter.h"
#include "dialogs/dialog_environment.h"
#include "generator/generator_model.h"
#include "platform/virtual_drive.h"
#include "program_files/file_dialog_flags.h"
#include "widgets/settings_bindings.h"

#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kavo {

class ConditionGridView;
class GeneratorLineBox;
class PaletteCatalogue;
struct DialogExchange;

// The model's setup, and what the window adds to it.
struct GeneratorWindowSetup : GeneratorSetup {
    // The file dialogs read its open_mode when they open; the window never sets it.
    const FileDialogFlags* flags = nullptr;
    // The built-ins' dialogs run on this block, unless a catalogue is given.
    DialogExchange* exchange = nullptr;
    DialogEnvironment dialog_environment;
    // The window's own message box, question box, input box, file dialogs and catalogue when none
    // is given.
    Notifier* notifier = nullptr;
    Asker* asker = nullptr;
    Prompter* prompter = nullptr;
    GeneratorDialogs* file_dialogs = nullptr;
    PaletteCatalogue* catalogue = nullptr;
};

// Every control of the settings, by its form name; an array's element i is "name(i)".
struct GeneratorControls {
    QPushButton* C_new = nullptr;
    QPushButton* C_open = nullptr;
    QPushButton* C_file = nullptr;
    QPushButton* C_compile = nullptr;
    QComboBox* Cb_kind = nullptr;
    QComboBox* Cb_prod = nullptr;
    std::array<QRadioButton*, 2> Opt_ord{};
    QLineEdit* T_cmd = nullptr;
    QCheckBox* Chk_price = nullptr;
    QCheckBox* Chk_msg = nullptr;
    QLineEdit* T_mobil = nullptr;
    std::array<QGroupBox*, 7> frames{};  // by grid index
    std::array<QLineEdit*, 3> T_qty1{}, T_qty0{};
    std::array<QCheckBox*, 2> Chk_1{}, Chk_0{};
    std::array<QCheckBox*, 2> Chk_tme1{}, Chk_tme0{};
    std::array<QComboBox*, 4> Cb_tme0{}, Cb_tme1{};
    std::array<QCheckBox*, 4> Chk_lmt{};
    std::array<QComboBox*, 4> Cb_lmt{};
    std::array<QComboBox*, 3> Cb_prc1{}, Cb_prc0{};
    std::array<QComboBox*, 3> Cb_sig1{}, Cb_sig0{};
    std::array<QCheckBox*, 6> Chk_sound{};
    std::array<QComboBox*, 6> Cb_sound{};
    std::array<QCheckBox*, 4> Chk_stop1{}, Chk_stop0{};
    std::array<QComboBox*, 2> Cb_stop1{}, Cb_stop0{};
    std::array<QComboBox*, 3> Cb_exit1{}, Cb_exit0{};
    std::array<QComboBox*, 2> Cb_tme9{};
    std::array<ConditionGridView*, 7> MSF_cond{};
    std::array<QPushButton*, 7> C_cond{}, C_up{}, C_down{}, C_deln{}, C_clsn{};
    std::map<int, QPushButton*> C_op;
};

class GeneratorWindow : public QWidget, private GeneratorDialogs {
    Q_OBJECT
public:
    explicit GeneratorWindow(GeneratorWindowSetup setup, QWidget* parent = nullptr);
    ~GeneratorWindow() override;

    GeneratorModel& model() { return *model_; }
    const GeneratorControls& controls() const { return c_; }
    GeneratorLineBox& line_box() { return *line_box_; }
    QWidget* line_editor() const;  // P_prg
    const DialogEnvironment& dialog_environment() const { return setup_.dialog_environment; }
    // Reads the whole model again into the controls and the grids.
    void show_model();
    // The window's show: in front, the line editor with the focus.
    void bring_to_front();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // GeneratorDialogs
    FileChoice choose_file(FileDialogMember member) override;

    void build_general();
    void build_frames();
    void build_entry(Side side, QGroupBox* frame);
    void build_add_on(Side side, QGroupBox* frame);
    void build_exit(Side side, QGroupBox* frame);
    void build_grid(int i, QGroupBox* frame, int left, int top, int width, int height, int buttons_left);
    void build_palette();
    QComboBox* pick_list(QWidget* parent, const QString& name, const QStringList& items, int left, int top, int width,
                         std::function<QString&(GeneratorSettings&)> field, bool editable = false);
    QLineEdit* text_box(QWidget* parent, const QString& name, int left, int top, int width, int height,
                        std::function<QString&(GeneratorSettings&)> field);
    QCheckBox* check_box(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                         std::function<bool&(GeneratorSettings&)> field);
    void focus_rule(QComboBox* pick);
    void focus_rule(QCheckBox* box);
    void checked_on_leaving(QWidget* box, bool number, bool points);
    void check_left_box(QWidget* box);

    void show_grid_change(const GridChange& change);
    void show_grid_colours();
    void after_grid_command();
    bool send(const QStringList& tokens, const QStringList& texts);

    GeneratorWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    std::unique_ptr<Asker> own_asker_;
    // The catalogue the window builds on the exchange block when it is given none.
    struct OwnCatalogue;
    std::unique_ptr<OwnCatalogue> own_catalogue_;
    PaletteCatalogue* catalogue_ = nullptr;
    Notifier* notifier_;
    Asker* asker_;
    std::unique_ptr<GeneratorModel> model_;
    GeneratorLineBox* line_box_ = nullptr;
    GeneratorControls c_;
    SettingsBindings<GeneratorSettings> bindings_{[this]() -> GeneratorSettings& { return model_->settings(); }};
    // The boxes checked when they lose the focus: a number, points, or only what a file can store.
    struct Checked {
        bool number;
        bool points;
    };
    std::map<QWidget*, Checked> checked_;
    bool refocusing_ = false;  // a refused box takes the focus back
    bool placed_ = false;
};

}  // namespace kavo
