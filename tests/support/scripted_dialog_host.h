#pragma once
// A parameter-dialog host that answers each show from a script: the user's acts on the dialog's model, then
// OK or Cancel. A refused OK is followed by Cancel, as a user who gives up would.

#include "dialogs/dialog_host.h"
#include "dialogs/dialog_model.h"

#include <deque>
#include <functional>
#include <vector>

class ScriptedDialogHost : public kavo::DialogHost {
public:
    enum class Close { ok, cancel };
    struct Answer {
        std::function<void(kavo::DialogModel&)> acts;
        Close close = Close::ok;
    };

    explicit ScriptedDialogHost(kavo::Notifier& notifier) : notifier_(notifier) {}
    void answer(Answer a) { script_.push_back(std::move(a)); }

    bool show(kavo::DialogId id, kavo::DialogExchange& block) override {
        shown.push_back(id);
        const std::unique_ptr<kavo::DialogModel> model = kavo::make_dialog_model(id);
        model->load(block);
        Answer a = script_.empty() ? Answer{} : script_.front();
        if (!script_.empty()) script_.pop_front();
        if (a.acts) a.acts(*model);
        if (a.close == Close::ok && model->ok(block, notifier_)) return true;
        model->cancel(block);
        return false;
    }

    std::vector<kavo::DialogId> shown;

private:
    kavo::Notifier& notifier_;
    std::deque<Answer> script_;
};
