// The members 254-282: system parameters, history values, information functions, and the outputs,
// orders and position actions. Each shows its dialog once; an empty first answer is the Cancel.

#include "catalogue/catalogue_members.h"

#include "catalogue/argument_helpers.h"
#include "catalogue/catalogue_call.h"
#include "common/basic_number.h"
#include "dialogs/dialog_table.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

namespace kavo {

namespace {
// Unity builds put the member files in one unit: these names stay this file's.
namespace actions {

using C = Composer;

// What a dialog offers besides its own items.
enum class Offer {
    // Both preset and value1 go in empty.
    nothing,
    declared,     // the declared names in dialog_value1
    numeric,      // the numeric variables' names in dialog_preset and the declared names in dialog_value1
    all_names,    // the same with the text variables
    placeholder,  // the declared names in dialog_preset behind the "變數1" the dialog skips
    redeclared,   // the same, of the lines where a name may be declared again
};

// Shows the dialog; false when it was cancelled.
bool ask(CatalogueCall& call, DialogId id, Offer offer = Offer::nothing, const QString& title = {}) {
    DialogExchange& x = call.exchange();
    x.title = title;
    // The exchange is shared by all the dialogs, so names or answers left by an earlier one must
    // not pass for this one's offer. The title is overwritten for the same reason.
    x.preset.clear();
    x.value1.clear();
    switch (offer) {
    case Offer::nothing: break;
    case Offer::declared: x.value1 = call.user_variables(); break;
    case Offer::numeric:
        x.preset = numeric_variable_list(call.captions());
        x.value1 = call.user_variables();
        break;
    case Offer::all_names:
        x.preset = variable_list(call.captions());
        x.value1 = call.user_variables();
        break;
    case Offer::placeholder:
        // With the declared names A and B the preset reads "變數1/A/B"; with none it is "變數1" alone.
        x.preset = (QStringList{QStringLiteral("變數1")} + user_variable_names(call.lines())).join(u'/');
        break;
    case Offer::redeclared:
        x.preset = (QStringList{QStringLiteral("變數1")} + user_variable_names(call.redeclaring_lines())).join(u'/');
        break;
    }
    call.show(id);
    // value1 works both ways: it may take the declared names in, and after the dialog it holds the
    // first answer. The result of show is not used, so a dialog asked through here has to leave
    // value1 empty on Cancel and filled on OK, even if its other answers matter more.
    return !x.value1.isEmpty();
}

// ---- Outputs, orders and position actions

// The dialog lists the variables' names of its title before the declared ones.
std::optional<Token> debug(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input59, Offer::placeholder, variable_list(call.captions()))) return std::nullopt;
    // The label goes into the token as answered; only the item is looked up against the captions.
    const DialogExchange& x = call.exchange();
    return call.encoded(
        payload::encode(payload::Debug<>{.label = x.params[1], .item = picked_by_letter(call.captions(), x.params[2])}));
}

std::optional<Token> command_file(CatalogueCall& call, const CatalogueMember& m) {
    if (!ask(call, DialogId::Input60)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    // The last field is true only when value3 is exactly 單次; another answer, an empty one
    // included, gives false.
    return call.encoded(payload::encode(
        m.code, payload::CommandTemplate{x.value1, stored_path(x.value2), x.value3 == QStringLiteral("單次")}));
}

std::optional<Token> show_row(CatalogueCall& call, const CatalogueMember&) {
    // The one dialog here asked with the text variables as well as the numeric ones. Only x and
    // text are looked up against the captions afterwards; pane, row, name and colour go in as
    // answered.
    if (!ask(call, DialogId::Input63, Offer::all_names)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    const PaletteCaptions& captions = call.captions();
    return call.encoded(payload::encode(payload::ShowRow<>{.pane = x.params[1],
                                                           .row = x.params[2],
                                                           .name = x.params[3],
                                                           .x = variable_by_letter(captions, x.params[4]),
                                                           .text = variable_by_letter(captions, x.params[5]),
                                                           .colour = x.params[6],
                                                           .last_bar_only = x.value2}));
}

// The arguments of each row that hold a value, not a choice.
std::optional<Token> trigger(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input64, Offer::numeric)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    using T = payload::Trigger<>;
    // Indexed by the kind the dialog answers in value1. For kind "2", first and third are looked
    // up as variables and second stays as answered; for kind "0" only third is looked up. A new
    // kind that holds a value needs a row here, in the same order, or its variable would reach the
    // token untranslated.
    static const std::vector<QString T::*> kValues[] = {{&T::third}, {&T::second}, {&T::first, &T::third}, {&T::second}};
    // The fields start as the raw answers, and the loop below overwrites in place those the table
    // names.
    T trigger{.kind = x.value1, .first = x.params[1], .second = x.params[2], .third = x.params[3]};
    // toInt gives 0 for text that is no number, so such a kind takes the first row. A negative
    // kind, or one of 4 and above, is outside the table: nothing is looked up and the answers go
    // to the encoder unchanged.
    const qsizetype row = x.value1.toInt();
    if (row >= 0 && row < qsizetype(std::size(kValues))) {
        for (QString T::*value : kValues[row]) trigger.*value = variable_by_letter(call.captions(), trigger.*value);
    }
    return call.encoded(payload::encode(trigger));
}

// The dialog asks for nine digits; the catalogue's own floor is lower.
constexpr int kShortestMobile = 7;

std::optional<Token> send_sms(CatalogueCall& call, const CatalogueMember&) {
    // The result of ask can be left aside: a cancelled dialog leaves value1 empty, and its size of
    // 0 fails the length test below.
    ask(call, DialogId::Input65);
    const DialogExchange& x = call.exchange();
    // An entry of six characters ends the call here and one of seven goes on, provided it reads as
    // a number. The message and the mode are not looked at before the encoder.
    if (x.value1.size() < kShortestMobile || !reads_as_number(x.value1)) return std::nullopt;
    return call.encoded(payload::encode(payload::SendSms<>{.mobile = x.value1, .message = x.value2, .mode = x.value3}));
}

std::optional<Token> order(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input66, Offer::numeric)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    const PaletteCaptions& captions = call.captions();
    // Price and final position may be variables and are looked up against the captions; product,
    // market and day trade are carried as answered.
    return call.encoded(payload::encode(payload::Order<>{.product = x.value1,
                                                         .price = variable_by_letter(captions, x.params[1]),
                                                         .market = x.params[2],
                                                         .final_position = variable_by_letter(captions, x.params[3]),
                                                         .day_trade = x.params[4]}));
}

std::optional<Token> price_marker(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input72, Offer::numeric)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    // price_text and price are separate answers: the first goes in as it stands, and only the
    // second may name a variable.
    return call.encoded(payload::encode(payload::PriceMarker<>{.style = x.params[1],
                                                               .line = x.params[2],
                                                               .price_text = x.params[3],
                                                               .colour = x.params[4],
                                                               .price = variable_by_letter(call.captions(), x.params[5])}));
}

