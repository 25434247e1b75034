#include "practice/practice_settings.h"

#include "common/basic_number.h"
#include "common/basic_text.h"
#include "common/roc_date.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <cmath>
#include <memory>

namespace kavo {

namespace {

constexpr int kFirstRandomYear = 90;

// "850" -> "0850"; nothing for a text that is no time of day.
std::optional<QString> clock_time(const QString& text) {
    const std::optional<int16_t> v = read_int16(text);
    if (!v || *v < 0 || *v / 100 > 23 || *v % 100 > 59) return std::nullopt;
    return QStringLiteral("%1").arg(int(*v), 4, 10, QChar(u'0'));
}

// The date box holds digits only: the letter form is for what is stored, not for typing.
std::optional<int> typed_date(const QString& text) {
    QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 7) return std::nullopt;
    for (QChar c : digits)
        if (!is_digit(c)) return std::nullopt;
    const int number = digits.toInt();
    if (!roc_date_from_number(number)) return std::nullopt;
    return number;
}

int today_number(const QDate& today) {
    const std::optional<RocDate> d = roc_from_gregorian(today);
    return d ? roc_date_number(*d) : 0;
}

// Product symbol and name out of the product entry, "TX5 台指期五分線".
void take_product(const QString& entry, QString& symbol, QString& name) {
    symbol = trim_spaces(entry.left(4)).toLower();
    name = trim_spaces(entry.mid(4, 10));
}

BoxRefusal bad_box(SettingsBox box) { return {box, QString::fromUtf16(kBadBoxMessage)}; }

}  // namespace

Fractions clock_fractions() {
    auto generator = std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    return [generator] { return generator->generateDouble(); };
}

std::optional<QString> letter_form(int roc_date) { return roc_date_text(roc_date); }

SettingsBoxes open_settings_boxes(PracticeSettings& settings, bool kept) {
    SettingsBoxes boxes;
    if (!kept) {
        settings = PracticeSettings{};
        return boxes;
    }
    if (settings.practice_date == QString::fromUtf16(kRandomDateMark)) {
        boxes.random_date = true;
    } else {
        // The box takes digits; a stored letter form shows as the date it names.
        const std::optional<int> number = roc_date_from_text(settings.practice_date);
        boxes.day = number ? QString::number(*number) : settings.practice_date;
    }
    boxes.time = settings.practice_time;
    boxes.pre_bars = QString::number(settings.practice_pre_bars);
    boxes.trade_bars = QString::number(settings.practice_trade_bars);
    boxes.max_lots = QString::number(settings.practice_max_lots);
    boxes.fee_points = QString::number(settings.practice_fee_points);
    boxes.think_secs = QString::number(settings.practice_think_secs);
    boxes.end_time = settings.practice_end_time;
    boxes.max_on = settings.practice_max_on;
    boxes.hide_dates = settings.practice_hide_dates;
    boxes.fee_on = settings.practice_fee_on;
    boxes.think_on = settings.practice_think_on;
    boxes.end_on = settings.practice_end_on;
    boxes.strategy_allowed = settings.practice_strategy_allowed;
    return boxes;
}

std::optional<BoxRefusal> check_day_box(const QString& day, const QDate& today) {
    const std::optional<int> number = typed_date(day);
    if (!number) return BoxRefusal{SettingsBox::Day, QString::fromUtf16(kBadDateMessage)};
    if (*number >= today_number(today)) return BoxRefusal{SettingsBox::Day, QString::fromUtf16(kFutureDateMessage)};
    return std::nullopt;
}

std::optional<BoxRefusal> check_time_box(const QString& time) {
    if (!clock_time(time)) return BoxRefusal{SettingsBox::Time, QString::fromUtf16(kBadTimeMessage)};
    return std::nullopt;
}

QString draw_random_date(const QDate& today, const Fractions& fractions) {
    const double r1 = fractions();
    const double r2 = fractions();
    const double r3 = fractions();
    int year = kFirstRandomYear + int(std::floor(r1 * double(today.year() - 2000)));
    const int month = 1 + int(std::floor(r2 * 12.0));
    const int day = 1 + int(std::floor(r3 * 30.0));
    if (year * 10000 + month * 100 + day >= today_number(today)) --year;

    // A day the month has, on a weekday: the scenario page has bars only for trading days.
    QDate drawn(gregorian_year(year), month, 1);
    drawn = drawn.addDays(std::min(day, drawn.daysInMonth()) - 1);
    if (drawn.dayOfWeek() > 5) drawn = drawn.addDays(5 - drawn.dayOfWeek());
    return roc_emmdd(drawn);
}

QStringList practice_limit_lines(const PracticeSettings& s) {
    QStringList lines;
    if (s.practice_max_on) lines << QStringLiteral("最大部位限制") + QString::number(s.practice_max_lots) + QStringLiteral("口");
    if (s.practice_fee_on) lines << QStringLiteral("每口交易扣除") + QString::number(s.practice_fee_points) + QStringLiteral("點手續費");
    if (s.practice_end_on) lines << QStringLiteral("固定於") + s.practice_end_time + QStringLiteral("分K時結束交易");
    if (s.practice_strategy_allowed) lines << QStringLiteral("可以執行交易策略檔");
    return lines;
}

