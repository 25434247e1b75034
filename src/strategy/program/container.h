#pragma once
// The program container: the file form of strategy programs (.rda) and of the generator's and
// the sniper's settings (.sda, .qda). A list of items becomes a stream of characters interleaved
// with filler and cut into quoted lines of 52 characters; noise_skip_table and the row digit in
// the header tell where the real characters lie. The filler also carries the author trailer.
// Positions and lengths count characters, not bytes.

#include "common/code_page.h"
#include "common/result.h"
#include "platform/virtual_drive.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavo {

inline constexpr int kContainerLineWidth = 52;
inline constexpr int kRowDigitColumn = 50;
inline constexpr int kMaxContainerTitle = 47;
inline constexpr int kMaxContainerItems = 25000;
inline constexpr int kMaxContainerBodyLines = 5000;
inline constexpr int kEndFillerCount = 50;
inline constexpr const char16_t* kDefaultContainerTitle = u"KAVO程式交易策略平台";

struct ContainerContent {
    QString header;                // the header line
    std::optional<QString> title;  // the header before its first "～"; none when it holds none
    QStringList items;
    QString trailer;               // substituted author trailer, closing "～" excluded
};

// The header text before its first "～".
std::optional<QString> container_title(const QString& header);
// The row digit at column 50; fails when it is missing or not 0 to 9.
Result<int> container_row_digit(const QString& header);

// The lines of a container, unquoted, without the limits write_container adds. Refuses a title
// longer than 47 characters or holding a double quote or "～", items holding a double quote,
// "~", "～" or a line break, and an author identity of other symbols than "0".."9", "A".."F", "-".
Result<QStringList> encode_container(const QString& title, const QStringList& items, const QString& author_identity,
                                     QRandomGenerator& random);
// Items and trailer of the unquoted lines; the first line is the header. A file cut off is
// refused as a whole: one without its end mark "～", with fewer than the 50 filler characters
// every writer puts after it, or with a stream character past the end of a shorter line.
Result<ContainerContent> decode_container(const QStringList& lines);

// Writes the file through a temporary file; nothing is written when the items exceed 25000, the
// body would exceed 5000 lines or encode_container refuses. An empty title writes the default.
Status write_container(const DriveMapper& drives, const QString& path, const QString& title, const QStringList& items,
                       const QString& author_identity, const CodePage& code_page,
                       QRandomGenerator& random = *QRandomGenerator::global());
// The lines encode_container gave, quoted and written through a temporary file, for a writer
// that checks them first; a body of more than 5000 lines is refused unwritten.
Status write_container_lines(const DriveMapper& drives, const QString& path, const QStringList& lines,
                             const CodePage& code_page);

// The file's lines with their quotes removed; a line that opens its quote without closing it
// (a file cut inside a line) fails.
Result<QStringList> read_container_lines(const DriveMapper& drives, const QString& path, const CodePage& code_page);
Result<ContainerContent> read_container(const DriveMapper& drives, const QString& path, const CodePage& code_page);

}  // namespace kavo
