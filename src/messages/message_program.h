#pragma once
// The program a message list follows: the name its box shows and the author code hidden in its
// file.

#include "common/code_page.h"
#include "platform/virtual_drive.h"

#include <QString>

namespace kavo {

// Characters of a program name the message boxes take.
inline constexpr int kMessageProgramNameLength = 46;

// The name a chosen program file shows: without its folder and its extension ".rda" (or whatever
// follows its last "."), cut to 46 characters.
QString message_program_name(const QString& file_path);

// The file a typed name stands for: <base_folder>\<name>.rda; nothing for an empty name or one
// that would leave the folder.
QString message_program_file(const QString& base_folder, const QString& name);

// The author code the writers hid in the program file; empty when the file is missing or
// unreadable, carries none, or its hidden text does not start with a letter A to Z.
QString read_author_code(const DriveMapper& drives, const QString& file_path, const CodePage& code_page);

}  // namespace kavo
