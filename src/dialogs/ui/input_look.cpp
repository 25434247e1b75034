#include "dialogs/ui/input_look.h"

#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace kavo {

int first_row_twips(bool heading) { return heading ? 480 : 180; }

QLabel* input_label(const QString& text, LabelColour colour, QWidget* parent, const QRect& geometry,
                     Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    label->setFont(ming_font(9, colour != LabelColour::grey));
    const char* rgb = colour == LabelColour::white ? "255,255,255" : colour == LabelColour::yellow ? "255,255,0" : "192,192,192";
    label->setStyleSheet(QStringLiteral("color: rgb(%1); background: transparent;").arg(QLatin1String(rgb)));
    return label;
}

QLabel* input_heading(Heading heading, const QString& text, QWidget* parent, int width_twips) {
    if (heading == Heading::none) return nullptr;
    const bool white = heading == Heading::title_left || heading == Heading::title_centred;
    const Qt::Alignment align = heading == Heading::title_left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    QLabel* label = input_label(text, white ? LabelColour::white : LabelColour::yellow, parent,
                                 twips(kMarginTwips, kHeadingTopTwips, width_twips - 2 * kMarginTwips, kHeadingHeightTwips),
                                 align);
    label->setObjectName(QStringLiteral("L_title"));
    return label;
}

InputButtons input_buttons(DialogFrame& dialog, int width_twips, int top_twips) {
    constexpr int kPairWidth = 1755;  // both buttons and the gap between them
    constexpr int kCancelOffset = 1035;
    const int left = (width_twips - kPairWidth) / 2;
    auto make = [&](const char* name, const char* text, const char* rgb, int x) {
        auto* b = new QPushButton(QString::fromUtf8(text), &dialog);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips(x, top_twips, kButtonWidthTwips, kButtonHeightTwips));
        b->setFont(ming_font(9));
        b->setStyleSheet(QStringLiteral("background: rgb(%1); color: black; border: 1px solid black;").arg(QLatin1String(rgb)));
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    return {make("C_ok", "確定", "192,255,192", left), make("C_cancle", "取消", "255,192,255", left + kCancelOffset)};
}

void input_toggle_look(QWidget* toggle) {
    QPalette p = toggle->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(192, 192, 192));
    toggle->setPalette(p);
    toggle->setFont(ming_font(9, true));
}

void input_window(DialogFrame& dialog, int width_twips, int height_twips) {
    dialog.setFixedSize(to_pixels(width_twips), to_pixels(height_twips));
    blue_form_look(&dialog);
    dialog.setFont(ming_font(9));
}

}  // namespace kavo
