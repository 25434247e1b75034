#pragma once
// The translucent panel that floats over the chart with the strategy's debug lines of a bar.

#include <QWidget>
#include <array>

class QLabel;

namespace kavo {

class DebugPanel : public QWidget {
    Q_OBJECT
public:
    explicit DebugPanel(QWidget* parent = nullptr);
    // Lines 1 to 20 of a bar, up to the first empty one; the rest are emptied.
    void show_lines(const QStringList& lines);
    // A statement that could not act here, and why: the newest note shows under the lines.
    void add_note(const QString& text);
    QString note() const;
    QLabel* line(int i) const { return lines_[size_t(i)]; }  // L_txt

private:
    std::array<QLabel*, 20> lines_{};
    QLabel* note_ = nullptr;
};

// Whether the end-of-day test ends the program at this time.
bool is_end_of_day(int hour, int minute, int second);

}  // namespace kavo
