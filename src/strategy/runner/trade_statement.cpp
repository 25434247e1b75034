// The position statements of the chart's runs: the position signal fn::Signal, the position actions
// fn::PositionChange with their block fn::BlockStart, and the price-marker line fn::PriceMarker.

#include "strategy/runner/strategy_runner.h"

#include "common/basic_number.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_items.h"
#include "strategy/runner/position_arguments.h"
#include "strategy/runner/position_statements.h"
#include "strategy/runtime/run_error.h"


namespace kavo {

namespace {

// Keeps the count within the int16_t that holds it.
constexpr int kMaxCommandFilesPerBar = 10000;
constexpr int kLastLineStyle = 6;
constexpr int kLastColour = 0xFFFFFF;

// A refusal goes to the window's error line (and, with the alarm on, by SMS); a close leaves nothing.
class HostRefusals : public PositionOutlet {
public:
    explicit HostRefusals(OrderOutputs& orders) : orders_(orders) {}
    void refused(const QString& text) override { orders_.position_refused(text); }

private:
    OrderOutputs& orders_;
};

// Copies the bar's values as they are at the call, so a rerun of the newest bar works with its
// latest prices.
PositionBar position_bar(const BarTable& bars, int bar) {
    return {bar, bars(bar, kBarDate), bars(bar, kBarTime),
            BarPrices{bars(bar, kBarOpen), bars(bar, kBarHigh), bars(bar, kBarLow), bars(bar, kBarClose)}};
}

}  // namespace

bool StrategyRunner::exec_position_signal(const RunLine& line) {
    // run() fills hosts_ before the first pass, so the statements use it without a check.
    HostRefusals outlet(hosts_->orders);
    if (Status done = position_signal(runtime, line.tokens[0], position_bar(bars_.display_bars, run_bar), outlet); !done) {
        error_ = done.failure();
        return false;
    }
    return true;
}

// Any code other than fn::PriceMarker is taken as fn::PositionChange. The token comes from the
// program's line or, through exec_action_block(), from a stored statement. The split fields are
// views into it, so it must stay alive until the end of the call.
bool StrategyRunner::exec_trade_statement(const QString& token, int code, int bar, int last_bar) {
    auto failed = [&](const Error& e) {
        error_ = e;
        return false;
    };

    if (code == fn::PriceMarker) {
        const auto marker = split_statement_args<payload::PriceMarker<QStringView>>(token);
        if (!marker) return failed(marker.failure());
        const auto style = resolve_whole(marker->style, "a line style");
        if (!style) return failed(style.failure());
        if (*style < 0 || *style > kLastLineStyle)
            return failed(run_error(RunFault::InvalidArgument, QStringLiteral("a line style %1 outside 0 to 6").arg(*style)));
        const auto colour = resolve_whole(marker->colour, "a colour");
        if (!colour) return failed(colour.failure());
        if (*colour < 0 || *colour > kLastColour)
            return failed(run_error(RunFault::InvalidArgument, QStringLiteral("a colour %1 outside the 24-bit colours").arg(*colour)));
        const auto price = resolve_price(runtime, marker->price);
        if (!price) return failed(price.failure());
        // Only the exact text "1" switches the line or the price text on. run() empties the list
        // at its start, so it holds the markers of one run.
        price_markers.push_back(PriceMarker{*style, marker->line == u"1", marker->price_text == u"1", uint32_t(*colour), *price});
        return true;
    }

    // fn::PositionChange. Everything that can fail on its arguments fails before the book changes.
    const auto decoded = split_statement_args<payload::PositionChange<QStringView>>(token);
    if (!decoded) return failed(decoded.failure());
    const payload::PositionChange<QStringView>& change = *decoded;
    const auto id_value = resolve_whole_or_variable(runtime, change.id, "an action id");
    if (!id_value) return failed(id_value.failure());
    const int id = *id_value;
    // Also covers the uses of the id below, as an index into action_statements and for the cell of
    // this bar.
    if (!runtime.bar_slots.in_range(id, bar))
        return failed(run_error(RunFault::Subscript, QStringLiteral("an action id %1 outside 0 to 50").arg(id)));
    const auto quantity = resolve_quantity(runtime, change.quantity);
    if (!quantity) return failed(quantity.failure());
    const PositionBar at = position_bar(bars_.display_bars, bar);
    // The bar's prices go along here, which the price marker's price does without.
    const auto price_value = resolve_price(runtime, change.price, &at.prices);
    if (!price_value) return failed(price_value.failure());
    const float price = *price_value;

    // The first statement to get this far with an id is kept for exec_action_block() to replay;
    // later ones with the same id do not replace it. It is stored before the book is asked, so it
    // stays even if the change then fails.
    if (runtime.action_statements[size_t(id)].isEmpty()) runtime.action_statements[size_t(id)] = token;

    HostRefusals outlet(hosts_->orders);
    const char16_t digit = payload::decode_numbered_option(change.action).digit.unicode();
    const auto acted = position_change(runtime.positions, digit, *quantity, price, at, outlet);
    // Two outcomes are kept apart: a failure ends the run, while a false value only leaves out the
    // mark and goes on to the outputs below.
    if (!acted) return failed(acted.failure());
    // U above the bar, D below it: long sub-actions (odd digits) mark below.
    if (*acted) {
        // Digit 1 gives 1 % 2 = 1 and so D, digit 2 gives 0 and so U.
        const QChar position = (digit - u'0') % 2 == 1 ? u'D' : u'U';
        const TextMarkRecord mark{MarkColour::of_text(change.colour.toString()), position, change.mark.toString()};
        if (auto logged = runtime.action_log.append(bar, mark); !logged) return failed(logged.failure());
    }

    // What leaves the program happens once per action and bar, whatever the sub-action found.
    float& cell = runtime.bar_slots.at(id, bar);
    // A cell that is not 0 shows that the action has already run on this bar. A live rerun still
    // changes the book and sets the mark again, as both were put back at the bar's start, but
    // sends no second command or sound.
    if (cell != 0) return true;

    const bool last = bar == last_bar;
    // The count belongs to the bar and not to the id: once one action has written its command file
    // on the newest bar, another id writes none there.
    int16_t& files_written = runtime.bar_output_counts.command_files[size_t(bar)];
    if (change.command == u"1" && last && files_written == 0) {
        // Taken once, so the command and its log line carry the same time.
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const QString command = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u' ' + change.quantity.toString() + u' ' + change.price.toString();
        if (auto written = write_command_file(change.command_file.toString(), command); !written) return failed(written.failure());
        hosts_->orders.log_order(command);
        if (auto logged = log_command(now, command); !logged) return failed(logged.failure());
        // Raised only after the file and the log both succeeded; a failure leaves the count as it
        // was.
        files_written = int16_t(std::min(files_written + 1, kMaxCommandFilesPerBar));
    }

    // One sound per bar for the ids together, whether or not a command file was written.
    if (change.sound == u"1" && last && bar != runtime.once_sound_bar) {
        hosts_->machine.play_wav(change.sound_file.toString());
        runtime.once_sound_bar = bar;
    }

    // Set last, so a failed output leaves the cell at 0 and a later run tries again. A positive
    // price here is what makes exec_action_block() skip the block.
    cell = price;
    return true;
}

bool StrategyRunner::exec_action_block(const RunLine& line, int last_bar, bool& end_pass) {
    const auto block = split_statement_args<payload::BlockStart<QStringView>>(line.tokens[0]);
    if (!block) {
        error_ = block.failure();
        return false;
    }
    // The id must be a whole number as written; unlike the id of fn::PositionChange, it cannot
    // name a variable.
    const auto id = resolve_whole(block->id, "an action id");
    if (!id) {
        error_ = id.failure();
        return false;
    }
    if (!runtime.bar_slots.in_range(*id, run_bar)) {
        error_ = run_error(RunFault::Subscript, QStringLiteral("an action id %1 outside 0 to 50").arg(*id));
        return false;
    }
    // Without a positive cell the action has not fired on this bar, and the pass goes on into the
    // block's own lines.
    if (!(runtime.bar_slots.at(*id, run_bar) > 0)) return true;
    // A cell set by a counter statement, with no action of this id run yet, has nothing to replay.
    const QString stored = runtime.action_statements[size_t(*id)];
    // The replay is needed because begin_bar_positions() took the book back to the bar's start.
    // When the stored statement resolves to this same id, its cell is already set, so only the
    // book and the mark change.
    if (!stored.isEmpty() && !exec_trade_statement(stored, fn::PositionChange, run_bar, last_bar)) return false;
    if (line.block_end_line == kNoLine) end_pass = true;
    else run_line = line.block_end_line;
    return true;
}

}  // namespace kavo
