#pragma once
// A parameter-dialog host that answers each show from a script: the user's acts on the dialog's model, then
// OK or Cancel. A refused OK is followed by Cancel, as a user who gives up would, and so is a
// dialog reopened with its entries that finds no answer left.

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
        reopened.push_back(block.reopen);
        const std::unique_ptr<kavo::DialogModel> model = kavo::make_dialog_model(id);
        model->load(block);
        if (script_.empty() && reopened.back()) {
            model->cancel(block);
            return false;
        }
        Answer a = script_.empty() ? Answer{} : script_.front();
        if (!script_.empty()) script_.pop_front();
        if (a.acts) a.acts(*model);
        if (a.close == Close::ok && model->ok(block, notifier_)) return true;
        model->cancel(block);
        return false;
    }

    std::vector<kavo::DialogId> shown;
    std::vector<bool> reopened;  // by show: asked to reopen with the entries

private:
    kavo::Notifier& notifier_;
    std::deque<Answer> script_;
};
