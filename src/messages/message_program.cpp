/*
 * Turns a program file's path into the name shown, a typed name back into a path, and reads the
 * author code from the file's trailer, with empty strings for failure.
 */
#include "messages/message_program.h"

#include "strategy/program/author_code.h"
#include "strategy/program/container.h"

namespace kavo {

QString message_program_name(const QString& file_path) {
    // Without a backslash lastIndexOf gives -1, and mid(0) keeps the whole text.
    QString name = file_path.mid(file_path.lastIndexOf(u'\\') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    return name.left(kMessageProgramNameLength);
}

QString message_program_file(const QString& base_folder, const QString& name) {
    if (name.isEmpty()) return {};
    for (const QChar c : name) {
        if (c == u'\\' || c == u'/' || c == u':') return {};
    }
    return base_folder + u'\\' + name + QStringLiteral(".rda");
}

QString read_author_code(const DriveMapper& drives, const QString& file_path, const CodePage& code_page) {
    if (file_path.isEmpty()) return {};
    const Result<ContainerContent> content = read_container(drives, file_path, code_page);
    if (!content || content->trailer.isEmpty()) return {};
    // Tested before decoding, so a trailer with another first character counts as carrying no
    // code.
    const QChar first = content->trailer[0];
    if (first < u'A' || first > u'Z') return {};
    const Result<QString> code = decode_author_code(content->trailer);
    return code ? *code : QString();
}

}  // namespace kavo
