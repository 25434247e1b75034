#pragma once
// F_multi2 "策略編輯器": the strategy editor's window. Its state is the EditorModel beside it; the
// window shows it, forwards buttons and keys, and answers the model's dialogs.

#include "common/code_page.h"
#include "common/prompter.h"
#include "dialogs/dialog_environment.h"
#include "editor/editor_model.h"
#include "editor/ui/program_area.h"
#include "platform/virtual_drive.h"
#include "program_files/file_dialogs.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QPushButton;

namespace kavo {

struct DialogExchange;

struct EditorWindowSetup {
    const DriveMapper* drives = nullptr;
    CodePage code_page = CodePage::big5();
    QString base_folder;      // "c:\mirvap": the colour file and the file dialogs' folder
    QString author_identity;  // written into every program saved
    FileDialogFlags* flags = nullptr;
    Notifier* notifier = nullptr;  // the window's own message box when none is given
    PaletteCatalogue* catalogue = nullptr;
    // Without a catalogue of its own, the window asks the built-ins' dialogs on this block.
    DialogExchange* exchange = nullptr;
    // The statements' input boxes; the window's own when none is given.
    Prompter* prompter = nullptr;
    // The sounds and the DDE sources' file the built-ins' dialogs offer.
    DialogEnvironment dialog_environment;
    std::function<void()> show_main;      // 切換至程式交易平台
    std::function<void()> show_backtest;  // 切換至策略歷史回測
    std::function<void()> show_generator;  // 策略產生器
    // The file dialogs; the window's own when none is given.
    EditorDialogs* file_dialogs = nullptr;
};

class EditorWindow : public QWidget, private EditorDialogs, private EditorView {
    Q_OBJECT
public:
    explicit EditorWindow(EditorWindowSetup setup, QWidget* parent = nullptr);
    ~EditorWindow() override;

    EditorModel& model() { return *model_; }
    const DialogEnvironment& dialog_environment() const { return setup_.dialog_environment; }
    ProgramArea* program_area() { return area_; }
    QPushButton* palette_button(int code) const;
    QPushButton* button(const char* name) const;
    const EditorColours& colours() const { return colours_; }
    // The window's show: in front, the program area with the focus.
    void bring_to_front();
    // Reads the model again into the buttons and the program area.
    void show_model();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // EditorDialogs
    std::optional<CopyRange> ask_copy_range(const QString& preset) override;
    std::optional<QString> ask_line_number() override;
    QString pick_keyword(QChar letter) override;
    QString choose_program_file() override;
    ProgramSaveChoice choose_save_file(bool open_mode) override;
    QString choose_text_file() override;
    bool ask_yes_no(const QString& text, const QString& caption) override;
    // EditorView
    void focus_program_area() override;
    void redraw_program() override;

    FileChoice file_dialog(FileDialogMember member, bool open_mode);
    void build_palette();
    void build_commands();
    void choose_colour(bool text);
    void after(void (EditorModel::*command)());

    EditorWindowSetup setup_;
    FileDialogFlags own_flags_;
    std::unique_ptr<Notifier> own_notifier_;
    // The catalogue the window builds on the exchange block when it is given none.
    struct OwnCatalogue;
    std::unique_ptr<OwnCatalogue> own_catalogue_;
    Notifier* notifier_;
    FontMeasurer measurer_;
    std::unique_ptr<EditorModel> model_;
    ProgramArea* area_ = nullptr;
    QPushButton* title_ = nullptr;  // C_refresh
    QComboBox* period_ = nullptr;   // Cb_kind
    std::map<int, QPushButton*> palette_;
    EditorColours colours_;
    QColor last_chosen_;
    bool placed_ = false;
    bool period_combo_loading_ = true;
};

}  // namespace kavo
