#pragma once
// The question box of the system, with the buttons 是, 否 and 取消 whatever Qt's own language.

#include "common/asker.h"

class QWidget;

namespace kavo {

class MessageBoxAsker : public Asker {
public:
    explicit MessageBoxAsker(QWidget* parent = nullptr) : parent_(parent) {}
    bool ask_yes_no(const QString& text, const QString& caption = {}) override;
    bool ask_yes_no_without_icon(const QString& text, const QString& caption = {}) override;
    Answer ask_yes_no_cancel(const QString& text, const QString& caption = {}) override;

private:
    QWidget* parent_;
};

}  // namespace kavo
