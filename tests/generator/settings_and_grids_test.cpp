/*
 * Checks the generator's default settings, its choice lists and text checks, and the grids that
 * hold the condition rows. Sending a row acts on the current grid: it replaces the row under edit,
 * or else goes in before the marked row, or else is appended. Clicks set and remove the mark and
 * choose the grid, and a double-click also starts an edit, so the order of the calls decides where
 * a row lands. Rows and marks are counted from 1 and grids from 0, with -1 for none.
 */
#include "generator/condition_grid.h"
#include "generator/generator_settings.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

TEST(GeneratorSettings, DefaultsAtLoadAndAfterNewDifferOnlyInTheRoute) {
    const GeneratorSettings loaded = loaded_generator_settings(QStringLiteral("a.wav"));
    EXPECT_FALSE(loaded.general.system_route);
    EXPECT_EQ(loaded.general.period, QStringLiteral("5分線"));
    EXPECT_EQ(loaded.general.command_file, QStringLiteral("c:\\cmd.txt"));
    EXPECT_EQ(loaded.long_side.entry.mark, QStringLiteral("▲"));
    EXPECT_EQ(loaded.long_side.add_on.mark, QStringLiteral("△"));
    EXPECT_EQ(loaded.short_side.entry.mark, QStringLiteral("▼"));
    EXPECT_EQ(loaded.short_side.add_on.mark, QStringLiteral("▽"));
    EXPECT_EQ(loaded.short_side.exit.mark, QStringLiteral("◎"));
    EXPECT_EQ(loaded.short_side.exit.sound_file, QStringLiteral("a.wav"));
    GeneratorSettings fresh = new_file_generator_settings(QStringLiteral("a.wav"));
    EXPECT_TRUE(fresh.general.system_route);
    // The one field meant to differ is set back, so comparing the whole structures proves that
    // nothing else does.
    fresh.general.system_route = false;
    EXPECT_EQ(fresh, loaded);
}

TEST(GeneratorSettings, ListsHoldTheirEntries) {
    const QStringList times = generator_time_list();
    // The times run from 8:50 to 13:45 in steps of five minutes: 295 minutes make 59 steps and so
    // 60 entries. They are written as hour and minute without a colon, so 855 is followed by 900
    // and 860 must not occur.
    ASSERT_EQ(times.size(), 60);
    EXPECT_EQ(times.first(), QStringLiteral("850"));
    EXPECT_EQ(times[2], QStringLiteral("900"));
    EXPECT_EQ(times.last(), QStringLiteral("1345"));
    EXPECT_FALSE(times.contains(QStringLiteral("860")));
    EXPECT_EQ(reference_price_list().size(), 30);
    EXPECT_EQ(mark_list().size(), 12);
    EXPECT_EQ(variable_list().size(), 26);
    EXPECT_EQ(generator_period_list().size(), 10);
    EXPECT_EQ(generator_product_list().size(), 4);
    EXPECT_EQ(scope_list().size(), 2);
}

// Both checks take a number, with spaces around it, a sign, a fraction or an exponent. The points
// check also takes a text beginning with a capital V such as "Vq"; a small v fails both.
TEST(GeneratorSettings, BoxChecks) {
    struct Case { const char16_t* text; bool quantity; bool points; };
    const Case cases[] = {
        {u"1", true, true},       {u"0", true, true},    {u"-3", true, true},  {u" 1.5 ", true, true},
        {u"", false, false},      {u"abc", false, false}, {u"2口", false, false}, {u"Vq", false, true},
        {u"Vx1", false, true},    {u"vq", false, false}, {u" 30 ", true, true}, {u"1e3", true, true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(passes_quantity_check(text), c.quantity) << text.toStdString();
        EXPECT_EQ(passes_points_check(text), c.points) << text.toStdString();
    }
}

// The minute periods have letters of their own, while week and month share D with the 5-minute
// period and are told apart by the file number. The day period falls back to 102, so it comes back
// as 5分線.
TEST(GeneratorSettings, PeriodsLettersAndNumbers) {
    struct Case { const char16_t* text; char16_t letter; const char* number; };
    const Case cases[] = {{u"5分線", u'D', "102"},   {u"10分線", u'E', "103"}, {u"15分線", u'F', "104"},
                          {u"300分線", u'M', "111"}, {u"週線", u'D', "112"},   {u"月線", u'D', "113"},
                          {u"日線", u'D', "102"}};
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(period_letter_of(text), QChar(c.letter)) << text.toStdString();
        EXPECT_EQ(period_file_number_of(text), QString::fromLatin1(c.number)) << text.toStdString();
        EXPECT_EQ(period_text_of_file_number(period_file_number_of(text).toInt()), text == u"日線" ? QStringLiteral("5分線") : text);
    }
    // 101 and 114 lie just outside the numbers 102 to 113 and give no period.
    EXPECT_FALSE(period_text_of_file_number(101).has_value());
    EXPECT_FALSE(period_text_of_file_number(114).has_value());
}

