#pragma once
// Keystrokes a strategy sends to the focused window, in send-keys notation: "^" Ctrl, "+" Shift
// and "%" Alt hold for the key that follows; a key is a letter, a digit or a braced name such as
// "{ENTER}", "{F1}" or "{+}". They go through the X server's XTest extension, nothing else.

#include "common/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace kavo {

struct KeyStroke {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    uint32_t keysym = 0;  // the X keysym of the key itself
    bool operator==(const KeyStroke&) const = default;
};

// The strokes of a send-keys text; a failure names what cannot be read.
Result<QList<KeyStroke>> parse_send_keys(const QString& keys);

// Presses and releases each stroke on the display (empty: $DISPLAY) without waiting for the
// window to take them. Fails, sending nothing, when the text does not parse, there is no display
// or the display has no XTest.
Status send_keys(const QString& keys, const QByteArray& display_name = {});

}  // namespace kavo