// The colour stands before the command-file flag in the token, not where the dialog answers it.
std::optional<Token> position_change(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input76, Offer::numeric)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    const PaletteCaptions& captions = call.captions();
    // Designated initialisers have to follow the order in which the payload declares its fields,
    // which is why params[8] comes between params[3] and params[4]. Match an answer to its field
    // by index and not by its place in this list. The id is looked up as a variable too, and both
    // file names pass through stored_path.
    return call.encoded(payload::encode(payload::PositionChange<>{.id = variable_by_letter(captions, x.value1),
                                                                  .action = x.value2,
                                                                  .quantity = variable_by_letter(captions, x.params[1]),
                                                                  .price = variable_by_letter(captions, x.params[2]),
                                                                  .mark = x.params[3],
                                                                  .colour = x.params[8],
                                                                  .command = x.params[4],
                                                                  .command_file = stored_path(x.params[5]),
                                                                  .sound = x.params[6],
                                                                  .sound_file = stored_path(x.params[7])}));
}

std::optional<Token> block_start(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input77)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    // The id cannot be empty here, since ask would have ended the call; the caption can be, and is
    // left to the encoder.
    return call.encoded(payload::encode(payload::BlockStart<>{.id = x.value1, .caption = x.value2}));
}

// ---- System parameters, history values and information functions