// A row is 200 high for each started line of text, with 30 characters to a line in the generator
// and 23 in the sniper grid. 47 characters need two lines there and three here: 400 and 600. An
// empty text still takes one line.
TEST(ConditionGrid, RowHeights) {
    struct Case { int length; int generator; int sniper; };
    const Case cases[] = {{0, 200, 200},   {23, 200, 200}, {24, 200, 400}, {30, 200, 400}, {31, 400, 400},
                          {46, 400, 400},  {47, 400, 600}, {60, 400, 600}, {61, 600, 600}, {69, 600, 600},
                          {70, 600, 800},  {90, 600, 800}, {91, 800, 800}};
    for (const Case& c : cases) {
        const QString text(c.length, u'字');
        EXPECT_EQ(condition_row_height(text, GridKind::Generator), c.generator) << c.length;
        EXPECT_EQ(condition_row_height(text, GridKind::Sniper), c.sniper) << c.length;
    }
}

// The same name serves as line and text, so the order of the rows can be read from the lines
// alone.
ConditionRow row(const char* name) { return {QString::fromLatin1(name), QString::fromLatin1(name)}; }

QStringList names(const ConditionGrid& g) {
    QStringList out;
    for (const ConditionRow& r : g.rows) out << r.line;
    return out;
}

TEST(ConditionGrid, SendAppendsInsertsAtTheMarkAndReplacesTheEdit) {
    ConditionGrids grids(7, GridKind::Generator);
    for (const char* n : {"a", "b", "c"}) EXPECT_EQ(grids.send(row(n)).outcome, ConditionGrids::SendOutcome::Appended);
    EXPECT_EQ(names(grids.grid(0)), (QStringList{"a", "b", "c"}));
    // The mark is on row 2, so "n" goes in before "b". An inserting send uses the mark up and
    // takes the blue from the row.
    grids.click(0, 2);
    EXPECT_EQ(grids.grid(0).insert_mark, 2);
    EXPECT_EQ(grids.send(row("n")).outcome, ConditionGrids::SendOutcome::Inserted);
    EXPECT_EQ(names(grids.grid(0)), (QStringList{"a", "n", "b", "c"}));
    EXPECT_EQ(grids.grid(0).insert_mark, -1);
    EXPECT_EQ(grids.grid(0).blue, (QList<bool>{false, false, false, false}));

    // A double-click marks the row first; the replaced row is white yet stays the insertion point.
    const std::optional<ConditionRow> loaded = grids.double_click(0, 3);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->line, QStringLiteral("b"));
    EXPECT_EQ(grids.edited_row(), 3);
    EXPECT_EQ(grids.send(row("B")).outcome, ConditionGrids::SendOutcome::Replaced);
    EXPECT_EQ(names(grids.grid(0)), (QStringList{"a", "n", "B", "c"}));
    EXPECT_EQ(grids.edited_row(), -1);
    // The mark and the colour part here: the mark stays at row 3 while blue, which is indexed from
    // 0, is false at 2. The next send therefore still inserts before "B".
    EXPECT_EQ(grids.grid(0).insert_mark, 3);
    EXPECT_FALSE(grids.grid(0).blue[2]);
    grids.send(row("x"));
    EXPECT_EQ(names(grids.grid(0)), (QStringList{"a", "n", "x", "B", "c"}));
}

TEST(ConditionGrid, ChoosingAGridEndsTheEditAndCopiesTheLineThere) {
    ConditionGrids grids(7, GridKind::Generator);
    grids.send(row("a"));
    ASSERT_TRUE(grids.double_click(0, 1));
    // Choosing another grid drops the edit, so the send adds the line to grid 3 and the row it was
    // loaded from stays as it was.
    grids.choose(3);
    EXPECT_EQ(grids.current_grid(), 3);
    EXPECT_EQ(grids.send(row("a")).outcome, ConditionGrids::SendOutcome::Appended);
    EXPECT_EQ(names(grids.grid(0)), QStringList{"a"});
    EXPECT_EQ(names(grids.grid(3)), QStringList{"a"});
}

TEST(ConditionGrid, AnEditWhoseRowHasGoneAppends) {
    ConditionGrids grids(7, GridKind::Generator);
    grids.send(row("a"));
    grids.send(row("b"));
    ASSERT_TRUE(grids.double_click(0, 2));
    // The double-click marked row 2 as well, so this removes the row under edit. The edit keeps
    // pointing at row 2 of a grid with one row left, and the send has to notice that and append.
    grids.remove_marked(0);
    EXPECT_EQ(grids.edited_row(), 2);
    EXPECT_EQ(grids.send(row("c")).outcome, ConditionGrids::SendOutcome::Appended);
    EXPECT_EQ(names(grids.grid(0)), (QStringList{"a", "c"}));
    EXPECT_EQ(grids.edited_row(), -1);
}

