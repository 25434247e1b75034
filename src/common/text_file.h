#pragma once
// Text files of the installation, in the system code page. Each call opens and closes the file.
// Writers replace a file as a whole through a temporary file in the same folder, and encode
// before touching the disk, so that a crash or a refused character never leaves half a file.
// Paths are host paths; messages name the file. Only regular files are read (regular_file.h).

#include "common/code_page.h"
#include "common/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kavo {

Result<QString> read_text_file(const QString& path, const CodePage& cp);
Status write_text_file(const QString& path, const QString& text, const CodePage& cp);

// Lines end with CR LF, a lone LF or a lone CR, since files may come from elsewhere. The ending of
// the last line is optional and adds no empty line; an empty file has no lines.
Result<QStringList> read_lines(const QString& path, const CodePage& cp);
// Every line is followed by CR LF. A line holding CR or LF is refused: it would come back as two.
Status write_lines(const QString& path, const QStringList& lines, const CodePage& cp);

// One value per line, as Basic's Write # and Input # keep them: text in double quotes, numbers bare.
struct FileValue {
    QString text;
    bool quoted = false;

    static FileValue text_value(const QString& text) { return FileValue{text, true}; }
    static FileValue number(const QString& already_formatted) { return FileValue{already_formatted, false}; }
};

// Refuses, naming the value, anything the form cannot carry back: a double quote or a line break.
Status write_values(const QString& path, const QList<FileValue>& values, const CodePage& cp);
// A line starting (blanks aside) with a double quote gives the text up to the next double quote,
// or to the end of the line when none follows; any other line gives the line without the blanks
// around it.
Result<QStringList> read_values(const QString& path, const CodePage& cp);

}  // namespace kavo
