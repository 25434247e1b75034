/*
 * Checks the way of a quote from its link to a five-minute bar. intake_links turns source, product
 * and contract month into a topic and item for price, volume and time. fold_quote reads the three
 * texts, picks the slot from the time and updates that slot's row in a SlotBarTable. IntakeState
 * carries the last volume and the prices of the jump filter from one quote to the next, so the
 * result depends on the order of the ticks. Texts that cannot be read give a failed Status.
 */
#include "marketdata/quote_intake.h"

#include "support/slot_of_minute_table.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

namespace {

using kavo::ContractMonth;
using kavo::CustomDdeSource;
using kavo::IntakeLinks;
using kavo::IntakeState;
using kavo::LinkMode;
using kavo::SlotBarTable;

// A month's contract holds through its third Wednesday, which falls between the 15th and the 21st,
// and the next one starts the day after. The cases cover each weekday a month can begin on: with
// the first on a Sunday the Wednesdays are the 4th, 11th and 18th, so the 19th gives March.
// Letters run from A for January to L for December, and December moves on to January of the next
// year.
TEST(NearMonthContract, MovesOnAfterTheThirdWednesday) {
    struct Case {
        QDate today;
        int year, month;
        char16_t letter, digit;
    };
    const Case cases[] = {
        {QDate(2026, 2, 18), 2026, 2, u'B', u'6'},   // the first a Sunday: the 18th
        {QDate(2026, 2, 19), 2026, 3, u'C', u'6'},
        {QDate(2026, 6, 17), 2026, 6, u'F', u'6'},   // Monday: the 17th
        {QDate(2026, 6, 18), 2026, 7, u'G', u'6'},
        {QDate(2026, 12, 16), 2026, 12, u'L', u'6'}, // Tuesday: the 16th
        {QDate(2026, 12, 17), 2027, 1, u'A', u'7'},
        {QDate(2026, 4, 15), 2026, 4, u'D', u'6'},   // Wednesday: the 15th
        {QDate(2026, 4, 16), 2026, 5, u'E', u'6'},
        {QDate(2026, 10, 21), 2026, 10, u'J', u'6'}, // Thursday: the 21st
        {QDate(2026, 10, 22), 2026, 11, u'K', u'6'},
        {QDate(2026, 5, 20), 2026, 5, u'E', u'6'},   // Friday: the 20th
        {QDate(2026, 5, 21), 2026, 6, u'F', u'6'},
        {QDate(2026, 8, 19), 2026, 8, u'H', u'6'},   // Saturday: the 19th
        {QDate(2026, 8, 20), 2026, 9, u'I', u'6'},
        {QDate(2026, 1, 1), 2026, 1, u'A', u'6'},
        {QDate(2029, 12, 20), 2030, 1, u'A', u'0'},  // the year digit goes from 9 to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const ContractMonth contract = kavo::near_month_contract(c.today);
        EXPECT_EQ(contract.year, c.year);
        EXPECT_EQ(contract.month, c.month);
        EXPECT_EQ(contract.letter, QChar(c.letter));
        EXPECT_EQ(contract.year_digit, QChar(c.digit));
    }
}

struct LinkRow {
    int source;
    const char* product;
    const char* topic;
    const char* items[3];  // price, volume, time; nullptr: not linked
    LinkMode mode;
};

TEST(IntakeLinks, TopicsAndItemsPerSourceAndProduct) {
    const ContractMonth january{2027, 1, u'A', u'7'};
    const LinkMode a = LinkMode::Automatic;
    // Sources put the contract in different places: 1 writes letter and year digit into the item,
    // 3 and 11 into the topic, 2 and 6 use the letter alone, 8 takes year digit and month as
    // numbers, 0 and 10 take nothing. Texts are compared exactly, so the blanks that end source
    // 11's topics count.
    const LinkRow rows[] = {
        {0, "TX", "MMSDDE|FUSA", {"WTXM&.125", "WTXM&.404", "WTXM&.143"}, a},
        {0, "TE", "MMSDDE|FUSA", {"WTE&.125", "WTE&.404", "WTE&.143"}, a},
        {0, "TF", "MMSDDE|FUSA", {"WTF&.125", "WTF&.404", "WTF&.143"}, a},
        {0, "MTX", "MMSDDE|FUSA", {"WMTM&.125", "WMTM&.404", "WMTM&.143"}, a},
        {1, "TX", "YES|DQ", {"TXFA7.Price", "TXFA7.CumulativeVolume", "TXFA7.Time"}, a},
        {1, "TE", "YES|DQ", {"EXFA7.Price", "EXFA7.CumulativeVolume", "EXFA7.Time"}, a},
        {1, "TF", "YES|DQ", {"FXFA7.Price", "FXFA7.CumulativeVolume", "FXFA7.Time"}, a},
        {1, "MTX", "YES|DQ", {"MXFA7.Price", "MXFA7.CumulativeVolume", "MXFA7.Time"}, a},
        {2, "TX", "STTrade|DSC", {"TXA.PRICE", "TXA.TOTAL_VOLUME", nullptr}, a},
        {2, "TE", "STTrade|DSC", {"TEA.PRICE", "TEA.TOTAL_VOLUME", nullptr}, a},
        {2, "TF", "STTrade|DSC", {"TFA.PRICE", "TFA.TOTAL_VOLUME", nullptr}, a},
        {2, "MTX", "STTrade|DSC", {"TMA.PRICE", "TMA.TOTAL_VOLUME", nullptr}, a},
        {3, "TX", "DDEEXCEL|FUTURETXFA7", {"市價", "累計交易量", "時間"}, LinkMode::Manual},
        {3, "TE", "DDEEXCEL|FUTUREEXFA7", {"市價", "累計交易量", "時間"}, LinkMode::Manual},
        {3, "TF", "DDEEXCEL|FUTUREFXFA7", {"市價", "累計交易量", "時間"}, LinkMode::Manual},
        {3, "MTX", "DDEEXCEL|FUTUREMXFA7", {"市價", "累計交易量", "時間"}, LinkMode::Manual},
        {6, "TX", "STTRADE|DSC", {"TXA.PRICE", "TXA.TOTAL_VOLUME", nullptr}, a},
        {6, "TE", "STTRADE|DSC", {"TEA.PRICE", "TEA.TOTAL_VOLUME", nullptr}, a},
        {6, "TF", "STTRADE|DSC", {"TFA.PRICE", "TFA.TOTAL_VOLUME", nullptr}, a},
        {6, "MTX", "STTRADE|DSC", {"TMA.PRICE", "TMA.TOTAL_VOLUME", nullptr}, a},
        {8, "TX", "MyOption|Stock", {"TIM,FITX,7,1,N,0@Price", "TIM,FITX,7,1,N,0@CumulativeVolume", "TIM,FITX,7,1,N,0@Time"}, a},
        {8, "TE", "MyOption|Stock", {"TIM,FITE,7,1,N,0@Price", "TIM,FITE,7,1,N,0@CumulativeVolume", "TIM,FITE,7,1,N,0@Time"}, a},
        {8, "TF", "MyOption|Stock", {"TIM,FITF,7,1,N,0@Price", "TIM,FITF,7,1,N,0@CumulativeVolume", "TIM,FITF,7,1,N,0@Time"}, a},
        {8, "MTX", "MyOption|Stock", {"TIM,FIMTX,7,1,N,0@Price", "TIM,FIMTX,7,1,N,0@CumulativeVolume", "TIM,FIMTX,7,1,N,0@Time"}, a},
        {10, "TX", "OfficeQuote|TW", {"FITX999999_16", "FITX999999_19", "FITX999999_3"}, a},
        {10, "TE", "OfficeQuote|TW", {"FITE999999_16", "FITE999999_19", "FITE999999_3"}, a},
        {10, "TF", "OfficeQuote|TW", {"FITF999999_16", "FITF999999_19", "FITF999999_3"}, a},
        {10, "MTX", "OfficeQuote|TW", {"FIMTX999999_16", "FIMTX999999_19", "FIMTX999999_3"}, a},
        {11, "TX", "CATDDE|FUTOPT<FO>TXFA7     ", {"CurPrice", "Volume", nullptr}, a},
        {11, "TE", "CATDDE|FUTOPT<FO>EXFA7     ", {"CurPrice", "Volume", nullptr}, a},
        {11, "TF", "CATDDE|FUTOPT<FO>FXFA7     ", {"CurPrice", "Volume", nullptr}, a},
        {11, "MTX", "CATDDE|FUTOPT<FO>MXFA7     ", {"CurPrice", "Volume", nullptr}, a},
    };
    for (const LinkRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.source << " " << row.product);
        const IntakeLinks links = kavo::intake_links(row.source, QString::fromUtf8(row.product), january);
        for (int f = 0; f < kavo::kIntakeFieldCount; ++f) {
            SCOPED_TRACE(f);
            // For a field without a link only the mode is fixed; its topic and item are left open.
            if (row.items[f]) {
                EXPECT_EQ(links[f].topic, QString::fromUtf8(row.topic));
                EXPECT_EQ(links[f].item, QString::fromUtf8(row.items[f]));
                EXPECT_EQ(links[f].mode, row.mode);
            } else {
                EXPECT_EQ(links[f].mode, LinkMode::None);
            }
        }
    }
}