TakenSettings take_settings_boxes(const SettingsBoxes& boxes, const QDate& today, const Fractions& fractions) {
    // Enter can press 確定 without the boxes losing the focus, so their own checks run here too.
    if (!boxes.random_date) {
        if (auto refused = check_day_box(boxes.day, today)) return {std::nullopt, refused};
    }
    if (auto refused = check_time_box(boxes.time)) return {std::nullopt, refused};

    PracticeSettings s;
    int date_number = 0;
    if (boxes.random_date) {
        date_number = *roc_date_from_text(draw_random_date(today, fractions));
        s.practice_random_date = true;
    } else {
        date_number = *typed_date(boxes.day);
    }
    s.practice_time = *clock_time(boxes.time);
    take_product(boxes.product, s.practice_prod, s.practice_prod_name);

    const std::optional<int32_t> pre = read_int32(boxes.pre_bars);
    if (!pre) return {std::nullopt, bad_box(SettingsBox::PreBars)};
    s.practice_pre_bars = *pre;
    const std::optional<int32_t> trade = read_int32(boxes.trade_bars);
    if (!trade) return {std::nullopt, bad_box(SettingsBox::TradeBars)};
    s.practice_trade_bars = *trade;

    s.practice_hide_dates = boxes.hide_dates;

    // Read also while its box is disabled, as the dialog always did.
    const std::optional<int16_t> secs = read_int16(boxes.think_secs);
    if (!secs) return {std::nullopt, bad_box(SettingsBox::ThinkSecs)};
    s.practice_think_on = boxes.think_on;
    s.practice_think_secs = *secs;

    s.practice_end_on = boxes.end_on;
    s.practice_end_time = boxes.end_time;
    // An end time that no bar time can equal would keep a switched-on end from ever happening.
    if (boxes.end_on && !clock_time(boxes.end_time)) return {std::nullopt, bad_box(SettingsBox::EndTime)};

    s.practice_strategy_allowed = boxes.strategy_allowed;
    s.practice_date = *letter_form(date_number);

    const std::optional<int16_t> lots = read_int16(boxes.max_lots);
    if (!lots) return {std::nullopt, bad_box(SettingsBox::MaxLots)};
    s.practice_max_on = boxes.max_on;
    s.practice_max_lots = *lots;

    if (boxes.fee_on) {
        const std::optional<int16_t> fee = read_int16(boxes.fee_points);
        if (!fee) return {std::nullopt, bad_box(SettingsBox::FeePoints)};
        s.practice_fee_on = true;
        s.practice_fee_points = *fee;
    }
    return {s, std::nullopt};
}

Result<PracticeSettings> settings_from_question(const ExamQuestion& q, const QDate& today,
                                                const Fractions& fractions) {
    const Error refused = fail(QString::fromUtf16(kBadBoxMessage), ErrorKind::InvalidArgument);
    const QString none = QStringLiteral("0");
    PracticeSettings s;

    std::optional<int> date;
    if (q.start_date == QString::fromUtf16(kRandomDateMark)) {
        date = roc_date_from_text(draw_random_date(today, fractions));
        s.practice_random_date = true;
    } else {
        date = roc_date_from_text(q.start_date);
    }
    if (!date) return refused;
    s.practice_date = *letter_form(*date);

    const std::optional<QString> start = clock_time(q.start_time);
    if (!start) return refused;
    s.practice_time = *start;

    take_product(q.product, s.practice_prod, s.practice_prod_name);

    const std::optional<int16_t> pre = read_int16(q.pre_bars);
    const std::optional<int16_t> trade = read_int16(q.trade_bars);
    if (!pre || !trade) return refused;
    s.practice_pre_bars = *pre;
    s.practice_trade_bars = *trade;

    if (q.max_lots == none) {
        s.practice_max_lots = 10;
    } else {
        const std::optional<int16_t> lots = read_int16(q.max_lots);
        if (!lots) return refused;
        s.practice_max_on = true;
        s.practice_max_lots = *lots;
    }

    s.practice_hide_dates = q.hide_dates != none;

    if (q.fee_points != none) {
        const std::optional<int16_t> fee = read_int16(q.fee_points);
        if (!fee) return refused;
        s.practice_fee_on = true;
        s.practice_fee_points = *fee;
    }

    if (q.think_secs == none) {
        s.practice_think_secs = 999;
    } else {
        const std::optional<int16_t> secs = read_int16(q.think_secs);
        if (!secs) return refused;
        s.practice_think_on = true;
        s.practice_think_secs = *secs;
    }

    if (q.end_time == QStringLiteral("9999")) {
        s.practice_end_time = QStringLiteral("1345");
    } else {
        const std::optional<QString> end = clock_time(q.end_time);
        if (!end) return refused;
        s.practice_end_on = true;
        s.practice_end_time = *end;
    }

    s.practice_strategy_allowed = q.strategy_allowed != none;
    return s;
}

}  // namespace kavo
