/*
 * Reads a line of key notation and types it into an X display through the XTest extension. The
 * parser gathers modifiers in a pending stroke until a key completes it, and gives back either the
 * whole list or an error. The sender parses first, then opens the display and looks up the key
 * codes, and only then presses anything, so a bad text or an unmapped key leaves nothing half
 * typed.
 */
#include "platform/keystrokes.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macro of this name would rename our own type.
#undef Status

#include <array>
#include <utility>

namespace kavo {

namespace {

struct NamedKey {
    const char* name;
    uint32_t keysym;
};

// Several names may stand for one key, as DEL and DELETE do. Each has at least two characters, so
// none can clash with a single character in braces.
constexpr NamedKey kNamedKeys[] = {
    {"ENTER", XK_Return},     {"TAB", XK_Tab},         {"ESC", XK_Escape},     {"ESCAPE", XK_Escape},
    {"UP", XK_Up},            {"DOWN", XK_Down},       {"LEFT", XK_Left},      {"RIGHT", XK_Right},
    {"HOME", XK_Home},        {"END", XK_End},         {"PGUP", XK_Prior},     {"PGDN", XK_Next},
    {"INSERT", XK_Insert},    {"INS", XK_Insert},      {"DELETE", XK_Delete},  {"DEL", XK_Delete},
    {"BACKSPACE", XK_BackSpace}, {"BS", XK_BackSpace}, {"BKSP", XK_BackSpace}, {"SPACE", XK_space},
    {"F1", XK_F1},            {"F2", XK_F2},           {"F3", XK_F3},          {"F4", XK_F4},
    {"F5", XK_F5},            {"F6", XK_F6},           {"F7", XK_F7},          {"F8", XK_F8},
    {"F9", XK_F9},            {"F10", XK_F10},         {"F11", XK_F11},        {"F12", XK_F12},
};

// Characters that stand for themselves only inside braces, since bare they mean something else.
constexpr std::pair<char16_t, uint32_t> kBracedCharacters[] = {
    {u'+', XK_plus}, {u'^', XK_asciicircum}, {u'%', XK_percent}, {u'~', XK_asciitilde},
    {u'{', XK_braceleft}, {u'}', XK_braceright}, {u'(', XK_parenleft}, {u')', XK_parenright},
};

Error unreadable(const QString& keys, const QString& why) {
    return fail(QStringLiteral("按鍵「%1」無法解讀：%2").arg(keys, why));
}

}  // namespace

Result<QList<KeyStroke>> parse_send_keys(const QString& keys) {
    QList<KeyStroke> strokes;
    KeyStroke next;
    // True from a modifier until the key it belongs to, so that a text ending in a bare modifier
    // can be told apart.
    bool held = false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == u'^' || c == u'+' || c == u'%') {
            // Different modifiers add up, so ^+a is Ctrl+Shift+a, but the same one twice before a
            // key is refused.
            bool& flag = c == u'^' ? next.ctrl : c == u'+' ? next.shift : next.alt;
            if (flag) return unreadable(keys, QStringLiteral("重複的 %1").arg(c));
            flag = true;
            held = true;
            continue;
        }
        if (c == u'{') {
            // "{}}" names the closing brace itself.
            const qsizetype end = i + 2 < keys.size() && keys[i + 1] == u'}' && keys[i + 2] == u'}'
                                      ? i + 2
                                      : keys.indexOf(u'}', i + 1);
            if (end < 0) return unreadable(keys, QStringLiteral("缺少 }"));
            // The name is empty for a lone {}, which matches nothing below and is refused as an
            // unknown key.
            const QString name = keys.mid(i + 1, end - i - 1);
            bool found = false;
            if (name.size() == 1) {
                for (const auto& [ch, sym] : kBracedCharacters) {
                    if (name[0] == ch) next.keysym = sym, found = true;
                }
                if (!found && name[0].isLetterOrNumber() && name[0].unicode() < 128) {
                    // Keysyms of ASCII letters and digits equal their character codes. A capital
                    // is sent as its small letter with Shift: {A} gives 0x61 and shift set.
                    next.keysym = name[0].toLower().unicode();
                    next.shift = next.shift || name[0].isUpper();
                    found = true;
                }
            }
            for (const NamedKey& key : kNamedKeys) {
                if (!found && name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0) {
                    next.keysym = key.keysym;
                    found = true;
                }
            }
            if (!found) return unreadable(keys, QStringLiteral("不認得的按鍵 {%1}").arg(name));
            i = end;
        } else if (c == u'~') {
            // Modifiers before the tilde still count, so %~ is Alt+Enter.
            next.keysym = XK_Return;
        } else if (c.unicode() < 128 && c.isLetterOrNumber()) {
            next.keysym = c.toLower().unicode();
            next.shift = next.shift || c.isUpper();
        } else {
            // A bare space or parenthesis ends up here; they have to be written as {SPACE}, {(}
            // and {)}.
            return unreadable(keys, QStringLiteral("不認得的字元 %1").arg(c));
        }
        strokes.append(next);
        // Modifiers hold for one key only: ^ab is Ctrl+a, then a plain b.
        next = KeyStroke{};
        held = false;
    }
    if (held) return unreadable(keys, QStringLiteral("^ + % 之後缺少按鍵"));
    if (strokes.isEmpty()) return unreadable(keys, QStringLiteral("沒有按鍵"));
    return strokes;
}

