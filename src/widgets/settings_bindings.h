#pragma once
// A form's controls bound to the fields of its settings: a user's change writes its field, and
// show() sets every control from the settings without writing any back.

#include "widgets/pick_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <vector>

namespace kavo {

template <class Settings>
class SettingsBindings {
public:
    using TextField = std::function<QString&(Settings&)>;
    using FlagField = std::function<bool&(Settings&)>;

    // `settings`: where the controls' changes go.
    explicit SettingsBindings(std::function<Settings&()> settings) : settings_(std::move(settings)) {}

    void text(QLineEdit* box, TextField field) {
        QObject::connect(box, &QLineEdit::textChanged, box, [this, field](const QString& t) {
            if (!showing) field(settings_()) = t;
        });
        texts_.push_back({box, {}, std::move(field)});
    }
    // `list`: the entries of a list that takes nothing else; empty for an editable one.
    void pick(QComboBox* box, QStringList list, TextField field) {
        QObject::connect(box, &QComboBox::currentTextChanged, box, [this, field](const QString& t) {
            if (!showing) field(settings_()) = t;
        });
        texts_.push_back({box, std::move(list), std::move(field)});
    }
    void flag(QCheckBox* box, FlagField field) {
        QObject::connect(box, &QCheckBox::toggled, box, [this, field](bool on) {
            if (!showing) field(settings_()) = on;
        });
        flags_.push_back({box, std::move(field)});
    }

    // Call with `showing` set.
    void show(Settings& s) const {
        for (const Text& b : texts_) {
            const QString& value = b.field(s);
            if (auto* e = qobject_cast<QLineEdit*>(b.control)) {
                if (e->text() != value) e->setText(value);
            } else if (auto* c = qobject_cast<QComboBox*>(b.control)) {
                if (c->isEditable()) {
                    c->setCurrentText(value);
                } else {
                    show_pick(c, b.list, value);
                }
            }
        }
        for (const Flag& b : flags_) b.control->setChecked(b.field(s));
    }

    // While true the controls' changes write nothing: the form is showing its settings.
    bool showing = false;

private:
    struct Text {
        QWidget* control;
        QStringList list;
        TextField field;
    };
    struct Flag {
        QCheckBox* control;
        FlagField field;
    };
    std::function<Settings&()> settings_;
    std::vector<Text> texts_;
    std::vector<Flag> flags_;
};

}  // namespace kavo
