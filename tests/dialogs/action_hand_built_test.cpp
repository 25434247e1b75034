// The action dialogs built by hand, and the file of the DDE sources, driven through their models.
#include "dialogs/action_models.h"
#include "dialogs/import_sources.h"

#include "support/recording_notifier.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace kavo;

namespace action_hand_built {

// Joins the 26 names Va to Vz with a bar. Tests put the result in block.preset, and Va is then
// accepted as a number without any mark.
QString numeric() {
    QStringList names;
    for (char16_t c = u'a'; c <= u'z'; ++c) names << QStringLiteral("V") + QChar(c);
    return names.join(u'|');
}

// The text <missing> keeps an absent file distinct from an empty one, so comparing the result with
// an empty QByteArray also proves that the file exists.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The expected value1 opens with one character for the item: 0, 4 and 5 stand as they are, 10
// becomes A and 11 becomes B. The count goes to params[1] exactly as typed.
TEST(PositionItemDialog, ItemsAndOccurrences) {
    struct Case {
        const char* name;
        int item;
        // An empty text means that nothing is typed, so a row cannot use it to clear a box.
        QString box;  // typed into the item's box
        QString value1;
        QString param1;
        QString message = {};
    };
    // The answer holds 31 blanks between 第 and 次 where a count would be read. The count itself
    // travels separately in params[1], so the width does not change with it.
    const QString run(31, u' ');
    // The count has to be numeric but need not be whole or positive: 2.5 and -1 pass. The declared
    // name k passes as k# and is refused without the mark.
    const Case cases[] = {
        {"untouched", 0, "", "0平均成本價位", "1"},
        {"總暫結績效", 10, "", "A總暫結績效", "1"},
        {"B with 3", 11, "3", "B第" + run + "次交易最大獲利", "3"},
        {"B with Va", 11, "Va", "B第" + run + "次交易最大獲利", "Va"},
        {"4 declared", 4, "k#", "4第" + run + "次成本價位", "k#"},
        {"5 with 2.5", 5, "2.5", "5第" + run + "次建倉日期", "2.5"},
        {"5 with -1", 5, "-1", "5第" + run + "次建倉日期", "-1"},
        {"B with abc", 11, "abc", "", "1", "次數必須是數字!!"},
        {"declared without #", 9, "k", "", "1", "次數必須是數字!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogExchange block;
        block.preset = numeric();
        // value1 carries the declared names in and the answer out. After a refusal it must be
        // empty, not still k, which is why the checks below run for refused rows too.
        block.value1 = "k";
        PositionItemModel model;
        model.load(block);
        model.choose(c.item);
        if (!c.box.isEmpty()) model.type(PositionItemModel::box_of(c.item), c.box);
        RecordingNotifier notes;
        EXPECT_EQ(model.ok(block, notes), c.message.isEmpty());
        EXPECT_EQ(notes.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(block.value1, c.value1);
        EXPECT_EQ(block.params[1], c.param1);
    }
}

TEST(CommandTemplateDialog, PressesPathAndLimit) {
    // Looks a button up by its caption, so the test does not depend on the order of the buttons.
    // An unknown caption gives -1.
    auto button = [](const QString& caption) {
        const auto& all = CommandTemplateModel::buttons();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].caption == caption) return int(i);
        }
        return -1;
    };
    DialogExchange block;
    CommandTemplateModel model;
    model.load(block);
    RecordingNotifier notes;
    // Backspace on an empty template is accepted and changes nothing.
    EXPECT_TRUE(model.press(CommandTemplateModel::kBackspace, notes));
    EXPECT_EQ(model.template_text(), "");
    for (const char* caption : {"hh (時,2碼補0)", ":", "nn (分,2碼補0)", "Enter"}) EXPECT_TRUE(model.press(button(caption), notes));
    EXPECT_EQ(model.template_text(), "[hh]:[nn][Enter]");
    // Backspace takes away the last piece, not the last character: the seven characters of [Enter]
    // go at once.
    model.press(CommandTemplateModel::kBackspace, notes);
    EXPECT_EQ(model.template_text(), "[hh]:[nn]");
    // Captions such as Vl and S10$ are added in brackets, while □, the backslash and 9 are added
    // bare. The year button adds [yyyy] and drops the explanation in its caption.
    for (const char* caption : {"Vl", "S10$", "□", "\\", "9", "yyyy (西元4碼)"}) EXPECT_TRUE(model.press(button(caption), notes));
    EXPECT_EQ(model.template_text(), "[hh]:[nn][Vl][S10$]□\\9[yyyy]");
    EXPECT_FALSE(model.press(button("\""), notes)) << "no token carries a double quote";
    EXPECT_EQ(notes.messages, QStringList{"文字不可含有雙引號!!"});
    EXPECT_EQ(model.template_text(), "[hh]:[nn][Vl][S10$]□\\9[yyyy]");

