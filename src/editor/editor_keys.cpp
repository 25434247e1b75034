/*
 * Translates Qt key codes into actions for the editor and for the generator, holding no state.
 * Each of the two public functions handles its own movement and command keys first and passes the
 * rest to one shared table of operators, words and picker letters. The keypad flag matters in that
 * table, where the same key can mean a digit or an operator. An empty result means the key has no
 * action.
 */
#include "editor/editor_keys.h"

#include "strategy/program/function_codes.h"

#include <QString>
#include <Qt>

namespace kavo {

namespace {

using A = EditorKeyAction;

std::optional<EditorKey> insert(int code, QString preset = {}) { return EditorKey{A::Insert, code, {}, preset}; }
std::optional<EditorKey> act(A action) { return EditorKey{action}; }
// A picker key carries -1 for its code, as the code is known only after a choice from the letter's
// list.
std::optional<EditorKey> picker(QChar letter) { return EditorKey{A::Picker, -1, letter, {}}; }

// What both editors share: the operators, the single-key words and the picker letters.
std::optional<EditorKey> shared_key(int key, bool keypad) {
    // Tested ahead of the switches, since 0, 6 and 9 on the main keys stand for brackets and
    // power. Keypad 7 opens a number with "7" already entered.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return insert(fn::Number, QString(QChar(u'0' + (key - Qt::Key_0))));
    switch (key) {
    case Qt::Key_Space: return insert(fn::Number);
    case Qt::Key_Plus: return keypad ? insert(fn::Plus) : insert(fn::Equal);  // Shift+= types "+"
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return insert(fn::Minus);
    case Qt::Key_Asterisk: return keypad ? insert(fn::Times) : std::nullopt;  // Shift+8: the key 8, which does nothing
    case Qt::Key_Slash:
    case Qt::Key_Question: return insert(fn::Divide);
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return insert(fn::IntDivide);
    default: break;
    }
    if (keypad) return std::nullopt;  // the keypad's digits and operators are all above
    switch (key) {
    case Qt::Key_9:
    case Qt::Key_ParenLeft: return insert(fn::OpenParen);
    case Qt::Key_0:
    case Qt::Key_ParenRight: return insert(fn::CloseParen);
    case Qt::Key_6:
    case Qt::Key_AsciiCircum: return insert(fn::Power);
    case Qt::Key_Equal: return insert(fn::Equal);
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return insert(fn::NotEqual);
    case Qt::Key_O: return insert(fn::Or);
    case Qt::Key_X: return insert(fn::Xor);
    case Qt::Key_Y: return insert(fn::Yes);
    case Qt::Key_P: return insert(fn::Print);
    case Qt::Key_D: return insert(fn::Debug);
    case Qt::Key_F: return insert(fn::For);
    case Qt::Key_J: return insert(fn::Named);
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return insert(fn::Comment);
    case Qt::Key_F1: return insert(fn::Text);
    case Qt::Key_Comma:
    case Qt::Key_Less: return picker(u',');
    case Qt::Key_Period:
    case Qt::Key_Greater: return picker(u'.');
    default: break;
    }
    // Letters with a meaning of their own are missing from this list: the words above, and Q,
    // which the editor takes for itself. B, H, K, U and W do nothing.
    for (char letter : {'A', 'C', 'E', 'G', 'I', 'L', 'M', 'N', 'R', 'S', 'T', 'V', 'Z'}) {
        if (key == Qt::Key_A + (letter - 'A')) return picker(QChar(letter));
    }
    return std::nullopt;
}

}  // namespace

// The cases here do not look at the keypad flag, so the arrows and Enter of the keypad work like
// the main ones. Page Down deletes a line and Page Up inserts one; neither scrolls.
std::optional<EditorKey> editor_key(int key, bool keypad) {
    switch (key) {
    case Qt::Key_Left: return act(A::Left);
    case Qt::Key_Right: return act(A::Right);
    case Qt::Key_Home: return act(A::Home);
    case Qt::Key_End: return act(A::End);
    case Qt::Key_Up: return act(A::Up);
    case Qt::Key_Down: return act(A::Down);
    case Qt::Key_Return:
    case Qt::Key_Enter: return act(A::Enter);
    case Qt::Key_Delete: return act(A::Delete);
    case Qt::Key_Backspace: return act(A::Backspace);
    case Qt::Key_PageDown: return act(A::DeleteLine);
    case Qt::Key_PageUp: return act(A::InsertLine);
    case Qt::Key_Q: return act(A::GoTo);
    case Qt::Key_F4: return act(A::Edit);
    case Qt::Key_F8: return act(A::Copy);
    case Qt::Key_F9: return act(A::Paste);
    case Qt::Key_F12: return act(A::Refresh);
    default: return shared_key(key, keypad);
    }
}

// Up opens the token for editing, as F4 does, and Enter sends. Down, the paging keys and Q have no
// case here or in the shared table, so they give no action.
std::optional<GeneratorKey> generator_key(int key, bool keypad) {
    using G = GeneratorKeyAction;
    switch (key) {
    case Qt::Key_Left: return GeneratorKey{G::Left};
    case Qt::Key_Right: return GeneratorKey{G::Right};
    case Qt::Key_F4:
    case Qt::Key_Up: return GeneratorKey{G::Edit};
    case Qt::Key_Return:
    case Qt::Key_Enter: return GeneratorKey{G::Send};
    case Qt::Key_Delete: return GeneratorKey{G::Delete};
    case Qt::Key_Backspace: return GeneratorKey{G::Backspace};
    case Qt::Key_Home: return GeneratorKey{G::Home};
    case Qt::Key_End: return GeneratorKey{G::End};
    default: break;
    }
    const std::optional<EditorKey> k = shared_key(key, keypad);
    if (!k) return std::nullopt;
    // shared_key returns either a picker or an insert, so whatever is not a picker can be passed
    // on as an insert with its code and preset.
    if (k->action == A::Picker) return GeneratorKey{G::Picker, -1, k->letter, {}};
    return GeneratorKey{G::Insert, k->code, {}, k->preset};
}

}  // namespace kavo
