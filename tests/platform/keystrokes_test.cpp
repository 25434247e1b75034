/*
 * Checks the key notation in two stages: parse_send_keys turns a text into a list of strokes or an
 * error, and send_keys passes the strokes on to an X display. The parser tests need no display.
 * The last test names a display that cannot be reached, so its two error texts show which stage
 * failed.
 */
#include "platform/keystrokes.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

using kavo::KeyStroke;

namespace {

// Builds an expected stroke. A capital letter is written as the small letter's keysym with shift
// set, so "A" is key('a', false, true) and not key('A').
KeyStroke key(uint32_t sym, bool ctrl = false, bool shift = false, bool alt = false) {
    KeyStroke k;
    k.keysym = sym;
    k.ctrl = ctrl;
    k.shift = shift;
    k.alt = alt;
    return k;
}

}  // namespace

TEST(SendKeysParser, Notation) {
    struct Case {
        const char* keys;
        QList<KeyStroke> strokes;
    };
    // Modifiers add up until a key takes them: in "^+%x" the x carries ctrl, shift and alt
    // together. Inside braces a sign such as + stands for itself, and "{}}" is the closing brace
    // as a key.
    const Case cases[] = {
        {"a", {key('a')}},
        {"A", {key('a', false, true)}},
        {"7", {key('7')}},
        {"^c", {key('c', true)}},
        {"+{TAB}", {key(XK_Tab, false, true)}},
        {"%{F4}", {key(XK_F4, false, false, true)}},
        {"^+%x", {key('x', true, true, true)}},
        {"{ENTER}", {key(XK_Return)}},
        {"{enter}", {key(XK_Return)}},
        {"~", {key(XK_Return)}},
        {"{ESC}", {key(XK_Escape)}},
        {"{F1}", {key(XK_F1)}},
        {"{F12}", {key(XK_F12)}},
        {"{UP}{DOWN}{LEFT}{RIGHT}", {key(XK_Up), key(XK_Down), key(XK_Left), key(XK_Right)}},
        {"{PGUP}{PGDN}{HOME}{END}", {key(XK_Prior), key(XK_Next), key(XK_Home), key(XK_End)}},
        {"{DEL}{BS}{INSERT}", {key(XK_Delete), key(XK_BackSpace), key(XK_Insert)}},
        {"{+}{^}{%}{}}", {key(XK_plus), key(XK_asciicircum), key(XK_percent), key(XK_braceright)}},
        // A modifier holds for the next key only.
        {"^ab", {key('a', true), key('b')}},
        {"^{ENTER}1", {key(XK_Return, true), key('1')}},
    };
    for (const Case& c : cases) {
        const auto parsed = kavo::parse_send_keys(QString::fromUtf8(c.keys));
        ASSERT_TRUE(parsed.ok()) << c.keys << ": " << parsed.error().toStdString();
        EXPECT_EQ(*parsed, c.strokes) << c.keys;
    }
}

TEST(SendKeysParser, RefusesWhatItCannotRead) {
    // Among these are modifiers with no key after them ("^", "a+"), a modifier given twice, a
    // brace left open, braces with no name inside and a function key above F12.
    for (const char* keys : {"", "^", "a+", "^^c", "{ENTER", "{F13}", "{}", "a b", "中", "!"}) {
        const auto parsed = kavo::parse_send_keys(QString::fromUtf8(keys));
        ASSERT_FALSE(parsed.ok()) << keys;
        // The error has to quote the text it refused, so that a user can find the entry that
        // caused it.
        EXPECT_TRUE(parsed.error().contains(QString::fromUtf8(keys))) << parsed.error().toStdString();
    }
}

TEST(SendKeys, WithoutADisplayNothingIsSentAndTheFailureSaysWhy) {
    // A display number that no server serves.
    const kavo::Status sent = kavo::send_keys(QStringLiteral("^c"), QByteArrayLiteral(":9731"));
    ASSERT_FALSE(sent.ok());
    EXPECT_TRUE(sent.error().contains(QStringLiteral("沒有 X 顯示"))) << sent.error().toStdString();
    // A text that does not parse fails before any display is asked.
    const kavo::Status bad = kavo::send_keys(QStringLiteral("{NOPE}"), QByteArrayLiteral(":9731"));
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().contains(QStringLiteral("無法解讀")));
}
