#pragma once
// The dialog host of the window system: each show builds the dialog's window, runs it modally
// and gives it up when it closes.

#include "common/notifier.h"
#include "dialogs/dialog_host.h"

class QWidget;

namespace kavo {

class QtDialogHost : public DialogHost {
public:
    QtDialogHost(Notifier& notifier, QWidget* parent = nullptr) : notifier_(notifier), parent_(parent) {}
    bool show(DialogId id, DialogExchange& block) override;

private:
    Notifier& notifier_;
    QWidget* parent_;
};

}  // namespace kavo