TEST(IntakeLinks, ContractMonthAsANumberAndTheUnlinked) {
    // A two-digit month is written whole, the letter and year digit follow the contract.
    const ContractMonth november{2026, 11, u'K', u'6'};
    EXPECT_EQ(kavo::intake_links(8, QStringLiteral("TX"), november)[kavo::kPriceField].item,
              QStringLiteral("TIM,FITX,6,11,N,0@Price"));
    EXPECT_EQ(kavo::intake_links(1, QStringLiteral("MTX"), november)[kavo::kTimeField].item,
              QStringLiteral("MXFK6.Time"));

    // No links for other products from the programs, nor ever from the library or the pages.
    const struct {
        int source;
        const char* product;
    } none[] = {{0, "GTF"}, {1, "tx"}, {3, "STF"}, {11, "TXO"}, {7, "TX"}, {4, "TX"}, {9, "TX"}, {13, "TX"}};
    // Products are matched with their case: source 1 links TX but not tx.
    for (const auto& c : none) {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.product);
        for (const kavo::FieldLink& link : kavo::intake_links(c.source, QString::fromUtf8(c.product), november))
            EXPECT_EQ(link.mode, LinkMode::None);
    }
}

TEST(IntakeLinks, UserDefinedSourceWhateverTheProduct) {
    const CustomDdeSource custom{QStringLiteral("KAVOQ|QUOTE"),
                                 {QStringLiteral("TX.price"), QStringLiteral("TX.total_volume"), QStringLiteral("TX.clock")}};
    // The contract month is passed empty, as topic and items come from custom unchanged.
    const IntakeLinks links = kavo::intake_links(kavo::kCustomDdeSource, QStringLiteral("GTF"), {}, custom);
    for (int f = 0; f < kavo::kIntakeFieldCount; ++f) {
        EXPECT_EQ(links[f].topic, custom.topic);
        EXPECT_EQ(links[f].item, custom.items[f]);
        EXPECT_EQ(links[f].mode, LinkMode::Automatic);
    }
    EXPECT_TRUE(kavo::requests_time(kavo::kCustomDdeSource, custom));

    CustomDdeSource no_clock = custom;
    // An empty item unlinks that field alone: the price stays linked, and requests_time turns
    // false as there is no time to ask for.
    no_clock.items[kavo::kTimeField].clear();
    const IntakeLinks without = kavo::intake_links(kavo::kCustomDdeSource, QStringLiteral("TX"), {}, no_clock);
    EXPECT_EQ(without[kavo::kPriceField].mode, LinkMode::Automatic);
    EXPECT_EQ(without[kavo::kTimeField].mode, LinkMode::None);
    EXPECT_FALSE(kavo::requests_time(kavo::kCustomDdeSource, no_clock));
}

