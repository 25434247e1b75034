#pragma once
// The fakes of the dialog tests: a notifier that keeps its messages, and UTF-8 texts.

#include "common/notifier.h"

#include <QString>
#include <QStringList>

inline QString u8(const char* utf8) { return QString::fromUtf8(utf8); }

struct KeptMessages : kavo::Notifier {
    void message(const QString& text, const QString& caption) override {
        messages << text;
        captions << caption;
    }
    QStringList messages;
    QStringList captions;
};