Status send_keys(const QString& keys, const QByteArray& display_name) {
    Result<QList<KeyStroke>> strokes = parse_send_keys(keys);
    if (!strokes) return strokes.failure();
    // With a null name Xlib takes the display from the DISPLAY environment variable.
    Display* display = XOpenDisplay(display_name.isEmpty() ? nullptr : display_name.constData());
    if (!display) return fail(QStringLiteral("沒有 X 顯示，無法送出按鍵：%1").arg(keys));
    // Closes the display on every way out below, the early failures included.
    struct Closer {
        Display* d;
        ~Closer() { XCloseDisplay(d); }
    } closer{display};
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        return fail(QStringLiteral("X 顯示沒有 XTest 擴充，無法送出按鍵：%1").arg(keys));
    }
    // Every key code is looked up before anything is pressed, so that a key the keyboard map
    // lacks sends nothing at all.
    auto code = [&](uint32_t sym) { return XKeysymToKeycode(display, sym); };
    const KeyCode ctrl = code(XK_Control_L), shift = code(XK_Shift_L), alt = code(XK_Alt_L);
    for (const KeyStroke& s : *strokes) {
        // XKeysymToKeycode gives 0 for a keysym that no key carries. A missing modifier key
        // matters only to a stroke that uses it.
        if (code(s.keysym) == 0 || (s.ctrl && !ctrl) || (s.shift && !shift) || (s.alt && !alt)) {
            return fail(QStringLiteral("鍵盤沒有這個按鍵，無法送出：%1").arg(keys));
        }
    }
    for (const KeyStroke& s : *strokes) {
        // Modifiers go down in this order and come up in reverse around the key. For ^+a that is
        // Ctrl down, Shift down, a down, a up, Shift up, Ctrl up.
        const std::array<std::pair<bool, KeyCode>, 3> modifiers{{{s.ctrl, ctrl}, {s.shift, shift}, {s.alt, alt}}};
        for (const auto& [on, key] : modifiers) {
            if (on) XTestFakeKeyEvent(display, key, True, CurrentTime);
        }
        // The last argument is a delay in milliseconds; CurrentTime is 0, so the events follow
        // each other without a pause.
        XTestFakeKeyEvent(display, code(s.keysym), True, CurrentTime);
        XTestFakeKeyEvent(display, code(s.keysym), False, CurrentTime);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
            if (it->first) XTestFakeKeyEvent(display, it->second, False, CurrentTime);
        }
    }
    // Xlib buffers requests; this hands the events to the server.
    XFlush(display);
    return {};
}

}  // namespace kavo
