/*
 * Finds a font in which a label's text shows whole, leaving the label's size alone. show_whole
 * hands fitted_face a test, fits_label, which measures the text against the room label_text_room
 * works out. The measuring reads the label's margin, indent, alignment and word wrap as they are
 * at that moment, so set those before calling show_whole.
 */
#include "practice/ui/whole_text.h"

#include "widgets/form_look.h"

#include <QFontMetrics>
#include <algorithm>
#include <QLabel>
#include <QPalette>

namespace kavo {

namespace {

constexpr int kNarrowestStretch = 60;  // per cent of the face's width; narrower is hard to read
constexpr int kSmallestPoints = 7;

}  // namespace

QRect label_text_room(const QLabel& label) {
    const int m = label.margin();
    QRect room = label.contentsRect().adjusted(m, m, -m, -m);
    int indent = label.indent();
    // As QLabel itself does: a framed label keeps half an "x" from its frame.
    if (indent < 0 && label.frameWidth() > 0) indent = QFontMetrics(label.font()).horizontalAdvance(u'x') / 2 - m;
    // An indent of zero, or one still negative because the label has no frame, moves nothing. A
    // text centred on an axis has neither edge flag there and keeps that axis's full extent.
    if (indent > 0) {
        const Qt::Alignment a = label.alignment();
        if (a & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (a & Qt::AlignRight) room.setRight(room.right() - indent);
        if (a & Qt::AlignTop) room.setTop(room.top() + indent);
        if (a & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
    }
    return room;
}

bool fits_label(const QLabel& label, const QFont& face, const QString& text) {
    const QRect room = label_text_room(label);
    const QFontMetrics metrics(face);
    if (!label.wordWrap()) return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
    const QRect needed = metrics.boundingRect(room, int(label.alignment()) | Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void show_whole(QLabel& label, const QString& text, const QFont& face) {
    // The floor never lies above the design face: a 6 point face gets a floor of 6, not 7.
    const FittedFace chosen = fitted_face(face, kNarrowestStretch, std::min(kSmallestPoints, face.pointSize()),
                                          [&](const QFont& f) { return fits_label(label, f, text); });
    label.setFont(chosen.face);
    label.setText(text);
    label.setToolTip(chosen.fits ? QString() : text);
}

void set_text_colour(QLabel& label, uint32_t rgb) {
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(QRgb(rgb)));
    label.setPalette(p);
}

}  // namespace kavo