TEST(IntakeLinks, WhichSourcesAskTheTimeAfresh) {
    for (int source = 0; source < 16; ++source) {
        SCOPED_TRACE(source);
        // Sources 2, 6 and 11 are not among them; they have no time item in the table of links
        // above.
        const bool asks = source == 0 || source == 1 || source == 3 || source == 8 || source == 10;
        EXPECT_EQ(kavo::requests_time(source), asks);
    }
}

const kavo::SlotOfMinuteTable& slot_of_minute() { return kavo::testing::slot_of_minute_table(); }

using Row = SlotBarTable::Row;

// googletest builds a new fixture for each TEST_F, so table and state start fresh there and then
// carry over from tick to tick. Tests whose cases must not affect each other reset both in their
// loop.
class QuoteFold : public testing::Test {
protected:
    kavo::Status tick(int source, const char* price, const char* volume, const char* time) {
        const std::array<QString, kavo::kIntakeFieldCount> fields{QString::fromUtf8(price), QString::fromUtf8(volume),
                                                                  QString::fromUtf8(time)};
        return kavo::fold_quote(source, fields, state, table, slot_of_minute());
    }
    // A failed ASSERT leaves this helper but not the calling test, so the checks after it still
    // run and may fail as well.
    void ok(int source, const char* price, const char* volume, const char* time) {
        const kavo::Status s = tick(source, price, volume, time);
        ASSERT_TRUE(s.ok()) << s.error().toStdString();
    }
    // Compares all rows, row 0 included, to show that a tick wrote nowhere. current_slot is not
    // part of it and may differ.
    void expect_rows_equal(const SlotBarTable& a, const SlotBarTable& b) {
        for (int r = 0; r < kavo::kSlotRowCount; ++r) EXPECT_EQ(a.row(r), b.row(r)) << "row " << r;
    }

