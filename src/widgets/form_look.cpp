/*
 * Makes the fonts, window flags and colours of the forms in small free functions that keep no
 * state. Fonts start from one face, and fitted_face searches for a size and width by asking the
 * caller's test. The look functions change the widget passed in, while form_title creates a label
 * that its parent owns.
 */
#include "widgets/form_look.h"

#include <QComboBox>

#include <QFrame>
#include <QLabel>
#include <QPalette>

namespace kavo {

QFont ming_font(int point_size, bool bold) {
    QFont font(QString::fromUtf16(kMingFace));
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

// Size is the outer loop, so every width is tried before a point is given up: from 8 points to 6
// with 60 as the narrowest, nine widths a size make at most 27 tries. A face already below
// `smallest_points` comes back unchanged, and `fits` is never asked.
FittedFace fitted_face(QFont face, int narrowest_stretch, int smallest_points,
                       const std::function<bool(const QFont&)>& fits) {
    for (int points = face.pointSize(); points >= smallest_points; --points) {
        face.setPointSize(points);
        for (int stretch = 100; stretch >= narrowest_stretch; stretch -= 5) {
            face.setStretch(stretch);
            if (fits(face)) return {face, true};
        }
    }
    return {face, false};
}

QFont program_font() { return ming_font(10); }

QLocale program_locale() { return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan); }

Qt::WindowFlags form_flags(FormBorder border) {
    switch (border) {
    case FormBorder::fixed_dialog:
        return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    case FormBorder::sizable_dialog: return Qt::Dialog;
    case FormBorder::tool_window: return Qt::Tool | Qt::WindowCloseButtonHint;
    case FormBorder::borderless: return Qt::Dialog | Qt::FramelessWindowHint;
    // CustomizeWindowHint drops the default title-bar hints, leaving just those named here.
    case FormBorder::fixed_window: return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    case FormBorder::window: return Qt::Window;
    }
    return Qt::Window;
}

void form_panel_look(QFrame* panel, const char* name) {
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    // The # selector keeps the grey ground on the panel itself, off its child widgets.
    panel->setStyleSheet(QStringLiteral("#%1 { background: #d4d0c8; } QLabel, QCheckBox, QRadioButton, QGroupBox "
                                        "{ color: black; }")
                             .arg(QLatin1String(name)));
}

QLabel* form_title(const QString& text, const char* name, QWidget* parent, const QRect& geometry) {
    auto* title = new QLabel(text, parent);
    if (*name) title->setObjectName(QLatin1String(name));
    title->setAlignment(Qt::AlignCenter);
    // The label's own sheet wins over a panel's black QLabel rule, so the text stays white.
    title->setStyleSheet(QStringLiteral("background: #000080; color: white;"));
    title->setGeometry(geometry);
    return title;
}

void blue_form_look(QWidget* form) {
    form->setAutoFillBackground(true);
    QPalette p = form->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 192));
    form->setPalette(p);
}

void editable_as_typed(QComboBox* box) {
    box->setEditable(true);
    // Must follow setEditable, which creates the line edit and the default completer removed here.
    box->setCompleter(nullptr);
}

}  // namespace kavo
