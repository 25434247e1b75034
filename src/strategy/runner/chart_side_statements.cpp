// The information labels beside the main chart and the indicators of the panes.

#include "strategy/runner/strategy_runner.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

constexpr int kInfoRows = 22;
constexpr int kPanes = 3;
constexpr int kLastSystemIndicator = 12;
constexpr int kProgramIndicator = 13;

// The text an information row shows: an item picked from the editor's list ("&" and a name
// with "#", "&V<x>", "&S<n>$") or the text as written.
Result<QString> shown_text(const VariableStore& vars, const QString& text) {
    if (text.endsWith(u'#')) {
        auto v = find_named_value(vars, QStringView(text).mid(1, 20));
        if (!v) return v.failure();
        return single_text(*v);
    }
    if (text.startsWith(u"&V")) {
        auto slot = numeric_slot_at(text, 2);
        if (!slot) return slot.failure();
        return single_text(vars.numeric[size_t(*slot)]);
    }
    if (text.startsWith(u"&S")) return string_variable_item(vars, text);
    return text;
}

Error no_pane(const QString& text) {
    return run_error(RunFault::InvalidArgument, QStringLiteral("pane \"%1\" is none of 1 to 3").arg(text));
}

}  // namespace

bool StrategyRunner::exec_chart_side(const RunLine& line, int last_bar) {
    const QString& token = line.tokens[0];
    const VariableStore& vars = runtime.variables;
    auto failed = [&](const Error& e) {
        error_ = e;
        return false;
    };
    StatementSplit arg(runtime);
    auto split = [&] {
        const Status done = arg.split(token);
        return done ? true : failed(done.failure());
    };

    switch (line.code) {
        case fn::ShowInfo: {
            if (!split()) return false;
            if (arg(11) == u"1" && run_bar < last_bar) return true;
            auto row_value = value_argument(vars, arg(1), "an information row");
            if (!row_value) return failed(row_value.failure());
            const auto row = to_int16(*row_value);
            if (!row || *row < 0 || *row >= kInfoRows)
                return failed(run_error(RunFault::InvalidArgument, QStringLiteral("information row %1 is none of 0 to 21").arg(single_text(*row_value))));
            auto text = shown_text(vars, arg(6));
            if (!text) return failed(text.failure());

            // What was set before a bad argument stays on the label.
            RunHost::InfoRowLook look;
            auto stop = [&](const Error& e) {
                if (look.font_size) host_->set_info_row(*row, look);
                return failed(e);
            };
            auto size = small_number(arg(3), "a font size");
            if (!size) return stop(size.failure());
            look.font_size = *size;
            auto bold = small_number(arg(4), "a bold switch");
            if (!bold) return stop(bold.failure());
            look.bold = *bold == 1;
            auto italic = small_number(arg(5), "an italic switch");
            if (!italic) return stop(italic.failure());
            look.italic = *italic == 1;
            look.font_name = arg(7);
            auto fore = whole_number(arg(8), "a text colour");
            if (!fore) return stop(fore.failure());
            look.text_colour = uint32_t(*fore);
            auto back = whole_number(arg(9), "a back colour");
            if (!back) return stop(back.failure());
            look.back_colour = uint32_t(*back);
            const QString align = arg(10);
            look.align = align == u"2" ? RunHost::InfoRowLook::Align::Right
                       : align == u"1" ? RunHost::InfoRowLook::Align::Centre
                                       : RunHost::InfoRowLook::Align::Left;
            look.text = *text;
            host_->set_info_row(*row, look);
            return true;
        }
        case fn::ProgramIndicator: {
            if (run_bar != last_bar) return true;
            const Result<payload::DigitAndText> decoded = payload::decode_digit_and_text(token);
            const payload::DigitAndText named = decoded ? *decoded : payload::DigitAndText{};
            const int pane = named.digit.isDigit() ? named.digit.digitValue() - 1 : -1;
            if (pane < 0 || pane >= kPanes) return failed(no_pane(named.digit.isNull() ? QString() : QString(named.digit)));
            host_->choose_pane_indicator(pane, kProgramIndicator);
            host_->set_pane_name(pane, named.text);
            return true;
        }
        case fn::SystemIndicator: {
            if (run_bar != last_bar) return true;
            if (!split()) return false;
            auto pane_number = small_number(arg(1), "a pane");
            if (!pane_number) return failed(pane_number.failure());
            const int pane = *pane_number - 1;
            if (pane < 0 || pane >= kPanes) return failed(no_pane(arg(1)));
            const QString indicator = arg(2);
            const QString code_digits = indicator.mid(1, 1) == u"." ? indicator.left(1) : indicator.left(2);
            auto code = small_number(code_digits, "an indicator code");
            if (!code) return failed(code.failure());
            // Code 13 is the program's own indicator, which fn::ProgramIndicator chooses; no other
            // code has a pane.
            if (*code < 0 || *code > kLastSystemIndicator)
                return failed(run_error(RunFault::InvalidArgument, QStringLiteral("indicator \"%1\" is none of 0 to 12").arg(indicator)));
            std::array<float, 3> params{};
            for (int k = 0; k < 3; ++k) {
                auto p = single_number(arg(3 + k), "an indicator parameter");
                if (!p) return failed(p.failure());
                // The pane keeps them as 16-bit whole numbers.
                if (!to_int16(*p))
                    return failed(run_error(RunFault::Overflow, QStringLiteral("an indicator parameter beyond 16 bits: %1").arg(arg(3 + k))));
                params[size_t(k)] = *p;
            }
            host_->choose_pane_indicator(pane, *code);
            host_->set_pane_params(pane, params[0], params[1], params[2]);
            return true;
        }
        default:
            return failed(run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code))));
    }
}

}  // namespace kavo
