#pragma once
// The generator's and the sniper's file dialogs answered from a queue the test fills, and a
// program window that keeps the title a read showed.

#include "program_files/file_dialogs.h"
#include "generator/generator_model.h"
#include "strategy/program/program_file.h"

#include <QString>
#include <deque>
#include <vector>

struct ScriptedFileDialogs : kavo::GeneratorDialogs {
    kavo::FileChoice choose_file(kavo::FileDialogMember member) override {
        asked.push_back(member);
        if (choices.empty()) return {};
        kavo::FileChoice c = choices.front();
        choices.pop_front();
        return c;
    }
    std::deque<kavo::FileChoice> choices;  // none left: cancelled
    std::vector<kavo::FileDialogMember> asked;
};

struct TitleWindow : kavo::ProgramWindow {
    void show_program_title(const QString& t) override { title = t; }
    void enable_message_buttons(bool) override {}
    QString title;
};
