#include "marketdata/quote_intake.h"

#include "common/basic_number.h"
#include "marketdata/quote_sources.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kavo {

namespace {

// The day of the month of the third Wednesday, by the weekday of the first (Qt: 1 Monday ... 7 Sunday).
int third_wednesday(const QDate& first) {
    static constexpr int kDay[] = {0, 17, 16, 15, 21, 20, 19, 18};
    return kDay[first.dayOfWeek()];
}

enum Product : int { kTx = 0, kTe, kTf, kMtx, kOtherProduct };

Product product_of(const QString& product) {
    if (product == u"TX") return kTx;
    if (product == u"TE") return kTe;
    if (product == u"TF") return kTf;
    if (product == u"MTX") return kMtx;
    return kOtherProduct;
}

FieldLink link(const QString& topic, const QString& item, LinkMode mode = LinkMode::Automatic) {
    return FieldLink{topic, item, mode};
}

// The price, volume and (when given) time items of a source, each its stem and a suffix.
void link_fields(IntakeLinks& links, const QString& topic, const QString& stem, const char16_t* price,
                 const char16_t* volume, const char16_t* time = nullptr, LinkMode mode = LinkMode::Automatic) {
    links[kPriceField] = link(topic, stem + QString::fromUtf16(price), mode);
    links[kVolumeField] = link(topic, stem + QString::fromUtf16(volume), mode);
    if (time) links[kTimeField] = link(topic, stem + QString::fromUtf16(time), mode);
}

// Basic's Mid on a view: characters from `start` (1-based), at most `count`, empty past the end.
QStringView mid(QStringView text, qsizetype start, qsizetype count) {
    const qsizetype from = start - 1;
    if (from >= text.size()) return {};
    return text.sliced(from, std::min(count, text.size() - from));
}

QStringView left(QStringView text, qsizetype count) { return text.first(std::min(count, text.size())); }

// The derived texts of a tick are a few characters: kept on the stack, as the intake runs every
// 50 ms all day.
class ShortText {
public:
    void append(QStringView more) { chars_.append(more.data(), more.size()); }
    void append(QChar c) { chars_.append(c); }
    void prepend(QChar c) { chars_.insert(chars_.begin(), c); }
    qsizetype size() const { return chars_.size(); }
    QStringView view() const { return QStringView(chars_.data(), chars_.size()); }

private:
    QVarLengthArray<QChar, 16> chars_;
};

Error unreadable(const char16_t* what) { return fail(QString::fromUtf16(what), ErrorKind::TypeMismatch); }

// Sources 1 and 12: the leading run of digits, points and commas, without the commas. Source 12
// also stops at a second point, so that "1,234.5.6" reads 1234.5 where source 1 fails.
std::optional<double> leading_number(QStringView text, bool stop_at_second_point) {
    ShortText kept;
    bool point_seen = false;
    for (QChar c : text) {
        if (c == u'.') {
            if (stop_at_second_point && point_seen) break;
            point_seen = true;
        } else if (c == u',') {
            continue;
        } else if (c < u'0' || c > u'9') {
            break;
        }
        kept.append(c);
    }
    if (kept.size() == 0) return 0.0;
    return read_number(kept.view());
}

// A price or volume beyond the single range is an overflow, as storing it was in the original;
// an infinity must not reach the bars.
Status store_single(double value, float& into, const char16_t* what) {
    const std::optional<float> f = checked_single(value);
    if (!f) return fail(QString::fromUtf16(what), ErrorKind::Overflow);
    into = *f;
    return {};
}

// The texts of one quote time that the source reads its slot, hour and minute from.
struct TimeTexts {
    ShortText derived;         // holds the normalised or joined text the views below may point into
    bool has_slot = false;
    QStringView slot;          // the hhmm text of the slot
    QStringView hour;
    QStringView minute;
    bool empty_reads_zero = false;   // sources 10 and 12 read a missing hour or minute as 0
    bool short_minute_zero = false;  // source 7: no minute in a text of fewer than 3 characters
};

// Sources 3 and 8: hhmmss from "hh:mm:ss", or from "h:mm:ss" with a leading 0.
void normalise_clock(QStringView text, ShortText& out) {
    if (text.size() == 8) {
        out.append(mid(text, 1, 2));
        out.append(mid(text, 4, 2));
        out.append(mid(text, 7, 2));
    } else {
        out.append(u'0');
        out.append(mid(text, 1, 1));
        out.append(mid(text, 3, 2));
        out.append(mid(text, 6, 2));
    }
}

Status time_texts(int source, QStringView text, TimeTexts& t) {
    switch (source) {
    case 0:
        t.has_slot = read_number(text).has_value();
        t.slot = left(text, 4);
        t.hour = mid(text, 1, 2);
        t.minute = mid(text, 3, 2);
        break;
    case 1:
        t.hour = mid(text, 1, 2);
        t.minute = mid(text, 4, 2);
        t.has_slot = read_number(t.hour).has_value();
        t.derived.append(t.hour);
        t.derived.append(t.minute);
        t.slot = t.derived.view();
        break;
    case 2:
    case 6:
    case 11:
    case kBrokerLibrarySource:
        t.slot = left(text, 4);
        t.has_slot = read_number(t.slot).has_value();
        t.hour = mid(text, 1, 2);
        t.minute = mid(text, 3, 2);
        t.short_minute_zero = source == kBrokerLibrarySource;
        break;
    case 3:
    case 8: {
        QStringView clock = source == 8 ? text.trimmed() : text;
        // Source 3's program wraps the clock in one character before and three after.
        if (source == 3 && clock.size() > 2) clock = clock.sliced(1, std::max<qsizetype>(clock.size() - 4, 0));
        normalise_clock(clock, t.derived);
        const QStringView normal = t.derived.view();
        t.slot = left(normal, 4);
        if (!read_number(t.slot)) return unreadable(u"The quote time cannot be read.");
        t.has_slot = true;
        t.hour = mid(normal, 1, 2);
        t.minute = mid(normal, 3, 2);
        break;
    }
    case 10:
    case kCustomDdeSource: {
        // Only the first four digits are ever read.
        for (QChar c : text.trimmed()) {
            if (c >= u'0' && c <= u'9' && t.derived.size() < 4) t.derived.append(c);
        }
        if (t.derived.size() == 0) return unreadable(u"The quote time has no digits.");
        if (source == kCustomDdeSource) {
            const std::optional<double> first_four = read_number(left(t.derived.view(), 4));
            if (first_four && *first_four > 2359) t.derived.prepend(u'0');
        }
        const QStringView digit_text = t.derived.view();
        t.has_slot = true;
        t.slot = left(digit_text, 4);
        t.hour = mid(digit_text, 1, 2);
        t.minute = mid(digit_text, 3, 2);
        t.empty_reads_zero = true;
        break;
    }
    default:
        return fail(QStringLiteral("The source has no quote intake."), ErrorKind::InvalidArgument);
    }
    return {};
}

std::optional<double> read_time_field(QStringView digits, bool empty_reads_zero) {
    if (digits.isEmpty() && empty_reads_zero) return 0.0;
    return read_number(digits);
}

}  // namespace

