#pragma once
// Shows a parameter dialog modally on the caller's exchange block. The window system's host
// draws it; a scripted host answers it in tests.

#include "dialogs/dialog_exchange.h"
#include "dialogs/dialog_table.h"

namespace kavo {

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Returns once the dialog has closed: true when it closed by OK.
    virtual bool show(DialogId id, DialogExchange& block) = 0;
};

}  // namespace kavo
