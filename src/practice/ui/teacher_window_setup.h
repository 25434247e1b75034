#pragma once
// What the teacher's windows share: the exam values, the hosts and the message boxes.

#include "common/notifier.h"
#include "practice/exam_pages.h"
#include "practice/exam_state.h"

namespace kavo {

struct TeacherWindowSetup {
    ExamState* exam = nullptr;
    ExamHosts hosts;
    // Message boxes; each window's own when none is given.
    Notifier* notifier = nullptr;
};

}  // namespace kavo
