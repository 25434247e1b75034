// Enter and Esc pressed in one control of a dialog's window: whether it closes, and with OK.
#pragma once

#include "dialogs/ui/parameter_dialog.h"

#include "support/recording_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <functional>
#include <span>

namespace key_cases {

using namespace kavo;

inline void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
}

struct KeyCase {
    const char* name;
    DialogId id;
    const char* control;  // pressed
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
        auto* target = dialog.findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(target, nullptr);
        target->setFocus();
        press(target, c.key);
        EXPECT_EQ(dialog.isVisible(), !c.closes);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (check) check(c, block, notes);
    }
}

}  // namespace key_cases
