#pragma once
// The "/"-list codes (PayloadFamily::SlashArgs), one struct each: its arguments by name, in the
// order its token holds them, each the text as written ("Va", "5", "<name>#", "4.收盤價"). What
// a text means is the reader's; the small grammars inside some arguments (the picked item, the
// position item, the numbered options) have their codecs in payload_items.h. Every reader decodes
// a token into its code's struct and reads the struct; every writer fills one and encodes it.
//
// Text is QString, or QStringView for a reader that keeps views of the token (`decode_list` then
// allocates nothing for a list whose pieces are all named).
//
// Decoding cuts the code's window (payload_statements.h) at every "/", empty pieces kept: an
// argument the token lacks reads as empty, and the pieces past the named arguments are kept, so
// that encode(decode(t)) is t cut at its window. A list built to be encoded writes every named
// argument, then the pieces past them.

#include "strategy/program/payload_statements.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kavo::payload {

// What a decoded list holds besides its named arguments.
template <class Text>
struct ListRest {
    // How many pieces the token had; -1 for a list built to be encoded.
    int pieces = -1;
    std::vector<Text> more;  // the pieces past the named arguments
    bool operator==(const ListRest&) const = default;
};

// A list struct: its code, its arguments in token order, and what a decode left over.
template <class L>
concept SlashList = requires(const L& l) {
    { L::kCode } -> std::convertible_to<int>;
    L::arguments();
    l.rest;
};

// ---- The lists, by code -----------------------------------------------------------------------
// Flags are "1" on; a colour is red + 256 green + 65536 blue; a pane 0 the main chart, 1 to 3 the
// indicator panes. A value argument is a number, "V" and a variable's letter or "<name>#".

// fn::WriteFile: a line appended to a text file.
template <class Text = QString>
struct WriteFile {
    static constexpr int16_t kCode = fn::WriteFile;
    using text_type = Text;
    Text item;  // a picked item or typed data
    Text path;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&WriteFile::item, &WriteFile::path}; }
};

// fn::ReadFile: the record-th item of a text file.
template <class Text = QString>
struct ReadFile {
    static constexpr int16_t kCode = fn::ReadFile;
    using text_type = Text;
    Text record;  // a value argument
    Text path;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&ReadFile::record, &ReadFile::path}; }
};

// fn::FindData: where the occurrence-th item equal to the sought text stands in a text file.
template <class Text = QString>
struct FindData {
    static constexpr int16_t kCode = fn::FindData;
    using text_type = Text;
    Text occurrence;  // a value argument
    Text sought;      // a picked text variable or typed text
    Text path;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&FindData::occurrence, &FindData::sought, &FindData::path}; }
};

// fn::DrawLine: a segment from (x1, y1) to (x2, y2), extended beyond a point whose flag is set;
// with show_value the value y1 goes to the pane's read-out as its value_order-th series, named
// value_name.
template <class Text = QString>
struct DrawLine {
    static constexpr int16_t kCode = fn::DrawLine;
    using text_type = Text;
    Text x1, y1, extend1, x2, y2, extend2;
    Text pen, style, colour, pane;
    Text show_value, value_order, value_name;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&DrawLine::x1,  &DrawLine::y1,    &DrawLine::extend1, &DrawLine::x2,         &DrawLine::y2,
                          &DrawLine::extend2, &DrawLine::pen, &DrawLine::style, &DrawLine::colour,     &DrawLine::pane,
                          &DrawLine::show_value, &DrawLine::value_order, &DrawLine::value_name};
    }
    static constexpr auto value_arguments() { return std::array{&DrawLine::x1, &DrawLine::y1, &DrawLine::x2, &DrawLine::y2}; }
};

// fn::DrawRectangle: a box between two corners.
template <class Text = QString>
struct DrawRectangle {
    static constexpr int16_t kCode = fn::DrawRectangle;
    using text_type = Text;
    Text x1, y1, x2, y2, fill;
    Text pen, style, colour, pane;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&DrawRectangle::x1,  &DrawRectangle::y1,    &DrawRectangle::x2,     &DrawRectangle::y2,  &DrawRectangle::fill,
                          &DrawRectangle::pen, &DrawRectangle::style, &DrawRectangle::colour, &DrawRectangle::pane};
    }
    static constexpr auto value_arguments() {
        return std::array{&DrawRectangle::x1, &DrawRectangle::y1, &DrawRectangle::x2, &DrawRectangle::y2};
    }
};