    SlotBarTable table;
    IntakeState state;
};

// Slots last five minutes and count from 1 at midnight: 08:45 gives 8 * 12 + 45 / 5 + 1 = 106,
// whose bar ends at 850. A row holds end time, open, high, low, close, change, bar volume and
// cumulative volume. From the second quote on, the change is taken against the close of the row
// before: 17010 - 16990 = 20.
TEST_F(QuoteFold, SlotOpensThenCountsFromCumulativeVolumes) {
    table(105, kavo::kSlotClose) = 16990;  // the close carried ahead of the slot
    ok(0, "17000", "1000", "084512");
    EXPECT_EQ(table.current_slot, 106);
    // A single quote: change 0, and the row before back-filled so the bar volume starts at 0.
    EXPECT_EQ(table.row(106), (Row{850, 17000, 17000, 17000, 17000, 0, 0, 1000}));
    EXPECT_EQ(table(105, kavo::kSlotDayVolume), 1000);
    EXPECT_EQ(state.last_volume, 1000);
    EXPECT_EQ(state.last_price, 0);  // a first quote does not arm the filter

    ok(0, "17010", "1005", "084730");
    EXPECT_EQ(table.row(106), (Row{850, 17000, 17010, 17000, 17010, 20, 15, 1005}));
    EXPECT_EQ(state.last_price, 17010);
    ok(0, "16995.5", "1012", "084959");
    EXPECT_EQ(table.row(106), (Row{850, 17000, 17010, 16995.5f, 16995.5f, 5.5f, 22, 1012}));
    // The back-filled value is set by the slot's first quote and must stay put while later quotes
    // arrive.
    EXPECT_EQ(table(105, kavo::kSlotDayVolume), 1000);

    // hh:55 to hh:59 ends at the next full hour.
    ok(0, "17001", "1020", "085700");
    // 08:57 gives 8 * 12 + 57 / 5 + 1 = 108, and the end carries into the hour: 900, not 860.
    EXPECT_EQ(table.current_slot, 108);
    EXPECT_EQ(table.row(108), (Row{900, 17001, 17001, 17001, 17001, 0, 0, 1020}));
    ok(0, "17002", "1021", "095959");
    EXPECT_EQ(table.row(120)[kavo::kSlotTime], 1000);
}

