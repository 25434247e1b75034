/*
 * Turns the stored rows of one pane into label texts, colours and visibility for the bar being
 * read. The bar is mapped to a row through the row count of the pane's first column and held to at
 * least 1, because an arrow also reads the row before. A switch on the indicator then fills the
 * pairs through small helpers that name the outputs and format them. Nothing is written back to
 * the store or the bars.
 */
#include "chart/pane_readout.h"

#include "chart/chart_colours.h"
#include "common/basic_number.h"

#include <algorithm>
#include <cmath>

namespace kavo {

namespace {

constexpr uint32_t kDarkRed = chart_rgb(128, 0, 0);
constexpr uint32_t kOrange = chart_rgb(255, 100, 25);

// The outputs of one pane at its row and at the row before, for values and their arrows.
struct PaneRows {
    const PaneValues& values;
    int pane;
    int row;

    // Outputs count from 1. Pane 1 has its outputs 1 to 3 in columns 3 to 5 and its fourth in
    // column 10, so a fourth output never runs into the next pane's columns.
    int column(int output) const { return output == 4 ? 9 + pane : 3 * pane + output - 1; }
    float at(int output, int r) const { return values.at(column(output), r); }
    QString fixed(int output) const { return fixed_of([&](int r) { return at(output, r); }); }
    // A value computed from the outputs is compared with the same computation a row earlier.
    template <class F>
    QString fixed_of(F value) const {
        // The row must be at least 1: the arrow evaluates the same function at row - 1, and row 0
        // is the lowest the paints fill.
        const float v = value(row);
        return readout_fixed(v) + trend_arrow(v, value(row - 1));
    }
    QString difference() const {
        return fixed_of([&](int r) { return to_single(double(at(1, r)) - double(at(2, r))); });
    }
};

}  // namespace

QString readout_fixed(float value) { return format_number(double(value), QStringLiteral("##0.00")); }

// The unrounded values are compared, so rows that print alike can still differ: 50.001 after
// 50.004 shows 50.00 with a down arrow. A NaN on either side fails both tests and gives no arrow.
QString trend_arrow(float value, float before) {
    if (value > before) return QStringLiteral("↑");
    if (value < before) return QStringLiteral("↓");
    return QString();
}

PaneReadout pane_readout(int pane, int indicator, const std::array<int16_t, 3>& params, const PaneValues& values,
                         const BarTable* bars, int bar, int last_bar) {
    PaneReadout out;
    if (bar < 1) return out;
    out.changed = true;
    auto& pairs = out.pairs;
    pairs[1].name_colour = kDarkRed;
    // A bar before the first filled row reads row 1; the paint keeps the last row at 850 or below.
    const int row = std::clamp(readout_row(values.row_count(3 * pane), bar, last_bar), 1, kPaneLastRow);
    // With 120 rows and last bar 500, bar 498 reads row 118; bar 370 would give -10 and reads row
    // 1.
    const PaneRows rows{values, pane, row};
    const QString n = QString::number(params[0]), m = QString::number(params[1]);

    auto visible = [&](std::initializer_list<int> shown, std::initializer_list<int> hidden) {
        for (const int k : shown) pairs[size_t(k - 1)].visible = true;
        for (const int k : hidden) pairs[size_t(k - 1)].visible = false;
    };
    // Name, colour and value are all set here, so an empty QString blanks the label, where a
    // property never set would leave the old text.
    auto pair = [&](int k, const QString& name, uint32_t colour, const QString& value) {
        ReadoutPair& p = pairs[size_t(k - 1)];
        p.name = name;
        p.name_colour = colour;
        p.value = value;
    };
    // The first three outputs with their own names in red, green and a third colour.
    auto three = [&](const QString& a, const QString& b, const QString& c, uint32_t third, const QString& third_value) {
        visible({2, 3}, {4});
        pair(1, a, kRed, rows.fixed(1));
        pair(2, b, kDarkGreen, rows.fixed(2));
        pair(3, c, third, third_value);
    };
    auto single = [&](const QString& name) {
        visible({}, {2, 3, 4});
        pair(1, name, kOrange, rows.fixed(1));
    };
    auto second_period = [&](const QString& prefix) {
        visible(params[1] > 0 ? std::initializer_list<int>{2} : std::initializer_list<int>{}, {3, 4});
        pair(1, prefix + n, kOrange, rows.fixed(1));
        // Blanked first so that both early returns below leave no text of another period or row
        // behind.
        pair(2, QString(), chart_rgb(0, 128, 255), QString());
        if (params[1] < 1) return;
        // The second period counts its own rows and has no row before its first.
        const int r2 = readout_row(values.row_count(3 * pane + 1), bar, last_bar);
        if (r2 < 1) return;
        const PaneRows second{values, pane, std::min(r2, kPaneLastRow)};
        pairs[1].name = prefix + m;
        pairs[1].value = second.fixed(2);
    };

    pairs[0].visible = true;
    switch (indicator) {
        case kPaneVolume: {
            visible({2}, {3, 4});
            // The volume is that of the bar itself, whatever row the average is read at.
            const bool stored = bars && bar <= bars->capacity();
            pair(1, QStringLiteral("成交量"), kDarkRed, stored ? single_text((*bars)(bar, kBarVolume)) : QString());
            pair(2, QStringLiteral("均量") + n, chart_rgb(255, 100, 24), single_text(to_single(std::floor(double(rows.at(1, row))))));
            break;
        }
        case kPaneKd: {
            // The KD paint keeps its raw percentage in the third column and never stores J, so J
            // is worked out here as the paint draws it: K 70 and D 60 give 90.
            const QString j = rows.fixed_of([&](int r) { return to_single(3.0 * rows.at(1, r) - 2.0 * rows.at(2, r)); });
            three(QStringLiteral("K") + n + QStringLiteral("值"), QStringLiteral("D") + n + QStringLiteral("值"), QStringLiteral("J") + n + QStringLiteral("值"), chart_rgb(255, 128, 64), j);
            break;
        }
        case kPaneMacd:
            three(QStringLiteral("DIF"), QStringLiteral("Macd") + n, QStringLiteral("D-M"), chart_rgb(255, 128, 64), rows.difference());
            break;
        case kPaneRsi:
            second_period(QStringLiteral("RSI"));
            break;
        case kPaneWrsi:
            second_period(QStringLiteral("wRSI"));
            break;
        case kPaneWr:
            single(QStringLiteral("W%R") + n);
            break;
        case kPaneBias:
            single(QStringLiteral("BIAS") + n);
            break;
        case kPaneMtm:
            three(QStringLiteral("MTM") + n, QStringLiteral("Avg") + m, QStringLiteral("M-A"), chart_rgb(255, 128, 64), rows.difference());
            break;
        case kPaneObv:
            single(QStringLiteral("OBV"));
            break;
        case kPanePsy:
            single(QStringLiteral("PSY") + n);
            break;
        case kPaneDmi:
            visible({2, 3, 4}, {});
            pair(1, QStringLiteral("+DI") + n, kRed, rows.fixed(1));
            pair(2, QStringLiteral("-DI") + n, kDarkGreen, rows.fixed(2));
            pair(3, QStringLiteral("ADX") + n, chart_rgb(128, 128, 255), rows.fixed(3));
            pair(4, QStringLiteral("ADXR") + n, chart_rgb(0, 0, 255), rows.fixed(4));
            break;
        case kPaneVk:
            // VK's paint stores its J line in the third column, so it is read like any other
            // output.
            three(QStringLiteral("VK") + n, QStringLiteral("VD") + n, QStringLiteral("J") + n, chart_rgb(0, 0, 255), rows.fixed(3));
            break;
        case kPaneCci:
            single(QStringLiteral("CCI") + n);
            break;
        case kPaneProgram:
            out.program = true;
            for (ReadoutPair& p : pairs) p.visible = false;
            break;
        default:
            break;
    }
    return out;
}

}  // namespace kavo
