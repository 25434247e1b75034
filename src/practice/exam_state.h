#pragma once
// The examination's program-wide values: who is logged in as teacher, and the test and the student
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
    // The teacher who logged in (or switched to a new identity), and the test chosen in their
    // list: the teacher's windows act for this teacher only.
    QString exam_state;
    QString teacher_id;
    QString teacher_name;
    QString test_id;
    QString test_name;
    // A student's examination: its test and the test's owner, as the test page names them. The
    // owner is no login, so a student's test leaves the teacher's identity as it was.
    ExamIdentity examination;
    // On for the whole of a student's examination: every practice order is reported.
    bool exam_running = false;
};

}  // namespace kavo