    // The notifier collects messages, so it is emptied before the next exact comparison.
    notes.clear();
    // The template is filled but the path is not, so OK is refused, path_refused() is set and
    // value1 stays empty.
    EXPECT_FALSE(model.ok(block, notes));
    EXPECT_EQ(notes.messages, QStringList{"尚未輸入命令檔路徑!!"});
    EXPECT_TRUE(model.path_refused());
    EXPECT_TRUE(block.value1.isEmpty());
    // The path is typed with forward slashes and comes back in value2 with backslashes.
    model.type_path("c:/order/cmd.txt");
    model.choose_count("不限");
    EXPECT_TRUE(model.ok(block, notes));
    EXPECT_EQ(block.value1, "[hh]:[nn][Vl][S10$]□\\9[yyyy]");
    EXPECT_EQ(block.value2, "c:\\order\\cmd.txt");
    EXPECT_EQ(block.value3, "不限");

    model.load(block);
    EXPECT_EQ(model.template_text(), "") << "every show starts empty";
    notes.clear();
    // The limit counts pieces, not characters. One-character pieces make the two equal here, so
    // 200 presses give a text of 200 characters and the next press is refused.
    for (int i = 0; i < CommandTemplateModel::kMaxPieces; ++i) ASSERT_TRUE(model.press(button("1"), notes));
    EXPECT_FALSE(model.press(button("2"), notes));
    EXPECT_EQ(notes.messages, QStringList{"命令檔格式最多200個項目!!"});
    EXPECT_EQ(model.template_text(), QString(200, u'1'));
}

