#pragma once
// Both hosts of the catalogue side by side: the editor's current line and the generator's line,
// each asking and inserting as its window has it, with a scripted dialog host answering the
// dialogs.

#include "catalogue/catalogue.h"
#include "dialogs/dialog_model.h"
#include "editor/editor_catalogue.h"
#include "editor/editor_model.h"
#include "editor/line_layout.h"
#include "eval_fixture.h"
#include "generator/generator_catalogue.h"
#include "generator/generator_line.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"
#include "support/recording_notifier.h"
#include "support/scripted_answers.h"
#include "support/scripted_dialog_host.h"
#include "support/utf8.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavo::testing_catalogue {

struct FixedWidth : TextMeasurer {
    int width(const QString& text) const override { return int(text.size()) * 100; }
};

struct NoDialogs : EditorDialogs {
    std::optional<CopyRange> ask_copy_range(const QString&) override { return std::nullopt; }
    std::optional<QString> ask_line_number() override { return std::nullopt; }
    QString pick_keyword(QChar) override { return {}; }
    QString choose_program_file() override { return {}; }
    ProgramSaveChoice choose_save_file(bool) override { return {}; }
    QString choose_text_file() override { return {}; }
    bool ask_yes_no(const QString&, const QString&) override { return false; }
};

struct CountingView : EditorView {
    void focus_program_area() override { ++focuses; }
    void redraw_program() override {}
    int focuses = 0;
};

enum class HostKind { editor, generator };
inline const char* host_name(HostKind h) { return h == HostKind::editor ? "editor" : "generator"; }

using Acts = std::function<void(DialogModel&)>;

// Acts on a dialog described by its table row.
inline Acts type_in(const char* field, const QString& text) {
    return [=](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.type(t.field_index(field), text);
    };
}
inline Acts pick(const char* field, const QString& item) {
    return [=](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        ASSERT_TRUE(t.choose_text(t.field_index(field), item)) << field << " " << item.toStdString();
    };
}
inline Acts all_of(std::vector<Acts> acts) {
    return [=](DialogModel& m) {
        for (const Acts& a : acts) a(m);
    };
}
// The indicator dialog: position, period, the parameter boxes' texts (nothing keeps a box), EMA.
struct IndicatorAnswers {
    QString position = QStringLiteral(" ");
    QString period;
    std::vector<std::optional<QString>> params;
    bool ema = false;
};
inline Acts indicator(const IndicatorAnswers& a) {
    return [=](DialogModel& m) {
        auto& d = dynamic_cast<IndicatorModel&>(m);
        ASSERT_TRUE(d.choose_position(a.position)) << a.position.toStdString();
        if (!a.period.isEmpty()) { ASSERT_TRUE(d.choose_kind(a.period)) << a.period.toStdString(); }
        for (size_t i = 0; i < a.params.size(); ++i)
            if (a.params[i]) d.type(int(i), *a.params[i]);
        d.tick_ema(a.ema);
    };
}
inline Acts tick_boxes(std::vector<QString> captions) {
    return [=](DialogModel& m) {
        auto& d = dynamic_cast<MaxMinModel&>(m);
        for (const QString& c : captions) {
            bool found = false;
            for (size_t i = 0; i < d.boxes().size(); ++i) {
                if (d.boxes()[i].caption == c) {
                    d.tick(int(i), true);
                    found = true;
                    break;
                }
            }
            ASSERT_TRUE(found) << c.toStdString();
        }
    };
}

inline ScriptedDialogHost::Answer ok(Acts acts = {}) { return {std::move(acts), ScriptedDialogHost::Close::ok}; }
inline ScriptedDialogHost::Answer cancel(Acts acts = {}) { return {std::move(acts), ScriptedDialogHost::Close::cancel}; }

class CatalogueFixture {
public:
    CatalogueFixture() {
        editor_.set_text_measurer(&measurer_);
        editor_.set_catalogue(&editor_host_);
        editor_.program().line_count = 1;
        editor_.layout_line(1);
    }

    // Lines 1.. of the editor's program; the grids of the generator hold the same lines.
    void set_program(const QList<TokenLine>& lines) {
        EditorProgram& p = editor_.program();
        for (int i = 0; i < kMaxProgramLines; ++i) p.program_lines[i] = i < lines.size() ? lines[i] : QString();
        p.line_count = std::max<int>(1, int(lines.size()));
        p.current_line = 1;
        p.token_cursor = 0;
        editor_.refresh();
        // One grid, the current one.
        grid_lines_ = lines;
        current_grid_lines_ = lines;
    }

    // One call through the host; the answers are those of its dialogs in order.
    bool press(HostKind h, int code, std::vector<ScriptedDialogHost::Answer> answers, const QString& preset = {}) {
        for (auto& a : answers) dialogs_.answer(std::move(a));
        if (h == HostKind::editor) {
            const int before = int(editor_.program().line_tokens.size());
            editor_.press_code(code, preset);
            return int(editor_.program().line_tokens.size()) > before;
        }
        return press_generator_code(generator_, &generator_host_, &notifier_, code, preset);
    }