ContractMonth near_month_contract(const QDate& today) {
    int year = today.year();
    int month = today.month();
    if (today.day() > third_wednesday(QDate(year, month, 1))) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    ContractMonth contract;
    contract.year = year;
    contract.month = month;
    contract.letter = QChar(u'A' + (month - 1));
    contract.year_digit = QChar(u'0' + ((year % 10) + 10) % 10);
    return contract;
}

IntakeLinks intake_links(int source, const QString& product, const ContractMonth& contract,
                         const CustomDdeSource& custom) {
    IntakeLinks links{};
    if (source == kCustomDdeSource) {
        for (int f = 0; f < kIntakeFieldCount; ++f) {
            if (f == kTimeField && custom.items[f].isEmpty()) continue;
            links[f] = link(custom.topic, custom.items[f]);
        }
        return links;
    }
    const Product p = product_of(product);
    if (p == kOtherProduct) return links;
    const QString ly = QString(contract.letter) + contract.year_digit;
    switch (source) {
    case 0: {
        static constexpr const char16_t* kStem[] = {u"WTXM&", u"WTE&", u"WTF&", u"WMTM&"};
        const QString topic = QStringLiteral("MMSDDE|FUSA");
        const QString stem = QString::fromUtf16(kStem[p]);
        link_fields(links, topic, stem, u".125", u".404", u".143");
        break;
    }
    case 1: {
        static constexpr const char16_t* kStem[] = {u"TXF", u"EXF", u"FXF", u"MXF"};
        const QString topic = QStringLiteral("YES|DQ");
        const QString stem = QString::fromUtf16(kStem[p]) + ly;
        link_fields(links, topic, stem, u".Price", u".CumulativeVolume", u".Time");
        break;
    }
    case 2:
    case 6: {
        static constexpr const char16_t* kStem[] = {u"TXA", u"TEA", u"TFA", u"TMA"};
        const QString topic = source == 2 ? QStringLiteral("STTrade|DSC") : QStringLiteral("STTRADE|DSC");
        const QString stem = QString::fromUtf16(kStem[p]);
        link_fields(links, topic, stem, u".PRICE", u".TOTAL_VOLUME");
        break;
    }
    case 3: {
        static constexpr const char16_t* kStem[] = {u"TXF", u"EXF", u"FXF", u"MXF"};
        const QString topic = QStringLiteral("DDEEXCEL|FUTURE") + QString::fromUtf16(kStem[p]) + ly;
        link_fields(links, topic, QString(), u"市價", u"累計交易量", u"時間", LinkMode::Manual);
        break;
    }
    case 8: {
        static constexpr const char16_t* kStem[] = {u"TIM,FITX,", u"TIM,FITE,", u"TIM,FITF,", u"TIM,FIMTX,"};
        const QString topic = QStringLiteral("MyOption|Stock");
        const QString stem = QString::fromUtf16(kStem[p]) + contract.year_digit + u',' + QString::number(contract.month);
        link_fields(links, topic, stem, u",N,0@Price", u",N,0@CumulativeVolume", u",N,0@Time");
        break;
    }
    case 10: {
        static constexpr const char16_t* kStem[] = {u"FITX999999_", u"FITE999999_", u"FITF999999_", u"FIMTX999999_"};
        const QString topic = QStringLiteral("OfficeQuote|TW");
        const QString stem = QString::fromUtf16(kStem[p]);
        link_fields(links, topic, stem, u"16", u"19", u"3");
        break;
    }
    case 11: {
        static constexpr const char16_t* kStem[] = {u"TXF", u"EXF", u"FXF", u"MXF"};
        const QString topic = QStringLiteral("CATDDE|FUTOPT<FO>") + QString::fromUtf16(kStem[p]) + ly + QStringLiteral("     ");
        link_fields(links, topic, QString(), u"CurPrice", u"Volume");
        break;
    }
    default:
        break;
    }
    return links;
}

