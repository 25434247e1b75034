#pragma once
// Message boxes that are never shown: their texts and captions are kept for the test to read.

#include "common/notifier.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct RecordingNotifier : kavo::Notifier {
    void message(const QString& text, const QString& caption) override {
        message_with_icon(kavo::NoticeIcon::none, text, caption);
    }
    void message_with_icon(kavo::NoticeIcon icon, const QString& text, const QString& caption) override {
        messages << text;
        captions << caption;
        icons.push_back(icon);
        if (after) after();
    }
    void clear() {
        messages.clear();
        captions.clear();
        icons.clear();
    }
    QStringList messages;
    QStringList captions;  // as given, one a message: empty for the program's name
    std::vector<kavo::NoticeIcon> icons;
    // Runs while the box would be up, as a user might before answering it.
    std::function<void()> after;
};
