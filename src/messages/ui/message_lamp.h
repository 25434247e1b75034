#pragma once
// The small round lamp of the message lists: red while a poll runs, white otherwise.

#include <QColor>
#include <QWidget>

namespace kavo {

class MessageLamp : public QWidget {
public:
    explicit MessageLamp(QWidget* parent = nullptr);
    void set_requesting(bool requesting);
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::white;
};

}  // namespace kavo
