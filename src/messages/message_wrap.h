#pragma once
// The lines a message shows as in the two message lists.

#include "common/code_page.h"
#include "messages/message_store.h"

#include <QStringList>

namespace kavo {

// Columns of a line of the main window's message list.
inline constexpr int kPanelMessageColumns = 38;

// The message window's list: "#" seq "  " tme "  " and the first `width` characters, then one
// line of eight blanks and the next `width` characters for the rest. Characters are counted as
// characters, a Chinese one counting one.
QStringList message_window_lines(const MessageRecord& message, int width);

// The main window's list: "#" seq "  " tme, then the text in lines of six blanks and 38 columns,
// a character that is two bytes in the code page counting two: a line ends as soon as it holds
// 38 columns or more, and the rest, empty or not, makes the last line.
QStringList message_panel_lines(const MessageRecord& message, const CodePage& code_page);

// Columns a character takes in the code page: 2 for two bytes, 1 for any other (also for one
// the code page lacks, which it would show as one "?").
int code_page_columns(char32_t character, const CodePage& code_page);

}  // namespace kavo
