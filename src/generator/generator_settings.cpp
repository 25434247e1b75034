/*
 * Supplies the values the generator window starts with, the texts its boxes offer and the checks
 * on what is typed into them. A period's box text is looked up in the period tables, and where a
 * letter or file number must come back, a miss falls to kUnlistedPeriod. The new-file values are
 * the loaded ones with the route switched, so a default changed in loaded_generator_settings
 * reaches both. Nothing here keeps state between calls.
 */
#include "generator/generator_settings.h"

#include "common/basic_number.h"
#include "strategy/program/periods.h"

#include <algorithm>

namespace kavo {

namespace {

// Cb_kind lists the minute periods, and a week or month file opened keeps its period; no settings
// file is a day's.
const Period* settings_file_period(const QString& period_text) {
    if (const Period* p = period_with_text(&Period::box_text, period_text, kMinutePeriods)) return p;
    return period_with_text(&Period::box_text, period_text, kDayWeekMonth.last<2>());
}

// What a text outside the list stands for.
constexpr const Period& kUnlistedPeriod = kMinutePeriods.front();

QStringList texts(std::initializer_list<const char16_t*> list) {
    QStringList out;
    for (const char16_t* t : list) out << QString::fromUtf16(t);
    return out;
}

// Sets the file names alone; the `sound` switches keep their default of off, so a name is present
// before a sound is ever turned on.
void set_sounds(GeneratorSettings& s, const QString& sound) {
    for (SideSettings* side : {&s.long_side, &s.short_side}) {
        side->entry.sound_file = sound;
        side->add_on.sound_file = sound;
        side->exit.sound_file = sound;
    }
}

}  // namespace

GeneratorSettings loaded_generator_settings(const QString& default_sound) {
    GeneratorSettings s;
    // The opening marks differ by side and so have no default in OpeningSettings; the exit mark is
    // the same for both and comes from ExitSettings.
    s.long_side.entry.mark = QStringLiteral("▲");
    s.long_side.add_on.mark = QStringLiteral("△");
    s.short_side.entry.mark = QStringLiteral("▼");
    s.short_side.add_on.mark = QStringLiteral("▽");
    set_sounds(s, default_sound);
    return s;
}

GeneratorSettings new_file_generator_settings(const QString& default_sound) {
    GeneratorSettings s = loaded_generator_settings(default_sound);
    s.general.system_route = true;
    return s;
}

QStringList generator_period_list() { return period_texts(kMinutePeriods, &Period::box_text); }

QStringList generator_product_list() { return texts({u"TX 台指期", u"TE 電子期", u"TF 金融期", u"MTX 小台指期"}); }

QStringList variable_list() {
    QStringList out;
    // The lower-case letter carries the meaning: reference_price_code picks the variable by the
    // second character, a to z.
    for (char16_t c = u'a'; c <= u'z'; ++c) out << QStringLiteral("V") + QChar(c);
    return out;
}

QStringList reference_price_list() { return texts({u"開盤價", u"收盤價", u"最高價", u"最低價"}) + variable_list(); }

QStringList mark_list() {
    return texts({u"多", u"空", u"利", u"損", u"↑", u"↓", u"▲", u"▼", u"△", u"▽", u"※", u"◎"});
}

QStringList scope_list() { return texts({u"任一筆單", u"平均成本"}); }

QStringList generator_time_list() {
    QStringList out;
    // Times are numbers, the hour times 100 plus the minutes: 800 + 50 gives 850, the first kept,
    // and 1300 + 45 gives 1345, the last. Minutes stop at 55, so no 860 arises.
    for (int h = 800; h <= 1300; h += 100) {
        for (int m = 0; m <= 55; m += 5) {
            const int t = h + m;
            if (t >= 850 && t <= 1345) out << QString::number(t);
        }
    }
    return out;
}

QStringList sound_file_list(const DriveMapper& drives, const QString& base_folder) {
    const Result<QStringList> names = drives.list_files(base_folder + QStringLiteral("\\wav"), QStringLiteral("*.wav"));
    // A failed listing becomes an empty list, which the caller cannot tell from a folder without
    // such files.
    return names ? *names : QStringList{};
}

bool passes_quantity_check(const QString& text) { return reads_as_number(text); }

bool passes_points_check(const QString& text) { return text.startsWith(u'V') || reads_as_number(text); }

QChar period_letter_of(const QString& period_text) {
    // Searches the minute periods alone, so "週線" gets the fallback's letter here although
    // period_file_number_of finds its own number.
    const Period* p = period_with_text(&Period::box_text, period_text, kMinutePeriods);
    return (p ? *p : kUnlistedPeriod).letter;
}

QString period_file_number_of(const QString& period_text) {
    const Period* p = settings_file_period(period_text);
    return QString::number((p ? *p : kUnlistedPeriod).file_number);
}

std::optional<QString> period_text_of_file_number(int number) {
    const Period* p = period_of_file_number(number);
    if (!p) return std::nullopt;
    return QString::fromUtf16(p->box_text);
}

}  // namespace kavo
