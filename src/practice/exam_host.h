#pragma once
// What a student's examination needs of the main window. The examination runs its questions
// one at a time: run_question starts one, and the main window tells the examination when its
// panel closed (StudentExam's question_ended), so no click handler waits for a question.

#include "practice/exam_state.h"
#include "practice/practice_settings.h"

namespace kavo {

class ExamHost {
public:
    virtual ~ExamHost() = default;
    virtual ExamState& exam() = 0;
    // The banner "試題<question>/<count>", then test2 with these settings: the scenario and its
    // panel. False when the scenario did not load (the session has said why): no panel opened.
    virtual bool run_question(const PracticeSettings& settings, int question, int count) = 0;
    // The report queue numbers on after the server's newest record of this student.
    virtual void start_reports(int resume_oseq) = 0;
    // Timer15 at 100 ms: what is still queued goes out.
    virtual void flush_reports() = 0;
    // The examination is over or stopped: the banner goes.
    virtual void exam_ended() = 0;
};

}  // namespace kavo