TEST_F(QuoteFold, SeededSlotGoesOnFromItsDownloadedVolume) {
    // The pages leave column 7 at 0; the first quote derives the row before's from the bar volume.
    table(106, kavo::kSlotOpen) = 17000;
    table(106, kavo::kSlotHigh) = 17020;
    table(106, kavo::kSlotLow) = 16980;
    table(106, kavo::kSlotClose) = 17005;
    table(106, kavo::kSlotVolume) = 300;
    table(105, kavo::kSlotClose) = 16990;
    // The slot already has an open, so the quote extends it: the high rises from 17020 to 17030,
    // the low stays at 16980 and the change is 17030 - 16990 = 40. The row before gets 5000 - 300
    // = 4700. As the slot was open, this quote also arms the filter.
    ok(0, "17030", "5000", "084800");
    EXPECT_EQ(table.row(106), (Row{850, 17000, 17030, 16980, 17030, 40, 310, 5000}));
    EXPECT_EQ(table(105, kavo::kSlotDayVolume), 4700);
    EXPECT_EQ(state.last_price, 17030);
}

// The first quote of a slot is held against last_price and refused when more than 15 away. A
// refusal sets last_price to 0, which turns that comparison off, and keeps the price in
// rejected_price, so the same price is refused again while another one opens the slot. The steps
// build on each other and must run in this order.
TEST_F(QuoteFold, JumpFilterOnFirstQuotesOfASlot) {
    state.last_price = 17000;
    struct Step {
        const char* price;
        const char* volume;
        const char* time;
        float open;  // of the quote's slot after the tick
        float last_price, rejected_price;
    };
    const Step steps[] = {
        {"17015", "10", "090100", 17015, 17000, 0},    // 15 away: taken, the filter's price stays
        {"16984.5", "11", "090500", 0, 0, 16984.5f},   // 15.5 away: rejected, the filter disarmed
        {"16984.5", "12", "090600", 0, 0, 16984.5f},   // the rejected price again
        {"16990", "13", "090700", 16990, 0, 16984.5f}, // any other price opens it
        {"16991", "14", "090800", 16990, 16991, 16984.5f},  // armed again by an open slot
        {"17100", "15", "091000", 0, 0, 17100},        // far away: rejected
        {"17100", "16", "094500", 0, 0, 17100},        // the same price in another slot too
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        ok(0, s.price, s.volume, s.time);
        EXPECT_EQ(table(table.current_slot, kavo::kSlotOpen), s.open);
        EXPECT_EQ(state.last_price, s.last_price);
        EXPECT_EQ(state.rejected_price, s.rejected_price);
        // The volume is remembered even from a refused quote, which is why each step brings a
        // higher one: a repeated volume would count as unmoved.
        EXPECT_EQ(state.last_volume, QString::fromUtf8(s.volume).toFloat());
    }
    // A rejected quote still writes its bar end and leaves the rest of the row alone.
    EXPECT_EQ(table.row(118), (Row{950, 0, 0, 0, 0, 0, 0, 0}));
}

// The filter is passed over for the bar ending at 850: 17000 opens it although last_price is 1000
// away. 08:50:00 already belongs to slot 107, where 17500 is refused.
TEST_F(QuoteFold, BarEndingAt850TakesAnyFirstPrice) {
    state.last_price = 16000;
    state.last_volume = 900;
    ok(0, "17000", "1000", "084500");
    EXPECT_EQ(table(106, kavo::kSlotOpen), 17000);
    ok(0, "17500", "1001", "085000");  // the next bar is filtered again
    EXPECT_EQ(table(107, kavo::kSlotOpen), 0);
    EXPECT_EQ(state.rejected_price, 17500);
}

