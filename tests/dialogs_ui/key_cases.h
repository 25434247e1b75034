// Enter and Esc pressed in one control of a dialog's window: whether it closes, and with OK.
#pragma once

#include "dialogs/ui/parameter_dialog.h"

#include "support/recording_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QKeyEvent>

#include <functional>
#include <span>

namespace key_cases {

using namespace kavo;

inline void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
}

// A control of a dialog's window, found through the dialog.
using Control = std::function<QWidget*(const ParameterDialog&)>;

// The control of the row's field of that name; of an option field, its option button `k`.
inline Control field(const char* name, int k = 0) {
    return [name, k](const ParameterDialog& d) { return d.field_control<QWidget>(name, k); };
}
inline Control cancel_button() {
    return [](const ParameterDialog& d) { return d.cancel_button(); };
}

struct KeyCase {
    const char* name;
    DialogId id;
    Control control;  // pressed
    int key;
    bool closes;
    bool accepted;
};

// `prepare` fills the block before the window opens; `check` reads it after the key.
inline void run_key_cases(std::span<const KeyCase> cases, const std::function<void(DialogExchange&)>& prepare = {},
                          const std::function<void(const KeyCase&, const DialogExchange&, const RecordingNotifier&)>& check = {}) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNotifier notes;
        DialogExchange block;
        if (prepare) prepare(block);
        ParameterDialog dialog(c.id, block, notes);
        dialog.show();
        QWidget* target = c.control(dialog);
        ASSERT_NE(target, nullptr);
        target->setFocus();
        press(target, c.key);
        EXPECT_EQ(dialog.isVisible(), !c.closes);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (check) check(c, block, notes);
    }
}

}  // namespace key_cases
