#pragma once
// The editor's key map: a key event, read as Qt delivers it, to what the key does. Letters arrive
// as their key whatever Shift says; a shifted main-row key arrives as the character it types, so
// "(", "+" and "*" are read as the keys 9, = and 8 they sit on, never as the keypad's.

#include <QChar>
#include <QString>
#include <optional>

namespace kavo {

enum class EditorKeyAction {
    Left, Right, Home, End, Up, Down, Enter, Delete, Backspace, DeleteLine, InsertLine, GoTo,
    Insert,      // the palette code `code`, with `preset` typed into its number dialog
    Picker,      // the keyword picker for `letter`
    Edit, Copy, Paste, Refresh,
};

struct EditorKey {
    EditorKeyAction action;
    int code = -1;
    QChar letter{};  // Picker
    QString preset{};  // Insert: what the number or text dialog starts with
};

// `key` is a Qt::Key value; `keypad` the keypad modifier of the event. Nothing for a key that
// does nothing.
std::optional<EditorKey> editor_key(int key, bool keypad);

// The generator's one-line editor reads the same keys with its own few differences.
enum class GeneratorKeyAction { Left, Right, Home, End, Edit, Send, Delete, Backspace, Insert, Picker };
struct GeneratorKey {
    GeneratorKeyAction action;
    int code = -1;
    QChar letter{};
    QString preset{};
};
std::optional<GeneratorKey> generator_key(int key, bool keypad);

}  // namespace kavo