// fn::DrawStepLine: a step from the previous bar's value to this bar's.
template <class Text = QString>
struct DrawStepLine {
    static constexpr int16_t kCode = fn::DrawStepLine;
    using text_type = Text;
    Text value, previous;
    Text pen, style, colour, pane;
    Text show_value, value_order, value_name;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&DrawStepLine::value,  &DrawStepLine::previous,   &DrawStepLine::pen,
                          &DrawStepLine::style,  &DrawStepLine::colour,     &DrawStepLine::pane,
                          &DrawStepLine::show_value, &DrawStepLine::value_order, &DrawStepLine::value_name};
    }
    static constexpr auto value_arguments() { return std::array{&DrawStepLine::value, &DrawStepLine::previous}; }
};

// fn::DrawCircle: shape 0 a circle, 1 an arc, any other a sector; angles in radians.
template <class Text = QString>
struct DrawCircle {
    static constexpr int16_t kCode = fn::DrawCircle;
    using text_type = Text;
    Text x, y, radius, shape, start_angle, end_angle;
    Text pen, style, colour, pane;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&DrawCircle::x,   &DrawCircle::y,     &DrawCircle::radius, &DrawCircle::shape, &DrawCircle::start_angle,
                          &DrawCircle::end_angle, &DrawCircle::pen, &DrawCircle::style, &DrawCircle::colour, &DrawCircle::pane};
    }
    static constexpr auto value_arguments() {
        return std::array{&DrawCircle::x, &DrawCircle::y, &DrawCircle::radius, &DrawCircle::start_angle, &DrawCircle::end_angle};
    }
};

// fn::DrawEllipse: shape 0 an ellipse, 1 an elliptic arc; ratio the axes' ratio.
template <class Text = QString>
struct DrawEllipse {
    static constexpr int16_t kCode = fn::DrawEllipse;
    using text_type = Text;
    Text x, y, radius, shape, start_angle, end_angle, ratio;
    Text pen, style, colour, pane;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&DrawEllipse::x,         &DrawEllipse::y,   &DrawEllipse::radius, &DrawEllipse::shape,
                          &DrawEllipse::start_angle, &DrawEllipse::end_angle, &DrawEllipse::ratio, &DrawEllipse::pen,
                          &DrawEllipse::style,     &DrawEllipse::colour, &DrawEllipse::pane};
    }
    static constexpr auto value_arguments() {
        return std::array{&DrawEllipse::x,           &DrawEllipse::y,         &DrawEllipse::radius,
                          &DrawEllipse::start_angle, &DrawEllipse::end_angle, &DrawEllipse::ratio};
    }
};

// fn::DrawText: a text, or a picked variable's value, at (x, y).
template <class Text = QString>
struct DrawText {
    static constexpr int16_t kCode = fn::DrawText;
    using text_type = Text;
    Text x, y, size, bold, italic;
    Text text;  // a picked item or typed text
    Text font, colour, pane;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&DrawText::x,    &DrawText::y,    &DrawText::size,   &DrawText::bold, &DrawText::italic,
                          &DrawText::text, &DrawText::font, &DrawText::colour, &DrawText::pane};
    }
    static constexpr auto value_arguments() { return std::array{&DrawText::x, &DrawText::y}; }
};

// fn::DrawBarLine: a box one bar wide between two values.
template <class Text = QString>
struct DrawBarLine {
    static constexpr int16_t kCode = fn::DrawBarLine;
    using text_type = Text;
    Text value1, value2, fill, colour, pane;
    Text show_value, value_order, value_name;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&DrawBarLine::value1,     &DrawBarLine::value2,      &DrawBarLine::fill,       &DrawBarLine::colour,
                          &DrawBarLine::pane,       &DrawBarLine::show_value,  &DrawBarLine::value_order, &DrawBarLine::value_name};
    }
    static constexpr auto value_arguments() { return std::array{&DrawBarLine::value1, &DrawBarLine::value2}; }
};