// 系統參數, 目前商品, 共用資訊: the dialog's one answer.
std::optional<Token> one_answer(CatalogueCall& call, const CatalogueMember& m) {
    // The variant of these rows is the number of their dialog, stored as an int in add_members and
    // turned back here. A row using this procedure must therefore give one, as the default 0 would
    // be taken for a dialog too.
    if (!ask(call, DialogId(m.variant))) return std::nullopt;
    // FreeText serves several codes, so the row's code is passed along to tell their tokens apart.
    return call.encoded(payload::encode(m.code, payload::FreeText{call.exchange().value1}));
}

std::optional<Token> history_quote(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input58)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    // The bar position and the period are answered in the dialog's words and turned into their
    // codes here; time and item are carried as answered.
    return call.encoded(payload::encode(payload::HistoryQuote<>{.days_back = offset_code_of_position(x.value1),
                                                                .letter = letter_of_period(x.value2),
                                                                .time = x.value3,
                                                                .item = x.value4}));
}

std::optional<Token> history_variable(CatalogueCall& call, const CatalogueMember& m) {
    // The names go in through preset, so value1 starts empty and holds nothing but the answer
    // afterwards.
    if (!ask(call, DialogId::Input61, Offer::placeholder)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    return call.encoded(payload::encode(m.code, payload::HistoryRef{x.value1, x.value2}));
}

// The parameter as the dialog answered it.
std::optional<Token> array_statistic(CatalogueCall& call, const CatalogueMember& m) {
    // Shared by the mean, EMA and standard deviation rows: the title tells the user which one is
    // asked, and m.code tells the token.
    if (!ask(call, DialogId::Input62, Offer::nothing, QString::fromUtf16(m.title))) return std::nullopt;
    const DialogExchange& x = call.exchange();
    return call.encoded(payload::encode(m.code, payload::ArrayRangeValue{payload::range_array_text(x.value1),
                                                                         payload::range_cell_text(x.value2),
                                                                         payload::range_cell_text(x.value3), x.value4}));
}

std::optional<Token> day_quote(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input67)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    return call.encoded(payload::encode(payload::DayQuote<>{.days_back = offset_code_of_position(x.value1), .item = x.value2}));
}

std::optional<Token> named_variable(CatalogueCall& call, const CatalogueMember& m) {
    // The names come from the redeclaring lines alone, so one declared only in the other lines is
    // not offered.
    if (!ask(call, DialogId::Input68, Offer::redeclared)) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::NamedVariable{call.exchange().value1}));
}

// The bar position leads the list: its offset character and, for a declared one, the name.
std::optional<Token> imported(CatalogueCall& call, const CatalogueMember&) {
    // Two answers are needed here, so the test below stands in for the result of ask: an empty
    // value1 is the Cancel, and an empty topic gives no token either.
    ask(call, DialogId::Input69, Offer::declared);
    const DialogExchange& x = call.exchange();
    if (x.value1.isEmpty() || x.value2.isEmpty()) return std::nullopt;
    QString position = offset_code_of_position(x.value1);
    // A "#" alone would not say which variable holds the position, so the name follows it: the
    // answer without its last character. With such an answer "abcX" the position becomes "#abc".
    if (position == u"#") position += x.value1.chopped(1);
    // "|" parts the tokens of a line; the readers take "=" for it.
    QString topic = x.value2;
    topic.replace(u'|', u'=');
    return call.encoded(
        payload::encode(payload::Imported<>{.bars_back = position, .topic = topic, .item = x.value3, .caption = x.value4}));
}

