#pragma once
// Item files: sequential text files of quoted items, one a line, that strategies append to and
// read back. Other programs' files are read too, so an unquoted item ends at a comma.

#include "common/code_page.h"
#include "common/result.h"
#include "platform/virtual_drive.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kavo {

// An append reads back and rewrites at most this many items; a fuller file stays as it is.
inline constexpr int kItemFileKeptItems = 2000;

// The items of a file's text in order. Leading blanks are skipped; a quoted item runs to the
// next double quote, and anything after that quote up to the next comma or line end is dropped;
// an unquoted item ends at a comma or a line end, trailing blanks cut. An unclosed quote runs to
// the end of the text; blanks after the last item are no item. Stops after `limit` + 1 items.
QStringList read_items(QStringView text, int limit = -1);

// The items of the file at `host_path` read in the code page, stopping as read_items does. A file
// that is missing, is no regular file, cannot be read or cannot be decoded fails.
Result<QStringList> read_item_file(const QString& host_path, const CodePage& code_page, int limit = -1);

// Appends `value` as the last item of the file, rewriting the whole file at once: every item in
// double quotes on a line of its own (CR LF), in the code page. A missing file is created. A file
// of more than 2000 items, one that cannot be read or decoded, and a value the code page cannot
// hold leave the file as it was.
Status append_file_line(const QString& host_path, const QString& value, const CodePage& code_page);

// Adds one quoted line ("<line>" CR LF, in the code page) at the end of a log file on a virtual
// drive, creating it. A line holding a double quote or a line break is refused, since it would not
// read back as one line. A failed write (a full disk) takes the file back to the length it had and
// fails, so that no part of the line joins the next one. Anything but a regular file is refused.
Status append_quoted_line(const DriveMapper& drives, const QString& windows_path, const QString& line,
                          const CodePage& code_page);

}  // namespace kavo