// fn::ShowInfo: information row `row` beside the chart; align 0 left, 1 centre, 2 right.
template <class Text = QString>
struct ShowInfo {
    static constexpr int16_t kCode = fn::ShowInfo;
    using text_type = Text;
    Text row;
    Text filler;  // "inp2" as the catalogue writes it; nothing reads it
    Text size, bold, italic;
    Text text;  // a picked item or typed text
    Text font, text_colour, back_colour, align;
    Text last_bar_only;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&ShowInfo::row,  &ShowInfo::filler,      &ShowInfo::size,        &ShowInfo::bold,
                          &ShowInfo::italic, &ShowInfo::text,      &ShowInfo::font,        &ShowInfo::text_colour,
                          &ShowInfo::back_colour, &ShowInfo::align, &ShowInfo::last_bar_only};
    }
    static constexpr auto value_arguments() { return std::array{&ShowInfo::row}; }
};

// fn::SystemIndicator: pane 1 to 3 shows a built-in indicator (a system-indicator item,
// payload_items.h) with up to three parameters.
template <class Text = QString>
struct SystemIndicator {
    static constexpr int16_t kCode = fn::SystemIndicator;
    using text_type = Text;
    Text pane, indicator, parameter1, parameter2, parameter3;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&SystemIndicator::pane, &SystemIndicator::indicator, &SystemIndicator::parameter1,
                          &SystemIndicator::parameter2, &SystemIndicator::parameter3};
    }
};

// fn::Left, fn::Right: the first or last `count` characters of a text variable, named by its
// number on the palette (300 S1$ and on).
template <class Text = QString>
struct Left {
    static constexpr int16_t kCode = fn::Left;
    using text_type = Text;
    Text variable, count;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Left::variable, &Left::count}; }
};
template <class Text = QString>
struct Right {
    static constexpr int16_t kCode = fn::Right;
    using text_type = Text;
    Text variable, count;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Right::variable, &Right::count}; }
};

// fn::Mid: `length` characters of a text variable from `start` on.
template <class Text = QString>
struct Mid {
    static constexpr int16_t kCode = fn::Mid;
    using text_type = Text;
    Text variable, start, length;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Mid::variable, &Mid::start, &Mid::length}; }
};

// fn::Instr: where the sought text (a picked text variable or typed text) stands in a text
// variable, searched from `start` on.
template <class Text = QString>
struct Instr {
    static constexpr int16_t kCode = fn::Instr;
    using text_type = Text;
    Text variable, start, sought;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Instr::variable, &Instr::start, &Instr::sought}; }
};

// fn::HotKey: "CTRL", "Shift", "Alt" or "無", the key's caption and the keys sent.
template <class Text = QString>
struct HotKey {
    static constexpr int16_t kCode = fn::HotKey;
    using text_type = Text;
    Text modifier, key_caption, keys;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&HotKey::modifier, &HotKey::key_caption, &HotKey::keys}; }
};

// fn::BarCounter: counter slot `slot` of the bar of a date and time, or of the current bar when
// current_bar is set.
template <class Text = QString>
struct BarCounter {
    static constexpr int16_t kCode = fn::BarCounter;
    using text_type = Text;
    Text date, time, slot, current_bar;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&BarCounter::date, &BarCounter::time, &BarCounter::slot, &BarCounter::current_bar};
    }
};

// fn::BarIndex: the index of the bar of a date and time, or of the current bar.
template <class Text = QString>
struct BarIndex {
    static constexpr int16_t kCode = fn::BarIndex;
    using text_type = Text;
    Text date, time, current_bar;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&BarIndex::date, &BarIndex::time, &BarIndex::current_bar}; }
};

// fn::Position: a figure of the open position (a position item, payload_items.h), of its
// occurrence-th entry where the item counts entries.
template <class Text = QString>
struct Position {
    static constexpr int16_t kCode = fn::Position;
    using text_type = Text;
    Text item, occurrence;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Position::item, &Position::occurrence}; }
};

// fn::BarColour: the running bar's body, its outline when `outline` is set, and its wick.
template <class Text = QString>
struct BarColour {
    static constexpr int16_t kCode = fn::BarColour;
    using text_type = Text;
    Text body, outline, outline_colour, wick;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&BarColour::body, &BarColour::outline, &BarColour::outline_colour, &BarColour::wick};
    }
};

// fn::WriteTextFile: a text file replaced by one item.
template <class Text = QString>
struct WriteTextFile {
    static constexpr int16_t kCode = fn::WriteTextFile;
    using text_type = Text;
    Text item;  // a picked item or typed data
    Text path;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&WriteTextFile::item, &WriteTextFile::path}; }
};

