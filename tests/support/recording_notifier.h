#pragma once
// Message boxes and notices that are never shown: their texts and captions are kept for the test
// to read.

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
    // Kept with the messages, in their order; nothing waits for a notice, so `after` runs only
    // with notices_wait, as for a notifier that shows its notices as boxes that wait.
    void notice(kavo::NoticeIcon icon, const QString& text, const QString& caption) override {
        notices << text;
        if (notices_wait) return message_with_icon(icon, text, caption);
        messages << text;
        captions << caption;
        icons.push_back(icon);
    }
    void clear() {
        messages.clear();
        captions.clear();
        icons.clear();
        notices.clear();
    }
    QStringList messages;
    QStringList captions;  // as given, one a message: empty for the program's name
    std::vector<kavo::NoticeIcon> icons;  // one a message
    QStringList notices;   // those of `messages` shown as notices
    // Runs while the box would be up, as a user might before answering it.
    std::function<void()> after;
    bool notices_wait = false;
};
