/*
 * Builds, once, the table that says for a function code which composer makes its token and what
 * its dialog is given. The rows written here come first, then the add_ functions of the other
 * ranges append theirs to the same vector. Only when the vector is complete is an array indexed by
 * code filled with pointers to its rows, so a lookup is a bounds check and one read. The rows must
 * stay where they are from then on.
 */
#include "catalogue/catalogue_members.h"

#include "strategy/program/function_codes.h"

#include <vector>

namespace kavo {

// Everything but the code, procedure, variant and title keeps its default, so rows sharing one
// procedure can be told apart only by code, variant and title.
CatalogueMember composed_member(int code, ComposeFn compose, int variant, const char16_t* title) {
    CatalogueMember m{code, Composer::Own, u'a', title};
    m.compose = compose;
    m.variant = variant;
    return m;
}

// The single slot is marked limited, so the limit and its message apply to it; mixed stays false,
// unlike in the rows of several parameters.
CatalogueMember indicator_member(int code, char16_t kind, const char16_t* title, const char16_t* slot, int limit,
                                 const char16_t* limit_message, bool offers_names, bool ema) {
    CatalogueMember m{code, Composer::Indicator, kind, title};
    m.params[0] = {slot, true};
    m.param_count = 1;
    m.limit = limit;
    m.limit_message = limit_message;
    m.offers_names = offers_names;
    m.ema = ema;
    return m;
}

namespace {

using C = Composer;

std::vector<CatalogueMember> build_members() {
    std::vector<CatalogueMember> t;
    // Takes in the whole run from Plus to Then, so a code added between them becomes a plain word
    // unless it is taken out here.
    for (int code = fn::Plus; code <= fn::Then; ++code) t.push_back({code, C::Word});
    t.push_back({fn::Goto, C::LineJump});
    t.push_back({fn::Exit, C::Word});
    t.push_back({fn::Show, C::ChartMark});
    t.push_back({fn::Number, C::Number});
    t.push_back({fn::Yes, C::Word});
    t.push_back({fn::No, C::Word});
    t.push_back({fn::Int, C::OneVariable});
    t.push_back({fn::Round, C::Round});
    t.push_back({fn::Print, C::Print});
    t.push_back({fn::Unused099, C::Nothing});

    // Bar series: the periods each offers.
    for (int code = fn::OpenPrice; code <= fn::LimitStateTwo; ++code) {
        // Gets its Institutional row after the loop; a Series row here would list the code twice.
        if (code == fn::InstitutionalRange) continue;
        const bool minutes = code <= fn::Volume;
        const bool months = code == fn::Turnover || (code >= fn::ForeignNet && code <= fn::DealerNet) ||
                            (code >= fn::ForeignOffset && code <= fn::DealerOffset);
        // The minutes test wins over the months test: a code up to Volume offers "a", and only the
        // later ones are split between "m" and "d".
        t.push_back({code, C::Series, minutes ? u'a' : months ? u'm' : u'd'});
    }
    t.push_back({fn::AccumulationChange, C::Series, u'd'});
    t.push_back({fn::AccumulationLevel, C::Series, u'd'});
    t.push_back({fn::InstitutionalRange, C::Institutional});

    t.push_back({fn::Max, C::Extremes});
    t.push_back({fn::Min, C::Extremes});
    t.push_back({fn::Abs, C::OneVariable});

    // The indicator dialog's codes.
    const auto one = [&](int code, char16_t kind, const char16_t* title, const char16_t* slot, int limit,
                         const char16_t* message, bool names = true, bool ema = false) {
        t.push_back(indicator_member(code, kind, title, slot, limit, message, names, ema));
    };
    // A row has room for four slots, so the list may hold no more than that; param_count follows
    // its length.
    const auto several = [&](int code, const char16_t* title, std::vector<IndicatorSlot> params, int limit,
                             const char16_t* message, bool ema = false) {
        CatalogueMember m{code, C::Indicator, u'a', title};
        for (size_t i = 0; i < params.size(); ++i) m.params[i] = params[i];
        m.param_count = int(params.size());
        m.limit = limit;
        m.limit_message = message;
        m.ema = ema;
        m.mixed = true;
        t.push_back(m);
    };
    const char16_t* k240 = u"K線數不可大於240!!";
    one(fn::AverageVolume, u'a', u"均量", u"10K線數", 180, u"K線數不可大於180!!");
    one(fn::AveragePrice, u'a', u"均價", u"10K線數", 240, k240, true, true);
    // A slot that another follows is padded to eight characters: "10快速線   " is the default 10,
    // three characters of label and three blanks. The last slot of a row goes unpadded.
    several(fn::AverageCross, u"均線交叉", {{u"10快速線   ", true}, {u"20慢速線", true}}, 240, k240, true);
    one(fn::VolumeLevel, u'a', u"成交量位階", u"80K線數", 240, k240);
    one(fn::DayTradeLevel, u'd', u"當沖量位階", u"80K線數", 240, k240);
    one(fn::ShortMove, u'd', u"短線漲跌幅", u"20K線數", 60, u"K線數不可大於60!!", false);
    one(fn::PriceLevel, u'a', u"股價位階", u"80K線數", 240, k240);
    one(fn::MarginLevel, u'd', u"融資位階", u"80K線數", 240, k240, false);
    one(fn::ShortLevel, u'd', u"融券位階", u"80K線數", 240, k240, false);
    one(fn::ForeignHoldingLevel, u'd', u"外資持股位階", u"80K線數", 240, k240, false);
    one(fn::KdK, u'a', u"KD_k", u"09KD", 180, u"KD不可大於180!!");
    one(fn::KdD, u'a', u"KD_d", u"09KD", 180, u"KD不可大於180!!");
    one(fn::KdCross, u'a', u"KD交叉", u"09KD", 180, u"KD不可大於180!!");

    const char16_t* k180 = u"參數不可大於180!!";
    const std::vector<IndicatorSlot> macd{{u"06MACD  ", true}, {u"06快速線   ", true}, {u"09慢速線", true}};
    several(fn::MacdFast, u"MACD快速線", macd, 180, k180);
    several(fn::MacdSlow, u"MACD慢速線", macd, 180, k180);
    several(fn::MacdCross, u"MACD交叉", macd, 180, k180);
    // 慢速線 is padded here, unlike in the shared macd list, because a fourth slot follows it. The 80
    // of the last slot is not held to 180.
    several(fn::MacdFastLevel, u"快速線位階",
            {{u"06MACD  ", true}, {u"06快速線   ", true}, {u"09慢速線   ", true}, {u"80K線數", false}}, 180, k180);
    const std::vector<IndicatorSlot> mtm{{u"15mtm   ", true}, {u"10avg", true}};
    several(fn::Mtm, u"MTM_mtm", mtm, 180, k180);
    several(fn::MtmAverage, u"MTM_avg", mtm, 180, k180);
    several(fn::MtmCross, u"MTM交叉", mtm, 180, k180);
    several(fn::MtmLevel, u"mtm位階", {{u"15mtm   ", true}, {u"10avg   ", true}, {u"80K線數", false}}, 180, k180);

    one(fn::Rsi, u'a', u"RSI", u"09RSI", 180, u"RSI不可大於180!!");
    one(fn::WRsi, u'a', u"wRSI", u"09RSI", 180, u"wRSI不可大於180!!");
    one(fn::Bias, u'a', u"BIAS", u"09BIAS", 180, u"BIAS不可大於180!!");
    one(fn::Psy, u'a', u"PSY", u"09PSY", 180, u"PSY不可大於180!!");
    one(fn::PlusDi, u'a', u"DMI_+DI", u"15DMI", 180, u"DMI不可大於180!!");
    one(fn::MinusDi, u'a', u"DMI_-DI", u"15DMI", 180, u"DMI不可大於180!!");
    one(fn::Adx, u'a', u"DMI_ADX", u"15DMI", 180, u"DMI不可大於180!!");
    const std::vector<IndicatorSlot> dmi{{u"15DMI   ", true}, {u"80K線數", false}};
    several(fn::PlusDiLevel, u"+DI位階", dmi, 180, k180);
    several(fn::MinusDiLevel, u"-DI位階", dmi, 180, k180);
    one(fn::Cci, u'a', u"CCI", u"09CCI", 180, u"CCI不可大於180!!");
    several(fn::CciLevel, u"CCI位階", {{u"09CCI   ", true}, {u"80K線數", false}}, 180, u"CCI不可大於180!!");
    several(fn::BiasLevel, u"BIAS位階", {{u"09BIAS  ", true}, {u"80K線數", false}}, 180, u"BIAS不可大於180!!");

    // The stop-and-reverse's own dialog asks its three parameters; its limits are its own.
    CatalogueMember sar{fn::SarCover, C::StopAndReverse, u'a', u"SAR回補價"};
    sar.param_count = 3;
    sar.limit_message = u"參數錯誤!!";
    t.push_back(sar);
    // push_back has stored a copy, so changing sar leaves the first row alone, and the count and
    // message carry over to the second.
    sar.code = fn::SarSell;
    sar.title = u"SAR賣出價";
    t.push_back(sar);

    add_statement_members(t);
    add_range_members(t);
    add_array_members(t);
    add_object_members(t);
    add_state_members(t);
    add_action_members(t);
    add_parameter_members(t);
    return t;
}

// members is declared before by_code and so is built first; the constructor body then finds the
// finished vector. The pointers lead into its elements: growing the vector or copying the struct
// would leave them pointing at the wrong place. A row's code must lie from 0 to 999, as the write
// is not checked, and of two rows with one code the later wins.
struct MemberIndex {
    std::vector<CatalogueMember> members = build_members();
    std::array<const CatalogueMember*, 1000> by_code{};
    MemberIndex() {
        for (const CatalogueMember& m : members) by_code[size_t(m.code)] = &m;
    }
};

}  // namespace

// The index is built on the first call and kept until the program ends, so the pointer returned
// stays valid. A code such as 1000 fails the bounds check, while one in range without a row finds
// the null that by_code starts with.
const CatalogueMember* catalogue_member(int code) {
    static const MemberIndex index;
    if (code < 0 || code >= int(index.by_code.size())) return nullptr;
    return index.by_code[size_t(code)];
}

}  // namespace kavo
