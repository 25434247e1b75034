/*
 * Composes the tokens for the state codes and registers them together with the indicator codes. A
 * composer prepares the shared DialogExchange where its dialog needs values, shows the dialog,
 * stops with nullopt when value1 comes back empty, and encodes the remaining fields.
 * add_state_members appends the entries in a fixed sequence; the indicator entries have no
 * composer function here and instead carry their parameter boxes and limit as data.
 */
#include "catalogue/argument_helpers.h"
#include "catalogue/catalogue_call.h"
#include "catalogue/catalogue_members.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

namespace kavo {

namespace {

using C = Composer;

// Nothing is prepared in the exchange, since this dialog is given no variables. Only the modifier
// decides whether there is an answer; the caption and keys are taken as they come.
std::optional<Token> hot_key(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input49);
    if (x.value1.isEmpty()) return std::nullopt;
    return call.encoded(
        payload::encode(payload::HotKey<>{.modifier = x.value1, .key_caption = x.params[1], .keys = x.params[2]}));
}

// The delay, the bar counter and the bar index ask their values from the variables, the names and
// typed numbers.
void offer_values(CatalogueCall& call, const CatalogueMember& m) {
    // Must run before the dialog is shown, because value1 is overwritten by the answer and the
    // captions offered come from these fields.
    DialogExchange& x = call.exchange();
    x.value1 = call.user_variables();
    x.title = QString::fromUtf16(m.title);
    x.preset = numeric_variable_list(call.captions());
}

std::optional<Token> delay(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    offer_values(call, m);
    call.show(DialogId::Input50);
    if (x.value1.isEmpty()) return std::nullopt;
    // The answer may be a variable's letter, so it is resolved against the captions before it is
    // stored as plain text.
    return call.encoded(payload::encode(m.code, payload::FreeText{variable_by_letter(call.captions(), x.value1)}));
}

// Serves two codes with one dialog; the member's title tells the user which is being asked, and
// its code picks the payload at the end.
std::optional<Token> bar_lookup(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    offer_values(call, m);
    call.show(DialogId::Input51);
    // Only the first answer, the date, is tested; an empty time, slot or current bar goes on to
    // the encoder.
    if (x.value1.isEmpty()) return std::nullopt;
    const PaletteCaptions& captions = call.captions();
    const QString date = variable_by_letter(captions, x.value1);
    const QString time = variable_by_letter(captions, x.params[1]);
    // The bar counter alone uses params[2]. For the bar index that field is not read, so whatever
    // the dialog leaves there has no effect.
    if (m.code == fn::BarCounter) {
        return call.encoded(payload::encode(payload::BarCounter<>{
            .date = date, .time = time, .slot = variable_by_letter(captions, x.params[2]), .current_bar = x.params[3]}));
    }
    return call.encoded(payload::encode(payload::BarIndex<>{.date = date, .time = time, .current_bar = x.params[3]}));
}

std::optional<Token> array_cell(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input52);
    if (x.value1.isEmpty()) return std::nullopt;
    using payload::range_array_text;
    using payload::range_cell_text;
    // The array name and the two cell bounds are put into the payload's own notation first; the
    // value is passed through untouched.
    return call.encoded(payload::encode(
        m.code, payload::ArrayRangeValue{range_array_text(x.value1), range_cell_text(x.value2), range_cell_text(x.value3),
                                         x.value4}));
}

std::optional<Token> position(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    x.value1 = call.user_variables();
    x.preset = numeric_variable_list(call.captions());
    call.show(DialogId::Input54);
    if (x.value1.isEmpty()) return std::nullopt;
    // The item is stored as answered, and only the occurrence is resolved from a letter to a
    // variable.
    return call.encoded(
        payload::encode(payload::Position<>{.item = x.value1, .occurrence = variable_by_letter(call.captions(), x.params[1])}));
}

std::optional<Token> bar_colour(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input55);
    if (x.value1.isEmpty()) return std::nullopt;
    // The body colour doubles as the sign that the dialog was answered, so the other three may be
    // empty without stopping the token.
    return call.encoded(payload::encode(
        payload::BarColour<>{.body = x.value1, .outline = x.params[1], .outline_colour = x.params[2], .wick = x.params[3]}));
}

std::optional<Token> background_colour(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input56);
    if (x.value1.isEmpty()) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::FreeText{x.value1}));
}