    // The tokens and texts of the host's line.
    QStringList tokens(HostKind h) {
        if (h == HostKind::generator) return generator_.tokens();
        editor_.load_current_line();
        return editor_.program().line_tokens;
    }
    QStringList texts(HostKind h) {
        if (h == HostKind::generator) return generator_.texts();
        return editor_.line_texts(editor_.program().current_line).mid(1);
    }
    int caret(HostKind h) {
        return h == HostKind::generator ? generator_.cursor() - 1 : editor_.program().token_cursor;
    }

    RecordingNotifier notifier_;
    ScriptedDialogHost dialogs_{notifier_};
    DialogExchange exchange_;
    ScriptedPrompter prompter_;
    Catalogue catalogue_{dialogs_, exchange_, notifier_, prompter_};

    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    FileDialogFlags flags_;
    NoDialogs editor_dialogs_;
    CountingView view_;
    FixedWidth measurer_;
    EditorModel editor_{drives_, CodePage::big5(), QString(), flags_, editor_dialogs_, view_, notifier_};
    EditorCatalogueHost editor_host_{catalogue_, editor_};

    GeneratorLine generator_;
    QList<TokenLine> grid_lines_;
    QList<TokenLine> current_grid_lines_;
    GeneratorCatalogueHost generator_host_{catalogue_, {[this] { return grid_lines_; }, [this] { return current_grid_lines_; }}};
};

// A case of a table: the answers of one call and what it gives.
struct Case {
    const char* what;
    int code;
    std::vector<ScriptedDialogHost::Answer> answers;
    QString token;    // empty: nothing is inserted
    QString text;
    QString message;  // the one message shown, if any
    QString preset = {};
    QString caption = QStringLiteral("錯誤");  // the dialog's own refusals have none
};

// A value token reads a number over the evaluator tests' bars, its declared names holding 2.
inline void expect_evaluates(const QString& token) {
    kavo::testing::Runtimes rts;
    StrategyRuntime& rt = rts.of(RuntimeKind::Main);
    for (const char* name : {"abc", "pos", "len", "n", "k"}) (void)rt.variables.assign_named(u(name), 2);
    const Result<float> got = evaluate_operand(rt, token);
    // More bars than the fixture holds is the run's fault, not the token's.
    const bool read = got.ok() || RunFault(got.kind()) == RunFault::Subscript;
    EXPECT_TRUE(read) << token.toStdString() << ": " << (got.ok() ? std::string() : got.error().toStdString());
}

inline const std::vector<HostKind> kBothHosts{HostKind::editor, HostKind::generator};
inline const std::vector<HostKind> kEditorHost{HostKind::editor};
inline const std::vector<HostKind> kGeneratorHost{HostKind::generator};

// Runs every case in the hosts on an empty line and checks the token, its text and the message.
inline void run_cases(const std::vector<Case>& cases, const QList<TokenLine>& program = {},
                      const std::vector<HostKind>& hosts = kBothHosts) {
    for (HostKind h : hosts) {
        for (const Case& c : cases) {
            CatalogueFixture f;
            f.set_program(program);
            const QStringList before = f.tokens(h);
            const bool inserted = f.press(h, c.code, c.answers, c.preset);
            SCOPED_TRACE(std::string(host_name(h)) + ": " + c.what);
            if (c.token.isEmpty()) {
                EXPECT_FALSE(inserted);
                EXPECT_EQ(f.tokens(h), before);
            } else {
                EXPECT_TRUE(inserted);
                const QStringList tokens = f.tokens(h);
                ASSERT_EQ(tokens.size(), before.size() + 1);
                EXPECT_EQ(tokens[f.caret(h) - 1], c.token);
                EXPECT_EQ(f.texts(h).value(f.caret(h) - 1), c.text);
                if (code_kind(c.code) == CodeKind::Value) expect_evaluates(c.token);
            }
            if (c.message.isEmpty()) EXPECT_TRUE(f.notifier_.messages.isEmpty()) << f.notifier_.messages.join(u'\n').toStdString();
            else {
                ASSERT_EQ(f.notifier_.messages.size(), 1);
                EXPECT_EQ(f.notifier_.messages[0], c.message);
                EXPECT_EQ(f.notifier_.captions[0], c.caption);
            }
        }
    }
}

// Runs every case in the editor on an empty line, the variables renamed first (code, caption):
// what a renamed variable stores and shows.
inline void run_renamed_cases(const std::vector<Case>& cases, const std::vector<std::pair<int, QString>>& renamed) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFixture f;
        for (const auto& [code, caption] : renamed) ASSERT_TRUE(f.editor_.palette_captions().set_caption(code, caption));
        EXPECT_TRUE(f.press(HostKind::editor, c.code, c.answers));
        EXPECT_EQ(f.tokens(HostKind::editor), QStringList{c.token});
        EXPECT_EQ(f.texts(HostKind::editor), QStringList{c.text});
        EXPECT_TRUE(f.notifier_.messages.isEmpty()) << f.notifier_.messages.join(u'\n').toStdString();
    }
}

}  // namespace kavo::testing_catalogue
