/*
 * Paints the model's laid-out rows with a blinking caret and passes key presses to the model. A
 * 400 ms timer flips caret_on_ and asks for a repaint; paintEvent reads the rows and the caret
 * afresh from the model. After a key the model took, edited() lets the window update its other
 * controls.
 */
#include "editor/ui/program_area.h"

#include "widgets/twips.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace kavo {

// Red is the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255. Bits
// above the 24th are ignored.
QColor colour_of_long(quint32 colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The inverse of colour_of_long, with alpha dropped: red 1, green 2, blue 3 give 1 + 512 + 196608
// = 197121.
quint32 long_of_colour(const QColor& c) { return quint32(c.red()) + quint32(c.green()) * 256u + quint32(c.blue()) * 65536u; }

int FontMeasurer::width(const QString& text) const {
    return int(std::lround(QFontMetricsF(font_).horizontalAdvance(text) * kTwipsPerPixel));
}

ProgramArea::ProgramArea(EditorModel& model, const FontMeasurer& measurer, QWidget* parent)
    : QWidget(parent), model_(model), measurer_(measurer), caret_timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("P_prg"));
    setFocusPolicy(Qt::StrongFocus);
    setFont(measurer.font());
    // Qt does not clear the background under this attribute, so paintEvent must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    caret_timer_->setInterval(400);
    connect(caret_timer_, &QTimer::timeout, this, [this] {
        caret_on_ = !caret_on_;
        update();
    });
    caret_timer_->start();
}

void ProgramArea::set_colours(const EditorColours& colours) {
    colours_ = colours;
    update();
}

void ProgramArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colour_of_long(colours_.background));
    p.setFont(measurer_.font());
    p.setPen(colour_of_long(colours_.text));
    const QFontMetricsF metrics(measurer_.font());
    const QList<ScreenRow> rows = model_.screen_rows();
    for (qsizetype s = 0; s < rows.size(); ++s) {
        const double top = (double(s + 1) * kRowHeight - 80) / kTwipsPerPixel;
        // drawText places the baseline, so the ascent is added to the row's top.
        p.drawText(QPointF(kLabelLeft / kTwipsPerPixel, top + metrics.ascent()), rows[s].text);
    }
    if (caret_on_) {
        const auto [row, x] = model_.caret_position();
        if (row >= 0 && row < kVisibleRows) {
            // XOR with white inverts the pixels below, so a character under the block stays
            // visible.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            const double top = (double(row + 1) * kRowHeight - 80) / kTwipsPerPixel;
            p.fillRect(QRectF(x / kTwipsPerPixel, top, 80 / kTwipsPerPixel, 150 / kTwipsPerPixel), Qt::white);
        }
    }
}

void ProgramArea::keyPressEvent(QKeyEvent* event) {
    const std::optional<EditorKey> key = editor_key(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
    // A key outside the table changes nothing and emits no edited().
    if (!key) return;
    model_.key(*key);
    // The caret shows at once where it went.
    caret_on_ = true;
    // Restarting the timer gives the caret a full 400 ms before it next goes dark.
    caret_timer_->start();
    update();
    emit edited();
}

void ProgramArea::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

// Tab is no key of the program area, and it keeps the focus.
bool ProgramArea::focusNextPrevChild(bool) { return false; }

}  // namespace kavo
