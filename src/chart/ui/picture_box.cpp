/*
 * Keeps a bitmap as large as the widget and copies it to the screen on a paint event, so drawings
 * survive being covered. Other code draws through image() and then calls update() itself. Mouse
 * events leave as signals, with positions turned from pixels into twips.
 */
#include "chart/ui/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace kavo {

QColor basic_colour(long rgb) { return QColor(int(rgb & 0xff), int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff)); }

PictureBox::PictureBox(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // Qt does not erase the widget before painting, so paintEvent has to cover it all.
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(background_);
}

void PictureBox::clear(const QColor& colour) {
    background_ = colour;
    // Changes the bitmap alone; the screen follows at the next update().
    image_.fill(colour);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->button(), event->position() * kTwipsPerPixel);
    // The second press of a double click arrives here too, and counts as a press.
    emit mouse_event(QEvent::MouseButtonPress, event->button(), event->modifiers(), event->position() * kTwipsPerPixel);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    emit mouse_event(event->type(), Qt::NoButton, event->modifiers(), event->position() * kTwipsPerPixel);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    emit mouse_event(event->type(), event->button(), event->modifiers(), event->position() * kTwipsPerPixel);
}

void PictureBox::resizeEvent(QResizeEvent*) {
    // A widget squeezed to nothing keeps its last bitmap. Otherwise the old picture is copied to
    // the top left and new space takes the background colour.
    if (image_.size() == size() || width() < 1 || height() < 1) return;
    QImage resized(size(), QImage::Format_RGB32);
    resized.fill(background_);
    QPainter painter(&resized);
    painter.drawImage(0, 0, image_);
    image_ = resized;
}

}  // namespace kavo