TEST(ConditionGrid, ClicksMovesAndEmptyGrids) {
    ConditionGrids grids(7, GridKind::Generator);
    // Nothing was clicked, so the result names no grid and the current grid stays.
    EXPECT_EQ(grids.click(2, 1).grid, -1);
    EXPECT_EQ(grids.current_grid(), 0) << "a click on an empty grid changes nothing";
    EXPECT_FALSE(grids.double_click(2, 1));
    grids.choose(2);
    for (const char* n : {"a", "b", "c"}) grids.send(row(n));
    grids.choose(0);
    EXPECT_EQ(grids.up(2).grid, -1) << "no mark";
    grids.click(2, 1);
    EXPECT_EQ(grids.current_grid(), 2);
    grids.choose(0);
    // The first row cannot move up, and a move that does nothing must not make its grid the
    // current one.
    EXPECT_EQ(grids.up(2).grid, -1) << "the mark on row 1";
    EXPECT_EQ(grids.current_grid(), 0);
    grids.click(2, 1);
    EXPECT_EQ(grids.grid(2).insert_mark, -1) << "a click on the marked row unmarks it";
    grids.click(2, 3);
    // Row "c" goes from 3 to 2, and both the mark and the blue go with it, so that repeated moves
    // carry the same row.
    grids.up(2);
    EXPECT_EQ(names(grids.grid(2)), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(grids.grid(2).insert_mark, 2);
    EXPECT_EQ(grids.grid(2).blue, (QList<bool>{false, true, false}));
    // The first call brings "c" back to row 3 and the second finds it on the last row and leaves
    // it there.
    grids.down(2);
    grids.down(2);
    EXPECT_EQ(names(grids.grid(2)), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(grids.grid(2).insert_mark, 3);
    EXPECT_EQ(grids.down(2).grid, -1) << "the mark on the last row";
    // Grid 2 has been current since the last clicks in it, so "z" goes in before the marked row 3.
    grids.send(row("z"));
    EXPECT_EQ(names(grids.grid(2)), (QStringList{"a", "b", "z", "c"}));
    EXPECT_EQ(grids.grid(2).insert_mark, -1) << "the inserting send removed it";
    // A mark in one grid survives clicks in another.
    grids.click(2, 3);
    grids.choose(0);
    grids.send(row("g"));
    grids.click(0, 1);
    EXPECT_EQ(grids.grid(2).insert_mark, 3);
    // The mark still stands on row 3, the "z" sent before, so that row goes and the mark with it.
    grids.remove_marked(2);
    EXPECT_EQ(names(grids.grid(2)), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(grids.grid(2).insert_mark, -1);
    grids.clear(2);
    EXPECT_EQ(grids.grid(2).row_count(), 0);
    // Grid 0 was current after the click there; working on grid 2 has made that one current.
    EXPECT_EQ(grids.current_grid(), 2);
}

TEST(ConditionGrid, AFullGridTakesNoMoreRows) {
    for (GridKind kind : {GridKind::Generator, GridKind::Sniper}) {
        ConditionGrids grids(2, kind);
        for (int i = 0; i < grid_capacity(kind); ++i) grids.send(row("a"));
        EXPECT_EQ(grids.send(row("b")).outcome, ConditionGrids::SendOutcome::Full);
        EXPECT_EQ(grids.grid(0).row_count(), grid_capacity(kind));
        // Replacing an edited row still works in a full grid.
        ASSERT_TRUE(grids.double_click(0, 1));
        EXPECT_EQ(grids.send(row("b")).outcome, ConditionGrids::SendOutcome::Replaced);
    }
}

// A row pairs when its line and its text split into the same number of parts. A "|" inside a token
// gives two tokens for one text, and a full-width space inside a text gives two texts for one
// token. 201 tokens are one over what a line may hold.
TEST(ConditionGrid, RowsPairTheirTokensAndTexts) {
    EXPECT_TRUE(row_pairs(condition_row({"017", "0340D", "021"}, {"If", "收盤價", "Then"})));
    EXPECT_FALSE(row_pairs({QStringLiteral("223^a|b"), QStringLiteral("文字")}));
    EXPECT_FALSE(row_pairs({QStringLiteral("114x"), QStringLiteral("註解　x")}));
    EXPECT_FALSE(row_pairs(condition_row(QStringList(201, QStringLiteral("000")), QStringList(201, QStringLiteral("+")))));
    EXPECT_EQ(row_tokens(condition_row({"a", "b"}, {"x", "y"})), (QStringList{"a", "b"}));
    EXPECT_EQ(row_texts(condition_row({"a", "b"}, {"x", "y"})), (QStringList{"x", "y"}));
}

}  // namespace
}  // namespace kavo
