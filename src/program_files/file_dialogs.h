#pragma once
// The program file dialogs (StrategyFileDialog): each member lists the files of one kind in the
// install folder, takes a name and gives back a full path; F_save_pattern11 walks the drives for a
// command file. None reads or writes a file's contents, and none leaves the virtual drives.

#include "platform/virtual_drive.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kavo {

enum class FileDialogMember {
    OpenProgram,        // F_save_pattern3
    SaveText,           // F_save_pattern4
    SaveProgram,        // F_save_pattern5
    SaveGeneratorSettings,  // F_save_pattern6
    OpenGeneratorSettings,  // F_save_pattern7
    SaveSniperSettings,     // F_save_pattern9
    OpenSniperSettings,     // F_save_pattern10
    ChooseCommandFile,      // F_save_pattern11
};

enum class OverwriteQuestion { Always, UnlessOpenMode, Never };

struct FileDialogForm {
    const char* name;      // the form's name
    QString caption;
    QString pattern;       // of the file list
    QString kind_text;     // shown under the list
    QString extension;     // added to the typed name; empty: the whole name box is the file
    OverwriteQuestion asks;
    bool title_box;        // 程式標題
    bool centred;          // else at 5145, 3315
};
FileDialogForm file_dialog_form(FileDialogMember member);

inline constexpr const char16_t* kDefaultProgramTitle = u"WLN程式交易策略平台 ";
inline constexpr const char16_t* kOverwriteFileQuestion = u"檔案已存在，是否覆蓋?";
// What every save of a program file tells once the file is written.
inline constexpr const char16_t* kSavedMessage = u"存檔完畢!!";

// The name box up to its first blank or ".": "abc.rda" gives "abc", "my prog" "my", ".x" "".
QString typed_name(const QString& name_box);

// What a dialog gives back; an empty path means cancelled.
struct FileChoice {
    QString path;
    QString file_name;  // F_save_pattern5: the typed name and ".rda"
    QString title;      // the members with a title box
};

// One member's state while it is open, apart from its window.
class FileDialogModel {
public:
    // `ask` puts the overwrite question (caption "注意", Yes/No); true for Yes.
    using Ask = std::function<bool(const QString& text, const QString& caption)>;
    FileDialogModel(FileDialogMember member, const DriveMapper& drives, QString base_folder, bool open_mode, Ask ask);

    const FileDialogForm& form() const { return form_; }
    // The files of the list, in the list's folder.
    QStringList files() const;
    // The name a click on a file puts into the name box (F_save_pattern11: the path box).
    QString clicked(const QString& file) const;

    // 確定: true when the dialog closes with choice() set; false when it stays open (an empty
    // typed name, a name no file can carry, or No to the overwrite question).
    bool confirm(const QString& name_box, const QString& title_box = {});
    // Why the last 確定 kept the dialog open, to be told; empty when there is nothing to tell (an
    // empty name box, or No to the question).
    const QString& refusal() const { return refusal_; }
    // 刪除: the file named by the box as typed, no extension added, without asking; false (and
    // nothing refreshed) on any failure.
    bool remove(const QString& name_box);
    const FileChoice& choice() const { return choice_; }

    // F_save_pattern11's drives and folders. A drive or folder that cannot be read keeps the
    // previous one; false then.
    QList<QChar> drives() const { return drives_.drive_letters(); }
    QStringList folders() const;
    const QString& folder() const { return folder_; }
    bool choose_drive(QChar letter);
    bool open_folder(const QString& name);  // a folder of the list, or ".." for the one above

private:
    bool exists(const QString& path) const;

    FileDialogMember member_;
    FileDialogForm form_;
    const DriveMapper& drives_;
    QString base_folder_;
    bool open_mode_;
    Ask ask_;
    QString folder_;  // the list's folder: base_folder_, or F_save_pattern11's own
    FileChoice choice_;
    QString refusal_;
};

}  // namespace kavo
