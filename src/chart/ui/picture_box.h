#pragma once
// A picture with a persistent bitmap: what is drawn into it stays until it is cleared.

#include "widgets/twips.h"

#include <QEvent>
#include <QImage>
#include <QWidget>

namespace kavo {

QColor basic_colour(long rgb);  // red in the low byte, blue in the high byte

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(const QString& name, QWidget* parent = nullptr);

    QImage& image() { return image_; }
    void clear(const QColor& colour);
    // Width and height in twips.
    double width_twips() const { return image_.width() * kTwipsPerPixel; }
    double height_twips() const { return image_.height() * kTwipsPerPixel; }
    void set_background(const QColor& colour) { background_ = colour; }

signals:
    // A mouse button went down at a point given in twips.
    void pressed(Qt::MouseButton button, QPointF twips);
    // A press, a move or a release, with the button that changed (none for a move) and the keys
    // held; the point in twips.
    void mouse_event(QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF twips);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage image_;
    QColor background_ = Qt::black;
};

}  // namespace kavo
