#pragma once
// The dialog host of the window system: each show builds the dialog's window, runs it modally
// and gives it up when it closes.

#include "common/notifier.h"
#include "dialogs/dialog_environment.h"
#include "dialogs/dialog_host.h"

class QWidget;

namespace kavo {

class QtDialogHost : public DialogHost {
public:
    QtDialogHost(Notifier& notifier, QWidget* parent = nullptr) : notifier_(notifier), parent_(parent) {}
    bool show(DialogId id, DialogExchange& block) override;
    // The sounds, their player and the DDE sources' file of the installation.
    void set_environment(DialogEnvironment environment) { environment_ = std::move(environment); }

private:
    DialogEnvironment environment_;
    Notifier& notifier_;
    QWidget* parent_;
};

}  // namespace kavo