// The bar ending at 1345 is the last one folded. 13:44:59 is still in slot 13 * 12 + 44 / 5 + 1 =
// 165; a second later the slot moves to 166, but rows and last_volume stay, and the tick still
// succeeds.
TEST_F(QuoteFold, DayEndsWithTheBarOf1345) {
    ok(0, "17000", "100", "134459");
    EXPECT_EQ(table.current_slot, 165);
    EXPECT_EQ(table.row(165), (Row{1345, 17000, 17000, 17000, 17000, 0, 0, 100}));

    const SlotBarTable before = table;
    ok(0, "17001", "101", "134500");
    EXPECT_EQ(table.current_slot, 166);
    EXPECT_EQ(state.last_volume, 100);
    expect_rows_equal(table, before);

    // No lower bound: the night and the early morning fold like the day.
    ok(0, "17002", "102", "001230");
    // 00:12 gives slot 12 / 5 + 1 = 3, and its end, 00:15, is stored as the number 15.
    EXPECT_EQ(table.row(3), (Row{15, 17002, 17002, 17002, 17002, 0, 0, 102}));
    ok(0, "17003", "103", "031000");
    EXPECT_EQ(table.row(39)[kavo::kSlotTime], 315);
    ok(0, "17004", "104", "235500");  // ends at 2400
    EXPECT_EQ(table.current_slot, 288);
    // An end of 2400 lies after 1345, so the slot moves but the quote is not folded.
    EXPECT_EQ(table.row(288)[kavo::kSlotOpen], 0);
}

// To be folded, a quote needs a price above 10 and a volume that is neither 0 nor the last one.
// Otherwise the slot still follows the time, while last_volume stays at 500, so the next quote is
// held against the last folded one.
TEST_F(QuoteFold, UnmovedQuotesOnlyMoveTheSlot) {
    ok(0, "17000", "500", "090000");
    const SlotBarTable before = table;
    const struct {
        int source;
        const char* price;
        const char* volume;
        const char* time;
        int slot;
    } cases[] = {
        {0, "17010", "500", "091000", 111},   // the volume of the last quote
        {0, "17010", "0", "092000", 113},     // no volume
        {0, "10", "600", "093000", 115},      // a price of 10
        {0, "abc", "600", "094000", 117},     // unreadable texts read as 0
        {0, "17010", "", "095000", 119},
        {7, "17010", "600", "0", 1},          // the time field before any quote time
        {0, "17010", "500", "", 1},           // no time gives the first slot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        ok(c.source, c.price, c.volume, c.time);
        EXPECT_EQ(table.current_slot, c.slot);
        EXPECT_EQ(state.last_volume, 500);
        expect_rows_equal(table, before);
    }
}

// Each case is the first quote of an empty table, so the four prices equal p and the cumulative
// volume is v. Source 1 drops the commas and stops at the first character that cannot belong to
// the number, so "12 34" reads as 12. Source 12 also stops at a second point, where source 1
// fails.
TEST_F(QuoteFold, EachSourceReadsItsTexts) {
    const struct {
        int source;
        const char* price;
        const char* volume;
        const char* time;
        float p, v;
        int slot;
        float end;
    } cases[] = {
        {0, "17000", "1234", "084512", 17000, 1234, 106, 850},
        {1, "17,000.5", "1,234abc", "08:47:05", 17000.5f, 1234, 106, 850},
        {1, "17000 ", "12 34", "13:44:59", 17000, 12, 165, 1345},
        {2, " 17000 ", "1234", "090130", 17000, 1234, 109, 905},
        {6, "17000.25", "1234", "101500", 17000.25f, 1234, 124, 1020},
        {11, "17000", "1234", "131000", 17000, 1234, 159, 1315},
        {7, "17000", "1234", "090530", 17000, 1234, 110, 910},
        {7, "17000", "1234", "9", 17000, 1234, 2, 905},            // minute 0 under 3 characters
        {3, "17000", "1234", " 9:05:30.00", 17000, 1234, 110, 910},  // h:mm:ss gets its 0
        {3, "17000", "1234", "T13:44:59.00", 17000, 1234, 165, 1345},
        {8, "17000", "1234", "  9:05:30 ", 17000, 1234, 110, 910},
        {8, "17000", "1234", "13:40:00", 17000, 1234, 165, 1345},
        {10, "17000", "1234", " 09:05:30 ", 17000, 1234, 110, 910},
        {12, "17,000.5.25", "1,234", "93015", 17000.5f, 1234, 115, 935},  // a morning time without its 0
        {12, "17000", "1234", "09:30:15", 17000, 1234, 115, 935},
        {12, "17000", "1234", "2359", 17000, 1234, 288, 2400},  // 2359 keeps its digits; too late to fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.time);
        // Nearly all cases have the volume 1234, so without a fresh state they would count as
        // unmoved quotes and write no row.
        table = SlotBarTable{};
        state = IntakeState{};
        ok(c.source, c.price, c.volume, c.time);
        EXPECT_EQ(table.current_slot, c.slot);
        if (c.end <= 1345) {
            EXPECT_EQ(table.row(c.slot), (Row{c.end, c.p, c.p, c.p, c.p, 0, 0, c.v}));
        } else {
            // A bar past 1345 does not even get its end time, unlike one whose first price the
            // jump filter refused.
            EXPECT_EQ(table.row(c.slot), Row{});
        }
    }
}

