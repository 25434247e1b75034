#pragma once
// The windows of the program file dialogs: one frame for every member, laid out as the member's
// kind asks (the list members, the title members, and F_save_pattern11 with its drives).

#include "program_files/file_dialogs.h"

#include <QString>

class QWidget;

namespace kavo {

struct FileDialogRequest {
    FileDialogMember member = FileDialogMember::OpenProgram;
    const DriveMapper* drives = nullptr;
    QString base_folder;
    bool open_mode = false;
};

// Shows the member modal and waits; an empty path when cancelled or closed.
FileChoice show_file_dialog(QWidget* parent, const FileDialogRequest& request);

}  // namespace kavo