// The line's number stands where a period letter would.
std::optional<Token> drawn_line(CatalogueCall& call, const CatalogueMember& m) {
    if (!ask(call, DialogId::Input71, Offer::declared)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    // Has to come before back() below, which needs at least one character.
    if (x.value2.isEmpty()) return std::nullopt;
    // Only the first character of the offset code and the last of value2 are kept: an answer
    // ending in "3" gives the letter '3'. Taking [0] relies on the code not being empty.
    payload::BarSeriesNamed p{{offset_code_of_position(x.value1)[0], x.value2.back()}, {}};
    // The name is again the answer without its last character, but here it has a field of its own
    // instead of being joined to the "#". For other offsets it stays empty.
    if (p.head.offset == u'#') p.name = x.value1.chopped(1);
    return call.encoded(payload::encode(m.code, p));
}

std::optional<Token> wave_point(CatalogueCall& call, const CatalogueMember&) {
    if (!ask(call, DialogId::Input80, Offer::numeric)) return std::nullopt;
    const DialogExchange& x = call.exchange();
    const PaletteCaptions& captions = call.captions();
    // Wave and neighbourhood may be variables and are looked up; side and item go in as answered,
    // and the period becomes its letter.
    return call.encoded(payload::encode(payload::WavePoint<>{.side = x.value1,
                                                             .wave = variable_by_letter(captions, x.params[1]),
                                                             .neighbourhood = variable_by_letter(captions, x.params[2]),
                                                             .item = x.params[3],
                                                             .letter = letter_of_period(x.params[4])}));
}

CatalogueMember composed(int code, ComposeFn compose, int variant = 0, const char16_t* title = nullptr) {
    return composed_member(code, compose, variant, title);
}

// The order of the rows is free, because they are found by code, but a code should stand here
// once: a second row would hide the first. Rows that share a procedure differ by variant, as the
// one_answer rows do, or by title, as the array statistics do.
void add_members(std::vector<CatalogueMember>& t) {
    t.push_back(composed(fn::SystemParameter, one_answer, int(DialogId::Input57)));
    t.push_back({fn::InitialBar, C::Word});
    t.push_back(composed(fn::HistoryQuote, history_quote));
    t.push_back({fn::TurningPoint, C::Series, u'5', u"迴峰羅盤一號"});
    t.push_back(composed(fn::Debug, debug));
    t.push_back(composed(fn::CommandFile, command_file));
    t.push_back(composed(fn::HistoryVariable, history_variable));
    t.push_back(composed(fn::ArrayMean, array_statistic, 0, u"陣列均值"));

    // Takes the same default of 15 and limit of 180 as the other single DMI rows, and through the
    // defaults of indicator_member it offers names but no EMA box.
    t.push_back(indicator_member(fn::Adxr, u'a', u"DMI_ADXR", u"15DMI", 180, u"DMI不可大於180!!"));

    t.push_back(composed(fn::ArrayEma, array_statistic, 0, u"陣列EMA"));
    t.push_back(composed(fn::ArrayStdDev, array_statistic, 0, u"陣列標準差"));
    t.push_back(composed(fn::ShowRow, show_row));
    t.push_back(composed(fn::Trigger, trigger));
    t.push_back(composed(fn::SendSms, send_sms));
    t.push_back(composed(fn::Order, order));
    t.push_back(composed(fn::DayQuote, day_quote));
    t.push_back(composed(fn::Named, named_variable));
    t.push_back({fn::SettlementDay, C::Word});
    t.push_back(composed(fn::Imported, imported));
    t.push_back(composed(fn::DrawnLine, drawn_line));
    t.push_back({fn::Obv, C::Series, u'a', u"OBV指標"});
    t.push_back(composed(fn::PriceMarker, price_marker));
    t.push_back(composed(fn::PositionChange, position_change));
    t.push_back(composed(fn::BlockStart, block_start));
    t.push_back({fn::BlockEnd, C::Word});
    t.push_back(composed(fn::CurrentProduct, one_answer, int(DialogId::Input78)));
    t.push_back({fn::RangeExtremeDistance, C::Word});
    t.push_back(composed(fn::SharedInfo, one_answer, int(DialogId::Input79)));
    t.push_back(composed(fn::WavePoint, wave_point));
}

}  // namespace actions
}  // namespace

// The one function here that other files can call. The actions:: prefix picks this file's
// add_members even when several member files are built as one unit.
void add_action_members(std::vector<CatalogueMember>& t) { actions::add_members(t); }

}  // namespace kavo
