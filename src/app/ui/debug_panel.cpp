/*
 * Shows twenty text rows and a note under them in a small translucent window that stays on top.
 * The labels are made once in the constructor and afterwards just get new text: show_lines
 * rewrites all the rows at a call, while a note stays until the next one replaces it. A separate
 * test picks out 06:00:00, the second at which the chart tools end the program.
 */
#include "app/ui/debug_panel.h"

#include "widgets/form_look.h"

#include <QLabel>

namespace kavo {

DebugPanel::DebugPanel(QWidget* parent) : QWidget(parent, form_flags(FormBorder::tool_window) | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("F_debug"));
    setWindowTitle(QStringLiteral("Debug"));
    setFixedSize(190, 333 + 32);  // 2850 x 4995 twips, and two lines of notes
    setWindowOpacity(176 / 255.0);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    for (int i = 0; i < 20; ++i) {
        lines_[i] = new QLabel(this);
        lines_[i]->setObjectName(QStringLiteral("L_txt_%1").arg(i));
        lines_[i]->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        // Rows stand 16 pixels apart, so the last one, i = 19, runs from 312 to 325 and clears the
        // note at 333.
        lines_[i]->setGeometry(8, 8 + 16 * i, 173, 13);
    }
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("L_note"));
    note_->setStyleSheet(QStringLiteral("color: rgb(255,160,96); background: transparent;"));
    note_->setWordWrap(true);
    note_->setGeometry(8, 333, 173, 28);
}

void DebugPanel::add_note(const QString& text) {
    note_->setText(text);
    note_->setToolTip(text);
}

QString DebugPanel::note() const { return note_->text(); }

void DebugPanel::show_lines(const QStringList& lines) {
    bool ended = false;
    for (int i = 0; i < 20; ++i) {
        // Once set, ended stays set: the lines a, empty, b show a alone.
        ended = ended || i >= lines.size() || lines[i].isEmpty();
        lines_[i]->setText(ended ? QString() : lines[i]);
    }
}

bool is_end_of_day(int hour, int minute, int second) { return hour == 6 && minute == 0 && second == 0; }

}  // namespace kavo
