/*
 * Edits one optimisation row as nine texts and hands back a new row, leaving the caller's row as
 * it was. The constructor spreads the fields over three lines of boxes, entered() gathers them
 * again, and check_and_accept stores them in result_ once they pass the check. Both directions
 * rely on the same order: line j uses fields 3j, 3j + 1 and 3j + 2. edit_optimisation_row wraps
 * this in one modal call.
 */
#include "backtest/ui/optimisation_row_dialog.h"

#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace kavo {

namespace {

// Ready-made entries for the value and operand boxes. These boxes are editable, so the entries are
// suggestions and other text can be typed.
QStringList level_references() {
    return {QStringLiteral("上1層"), QStringLiteral("上2層"), QStringLiteral("上3層"), QStringLiteral("上4層"),
            QStringLiteral("上5層")};
}

}  // namespace

// Enter and Esc act in the value boxes only; elsewhere they do nothing: no default button, no close.
OptimisationRowDialog::OptimisationRowDialog(const std::optional<OptimisationRow>& current, Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, "F_optm", QStringLiteral("輸入"), FormBorder::borderless, Opens::on_screen, OtherKeys::nothing),
      notifier_(notifier) {
    setFixedSize(to_pixels(4170), to_pixels(2385));
    blue_form_look(this);

    auto* title = new QLabel(QStringLiteral("最佳化搜尋設定"), this);
    title->setGeometry(twips(60, 180, 4035, 255));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(ming_font(9, true));
    title->setStyleSheet(QStringLiteral("color: rgb(255,255,0);"));

    // Without a row to change, the boxes start from the values of a default-constructed row.
    const OptimisationRow row = current.value_or(OptimisationRow{});
    const QString captions[3] = {QStringLiteral("起始值"), QStringLiteral("終止值"), QStringLiteral("步進")};
    for (int j = 0; j < 3; ++j) {
        auto* caption = new QLabel(captions[j], this);
        caption->setGeometry(twips(300, 600 + 420 * j, 675, 255));
        caption->setFont(ming_font(9, true));
        caption->setStyleSheet(QStringLiteral("color: white;"));
        const double top = 540 + 420 * j;
        // Captures j and top by reference, which is fine because it is called within the same turn
        // of the loop.
        auto typed_box = [&](const char* name, double left, double width, const QString& text) {
            auto* box = new QComboBox(this);
            box->setObjectName(QLatin1String(name));
            box->setProperty("index", j);
            editable_as_typed(box);
            // Typed text that is confirmed with Enter does not become a new entry of the drop-down
            // list.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(level_references());
            // Has to follow addItems: filling an empty box makes its first entry current, which
            // would overwrite the text of the row.
            box->setEditText(text);
            box->setGeometry(twips(left, top, width, 300));
            return box;
        };
        c_.values[size_t(j)] = typed_box("Cb1", 1020, 915, row.fields[size_t(3 * j)]);
        auto* op = new QComboBox(this);
        op->setObjectName(QStringLiteral("Cb2"));
        op->setProperty("index", j);
        op->addItems({QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("^")});
        // An operator the list does not offer still shows and returns as it came.
        const int at = op->findText(row.fields[size_t(3 * j + 1)]);
        if (at < 0) op->addItem(row.fields[size_t(3 * j + 1)]);
        // For an operator such as "%", findText gives -1, the text is appended as sixth entry, and
        // index 6 - 1 = 5 is chosen. For "-" the index is 1 and nothing is added.
        op->setCurrentIndex(at < 0 ? op->count() - 1 : at);
        op->setGeometry(twips(2160, top, 555, 300));
        c_.operators[size_t(j)] = op;
        c_.operands[size_t(j)] = typed_box("Cb3", 2940, 915, row.fields[size_t(3 * j + 2)]);
        // The box, not its line edit, receives the keys: it hands them on to the line edit.
        enter_confirms(c_.values[size_t(j)]);
        escape_cancels(c_.values[size_t(j)]);
    }

    c_.ok = new QPushButton(QStringLiteral("確定"), this);
    c_.ok->setObjectName(QStringLiteral("C_ok"));
    c_.ok->setGeometry(twips(1320, 1920, 735, 255));
    c_.ok->setStyleSheet(QStringLiteral("background: rgb(192,255,192);"));
    c_.cancel = new QPushButton(QStringLiteral("取消"), this);
    c_.cancel->setObjectName(QStringLiteral("C_cancle"));
    c_.cancel->setGeometry(twips(2220, 1920, 735, 255));
    c_.cancel->setStyleSheet(QStringLiteral("background: rgb(255,192,255);"));
    // Qt makes push buttons in a dialog auto-default, so without this Enter could press one of
    // them from an operator or operand box.
    for (QPushButton* b : {c_.ok, c_.cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    set_ok(c_.ok, [this] { check_and_accept(); });
    set_cancel(c_.cancel);
}

// currentText returns typed text as well as a chosen entry. Nothing is checked here, so the row
// may hold texts that check_and_accept would refuse.
OptimisationRow OptimisationRowDialog::entered() const {
    OptimisationRow row;
    for (int j = 0; j < 3; ++j) {
        row.fields[size_t(3 * j)] = c_.values[size_t(j)]->currentText();
        row.fields[size_t(3 * j + 1)] = c_.operators[size_t(j)]->currentText();
        row.fields[size_t(3 * j + 2)] = c_.operands[size_t(j)]->currentText();
    }
    return row;
}

// result_ is set after the check and before accept(), because accept() ends the modal loop and the
// caller then reads result_. A refused row leaves it untouched.
void OptimisationRowDialog::check_and_accept() {
    const OptimisationRow row = entered();
    if (first_rejected_field(row)) return notifier_.message(QString::fromUtf16(kOptimisationNotANumber));
    result_ = row;
    accept();
}

// The return code of exec() is not needed, since result_ stays empty unless a row was accepted. It
// is copied into the return value before the local dialog is destroyed.
std::optional<OptimisationRow> edit_optimisation_row(const std::optional<OptimisationRow>& current, Notifier& notifier,
                                                     QWidget* parent) {
    OptimisationRowDialog dialog(current, notifier, parent);
    dialog.exec();
    return dialog.accepted_row();
}

}  // namespace kavo
