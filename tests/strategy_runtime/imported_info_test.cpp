// The table of imported DDE items against a panel that records what is asked of its boxes.

#include "common/text_file.h"
#include "support/import_boxes_fake.h"
#include "strategy/runtime/imported_info.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace kavo {
namespace {

// Ten five-minute bars of one day, 09:00 to 09:25 and 10:10 to 10:25, on drive c: of a temporary root.
struct Fixture {
    Fixture() : drives(root.path()) {
        QDir(root.path()).mkpath(QStringLiteral("c/mirvap"));
        bars.count = 10;
        const int times[] = {900, 905, 910, 915, 920, 925, 1010, 1015, 1020, 1025};
        for (int b = 1; b <= 10; ++b) {
            bars(b, kBarDate) = 1151216;
            bars(b, kBarTime) = float(times[b - 1]);
        }
    }
    QString host(const QString& windows) const { return *drives.host_path(windows); }
    void write_history(const QString& key, const QStringList& lines) const {
        ASSERT_TRUE(write_lines(host(table.history_file(key)), lines, CodePage::big5()).ok());
    }
    QTemporaryDir root;
    DriveMapper drives;
    BarTable bars;
    int16_t period_index = 2;
    testing::FakeImportBoxes boxes;
    ImportedInfoTable table{bars, period_index, boxes, drives, CodePage::big5(), QStringLiteral("c:\\mirvap")};
};

TEST(ImportedInfo, KeysAndBoxNumbers) {
    EXPECT_EQ(import_link_key(u("KAVOQ|QUOTE"), u("TX.close")), u("KAVOQQUOTETXclose"));
    EXPECT_EQ(import_link_key(u("報價|主題 1"), u("a_b-2")), u("1ab2"));
    const struct {
        const char* text;
        std::optional<float> number;
    } cases[] = {{"12.5", 12.5f}, {"", 0.0f}, {"N/A", 0.0f}, {"1,234", 1234.0f}, {"-3.25元", -3.25f},
                 {"漲 +7", 7.0f}, {"1.2.3", std::nullopt}, {"5-3", std::nullopt}};
    for (const auto& c : cases) {
        const Result<float> got = import_box_number(u(c.text));
        ASSERT_EQ(got.ok(), c.number.has_value()) << c.text;
        if (c.number) {
            EXPECT_EQ(*got, *c.number) << c.text;
        }
    }
}

// Every value reads 0 until one is kept, also after the oldest rows gave way; the first one kept
// leaves the others at 0 and moves with its bar.
TEST(ImportedInfo, ValuesReadZeroUntilOneIsKept) {
    Fixture f;
    const std::pair<int, int> cells[] = {{0, 0}, {0, 10}, {5, 7}, {5, 8}, {kImportBoxCount, kImportLastRow}};
    auto kept = [&] {
        QStringList values;
        for (const auto& [column, row] : cells) {
            values << QStringLiteral("%1/%2").arg(f.table.value(column, row)).arg(f.table.fallback_value(column, row));
        }
        return values.join(u' ');
    };
    EXPECT_EQ(kept(), u("0/0 0/0 0/0 0/0 0/0"));
    f.table.drop_oldest_rows(3);
    EXPECT_EQ(kept(), u("0/0 0/0 0/0 0/0 0/0"));
    f.table.set_value(5, 8, 2.5f);
    EXPECT_EQ(kept(), u("0/0 0/0 0/0 2.5/0 0/0"));
    f.table.drop_oldest_rows(1);
    EXPECT_EQ(kept(), u("0/0 0/0 2.5/0 0/0 0/0"));
}

TEST(ImportedInfo, FirstUseLinksTheNextBoxAndReadsZeroUntilValuesCome) {
    Fixture f;
    f.boxes.answer_all = true;
    EXPECT_EQ(f.table.imported_info_value(0, u("KAVOQ|QUOTE"), u("TX.close"), u("台指"), 10), 0.0f);
    ASSERT_EQ(f.table.link_count(), 1);
    EXPECT_EQ(f.boxes.captions[0], u("台指"));
    EXPECT_EQ(f.boxes.topics[0], u("KAVOQ|QUOTE"));
    EXPECT_TRUE(f.boxes.linked[0]);
    EXPECT_TRUE(f.boxes.panel_shown);
    EXPECT_EQ(f.boxes.size, (std::array<int, 3>{2300, 2200, 750}));

    // The live update's rows, then the same item under another caption is the same item.
    f.boxes.texts[0] = u("17,250");
    ASSERT_TRUE(f.table.capture_row(10).ok());
    f.boxes.texts[0] = u("17251");
    ASSERT_TRUE(f.table.capture_row(9).ok());
    EXPECT_EQ(f.table.imported_info_value(0, u("KAVOQ|QUOTE"), u("TX.close"), u("別名"), 10), 17250.0f);
    EXPECT_EQ(f.table.imported_info_value(1, u("KAVOQ|QUOTE"), u("TX.close"), u("別名"), 10), 17251.0f);
    EXPECT_EQ(f.table.link_count(), 1);
    EXPECT_EQ(f.boxes.captions[0], u("台指"));
    EXPECT_EQ(f.boxes.link_attempts, 1);
    // Rows outside the table.
    EXPECT_EQ(f.table.imported_info_value(11, u("KAVOQ|QUOTE"), u("TX.close"), u("x"), 10), 0.0f);
    EXPECT_EQ(f.table.imported_info_value(-5000, u("KAVOQ|QUOTE"), u("TX.close"), u("x"), 10), 0.0f);
    // Names compare exactly.
    f.table.imported_info_value(0, u("kavoq|QUOTE"), u("TX.close"), u("小寫"), 10);
    EXPECT_EQ(f.table.link_count(), 2);

    f.boxes.texts[0] = u("無資料?");
    ASSERT_TRUE(f.table.capture_row(10).ok());
    EXPECT_EQ(f.table.value(0, 10), 0.0f);
    f.boxes.texts[1] = u("1.2.3");
    EXPECT_FALSE(f.table.capture_row(8).ok());
    EXPECT_EQ(f.table.value(0, 8), 0.0f);  // the first box came before the one that failed
}

TEST(ImportedInfo, HistoryFileFillsTheMatchingBarsAndTheStopWritesItBack) {
    Fixture f;
    f.boxes.answer_all = true;
    // Records for bars 2, an unknown bar, bar 5 twice, bar 3 after it (never found, as the search
    // goes on from bar 5), and a record cut short.
    f.write_history(u("KAVOQQUOTETXvolume"), {u("1151216"), u("905"), u("11"), u("1151216"), u("907"), u("99"),
                                              u("1151216"), u("920"), u("12"), u("1151216"), u("920"), u("13"),
                                              u("1151216"), u("910"), u("14"), u("1151216"), u("1020")});
    EXPECT_EQ(f.table.history_file(u("K")), u("c:\\mirvap\\K52.dat"));
    f.table.imported_info_value(0, u("KAVOQ|QUOTE"), u("TX.volume"), u("量"), 10);
    ASSERT_EQ(f.table.link_count(), 1);
    const float expected[] = {0, 0, 11, 0, 0, 13, 0, 0, 0, 0, 0};
    for (int r = 0; r <= 10; ++r) EXPECT_EQ(f.table.value(0, r), expected[r]) << r;

    f.table.set_value(0, 10, 0.5f);
    f.boxes.texts[0] = u("0");
    ASSERT_TRUE(f.table.stop().ok());
    EXPECT_FALSE(f.boxes.linked[0]);
    EXPECT_FALSE(f.boxes.panel_shown);
    const Result<QStringList> saved = read_values(f.host(f.table.history_file(u("KAVOQQUOTETXvolume"))), CodePage::big5());
    ASSERT_TRUE(saved.ok());
    // From the first non-zero bar (2) to the newest, zeros between included.
    const QStringList want = {u("1151216"), u("905"), u("11"),  u("1151216"), u("910"), u("0"),
                              u("1151216"), u("915"), u("0"),   u("1151216"), u("920"), u("13"),
                              u("1151216"), u("925"), u("0"),   u("1151216"), u("1010"), u("0"),
                              u("1151216"), u("1015"), u("0"),  u("1151216"), u("1020"), u("0"),
                              u("1151216"), u("1025"), u("0.5")};
    EXPECT_EQ(*saved, want);

    // A new period keeps a file of its own; a link without any value writes an empty one.
    f.table.reset_for_start();
    EXPECT_EQ(f.boxes.texts[0], u("0"));
    EXPECT_EQ(f.boxes.captions[0], QString());
    f.period_index = 3;
    f.table.imported_info_value(0, u("KAVOQ|QUOTE"), u("TX.volume"), u("量"), 10);
    EXPECT_EQ(f.table.value(0, 2), 11.0f);  // the values stay from the last run
    for (int r = 0; r <= 10; ++r) f.table.set_value(0, r, 0);
    ASSERT_TRUE(f.table.stop().ok());
    const Result<QString> empty = read_text_file(f.host(u("c:\\mirvap\\KAVOQQUOTETXvolume53.dat")), CodePage::big5());
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(ImportedInfo, AnItemThatDoesNotAnswerIsServedFromItsHistoryFile) {
    Fixture f;
    f.write_history(u("APPtopicitem"), {u("1151216"), u("1025"), u("42")});
    // The first evaluation fails to link and records the fallback; its column is still empty.
    EXPECT_EQ(f.table.imported_info_value(0, u("APP|topic"), u("item"), u("項目"), 10), 0.0f);
    EXPECT_EQ(f.table.link_count(), 0);
    ASSERT_EQ(f.table.fallback_count(), 1);
    EXPECT_FALSE(f.table.fallback(1).loaded);
    EXPECT_EQ(f.boxes.captions[0], u("項目"));  // the box keeps what was done
    EXPECT_FALSE(f.boxes.panel_shown);
    // From the second on, the file serves it, read once.
    EXPECT_EQ(f.table.imported_info_value(1, u("APP|topic"), u("item"), u("項目"), 11), 42.0f);
    EXPECT_TRUE(f.table.fallback(1).loaded);
    f.write_history(u("APPtopicitem"), {u("1151216"), u("1025"), u("43")});
    EXPECT_EQ(f.table.imported_info_value(0, u("APP|topic"), u("item"), u("項目"), 10), 42.0f);
    EXPECT_EQ(f.boxes.link_attempts, 1);

    // The next new item reuses the box that failed.
    f.boxes.answering.insert(u("APP|topic!other"));
    f.table.imported_info_value(0, u("APP|topic"), u("other"), u("另一"), 10);
    ASSERT_EQ(f.table.link_count(), 1);
    EXPECT_EQ(f.boxes.captions[0], u("另一"));

    // A file that cannot be read leaves the mark empty and appends the item once more.
    f.write_history(u("APPtopicbad"), {u("1151216"), u("1025"), u("abc")});
    f.table.imported_info_value(0, u("APP|topic"), u("bad"), u("壞"), 10);
    ASSERT_EQ(f.table.fallback_count(), 2);
    f.table.imported_info_value(0, u("APP|topic"), u("bad"), u("壞"), 10);
    ASSERT_EQ(f.table.fallback_count(), 3);
    EXPECT_FALSE(f.table.fallback(2).loaded);
    EXPECT_EQ(f.table.fallback(3).item, u("bad"));
}

TEST(ImportedInfo, The35thItemFindsNoBoxAndThePanelGrowsToTwoColumns) {
    Fixture f;
    f.boxes.answer_all = true;
    const std::array<int, 3> sizes[] = {{2300, 2200, 750}, {2300, 2200, 5250}, {4395, 4275, 5550}, {4395, 4275, 5550}};
    const int counts[] = {1, 16, 17, 34};
    int item = 0;
    for (int i = 0; i < 4; ++i) {
        while (item < counts[i]) f.table.imported_info_value(0, u("A|t"), QString::number(item++), u("c"), 10);
        EXPECT_EQ(f.table.link_count(), counts[i]);
        EXPECT_EQ(f.boxes.size, sizes[i]) << counts[i];
    }
    EXPECT_EQ(f.table.imported_info_value(0, u("A|t"), u("35th"), u("c"), 10), 0.0f);
    EXPECT_EQ(f.table.link_count(), 34);
    ASSERT_EQ(f.table.fallback_count(), 1);
    EXPECT_EQ(f.table.fallback(1).item, u("35th"));
    EXPECT_EQ(f.boxes.link_attempts, 34);
    // A long five-minute chart keeps values at its newest bars; beyond the bar table none.
    f.boxes.texts[0] = u("3");
    ASSERT_TRUE(f.table.capture_row(15000).ok());
    EXPECT_EQ(f.table.imported_info_value(0, u("A|t"), u("0"), u("c"), 15000), 3.0f);
    EXPECT_EQ(f.table.imported_info_value(0, u("A|t"), u("0"), u("c"), kImportLastRow + 1), 0.0f);
    ASSERT_TRUE(f.table.capture_row(kImportLastRow + 1).ok());
}

}  // namespace
}  // namespace kavo
