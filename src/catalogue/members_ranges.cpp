#include "catalogue/argument_helpers.h"
#include "catalogue/catalogue_call.h"
#include "catalogue/catalogue_members.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

#include <initializer_list>

namespace kavo {

namespace {

QChar ranges_first_char(const QString& text) { return text.isEmpty() ? QChar() : text.front(); }

// The level counts ticks from the close, as the dialog answers it: no bar position, no period.
std::optional<Token> compose_concentration(CatalogueCall& call, const CatalogueMember& m) {
    call.show(DialogId::Input11);
    const QString level = call.exchange().value1;
    if (level.isEmpty()) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::ConcentrationLevel{{u'0', u'A'}, level}));
}

// Two variables holding dates; the token keeps their letters only.
std::optional<Token> compose_bar_distance(CatalogueCall& call, const CatalogueMember& m) {
    call.show(DialogId::Input12);
    const DialogExchange& x = call.exchange();
    if (x.value1.isEmpty() || x.value2.isEmpty()) return std::nullopt;
    const payload::BarDistanceLetters p{{u'0', ranges_first_char(letter_of_period(x.value3))}, x.value1.back(), x.value2.back()};
    return call.encoded(payload::encode(m.code, p));
}

// One parameter held to the member's limit; a number, a variable or, where offered, a name.
CatalogueMember one_range(int code, char16_t kind, const char16_t* title, const char16_t* preset_slot, int limit,
                      const char16_t* message, bool names = true) {
    return indicator_member(code, kind, title, preset_slot, limit, message, names);
}

// The divergences sort their parameters in one loop, even the one of a single parameter: a text
// that is no number stops it with the loop's message.
CatalogueMember divergence_member(int code, const char16_t* title, std::initializer_list<const char16_t*> labelled) {
    CatalogueMember m{code, Composer::Indicator, u'a', title};
    for (const char16_t* s : labelled) m.params[size_t(m.param_count++)] = {s, true};
    m.limit = 180;
    m.limit_message = u"參數不可大於180!!";
    m.mixed = true;
    return m;
}

}  // namespace

void add_range_members(std::vector<CatalogueMember>& t) {
    const char16_t* k240 = u"K線數不可大於240!!";
    const char16_t* k180 = u"均線不可大於180!!";
    t.push_back(one_range(fn::RangeLow, u'a', u"區間最低價", u"22K線數", 240, k240));
    t.push_back(one_range(fn::RangeHigh, u'a', u"區間最高價", u"22K線數", 240, k240));
    t.push_back(one_range(fn::BollingerUpper, u'a', u"保歷加上限", u"20均線", 180, k180));
    t.push_back(one_range(fn::BollingerLower, u'a', u"保歷加下限", u"20均線", 180, k180));
    t.push_back(one_range(fn::BollingerWidth, u'a', u"保歷加寬度", u"20均線", 180, k180));
    t.push_back(one_range(fn::RangeMaxVolume, u'a', u"區間最大量", u"22K線數", 240, k240));
    t.push_back(one_range(fn::RangeAmplitude, u'a', u"區間震幅", u"10K線數", 240, k240));
    t.push_back(one_range(fn::WilliamsR, u'a', u"W%R", u"20W%R", 180, u"W%R不可大於180!!"));
    t.push_back(one_range(fn::RangeMinVolume, u'a', u"區間最小量", u"22K線數", 240, k240));
    // Their tokens carry no names.
    t.push_back(one_range(fn::RangeMaxDayTrade, u'a', u"區間最大當沖", u"22K線數", 240, k240, false));
    t.push_back(one_range(fn::RangeMaxAccumulation, u'd', u"區間最大進貨", u"80K線數", 240, k240, false));
    t.push_back(one_range(fn::RangeMaxDistribution, u'd', u"區間最大出貨", u"80K線數", 240, k240, false));

    const auto macd = {u"06MACD  ", u"06快速線   ", u"09慢速線"};
    t.push_back(divergence_member(fn::HighIndicatorDivergence, u"高檔指標背離", macd));
    t.push_back(divergence_member(fn::LowIndicatorDivergence, u"低檔指標背離", macd));
    t.push_back(divergence_member(fn::HighAverageDivergence, u"高檔均價背離", {u"09K線數"}));
    t.push_back(divergence_member(fn::LowAverageDivergence, u"低檔均價背離", {u"09K線數"}));

    // Bar series: the periods each offers; the series whose tokens carry no name offer none.
    const struct {
        int code;
        char16_t kind;
    } series[] = {
        {fn::BodyPercent, u'a'},         {fn::IndexChange, u'd'},        {fn::SwingHigh, u'm'},
        {fn::SwingLow, u'm'},            {fn::HighVolumeDivergence, u'a'}, {fn::LowVolumeDivergence, u'a'},
        {fn::ManipulationWarning, u'd'}, {fn::GapType, u'a'},            {fn::DayTradeRatio, u'd'},
        {fn::UpperShadowPercent, u'a'},  {fn::LowerShadowPercent, u'a'}, {fn::SkyEarth, u'a'},
        {fn::AccumulationVolume, u'd'},
    };
    for (const auto& s : series) t.push_back({s.code, Composer::Series, s.kind});

    // The results of the last range or level function: the code alone.
    for (int code : {fn::ScreeningDay, fn::RangeExtremeDate, fn::RangeSecond, fn::RangeSecondDate, fn::LevelMaxDate,
                     fn::LevelMinDate, fn::CrossType})
        t.push_back({code, Composer::Word});

    t.push_back(composed_member(fn::Concentration, compose_concentration));
    t.push_back(composed_member(fn::BarDistance, compose_bar_distance));
}

}  // namespace kavo
