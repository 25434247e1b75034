#pragma once
// Message boxes that are never shown: their texts are kept for the test to read.

#include "common/notifier.h"

#include <QString>
#include <QStringList>
#include <functional>

struct RecordingNotifier : kavo::Notifier {
    void message(const QString& text, const QString&) override {
        messages << text;
        if (after) after();
    }
    QStringList messages;
    // Runs while the box would be up, as a user might before answering it.
    std::function<void()> after;
};