// Shows the same dialog as write_file and fills it the same way, but encodes a different payload
// and passes the path through stored_path.
std::optional<Token> text_file(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    x.value1 = call.user_variables();
    x.title = QString::fromUtf16(m.title);
    x.preset = variable_list(call.captions());
    call.show(DialogId::Input31);
    if (x.value1.isEmpty()) return std::nullopt;
    return call.encoded(payload::encode(
        payload::WriteTextFile<>{.item = picked_by_letter(call.captions(), x.value1), .path = stored_path(x.value2)}));
}

std::optional<Token> signal(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    x.value1 = call.user_variables();
    x.preset = numeric_variable_list(call.captions());
    call.show(DialogId::Input41);
    if (x.value1.isEmpty()) return std::nullopt;
    // Quantity and price may be variables and are resolved by letter; the action is a fixed choice
    // and is kept as it is.
    return call.encoded(payload::encode(payload::Signal<>{.action = x.value1,
                                                          .quantity = variable_by_letter(call.captions(), x.params[1]),
                                                          .price = variable_by_letter(call.captions(), x.params[2])}));
}

// Fixes the variant at 0, as none of the composers in this group reads it.
CatalogueMember composed(int code, ComposeFn compose, const char16_t* title = nullptr) {
    return composed_member(code, compose, 0, title);
}

}  // namespace

void add_state_members(std::vector<CatalogueMember>& t) {
    t.push_back(composed(fn::HotKey, hot_key));
    t.push_back(composed(fn::Delay, delay, u"時間延遲設定"));
    t.push_back({fn::LowerShadow, C::Series, u'a'});
    t.push_back({fn::UpperShadow, C::Series, u'a'});
    t.push_back({fn::Body, C::Series, u'a'});
    t.push_back(composed(fn::BarCounter, bar_lookup, u"單K計數器"));
    t.push_back({fn::LastBar, C::Word});
    t.push_back(composed(fn::BarIndex, bar_lookup, u"K線序號"));
    t.push_back(composed(fn::SetArrayCell, array_cell));
    t.push_back(composed(fn::Position, position));
    t.push_back(composed(fn::BarColour, bar_colour));
    t.push_back(composed(fn::BackgroundColour, background_colour));
    t.push_back(composed(fn::WriteTextFile, text_file, u"輸出文字檔"));

    // The indicator dialog's codes: each parameter is held to the member's limit.
    const auto indicator = [&](int code, const char16_t* title, std::vector<const char16_t*> boxes, int limit,
                               const char16_t* message, bool ema = false) {
        // A fresh member is built on each call and copied into the list, so fields set for one
        // indicator cannot leak into the next.
        CatalogueMember m{code, C::Indicator, u'a', title};
        // The boxes fill params from index 0 and param_count records how many are in use. The list
        // must not be longer than the member's params array, since no bound is tested here.
        for (size_t i = 0; i < boxes.size(); ++i) m.params[i] = {boxes[i], true};
        m.param_count = int(boxes.size());
        m.limit = limit;
        m.limit_message = message;
        m.ema = ema;
        // True as soon as there are two boxes: the three of the MACD give true, the single one of
        // the KD gives false.
        m.mixed = boxes.size() > 1;
        t.push_back(m);
    };
    // The message repeats the limit as text, so a changed limit needs a changed message too: 240
    // goes with k240 and 180 with k180 or the KD's own wording.
    const char16_t* k240 = u"K線數不可大於240!!";
    const char16_t* k180 = u"參數不可大於180!!";
    // Shared by the cross state and the histogram, which therefore ask for the same three
    // parameters in the same order.
    const std::vector<const char16_t*> macd{u"06MACD  ", u"06快速線   ", u"09慢速線"};
    indicator(fn::AverageCrossState, u"均線交叉狀態", {u"10快速線   ", u"20慢速線"}, 240, k240);
    indicator(fn::KdCrossState, u"KD交叉狀態", {u"09KD"}, 180, u"KD不可大於180!!");
    indicator(fn::MacdCrossState, u"MACD交叉狀態", macd, 180, k180);
    indicator(fn::MtmCrossState, u"MTM交叉狀態", {u"15mtm   ", u"10avg"}, 180, k180);
    t.push_back(composed(fn::Signal, signal));
    // The only indicator here that sets the ema flag; the others leave it at its default of false.
    indicator(fn::AverageStep, u"均線步差", {u"10K線數"}, 240, k240, true);
    indicator(fn::KdJ, u"KD_J", {u"09KD"}, 180, u"KD不可大於180!!");
    indicator(fn::MacdHistogram, u"MACD差柱", macd, 180, k180);
}

}  // namespace kavo