// Cases with a volume of 0 show that these sources check the time even when there is nothing to
// fold. Source 10 joins 9:05:30 to 9053, outside 0 to 2400, while source 8 reads a time of that
// shape. A single float ends near 3.4e38, so 1e39 is an error.
TEST_F(QuoteFold, UnreadableTextsStopTheIntake) {
    const struct {
        int source;
        const char* price;
        const char* volume;
        const char* time;
    } cases[] = {
        {1, "17,000.5.25", "1234", "09:30:15"},  // a second point
        {1, "17000", "12.3.4", "09:30:15"},
        {1, ".", "1234", "09:30:15"},
        {1, "17000", "1234", "09:3x:15"},        // hour read, the joined hhmm not
        {10, "17000", "1234", "--:--:--"},       // no digit, even without a moved quote
        {12, "17000", "0", "abc"},
        {3, "17000", "0", "Xab:cd:efghi"},       // no number after normalising
        {8, "17000", "0", "ab:cd:ef"},
        {0, "17000", "0", "250000"},             // hhmm outside 0 to 2400
        {2, "17000", "0", "-10000"},
        {10, "17000", "0", "9:05:30"},           // 9053: source 10 adds no leading 0
        {2, "17000", "1234", "ab"},              // no hour or minute for a moved quote
        {1, "17000", "1234", "08"},
        {4, "17000", "1234", "090000"},          // a server page source has no intake
        {0, "1e39", "1234", "090000"},           // beyond the single range: no infinity in the bars
        {6, "17000", "1e39", "090000"},
        {1, "999999999999999999999999999999999999999", "1234", "09:00:00"},
        {12, "17000", "1,000,000,000,000,000,000,000,000,000,000,000,000,000", "0900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.price << " " << c.volume << " " << c.time);
        table = SlotBarTable{};
        // The open in the current row is a marker that a failed tick must leave alone. last_volume
        // must stay at 0 too, or a readable quote with the same volume would then pass for
        // unmoved.
        table(5, kavo::kSlotOpen) = 17000;
        table.current_slot = 5;
        state = IntakeState{};
        EXPECT_FALSE(tick(c.source, c.price, c.volume, c.time).ok());
        EXPECT_EQ(table.row(5)[kavo::kSlotOpen], 17000);
        EXPECT_EQ(state.last_volume, 0);
    }
}

TEST_F(QuoteFold, UnreadableClockOnlyMattersForAFoldedQuote) {
    // Sources that read hour and minute only when folding: the slot moves to 1, nothing fails.
    ok(2, "17000", "0", "ab");
    EXPECT_EQ(table.current_slot, 1);
    // The text 08 is taken as 00:08, slot 8 / 5 + 1 = 2. A price of 9 is not folded, so hour and
    // minute are not needed; with 17000 the same text fails in the test above.
    ok(1, "9", "1234", "08");
    EXPECT_EQ(table.current_slot, 2);
}

// 990000 gives the hhmm 9900, above 2400, and is refused before anything moves: the slot stays at
// 106 and the volume 1001 is not remembered.
TEST_F(QuoteFold, FailedTickKeepsWhatWasWritten) {
    ok(0, "17000", "1000", "084512");
    const SlotBarTable before = table;
    EXPECT_FALSE(tick(0, "17010", "1001", "990000").ok());
    EXPECT_EQ(table.current_slot, 106);
    expect_rows_equal(table, before);
    EXPECT_EQ(state.last_volume, 1000);
}

}  // namespace
