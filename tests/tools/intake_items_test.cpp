/*
 * Checks the texts offered to the intake sources from both ends: how each source's field is
 * written, and whether the links of each source lead to exactly the items served. served()
 * collects the items into a map, and the tests look up each link in it by the same key. The found
 * texts are then folded with fold_quote or compared with intake_field_text. The feed's clock moves
 * only through at(), so items and quotes read after it describe the same moment.
 */
#include "kavo-quote-server/intake_items.h"

#include "feed_fixture.h"
#include "support/slot_of_minute_table.h"

#include <map>
#include <set>

namespace {

using kavo::FeedQuote;
using kavo::IntakeItem;

// Only the application is lower-cased, so links and items may differ in its case but must agree
// exactly on topic and item.
QString key_of(const QString& application, const QString& topic, const QString& item) {
    return application.toLower() + '\t' + topic + '\t' + item;
}

class IntakeItemsTest : public FeedFixture {
protected:
    // The day after December's third Wednesday: the links name January of the next year.
    const QDate today{2026, 12, 17};
    const kavo::SlotOfMinuteTable& slot_of_minute = kavo::testing::slot_of_minute_table();

    // emplace() refuses a key that is already there, so two items with one key, even with equal
    // texts, fail the test.
    std::map<QString, QString> served() {
        std::map<QString, QString> items;
        for (const IntakeItem& i : kavo::intake_items(feed, today)) {
            EXPECT_FALSE(i.application.isEmpty());
            EXPECT_TRUE(items.emplace(key_of(i.application, i.topic, i.item), i.text).second)
                << "twice: " << i.item.toStdString();
        }
        return items;
    }
};

// The clock is the number 84530, without its leading zero, so each expected time also checks the
// padding to six digits before any colons are put in.
TEST(IntakeFieldText, EachSourceWritesTheQuoteAsItsReadingTakesIt) {
    FeedQuote quote;
    quote.bar.close = 700.05;
    quote.day_volume = 123456;
    quote.clock = 84530;
    const struct {
        int source;
        const char* time;
    } cases[] = {
        {0, "084530"},          // a whole number
        {1, "08:45:30"},        // characters 1-2 and 4-5
        {2, "084530"},  {6, "084530"},  {11, "084530"},
        {3, "T08:45:30.00"},    // the first character and the last three are dropped
        {8, "08:45:30"},        // trimmed, eight characters
        {10, "08:45:30"},       // its digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(kavo::intake_field_text(c.source, kavo::kPriceField, quote), "700.05");
        EXPECT_EQ(kavo::intake_field_text(c.source, kavo::kVolumeField, quote), "123456");
        EXPECT_EQ(kavo::intake_field_text(c.source, kavo::kTimeField, quote), c.time);
    }
    // An hour of two digits needs no padding: 134459 stays as it is for source 0 and is split into
    // 13, 44 and 59 for source 3.
    quote.clock = 134459;
    EXPECT_EQ(kavo::intake_field_text(0, kavo::kTimeField, quote), "134459");
    EXPECT_EQ(kavo::intake_field_text(3, kavo::kTimeField, quote), "T13:44:59.00");
}

// Every field a source links is served under the link's application, and the texts of one tick
// fold into the slot of the quote's time with its price and day volume.
TEST_F(IntakeItemsTest, EveryLinkedFieldIsServedAndFoldsAsItsSourceReadsIt) {
    // 20 * 10000 + 3000 = 203000 ms: twenty bars are complete and the next is three seconds old.
    at(20 * kBarMs + 3000);  // the 10:30 bar forming
    const std::map<QString, QString> items = served();
    const kavo::ContractMonth contract = kavo::near_month_contract(today);
    // A set, since several sources may link the same item. Each key put in was found among the
    // items, so equal sizes at the end mean that the two hold the same keys.
    std::set<QString> linked;
    for (const int source : kavo::kIntakeDdeSources) {
        for (const char* code : kavo::kIntakeProducts) {
            SCOPED_TRACE(testing::Message() << "source " << source << " " << code);
            // The clock has not moved since served(), so this is the quote the texts were made
            // from.
            const FeedQuote quote = *feed.latest_quote(QLatin1String(code));
            const kavo::IntakeLinks links = kavo::intake_links(source, QLatin1String(code), contract);
            // An unlinked time field takes the local clock, which the quote's time stands for.
            std::array<QString, kavo::kIntakeFieldCount> fields = {
                "0", "0", QString::number(quote.clock).rightJustified(6, u'0')};
            for (int field = 0; field < kavo::kIntakeFieldCount; ++field) {
                const kavo::FieldLink& link = links[size_t(field)];
                if (link.mode == kavo::LinkMode::None) continue;
                // A link's topic holds application and topic joined by a bar. The bar must come
                // after at least one character, or the application would be empty.
                const qsizetype bar = link.topic.indexOf(u'|');
                ASSERT_GT(bar, 0) << link.topic.toStdString();
                const QString key = key_of(link.topic.left(bar), link.topic.mid(bar + 1), link.item);
                const auto found = items.find(key);
                ASSERT_NE(found, items.end()) << "not served: " << key.toStdString();
                fields[size_t(field)] = found->second;
                linked.insert(key);
            }
            // Without a price there is nothing to fold, but the source's other links have already
            // been looked up and counted.
            if (links[kavo::kPriceField].mode == kavo::LinkMode::None) continue;
            // New for each source and product, so a slot filled by an earlier pair cannot satisfy
            // the checks.
            kavo::IntakeState state;
            kavo::SlotBarTable slot_bars;
            const kavo::Status folded = kavo::fold_quote(source, fields, state, slot_bars, slot_of_minute);
            ASSERT_TRUE(folded) << folded.error().toStdString();
            // Dividing by 100 drops the seconds: a clock of 84530 gives 845, the table's index for
            // 08:45.
            const int slot = slot_of_minute[size_t(quote.clock / 100)];
            EXPECT_EQ(slot_bars.current_slot, slot);
            EXPECT_EQ(slot_bars(slot, kavo::kSlotClose), float(quote.bar.close));
            EXPECT_EQ(slot_bars(slot, kavo::kSlotDayVolume), float(quote.day_volume));
            EXPECT_EQ(slot_bars(slot, kavo::kSlotTime), float(quote.bar.time));
        }
    }
    // Nothing is served that no source links.
    EXPECT_EQ(items.size(), linked.size());
}

// The texts are the forming bar's at the feed's moment, and move with it.
TEST_F(IntakeItemsTest, TheTextsFollowTheFormingBar) {
    const kavo::ContractMonth contract = kavo::near_month_contract(today);
    // The moments are the start of the first bar, four seconds into the eighth (74000 ms), and two
    // bars beyond a full day's count, so the texts are also checked across a change of day. The
    // zero is cast because the list's elements must share one type.
    for (const qint64 ms : {qint64(0), 7 * kBarMs + 4000, kavo::kFeedBarsPerDay * kBarMs + 2 * kBarMs}) {
        SCOPED_TRACE(ms);
        at(ms);
        // Collected again after each at(), because the texts belong to the moment of the call.
        const std::map<QString, QString> items = served();
        for (const int source : kavo::kIntakeDdeSources) {
            for (const char* code : kavo::kIntakeProducts) {
                const FeedQuote quote = *feed.latest_quote(QLatin1String(code));
                const kavo::IntakeLinks links = kavo::intake_links(source, QLatin1String(code), contract);
                for (int field = 0; field < kavo::kIntakeFieldCount; ++field) {
                    const kavo::FieldLink& link = links[size_t(field)];
                    if (link.mode == kavo::LinkMode::None) continue;
                    const qsizetype bar = link.topic.indexOf(u'|');
                    const auto found = items.find(key_of(link.topic.left(bar), link.topic.mid(bar + 1), link.item));
                    ASSERT_NE(found, items.end());
                    // The formats themselves are pinned by the first test; here the comparison
                    // shows that the item carries the current quote and not an earlier one.
                    EXPECT_EQ(found->second, kavo::intake_field_text(source, kavo::IntakeField(field), quote));
                }
            }
        }
    }
}

}  // namespace
