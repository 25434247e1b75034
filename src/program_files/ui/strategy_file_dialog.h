#pragma once
// The windows of the program file dialogs: one frame for every member, laid out as the member's
// kind asks (the list members, the title members, and F_save_pattern11 with its drives).

#include "program_files/file_dialogs.h"
#include "widgets/dialog_frame.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace kavo {

struct FileListControls {
    QLabel* Label1 = nullptr;      // the title members only
    QLineEdit* T_title = nullptr;  // the title members only
    QLineEdit* Text1 = nullptr;
    QListWidget* File1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* C_kill = nullptr;
};

// The list members: a name box over the files of the member's kind, and the title box on the
// members that save a program or settings.
class FileListWindow : public DialogFrame {
    Q_OBJECT
public:
    FileListWindow(QWidget* parent, FileDialogModel& model);
    const FileListControls& controls() const { return c_; }

private:
    FileDialogModel& model_;
    FileListControls c_;
};

struct CommandFileControls {
    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QLineEdit* T_file = nullptr;
    QPushButton* Command1 = nullptr;
};

// F_save_pattern11: a file of any kind, through its drive and folder.
class CommandFileWindow : public DialogFrame {
    Q_OBJECT
public:
    CommandFileWindow(QWidget* parent, FileDialogModel& model);
    const CommandFileControls& controls() const { return c_; }

private:
    void show_folder();

    FileDialogModel& model_;
    CommandFileControls c_;
};

struct FileDialogRequest {
    FileDialogMember member = FileDialogMember::OpenProgram;
    const DriveMapper* drives = nullptr;
    QString base_folder;
    bool open_mode = false;
};

// Shows the member modal and waits; an empty path when cancelled or closed.
FileChoice show_file_dialog(QWidget* parent, const FileDialogRequest& request);

}  // namespace kavo