TEST(TriggerDialog, RowsAndChecks) {
    struct Case {
        const char* name;
        int row;
        std::vector<std::pair<int, QString>> boxes;  // Cb number - 1, text
        QStringList answer;  // dialog_value1, params 1 to 3; empty when refused
        QString message = {};
    };
    // Boxes 0 to 2 belong to row 0, 3 and 4 to row 1, 5 to 7 to row 2, and 8 and 9 to row 3. The
    // answer is the row number followed by that row's boxes; rows 1 and 3 have two, so params[3]
    // becomes 0.
    const Case cases[] = {
        {"untouched", 0, {}, {"0", "單一筆單", "虧損", "30"}},
        {"row 0 average cost, profit", 0, {{0, "平均成本"}, {1, "獲利"}, {2, "k#"}}, {"0", "平均成本", "獲利", "k#"}},
        {"row 1 ignores row 0's boxes", 1, {{3, "小於"}, {4, "Va"}}, {"1", "小於", "Va", "0"}},
        {"row 2 bars x", 2, {{5, "x"}}, {}, "K線數必須是數字!!"},
        {"row 2 points x", 2, {{7, "x"}}, {}, "點數必須是數字!!"},
        {"row 2", 2, {{6, "低點上漲"}}, {"2", "10", "低點上漲", "30"}},
        {"row 3 average x", 3, {{9, "x"}}, {}, "均線必須是數字!!"},
        {"row 3", 3, {{8, "小於"}}, {"3", "小於", "10", "0"}},
        {"declared name without #", 1, {{4, "k"}}, {}, "點數必須是數字!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogExchange block;
        block.preset = numeric();
        block.value1 = "k";
        // The old text shows whether a parameter was written: a refusal must leave it, and an
        // accepted row must replace it, with 0 where the row has no box.
        block.params.fill("old");
        TriggerModel model;
        model.load(block);
        // For rows 1 to 3 this text stays behind in a box that is no longer enabled, and OK must
        // not test it.
        if (c.row != 0) model.set_box(2, "junk");  // row 0's box, while row 0 is chosen at load
        // The row has to be chosen before its boxes are filled, because set_box refuses boxes of
        // the other rows.
        model.choose_row(c.row);
        for (const auto& [box, text] : c.boxes) ASSERT_TRUE(model.set_box(box, text)) << box;
        RecordingNotifier notes;
        const bool ok = model.ok(block, notes);
        EXPECT_EQ(ok, c.message.isEmpty());
        if (!ok) {
            EXPECT_EQ(notes.messages, QStringList{c.message});
            EXPECT_TRUE(block.value1.isEmpty());
            EXPECT_EQ(block.params[1], "old");
            continue;
        }
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((QStringList{block.value1, block.params[1], block.params[2], block.params[3]}), c.answer);
    }
    DialogExchange block;
    TriggerModel model;
    model.load(block);
    EXPECT_FALSE(model.set_box(4, "1")) << "only the chosen row's boxes are enabled";
    EXPECT_FALSE(model.set_box(0, "其他")) << "a pick-only box takes its items only";
}

// Gives each test its own temporary directory, with the environment pointing at an import.inf that
// does not exist until a model or write() creates it.
struct DdeFixture : ::testing::Test {
    QTemporaryDir dir;
    QString file() const { return dir.path() + "/import.inf"; }
    DialogEnvironment env{.import_file = {}};
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        env.import_file = file();
    }
    // Opening for writing replaces the old content, and the QFile closes on return, so the bytes
    // are on disk before the next read.
    void write(const QByteArray& bytes) {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // One show: the user's acts, then OK; the message of a refusal or empty.
    QString confirm(const QString& topic, const QString& item, const QString& name, DialogExchange& block) {
        // A new model per call means that known sources must come from the file, not from memory
        // left by an earlier call.
        ImportSourceModel model(&env);
        model.load(block);
        model.type_topic(topic);
        model.type_item(item);
        model.type_name(name);
        RecordingNotifier notes;
        model.ok(block, notes);
        return notes.messages.join(u' ');
    }
};

TEST_F(DdeFixture, FirstUseCreatesTheFileAndOkWritesThreeBig5Lines) {
    DialogExchange block;
    block.value1 = "rate";
    ImportSourceModel model(&env);
    model.load(block);
    // Loading alone creates the file, before any OK, and leaves it empty.
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_EQ(bytes_of(file()), QByteArray());
    EXPECT_TRUE(model.source_names().isEmpty());
    EXPECT_EQ(model.bars().size(), 37);
    // Loading has consumed the declared names, so value1 is empty again until an OK writes the
    // answer.
    EXPECT_TRUE(block.value1.isEmpty());
    EXPECT_EQ(confirm("srv|quote", "price", "價格", block), "");
    EXPECT_EQ(block.value1, " ");
    EXPECT_EQ(block.value2, "srv|quote");
    EXPECT_EQ(block.value3, "price");
    EXPECT_EQ(block.value4, "價格");
    const QByteArray big5_price("\xBB\xF9\xAE\xE6");
    // The file order is name, topic, item, one quoted text to a line with CR LF, unlike the topic,
    // item, name order of confirm().
    EXPECT_EQ(bytes_of(file()), "\"" + big5_price + "\"\r\n\"srv|quote\"\r\n\"price\"\r\n");
}

// A source is known by its topic and item together. The second confirm repeats both and so
// renames, while the last two differ in item and add sources although they share a name: four
// confirms give three sources.
TEST_F(DdeFixture, RenamesKeepTheCountAndNewItemsAreNewSources) {
    DialogExchange block;
    ASSERT_EQ(confirm("srv|quote", "price", "價格", block), "");
    ASSERT_EQ(confirm("srv|quote", "price", "現價", block), "");
    ASSERT_EQ(confirm("srv|quote", "volume", "量", block), "");
    ASSERT_EQ(confirm("srv|quote", "high", "量", block), "");
    const auto sources = read_import_sources(file(), CodePage::big5());
    ASSERT_TRUE(sources.ok());
    EXPECT_EQ(*sources, (QList<ImportSource>{{"現價", "srv|quote", "price"}, {"量", "srv|quote", "volume"},
                                             {"量", "srv|quote", "high"}}));
    // Picking a shared name fills the boxes from the first source of it.
    ImportSourceModel model(&env);
    model.load(block);
    // The result must be volume, the item of the first 量, and not high, the item of the second.
    model.pick_name(2);
    EXPECT_EQ(model.item(), "volume");
    // The bytes come back as they were written.
    const QByteArray before = bytes_of(file());
    ASSERT_TRUE(write_import_sources(file(), *sources, CodePage::big5()).ok());
    EXPECT_EQ(bytes_of(file()), before);
}

TEST_F(DdeFixture, RefusalsLeaveTheFileByteForByte) {
    DialogExchange block;
    ASSERT_EQ(confirm("srv|quote", "price", "價格", block), "");
    const QByteArray before = bytes_of(file());
    struct Case {
        QString topic, item, name, message;
    };
    // With every box empty the topic's message comes first. A double quote or a line break would
    // upset a format of one quoted text per line, so both are refused before anything is written.
    const Case cases[] = {
        {"", "i", "n", "LinkTopic欄位不可空白"},
        {"t", "", "n", "LinkItem欄位不可空白"},
        {"t", "i", "", "資訊名稱欄位不可空白"},
        {"", "", "", "LinkTopic欄位不可空白"},
        {"t", "i\"x", "n", "文字不可含有雙引號!!"},
        {"t", "i", "a\nb", "文字不可換行!!"},
        {"t/x", "i", "n", "文字不可含有「/」符號!!"},
        {"a=b", "i", "n", "文字不可含有「=」符號!!"},
        {"t", "i", "n/m", "文字不可含有「/」符號!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.message));
        ImportSourceModel model(&env);
        model.load(block);
        model.type_topic(c.topic);
        model.type_item(c.item);
        model.type_name(c.name);
        RecordingNotifier notes;
        EXPECT_FALSE(model.ok(block, notes));
        EXPECT_EQ(notes.messages, QStringList{c.message});
        model.cancel(block);
        EXPECT_TRUE(block.value1.isEmpty());
        EXPECT_EQ(bytes_of(file()), before);
    }
}

TEST_F(DdeFixture, BarsAndDeclaredNames) {
    struct Case {
        const char* bar;
        QString value1;
    };
    // A fixed bar is answered as it stands, and a declared name gets a # mark. Since 前1 is also
    // declared, the list holds it twice.
    const Case cases[] = {{"前3", "前3"}, {"Vc", "Vc"}, {"rate", "rate#"}, {"Vx", "Vx"}, {"前1", "前1"}};
    for (const Case& c : cases) {
        DialogExchange block;
        block.value1 = "rate/前1";  // a declared name spelled like a fixed bar keeps its own mark
        ImportSourceModel model(&env);
        model.load(block);
        // indexOf finds the first match, the fixed bar; for 前1 the next line uses lastIndexOf to
        // reach the declared one. Comparing through string_view compares the text rather than the
        // pointers.
        const int at = int(model.bars().indexOf(QString::fromUtf8(c.bar)));
        ASSERT_TRUE(model.choose_bar(c.bar == std::string_view("前1") ? int(model.bars().lastIndexOf("前1")) : at));
        model.type_topic("t");
        model.type_item("i");
        model.type_name("n");
        RecordingNotifier notes;
        ASSERT_TRUE(model.ok(block, notes));
        EXPECT_EQ(block.value1, c.bar == std::string_view("前1") ? QString("前1#") : c.value1) << c.bar;
    }
}

TEST_F(DdeFixture, TwoHundredSourcesAndBrokenFiles) {
    QByteArray two_hundred_one;
    // Writes 201 complete sources, n0 to n200, and the next line adds one without an item. Reading
    // stops at 200, so the last source is i199 and the incomplete tail does no harm.
    for (int i = 0; i < 201; ++i) two_hundred_one += QStringLiteral("\"n%1\"\r\n\"t\"\r\n\"i%1\"\r\n").arg(i).toLatin1();
    write(two_hundred_one + "\"late\"\r\n\"t\"\r\n");
    const auto read = read_import_sources(file(), CodePage::big5());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->size(), 200);
    EXPECT_EQ(read->last().item, "i199");
    DialogExchange block;
    EXPECT_EQ(confirm("t", "i5", "renamed", block), "") << "a known source is renamed even when the list is full";
    EXPECT_EQ(confirm("t", "new", "n", block), "引入資訊最多200筆，無法再新增!!");

    // The second source has a name and a topic but no item line. It is dropped as a whole, the
    // first is kept, and the read still reports success.
    write("\"a\"\r\n\"t\"\r\n\"i\"\r\n\"b\"\r\n\"t2\"");
    const auto broken = read_import_sources(file(), CodePage::big5());
    ASSERT_TRUE(broken.ok());
    EXPECT_EQ(*broken, (QList<ImportSource>{{"a", "t", "i"}}));
}

}  // namespace action_hand_built
