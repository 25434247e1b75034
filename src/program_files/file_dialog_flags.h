#pragma once

namespace kavo {

// Program-wide: set by every command that opens a program; while it is set the save dialogs do
// not ask about overwriting. Nothing clears it.
struct FileDialogFlags {
    bool open_mode = false;
};

}  // namespace kavo