bool requests_time(int source, const CustomDdeSource& custom) {
    switch (source) {
    case 0:
    case 1:
    case 3:
    case 8:
    case 10:
        return true;
    case kCustomDdeSource:
        return !custom.items[kTimeField].isEmpty();
    default:
        return false;
    }
}

Status fold_quote(int source, const std::array<QString, kIntakeFieldCount>& fields, IntakeState& state,
                  SlotBarTable& bars, const SlotOfMinuteTable& slot_of_minute) {
    if (!has_intake(source))
        return fail(QStringLiteral("The source has no quote intake."), ErrorKind::InvalidArgument);

    // Step 5: price and cumulative volume.
    std::optional<double> read_price;
    std::optional<double> read_volume;
    if (source == 1 || source == kCustomDdeSource) {
        const bool stop = source == kCustomDdeSource;
        read_price = leading_number(fields[kPriceField], stop);
        if (!read_price) return unreadable(u"The price cannot be read.");
        read_volume = leading_number(fields[kVolumeField], stop);
        if (!read_volume) return unreadable(u"The volume cannot be read.");
    } else {
        read_price = read_number(fields[kPriceField]);
        read_volume = read_number(fields[kVolumeField]);
        // The other sources take a quote whose texts are no numbers as no quote.
        if (!read_price || !read_volume) read_price = read_volume = 0.0;
    }
    float price = 0;
    float volume = 0;
    if (Status s = store_single(*read_price, price, u"The price is too large."); !s) return s;
    if (Status s = store_single(*read_volume, volume, u"The volume is too large."); !s) return s;
    const bool moved = volume > 0 && volume != state.last_volume;

    // Step 6: the quote time's slot, written whether or not the quote is folded.
    const QString& time_text = fields[kTimeField];
    TimeTexts t;
    if (Status s = time_texts(source, time_text, t); !s) return s;
    int slot = 1;
    if (t.has_slot) {
        const std::optional<double> hhmm = read_number(t.slot);
        if (!hhmm) return unreadable(u"The quote time cannot be read.");
        const std::optional<int16_t> index = to_int16(*hhmm);
        if (!index || *index < 0 || *index > 2400)
            return fail(QStringLiteral("The quote time is outside the day."), ErrorKind::Subscript);
        if (slot_of_minute[*index] > 0) slot = slot_of_minute[*index];
    }
    bars.current_slot = int16_t(slot);

    // Step 7: the fold. "0" is the time field before any quote time came.
    if (!(price > 10) || !moved || time_text == u"0") return {};
    const std::optional<double> hh = read_time_field(t.hour, t.empty_reads_zero);
    std::optional<double> mm;
    if (t.short_minute_zero && time_text.size() < 3) mm = 0.0;
    else mm = read_time_field(t.minute, t.empty_reads_zero);
    if (!hh || !mm) return unreadable(u"The hour and minute of the quote time cannot be read.");
    const double m = (basic_int(*mm / 5) + 1) * 5;
    const double end = m == 60 ? (*hh + 1) * 100 : *hh * 100 + m;
    if (!(end <= 1345)) return {};

    const int h = slot;
    const float p = price;
    const float v = volume;
    bars(h, kSlotTime) = to_single(end);
    if (bars(h, kSlotOpen) != 0) {
        if (p > bars(h, kSlotHigh)) bars(h, kSlotHigh) = p;
        if (p < bars(h, kSlotLow) && p > 0) bars(h, kSlotLow) = p;
        bars(h, kSlotClose) = p;
        bars(h, kSlotChange) = to_single(double(bars(h, kSlotClose)) - bars(h - 1, kSlotClose));
        bars(h, kSlotDayVolume) = v;
        if (bars(h - 1, kSlotDayVolume) == 0)
            bars(h - 1, kSlotDayVolume) = to_single(double(v) - bars(h, kSlotVolume));
        // The 10 is added on purpose, so that bar volumes agree with the charts users already keep.
        bars(h, kSlotVolume) =
            to_single(double(bars(h, kSlotDayVolume)) - bars(h - 1, kSlotDayVolume) + 10);
        state.last_price = p;
    } else {
        const bool taken = end == 850 || std::fabs(double(p) - state.last_price) <= 15 ||
                           (state.last_price == 0 && p != state.rejected_price);
        if (taken) {
            bars(h, kSlotOpen) = p;
            bars(h, kSlotHigh) = p;
            bars(h, kSlotLow) = p;
            bars(h, kSlotClose) = p;
            bars(h, kSlotChange) = 0;
            bars(h, kSlotDayVolume) = v;
            if (bars(h - 1, kSlotDayVolume) == 0)
                bars(h - 1, kSlotDayVolume) = to_single(double(v) - bars(h, kSlotVolume));
            bars(h, kSlotVolume) = to_single(double(bars(h, kSlotDayVolume)) - bars(h - 1, kSlotDayVolume));
        } else {
            state.last_price = 0;
            state.rejected_price = p;
        }
    }
    state.last_volume = v;
    return {};
}

}  // namespace kavo
