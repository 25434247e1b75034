#pragma once
// F_multi5 "當沖狙擊手": the day-trade sniper's window. Its state is the SniperModel beside it; the
// window shows the model, writes every change of a control back into it and forwards the tree's
// clicks, 確認送出, the lists' clicks and buttons and the file commands.

#include "common/asker.h"
#include "common/code_page.h"
#include "common/notifier.h"
#include "platform/virtual_drive.h"
#include "program_files/file_dialog_flags.h"
#include "sniper/sniper_model.h"
#include "widgets/settings_bindings.h"

#include <QIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kavo {

class ConditionGridView;

// The model's setup, and what the window adds to it.
struct SniperWindowSetup : SniperSetup {
    // The file dialogs read its open_mode when they open; the window never sets it.
    const FileDialogFlags* flags = nullptr;
    // The window's own message box, question box and file dialogs when none is given.
    Notifier* notifier = nullptr;
    Asker* asker = nullptr;
    GeneratorDialogs* file_dialogs = nullptr;
};

// Every control of the window by its form name; an array's element i is "name(i)".
struct SniperControls {
    QLineEdit* T_pname = nullptr;
    QPlainTextEdit* T_prg = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QLabel*, kSniperParameterBoxes> L_par{};
    std::array<QLineEdit*, kSniperParameterBoxes> T_par{};
    QPushButton* C_send = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QTimer* Timer1 = nullptr;

    QPushButton* C_new = nullptr;
    QPushButton* C_open = nullptr;
    QPushButton* C_file = nullptr;
    QPushButton* C_compile = nullptr;
    QComboBox* Cb_kind = nullptr;
    QComboBox* Cb_prod = nullptr;
    std::array<QRadioButton*, 2> Opt_ord{};
    QLineEdit* T_cmd = nullptr;
    QLineEdit* T_qty1 = nullptr;  // T_qty1(0)
    QCheckBox* Chk_msg = nullptr;
    QLineEdit* T_mobil = nullptr;
    std::array<QCheckBox*, 2> Chk_op{};  // 0 操作空單, 1 操作多單

    QLabel* Label3 = nullptr;  // the entry list's banner
    QLabel* Label8 = nullptr;  // the exit list's
    std::array<QCheckBox*, 4> Chk_stop1{};
    std::array<QComboBox*, 2> Cb_stop1{};
    std::array<QLineEdit*, 3> T_stop1{};
    QComboBox* Cb_tme9 = nullptr;  // Cb_tme9(0)
    // Elements 0 (entry) and 2 (exit); the form has no element 1.
    std::map<int, QCheckBox*> Chk_sound;
    std::map<int, QComboBox*> Cb_sound;
    std::array<ConditionGridView*, kSniperGridCount> MSF_cond{};
    std::array<QPushButton*, kSniperGridCount> C_cond{}, C_up{}, C_down{}, C_deln{}, C_clsn{};
};

// ImageList1's pictures, in its order.
enum class SniperTreePicture { CollapsedGroup, ExpandedGroup, Condition };

class SniperWindow : public QWidget, private GeneratorDialogs {
    Q_OBJECT
public:
    explicit SniperWindow(SniperWindowSetup setup, QWidget* parent = nullptr);
    ~SniperWindow() override;

    SniperModel& model() { return *model_; }
    const SniperControls& controls() const { return c_; }
    const QIcon& picture(SniperTreePicture p) const { return pictures_[size_t(p)]; }
    // Reads the whole model again into the controls and the lists.
    void show_model();
    // The window's show: in front, placed on its first showing.
    void bring_to_front();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // GeneratorDialogs
    FileChoice choose_file(FileDialogMember member) override;

    enum class Check { Parameter, Number, StoredText };
    void build_picker();
    void build_orders();
    void build_entry();
    void build_exits();
    void build_grid(int i, int top, int height);
    void fill_tree();
    QComboBox* pick_list(const QString& name, const QStringList& items, int left, int top, int width,
                         std::function<QString&(SniperSettings&)> field, bool editable = false);
    QLineEdit* text_box(QWidget* parent, const QString& name, int left, int top, int width, int height,
                        std::function<QString&(SniperSettings&)> field);
    QCheckBox* check_box(const QString& name, const QString& text, int left, int top, int width,
                         std::function<bool&(SniperSettings&)> field);
    QPushButton* command(const QString& name, const QString& text, QWidget* parent, const QRect& place);
    void checked_on_leaving(QWidget* box, Check how);
    bool check_box_left(QWidget* box);
    bool focused_box_passes();

    void choose(QTreeWidgetItem* node);
    void show_grid_change(const GridChange& change);
    void show_grid_colours();

    SniperWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    std::unique_ptr<Asker> own_asker_;
    Notifier* notifier_;
    Asker* asker_;
    std::unique_ptr<SniperModel> model_;
    SniperControls c_;
    std::array<QIcon, 3> pictures_;
    SettingsBindings<SniperSettings> bindings_{[this]() -> SniperSettings& { return model_->settings(); }};
    std::map<QWidget*, Check> checked_;
    bool refocusing_ = false;  // a refused box takes the focus back
    bool placed_ = false;
    QTreeWidgetItem* last_node_ = nullptr;  // scrolled into view at the first showing
    bool started_ = false;                 // the first showing is over
};

}  // namespace kavo