// fn::Signal: a numbered option (payload_items.h) "1.多單建倉" to "4.空單平倉", the quantity
// ("全數" all) and the price.
template <class Text = QString>
struct Signal {
    static constexpr int16_t kCode = fn::Signal;
    using text_type = Text;
    Text action, quantity, price;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Signal::action, &Signal::quantity, &Signal::price}; }
};

// fn::HistoryQuote: a figure (a numbered option, "4.收盤價") of the bar of a period letter at a
// time, days_back days before.
template <class Text = QString>
struct HistoryQuote {
    static constexpr int16_t kCode = fn::HistoryQuote;
    using text_type = Text;
    Text days_back, letter, time, item;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&HistoryQuote::days_back, &HistoryQuote::letter, &HistoryQuote::time, &HistoryQuote::item};
    }
};

// fn::Debug: a label and a picked item or typed text.
template <class Text = QString>
struct Debug {
    static constexpr int16_t kCode = fn::Debug;
    using text_type = Text;
    Text label, item;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Debug::label, &Debug::item}; }
};

// fn::ShowRow: entry `name` of information row `row` of a pane at x; the text is "U@U" and free
// text, a variable, or typed.
template <class Text = QString>
struct ShowRow {
    static constexpr int16_t kCode = fn::ShowRow;
    using text_type = Text;
    Text pane, row, name, x, text, colour, last_bar_only;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&ShowRow::pane, &ShowRow::row,    &ShowRow::name,         &ShowRow::x,
                          &ShowRow::text, &ShowRow::colour, &ShowRow::last_bar_only};
    }
    static constexpr auto value_arguments() { return std::array{&ShowRow::x, &ShowRow::text}; }
};

// fn::Trigger: kind 0 the open positions' result (first 任/平均: any entry or their mean, second
// 獲利/虧損, third the points), 1 a price touch (first 大於/小於, second the price), 2 a move off
// the recent extreme (first the bars, second 高/低, third the points), 3 a touch of the average
// (first 大於/小於, second the bars).
template <class Text = QString>
struct Trigger {
    static constexpr int16_t kCode = fn::Trigger;
    using text_type = Text;
    Text kind, first, second, third;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Trigger::kind, &Trigger::first, &Trigger::second, &Trigger::third}; }
    static constexpr auto value_arguments() { return std::array{&Trigger::first, &Trigger::second, &Trigger::third}; }
};

// fn::SendSms: the mobile number, the message (typed or a text variable) and "單次" or "不限".
template <class Text = QString>
struct SendSms {
    static constexpr int16_t kCode = fn::SendSms;
    using text_type = Text;
    Text mobile, message, mode;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&SendSms::mobile, &SendSms::message, &SendSms::mode}; }
};

// fn::Order: the product, the price (or the market when `market` is set), the position it leaves
// and whether it is a day trade.
template <class Text = QString>
struct Order {
    static constexpr int16_t kCode = fn::Order;
    using text_type = Text;
    Text product, price, market, final_position, day_trade;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&Order::product, &Order::price, &Order::market, &Order::final_position, &Order::day_trade};
    }
    static constexpr auto value_arguments() { return std::array{&Order::price, &Order::final_position}; }
};

// fn::DayQuote: a figure (a numbered option, "4.收盤價") of the day days_back days before.
template <class Text = QString>
struct DayQuote {
    static constexpr int16_t kCode = fn::DayQuote;
    using text_type = Text;
    Text days_back, item;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&DayQuote::days_back, &DayQuote::item}; }
};

// fn::Imported: an item of a DDE topic, bars_back bars before ("#" and a name a declared count;
// "=" stands for the "|" a token cannot hold), shown with its caption.
template <class Text = QString>
struct Imported {
    static constexpr int16_t kCode = fn::Imported;
    using text_type = Text;
    Text bars_back, topic, item, caption;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&Imported::bars_back, &Imported::topic, &Imported::item, &Imported::caption}; }
};

// fn::PriceMarker: a marker at the chart's edge, with a line across when `line` is set and the
// price written when `price_text` is.
template <class Text = QString>
struct PriceMarker {
    static constexpr int16_t kCode = fn::PriceMarker;
    using text_type = Text;
    Text style, line, price_text, colour, price;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&PriceMarker::style, &PriceMarker::line, &PriceMarker::price_text, &PriceMarker::colour, &PriceMarker::price};
    }
    static constexpr auto value_arguments() { return std::array{&PriceMarker::price}; }
};

