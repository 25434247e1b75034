#include "widgets/palette_button.h"

#include "widgets/form_look.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>

namespace kavo {

namespace {

// The frame's width on each side of the face.
constexpr int kFrameMargin = 2;

bool is_caption_blank(QChar c) { return c == u' ' || c == u'\u3000'; }

QString one_line(const QString& caption) {
    QString shown;
    bool blank = false;
    for (QChar c : caption) {
        if (is_caption_blank(c)) {
            blank = !shown.isEmpty();
            continue;
        }
        if (blank) shown += u' ';
        blank = false;
        shown += c;
    }
    return shown;
}

bool all_fit(const QFont& face, const std::vector<CaptionRoom>& captions) {
    const QFontMetrics metrics(face);
    for (const CaptionRoom& c : captions) {
        if (metrics.horizontalAdvance(one_line(c.caption)) > c.width) return false;
    }
    return true;
}

}  // namespace

PaletteButton::PaletteButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

QString PaletteButton::shown_caption() const { return one_line(text()); }

QRect PaletteButton::caption_room() const { return rect().adjusted(kFrameMargin, 0, -kFrameMargin, 0); }

void PaletteButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    // Drawn by hand: the style's own label keeps margins that the small faces cannot spare.
    painter.setFont(font());
    style()->drawItemText(&painter, caption_room(), Qt::AlignCenter, palette(), isEnabled(), shown_caption(),
                          QPalette::ButtonText);
}

QFont palette_face(const std::vector<CaptionRoom>& captions, int points) {
    constexpr int kNarrowest = 60;  // per cent of the face's own width; narrower is hard to read
    return fitted_face(ming_font(points), kNarrowest, 6, [&](const QFont& face) { return all_fit(face, captions); }).face;
}

}  // namespace kavo
