/*
 * Decides what the program file dialogs list, accept and give back, without any widgets. The
 * member picks a form of texts and rules, and the model follows those rules when a name is
 * confirmed. Listing and checking go through the DriveMapper, which is held by reference and must
 * outlive the model. Call confirm first and read choice or refusal afterwards, since each confirm
 * starts by clearing both.
 */
#include "program_files/file_dialogs.h"

#include <QFile>

namespace kavo {

// An empty extension is more than a missing suffix: confirm takes it to mean that nothing is being
// saved and then uses the name box as typed.
FileDialogForm file_dialog_form(FileDialogMember member) {
    const QString manage = QStringLiteral("檔案管理");
    const QString programs = QStringLiteral("策略程式 (*.rda)");
    const QString settings = QStringLiteral("策略產生器設定 (*.sda)");
    const QString sniper = QStringLiteral("QDA (*.qda)");
    using M = FileDialogMember;
    using Q = OverwriteQuestion;
    switch (member) {
    case M::OpenProgram: return {"F_save_pattern3", manage, QStringLiteral("*.rda"), programs, {}, Q::UnlessOpenMode, false, false};
    case M::SaveText:
        return {"F_save_pattern4", QStringLiteral("儲存檔案"), QStringLiteral("*.txt"), QStringLiteral("文字文件 (*.txt)"), QStringLiteral(".txt"),
                Q::Always, false, true};
    case M::SaveProgram: return {"F_save_pattern5", manage, QStringLiteral("*.rda"), programs, QStringLiteral(".rda"), Q::UnlessOpenMode, true, true};
    case M::SaveGeneratorSettings:
        return {"F_save_pattern6", manage, QStringLiteral("*.sda"), settings, QStringLiteral(".sda"), Q::UnlessOpenMode, true, true};
    case M::OpenGeneratorSettings: return {"F_save_pattern7", manage, QStringLiteral("*.sda"), settings, {}, Q::Never, false, false};
    case M::SaveSniperSettings:
        return {"F_save_pattern9", manage, QStringLiteral("*.qda"), sniper, QStringLiteral(".qda"), Q::UnlessOpenMode, true, true};
    case M::OpenSniperSettings: return {"F_save_pattern10", manage, QStringLiteral("*.qda"), sniper, {}, Q::Never, false, false};
    case M::ChooseCommandFile: return {"F_save_pattern11", QStringLiteral("選擇檔案"), QStringLiteral("*.txt"), {}, {}, Q::Never, false, true};
    }
    return {};
}

QString typed_name(const QString& name_box) {
    qsizetype end = 0;
    while (end < name_box.size() && name_box[end] != u' ' && name_box[end] != u'.') ++end;
    return name_box.left(end);
}

// folder_ is built from the member base_folder_, since the parameter of similar name has been
// moved from by then. This works because base_folder_ is declared before folder_.
FileDialogModel::FileDialogModel(FileDialogMember member, const DriveMapper& drives, QString base_folder, bool open_mode,
                                 Ask ask)
    : member_(member),
      form_(file_dialog_form(member)),
      drives_(drives),
      base_folder_(std::move(base_folder)),
      open_mode_(open_mode),
      ask_(std::move(ask)),
      folder_(member == FileDialogMember::ChooseCommandFile ? QStringLiteral("c:\\") : base_folder_) {}

QStringList FileDialogModel::files() const {
    const Result<QStringList> names = drives_.list_files(folder_, form_.pattern);
    // A folder that cannot be listed shows as an empty list; the caller is not told the
    // difference.
    return names ? *names : QStringList();
}

QString FileDialogModel::clicked(const QString& file) const {
    if (member_ != FileDialogMember::ChooseCommandFile) return file;
    // At a drive's root the folder ends in "\" already; the path gets no second one.
    return folder_.endsWith(u'\\') ? folder_ + file : folder_ + u'\\' + file;
}

bool FileDialogModel::exists(const QString& path) const { return file_exists(drives_, path); }

bool FileDialogModel::confirm(const QString& name_box, const QString& title_box) {
    choice_ = {};
    refusal_.clear();
    // The path box is taken as it stands, without a check or a question; an empty box therefore
    // gives the empty path that means cancelled.
    if (member_ == FileDialogMember::ChooseCommandFile) {
        choice_.path = name_box;
        return true;
    }
    const QString name = typed_name(name_box);
    if (name.isEmpty()) {
        // The name ends at the first blank or "."; a box that is not empty is told why nothing is left.
        if (!name_box.isEmpty()) refusal_ = QStringLiteral("檔名不可以空白或「.」開頭!!");
        return false;
    }
    const bool saving = !form_.extension.isEmpty();
    // For SaveProgram "abc.txt" is cut to "abc" and becomes "abc.rda" in the base folder. For
    // OpenProgram "abc.rda" stays as typed, and the cut name has only served to refuse an empty
    // one.
    const QString path = base_folder_ + u'\\' + (saving ? name + form_.extension : name_box);
    if (!DriveMapper::normalise(path)) {
        refusal_ = QStringLiteral("檔名「%1」含有不能用於檔名的字元!!").arg(saving ? name : name_box);
        return false;
    }
    FileChoice chosen{path, member_ == FileDialogMember::SaveProgram ? name + form_.extension : QString(),
                      form_.title_box ? title_box : QString()};
    const bool asks = form_.asks == OverwriteQuestion::Always ||
                      (form_.asks == OverwriteQuestion::UnlessOpenMode && !open_mode_);
    // The file is looked up only when the form asks at all, and the user is asked only when it
    // exists. On No, choice_ and refusal_ are both still empty, so the dialog stays open without a
    // message.
    if (asks && exists(path) && !ask_(QString::fromUtf16(kOverwriteFileQuestion), QStringLiteral("注意"))) return false;
    choice_ = chosen;
    return true;
}

bool FileDialogModel::remove(const QString& name_box) {
    if (name_box.isEmpty() || member_ == FileDialogMember::ChooseCommandFile) return false;
    const Result<QString> host = drives_.host_path(base_folder_ + u'\\' + name_box);
    if (!host || !file_exists(*host)) return false;
    return QFile::remove(*host);
}

QStringList FileDialogModel::folders() const {
    const Result<QStringList> names = drives_.list_folders(folder_);
    return names ? *names : QStringList();
}

bool FileDialogModel::choose_drive(QChar letter) {
    const QString root = QString(letter.toLower()) + QStringLiteral(":\\");
    // The listing is a trial: folder_ changes only once the new root has proved readable. The same
    // order is kept in open_folder.
    if (!drives_.list_folders(root)) return false;
    folder_ = root;
    return true;
}

bool FileDialogModel::open_folder(const QString& name) {
    QString target;
    if (name == QLatin1String("..")) {
        // Searching from -2 skips a closing backslash, from -1 it starts at the last character.
        // "c:\abc\def" is cut at 6 and gives "c:\abc"; "c:\abc" is cut at 2 and gives "c:".
        const qsizetype cut = folder_.lastIndexOf(u'\\', folder_.endsWith(u'\\') ? -2 : -1);
        if (folder_.size() <= 3) return false;  // a drive's root has nothing above it
        target = folder_.left(cut);
        // A bare "c:" gets its backslash back, because a root is recognised elsewhere by its three
        // characters.
        if (target.size() == 2) target += u'\\';
    } else {
        target = folder_.endsWith(u'\\') ? folder_ + name : folder_ + u'\\' + name;
    }
    if (!drives_.list_folders(target)) return false;
    folder_ = target;
    return true;
}

}  // namespace kavo
