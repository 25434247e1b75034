/*
 * Paints a round lamp in the colour last stored: set_requesting changes that colour and asks for
 * the repaint which reads it.
 */
#include "messages/ui/message_lamp.h"

#include <QPainter>

namespace kavo {

MessageLamp::MessageLamp(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void MessageLamp::set_requesting(bool requesting) {
    fill_ = requesting ? QColor(255, 0, 0) : QColor(255, 255, 255);
    update();
}

void MessageLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(fill_);
    // Half a pixel in on every side keeps the outline inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace kavo
