#pragma once
// The examination's program-wide values: who is logged in as teacher, the test and the student
// of a running examination. The main window holds one; the exam windows read and write it.

#include "practice/practice_reports.h"

#include <QString>

namespace kavo {

// exam_state: what the teacher's work has reached.
inline constexpr const char16_t* kExamLoggedIn = u"5";
inline constexpr const char16_t* kExamIdentityMade = u"6";
inline constexpr const char16_t* kExamPasswordChanged = u"7";
inline constexpr const char16_t* kExamTestConfirmed = u"8";

struct ExamState {
    QString exam_state;
    QString teacher_id;
    QString teacher_name;
    QString test_id;
    QString test_name;
    QString student_id;
    int question_no = 0;
    // On for the whole of a student's examination: every practice order is reported.
    bool exam_running = false;

    ExamIdentity identity() const { return {teacher_id, test_id, student_id, question_no}; }
};

}  // namespace kavo
