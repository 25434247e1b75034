#pragma once
// Input and question boxes answered from a queue the test fills, the questions kept in order. A
// question with no answer left fails the test and is answered as Cancel, but for an input box
// shown again with its text, which is cancelled as a user who gives up would.

#include "common/asker.h"
#include "common/prompter.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

struct ScriptedPrompter : kavo::Prompter {
    std::optional<QString> ask(const QString& prompt, const QString& initial = {}) override {
        prompts << prompt;
        initials << initial;
        if (answers.empty() && !initial.isEmpty()) return std::nullopt;
        if (answers.empty()) {
            ADD_FAILURE() << "no answer left for the input box " << prompt.toStdString();
            return std::nullopt;
        }
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<QString>> answers;  // none: Cancel
    QStringList prompts;
    QStringList initials;  // the text each box opened with
};

struct ScriptedAsker : kavo::Asker {
    using Answer = kavo::Asker::Answer;
    bool ask_yes_no(const QString& text, const QString& caption) override { return next(text, caption) == Answer::yes; }
    bool ask_yes_no_without_icon(const QString& text, const QString& caption) override {
        without_icon << text;
        return ask_yes_no(text, caption);
    }
    Answer ask_yes_no_cancel(const QString& text, const QString& caption) override { return next(text, caption); }

    std::deque<Answer> answers;  // to a yes/no question, cancel is 否
    QStringList questions;
    QStringList without_icon;  // the questions asked in a box without the question icon
    QStringList captions;

private:
    Answer next(const QString& text, const QString& caption) {
        questions << text;
        captions << caption;
        if (answers.empty()) {
            ADD_FAILURE() << "no answer left for the question " << text.toStdString();
            return Answer::cancel;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