// fn::PositionChange: action `id` (a numbered option "1.多單建倉" to "6.空單平倉") of quantity at
// price, marked on the chart; with `command` set it writes the command file, with `sound` set it
// plays the sound file.
template <class Text = QString>
struct PositionChange {
    static constexpr int16_t kCode = fn::PositionChange;
    using text_type = Text;
    Text id, action, quantity, price, mark, colour;
    Text command, command_file, sound, sound_file;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&PositionChange::id,      &PositionChange::action,       &PositionChange::quantity,
                          &PositionChange::price,   &PositionChange::mark,         &PositionChange::colour,
                          &PositionChange::command, &PositionChange::command_file, &PositionChange::sound,
                          &PositionChange::sound_file};
    }
    static constexpr auto value_arguments() {
        return std::array{&PositionChange::id, &PositionChange::quantity, &PositionChange::price};
    }
};

// fn::BlockStart: the handler block of action `id`, with its caption.
template <class Text = QString>
struct BlockStart {
    static constexpr int16_t kCode = fn::BlockStart;
    using text_type = Text;
    Text id, caption;
    ListRest<Text> rest;
    static constexpr auto arguments() { return std::array{&BlockStart::id, &BlockStart::caption}; }
};

// fn::WavePoint: a figure (a numbered option, "4.收盤價") of the wave-th previous wave high
// ("高點") or low of a period letter, found with a neighbourhood of bars.
template <class Text = QString>
struct WavePoint {
    static constexpr int16_t kCode = fn::WavePoint;
    using text_type = Text;
    Text side, wave, neighbourhood, item, letter;
    ListRest<Text> rest;
    static constexpr auto arguments() {
        return std::array{&WavePoint::side, &WavePoint::wave, &WavePoint::neighbourhood, &WavePoint::item, &WavePoint::letter};
    }
    static constexpr auto value_arguments() { return std::array{&WavePoint::wave, &WavePoint::neighbourhood}; }
};

// Every list, in code order.
template <class Text>
using SlashLists = std::tuple<WriteFile<Text>, ReadFile<Text>, FindData<Text>, DrawLine<Text>, DrawRectangle<Text>,
                              DrawStepLine<Text>, DrawCircle<Text>, DrawEllipse<Text>, DrawText<Text>, DrawBarLine<Text>,
                              ShowInfo<Text>, SystemIndicator<Text>, Left<Text>, Right<Text>, Mid<Text>, Instr<Text>,
                              HotKey<Text>, BarCounter<Text>, BarIndex<Text>, Position<Text>, BarColour<Text>,
                              WriteTextFile<Text>, Signal<Text>, HistoryQuote<Text>, Debug<Text>, ShowRow<Text>,
                              Trigger<Text>, SendSms<Text>, Order<Text>, DayQuote<Text>, Imported<Text>,
                              PriceMarker<Text>, PositionChange<Text>, BlockStart<Text>, WavePoint<Text>>;

namespace lists_detail {
template <class... L>
constexpr bool cover_family(std::tuple<L...>*) {
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        const int structs = ((L::kCode == info.code ? 1 : 0) + ... + 0);
        if (structs != (info.family == PayloadFamily::SlashArgs ? 1 : 0)) return false;
    }
    return true;
}
}  // namespace lists_detail
static_assert(lists_detail::cover_family(static_cast<SlashLists<QString>*>(nullptr)),
              "one list struct for every \"/\"-list code, and none for another code");

// The same list with its arguments held as another text type.
namespace lists_detail {
template <class L, class Text>
struct list_as;
template <template <class> class S, class T, class Text>
struct list_as<S<T>, Text> {
    using type = S<Text>;
};
}  // namespace lists_detail
template <SlashList L, class Text>
using ListAs = typename lists_detail::list_as<L, Text>::type;

// ---- Reading and writing the lists --------------------------------------------------------------

template <SlashList L>
inline constexpr int kArgumentCount = int(L::arguments().size());

// The place (from 1) of a named argument in its list; 0 for a member that is none.
template <SlashList L, class Text>
constexpr int argument_number(Text L::*member) {
    constexpr auto all = L::arguments();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == member) return int(i) + 1;
    }
    return 0;
}

