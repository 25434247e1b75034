#include "dialogs/ui/qt_dialog_host.h"

#include "dialogs/ui/indicator_dialog.h"
#include "dialogs/ui/max_min_dialog.h"
#include "dialogs/ui/parameter_dialog.h"

#include <memory>

namespace kavo {

bool QtDialogHost::show(DialogId id, DialogExchange& block) {
    std::unique_ptr<DialogFrame> dialog;
    switch (id) {
    case DialogId::Input5: dialog = std::make_unique<MaxMinDialog>(block, notifier_, parent_); break;
    case DialogId::Input7: dialog = std::make_unique<IndicatorDialog>(block, notifier_, parent_); break;
    default: dialog = std::make_unique<ParameterDialog>(id, block, notifier_, parent_); break;
    }
    return dialog->exec() == QDialog::Accepted;
}

}  // namespace kavo
