#pragma once
// The one window of the dialogs described by the table: it draws a row's fields, forwards the
// user's acts to the row's model, and gives Enter and Esc their meaning in the key control only.

#include "common/notifier.h"
#include "dialogs/dialog_model.h"
#include "widgets/dialog_frame.h"

#include <vector>

class QLabel;
class QPushButton;

namespace kavo {

class ParameterDialog : public DialogFrame {
    Q_OBJECT
public:
    // Loads the model from the block at once; the block must outlive the dialog.
    ParameterDialog(DialogId id, DialogExchange& block, Notifier& notifier, QWidget* parent = nullptr,
                    const DialogEnvironment* environment = nullptr);

    const TableDialogModel& model() const { return model_; }
    // The controls of a field: one, or one per option button.
    const std::vector<QWidget*>& controls(int field) const { return controls_[size_t(field)]; }
    // The control of the field the row names so, option button `k` of an option field, as the
    // kind of control it is; nullptr when the row has no such control of that kind.
    template <class Control>
    Control* field_control(const char* name, int k = 0) const {
        const int field = model_.field_index(name);
        if (field < 0 || k < 0 || size_t(k) >= controls_[size_t(field)].size()) return nullptr;
        return qobject_cast<Control*>(controls_[size_t(field)][size_t(k)]);
    }
    // L_sample, the font field's sample; nullptr without one.
    QLabel* font_sample() const { return sample_; }
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void add_field(int field, int left, int top, int width, int pitch);
    void refresh_enabled();
    void confirm_fields();
    // Chart objects and actions: the model's texts, labels and shown fields after an act.
    void refresh();
    void paint_colour(int field);
    void choose_colour(int field);
    void choose_font(int field);
    QLabel* sample_ = nullptr;

    TableDialogModel model_;
    DialogExchange& block_;
    Notifier& notifier_;
    std::vector<std::vector<QWidget*>> controls_;
    std::vector<QWidget*> labels_;  // per field, or nullptr
    QPushButton* ok_ = nullptr;
    bool checking_ = false;
};

}  // namespace kavo