// How many pieces the list holds: what its token had, or, built to be encoded, every named
// argument and the pieces past them.
template <SlashList L>
int piece_count(const L& list) {
    return list.rest.pieces >= 0 ? list.rest.pieces : kArgumentCount<L> + int(list.rest.more.size());
}

// Whether the token had the argument (one it lacks reads as empty).
template <SlashList L, class Text>
bool has_argument(const L& list, Text L::*member) {
    return argument_number(member) <= piece_count(list);
}

namespace lists_detail {
inline QString owned(const QString& t) { return t; }
inline QString owned(QStringView t) { return t.toString(); }
template <class Text>
Text taken(QStringView piece) {
    if constexpr (std::is_same_v<Text, QStringView>) return piece;
    else return piece.toString();
}
// The window of a token whose code is `code`; the fault for any other token.
Result<QStringView> list_window(int code, QStringView token);
// The "/"-list token of the pieces. Out of line: payload_statements.h, which declares SlashArgs,
// may be the header that brought this one in, before its own declarations.
Result<Token> list_token(int code, const QStringList& pieces);
}  // namespace lists_detail

template <SlashList L>
Result<L> decode_list(QStringView token) {
    using Text = typename L::text_type;
    const Result<QStringView> window = lists_detail::list_window(L::kCode, token);
    if (!window) return window.failure();
    L list;
    constexpr auto all = L::arguments();
    int k = 0;
    each_slash_piece(*window, [&](QStringView piece) {
        if (k < int(all.size())) list.*all[std::size_t(k)] = lists_detail::taken<Text>(piece);
        else list.rest.more.push_back(lists_detail::taken<Text>(piece));
        ++k;
        return true;
    });
    list.rest.pieces = k;
    return list;
}

// Calls f with each text of the list, in token order, as list_pieces holds them, without making a
// list: a reader that stores them on every evaluation allocates nothing.
template <SlashList L, class F>
void each_list_text(const L& list, F&& f) {
    constexpr auto all = L::arguments();
    const std::size_t n = std::size_t(piece_count(list));
    const std::size_t named = std::min(n, all.size());
    for (std::size_t k = 0; k < named; ++k) f(list.*all[k]);
    for (std::size_t k = named; k < n; ++k) {
        if (k - all.size() < list.rest.more.size()) f(list.rest.more[k - all.size()]);
        else f(typename L::text_type());
    }
}

// The pieces of the list, in token order.
template <SlashList L>
QStringList list_pieces(const L& list) {
    QStringList pieces;
    pieces.reserve(piece_count(list));
    each_list_text(list, [&](const auto& text) { pieces.append(lists_detail::owned(text)); });
    return pieces;
}

// The token of the list; fails for an argument holding "/" or a character no token may carry,
// and for a list wider than its code's window.
template <SlashList L>
Result<Token> encode(const L& list) {
    return lists_detail::list_token(L::kCode, list_pieces(list));
}

// The list of `code` read from an argument store whose entries 1 on hold its pieces (the
// runtime's argument list after a list went in): every named argument is its entry, whatever a
// token had.
template <SlashList L, class Store>
L list_of_store(const Store& entries) {
    constexpr auto all = L::arguments();
    L list;
    for (std::size_t i = 0; i < all.size(); ++i) list.*all[i] = entries[i + 1];
    list.rest.pieces = int(all.size());
    return list;
}

// The entry of such a store that holds a named argument: what a reader reads there for an
// argument its token lacks, or writes back.
template <class Store, SlashList L, class Text>
auto& store_entry(Store& entries, Text L::*member) {
    return entries[std::size_t(argument_number(member))];
}

// Calls f(std::type_identity<L>{}) with the list struct of `code`; nothing for a code of another
// family. Every call of f must return the same type.
template <class Text = QString, class F>
auto with_list_type(int code, F&& f) {
    return [&]<class... L>(std::tuple<L...>*) {
        using R = decltype(f(std::type_identity<std::tuple_element_t<0, SlashLists<Text>>>{}));
        std::optional<R> out;
        ((L::kCode == code && !out ? (void)out.emplace(f(std::type_identity<L>{})) : (void)0), ...);
        return out;
    }(static_cast<SlashLists<Text>*>(nullptr));
}

}  // namespace kavo::payload
