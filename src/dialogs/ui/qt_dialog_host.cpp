/*
 * Builds the window that matches a dialog id, runs it modally and reports whether the user
 * accepted it. The exchange block goes into the window's constructor, so the caller and the dialog
 * work on the same block. The window is owned locally and destroyed on return.
 */
#include "dialogs/ui/qt_dialog_host.h"

#include "dialogs/ui/command_template_dialog.h"
#include "dialogs/ui/import_source_dialog.h"
#include "dialogs/ui/indicator_dialog.h"
#include "dialogs/ui/load_array_dialog.h"
#include "dialogs/ui/max_min_dialog.h"
#include "dialogs/ui/parameter_dialog.h"
#include "dialogs/ui/position_item_dialog.h"
#include "dialogs/ui/trigger_dialog.h"

#include <memory>

namespace kavo {

bool QtDialogHost::show(DialogId id, DialogExchange& block) {
    std::unique_ptr<DialogFrame> dialog;
    switch (id) {
    case DialogId::Input5: dialog = std::make_unique<MaxMinDialog>(block, notifier_, parent_); break;
    case DialogId::Input7: dialog = std::make_unique<IndicatorDialog>(block, notifier_, parent_); break;
    case DialogId::Input53: dialog = std::make_unique<LoadArrayDialog>(block, notifier_, parent_); break;
    case DialogId::Input54: dialog = std::make_unique<PositionItemDialog>(block, notifier_, parent_); break;
    case DialogId::Input60: dialog = std::make_unique<CommandTemplateDialog>(block, notifier_, parent_); break;
    case DialogId::Input64: dialog = std::make_unique<TriggerDialog>(block, notifier_, parent_); break;
    case DialogId::Input69: dialog = std::make_unique<ImportSourceDialog>(block, notifier_, parent_, &environment_); break;
    // Ids without a window class of their own share ParameterDialog, which therefore takes the id
    // as well. A new class needs its own case above, or its id ends up here.
    default: dialog = std::make_unique<ParameterDialog>(id, block, notifier_, parent_, &environment_); break;
    }
    return dialog->exec() == QDialog::Accepted;
}

}  // namespace kavo
