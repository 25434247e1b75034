#include "dialogs/ui/load_array_dialog.h"

#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kavo {

namespace {

// Twips of the form.
constexpr int kWidth = 10800;
constexpr int kTop = 660;
constexpr int kPitch = 330;
constexpr int kHeight = 300;
constexpr int kColumnLeft[] = {240, 2280, 4680, 7740};
constexpr int kOptionWidth[] = {1900, 2300, 1300, 1460};
constexpr int kLabelWidth = 780;
constexpr int kBoxWidth = 540;
constexpr int kButtonWidth = 1455;
constexpr int kButtonHeight = 315;

struct Place {
    int column;
    int row;
};

// Where each series' option stands; the further boxes of MACD and MTM take rows of their own.
Place place_of(int series) {
    if (series <= 10) return {0, series};
    if (series <= 19) return {1, series - 11};
    if (series == 34) return {1, 9};
    if (series <= 23) return {2, series - 20};
    if (series <= 24) return {2, 6};
    if (series <= 27) return {2, series - 17};
    if (series <= 33) return {3, series - 28};
    return {3, 6};  // 35
}

int row_top(int row) { return kTop + row * kPitch; }

}  // namespace

LoadArrayDialog::LoadArrayDialog(DialogExchange& block, Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, "F_input53", QString::fromUtf16(kLoadArrayCaption), FormBorder::tool_window, Opens::on_screen,
                  OtherKeys::nothing),
      block_(block), notifier_(notifier) {
    model_.load(block_);
    const int buttons_top = row_top(11) + 120;
    setFixedSize(to_pixels(kWidth), to_pixels(buttons_top + kButtonHeight + 180));
    setFont(ming_font(9));

    auto label = [this](const QString& text, const QRect& at, const QString& name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(at);
        return l;
    };
    label(QStringLiteral("K線種類"), twips(120, 150, 780, kHeight), QStringLiteral("Label1"));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("Cb_kind"));
    kind_->setGeometry(twips(900, 150, 1380, kHeight));
    editable_as_typed(kind_);
    kind_->setInsertPolicy(QComboBox::NoInsert);
    kind_->addItems(LoadArrayModel::kind_list());
    kind_->setEditText(model_.kind());
    connect(kind_, &QComboBox::editTextChanged, this, [this](const QString& t) { model_.type_kind(t); });
    connect(kind_, &QComboBox::activated, this, [this](int i) {
        model_.choose_kind(kind_->itemText(i));
        refresh();
    });
    for (int k = 0; k < LoadArrayModel::kOutputs; ++k) {
        const int left = 2640 + k * 2640;
        output_labels_[size_t(k)] = label(model_.output_label(k), twips(left, 150, 1140, kHeight), QStringLiteral("L_out(%1)").arg(k));
        output_labels_[size_t(k)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("Cb_out(%1)").arg(k));
        box->setGeometry(twips(left + 1200, 150, 1140, kHeight));
        box->addItems(LoadArrayModel::output_items());
        box->setCurrentIndex(model_.output(k));
        connect(box, &QComboBox::currentIndexChanged, this, [this, k](int i) { model_.choose_output(k, i); });
        outputs_[size_t(k)] = box;
    }

    auto* group = new QButtonGroup(this);
    int label_number = 2;  // the parameter labels are Label2 .. Label18, in order
    for (int i = 0; i < LoadArrayModel::kSeries; ++i) {
        const LoadArrayModel::Series& s = LoadArrayModel::series()[size_t(i)];
        const Place at = place_of(i);
        const int left = kColumnLeft[at.column];
        auto* option = new QRadioButton(QString::fromUtf16(s.caption), this);
        option->setObjectName(QStringLiteral("Opt1(%1)").arg(i));
        option->setGeometry(twips(left, row_top(at.row), kOptionWidth[at.column], kHeight));
        option->setChecked(i == model_.chosen_series());
        group->addButton(option);
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on) return;
            model_.choose_series(i);
            refresh();
        });
        options_[size_t(i)] = option;
        for (int k = 0; k < int(s.parameters.size()); ++k) {
            const int left_box = left + kOptionWidth[at.column];
            const QRect text_at = twips(left_box, row_top(at.row + k), kLabelWidth, kHeight);
            parameter_labels_[size_t(i)][size_t(k)] =
                label(QString::fromUtf16(s.parameters[size_t(k)].label), text_at, QStringLiteral("Label%1").arg(label_number++));
            auto* box = new QLineEdit(model_.parameter(i, k), this);
            box->setObjectName(QStringLiteral("T_var%1(%2)").arg(k + 1).arg(i));
            box->setGeometry(twips(left_box + kLabelWidth, row_top(at.row + k), kBoxWidth, kHeight));
            connect(box, &QLineEdit::textChanged, this, [this, i, k](const QString& t) { model_.type_parameter(i, k, t); });
            parameters_[size_t(i)][size_t(k)] = box;
        }
    }
    variables_ = new QComboBox(this);
    variables_->setObjectName(QStringLiteral("Cb3"));
    {
        const Place at = place_of(LoadArrayModel::kVariableSeries);
        variables_->setGeometry(twips(kColumnLeft[at.column] + kOptionWidth[at.column], row_top(at.row), kLabelWidth + kBoxWidth,
                                      kHeight));
    }
    variables_->setMaxVisibleItems(12);
    variables_->addItems(model_.variables());
    variables_->setCurrentIndex(model_.variable());
    connect(variables_, &QComboBox::currentTextChanged, this, [this](const QString& t) { model_.choose_variable(t); });

    auto button = [this](const char* name, const char* text, int left) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setGeometry(twips(left, row_top(11) + 120, kButtonWidth, kButtonHeight));
        return b;
    };
    QPushButton* ok = button("C_ok", "確定", kWidth / 2 - kButtonWidth - 300);
    QPushButton* cancel = button("C_cancle", "取消", kWidth / 2 + 300);
    set_ok(ok, [this] {
        if (model_.ok(block_, notifier_)) accept();
    });
    set_cancel(cancel);
    enter_confirms(kind_);
    escape_cancels(kind_);
    setTabOrder(kind_, outputs_[0]);
    refresh();
}

void LoadArrayDialog::refresh() {
    for (int i = 0; i < LoadArrayModel::kSeries; ++i) {
        const bool on = model_.series_enabled(i);
        options_[size_t(i)]->setEnabled(on);
        for (int k = 0; k < LoadArrayModel::kMaxParameters; ++k) {
            if (parameters_[size_t(i)][size_t(k)]) parameters_[size_t(i)][size_t(k)]->setEnabled(on);
            if (parameter_labels_[size_t(i)][size_t(k)]) parameter_labels_[size_t(i)][size_t(k)]->setEnabled(on);
        }
    }
    kind_->setEnabled(model_.kind_enabled());
    for (int k = 0; k < LoadArrayModel::kOutputs; ++k) {
        output_labels_[size_t(k)]->setText(model_.output_label(k));
        output_labels_[size_t(k)]->setVisible(model_.output_shown(k));
        outputs_[size_t(k)]->setVisible(model_.output_shown(k));
    }
}

void LoadArrayDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    kind_->setFocus();
}

}  // namespace kavo
