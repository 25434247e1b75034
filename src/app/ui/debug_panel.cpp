#include "app/ui/debug_panel.h"

#include <QLabel>

namespace kavo {

DebugPanel::DebugPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("F_debug"));
    setWindowTitle(QStringLiteral("Debug"));
    setFixedSize(190, 333);  // 2850 x 4995 twips
    setWindowOpacity(176 / 255.0);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    for (int i = 0; i < 20; ++i) {
        lines_[i] = new QLabel(this);
        lines_[i]->setObjectName(QStringLiteral("L_txt_%1").arg(i));
        lines_[i]->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        lines_[i]->setGeometry(8, 8 + 16 * i, 173, 13);
    }
}

void DebugPanel::show_lines(const QStringList& lines) {
    bool ended = false;
    for (int i = 0; i < 20; ++i) {
        ended = ended || i >= lines.size() || lines[i].isEmpty();
        lines_[i]->setText(ended ? QString() : lines[i]);
    }
}

bool is_end_of_day(int hour, int minute, int second) { return hour == 6 && minute == 0 && second == 0; }

}  // namespace kavo
