#pragma once
// What the exam windows share: their requests through the window's own client, and the box that
// tells the teacher to wait.

#include "practice/teacher_tests.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QLabel;
class QWidget;

namespace kavo {

// The windows load once, this long after they show.
inline constexpr int kExamLoadDelayMs = 100;
inline constexpr const char16_t* kExamWaitText = u"資料查詢中，請稍候...";

// P_wait: red, white text in the middle; shown until the window's load has ended.
QLabel* exam_wait_box(QWidget* parent, const QRect& geometry);

// A window may close while its request waits; from then on the fetch touches nothing of it and
// brings no cell.
inline PageFetch guarded_page_fetch(QObject* window, ServerPageClient* client, CodePage code_page) {
    return [window = QPointer<QObject>(window), client, code_page](const QString& address, int capacity) {
        if (!window) return PageCells{};
        return request_page_cells(*client, code_page, address, capacity);
    };
}

}  // namespace kavo
