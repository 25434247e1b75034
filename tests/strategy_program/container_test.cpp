/*
 * Tests the program container: a header line with a title and a row digit, then body lines that
 * hide the item stream among filler. Items go through the encoder, with or without a Big5 file in
 * between, and must come back unchanged from the decoder. The layout helper of the fixture
 * separates stream from filler, so the tests can look at the author trailer and the filler on
 * their own. Fixed seeds make the random filler repeatable. The later tests turn to refusals:
 * content that cannot be stored, damaged headers, and files cut short.
 */
#include "strategy/program/container.h"

#include "program_fixture.h"
#include "support/qt_printers.h"
#include "strategy/program/author_code.h"
#include "support/utf8.h"

#include <QSet>

namespace kavo {
namespace {

using testing::kGuid;
using testing::ProgramFileTest;
using testing::stream_layout;

// Returns count + 1 items, "102" first. Each seventh item has no leading number, so lengths vary:
// i = 0 gives "台A0" and i = 8 gives "8台A2".
QStringList many_items(int count) {
    QStringList items{QStringLiteral("102")};
    for (int i = 0; i < count; ++i) items.append(QStringLiteral("%1台A%2").arg(i % 7 == 0 ? QString() : QString::number(i)).arg(i % 3));
    return items;
}

// The trailer as the writer laid it into the filler: up to its closing "～".
QString written_trailer(const testing::StreamLayout& layout) {
    // The tail is joined on because the trailer's closing mark may lie beyond the first part of
    // the filler. Without any mark, indexOf gives -1 and left(-1) returns the whole filler.
    const QString filler = layout.filler + layout.tail;
    return filler.left(filler.indexOf(u'～'));
}

using ContainerFileTest = ProgramFileTest;

TEST_F(ContainerFileTest, OneLineProgramWritesItsThreeItemsAndReadsBack) {
    QRandomGenerator random(1);
    const QStringList items{u("102"), u("1"), u("017")};
    // The empty title makes the writer use its default one, which the header checks below expect.
    ASSERT_TRUE(write_container(drives_, path(u("a.rda")), QString(), items, QString(), big5_, random).ok());

    const QStringList on_disk = lines(u("a.rda"));
    ASSERT_GE(on_disk.size(), 2);
    const QString& header = on_disk[0];
    EXPECT_EQ(header.size(), kContainerLineWidth);
    EXPECT_TRUE(header.startsWith(u("KAVO程式交易策略平台～")));
    EXPECT_TRUE(header[49].isDigit());
    // The loop stops before the last line, the only one that may be shorter than the full width.
    for (qsizetype i = 1; i + 1 < on_disk.size(); ++i) EXPECT_EQ(on_disk[i].size(), kContainerLineWidth) << i;
    EXPECT_LE(on_disk.last().size(), kContainerLineWidth);

    const testing::StreamLayout layout = stream_layout(on_disk);
    // Each item is closed by "~", the last one too, and "～" ends the stream.
    EXPECT_EQ(layout.stream, u("102~1~017~～"));
    EXPECT_GE(layout.tail.size(), kEndFillerCount);
    // Past the trailer, filler comes from the alphabet: "~", "～" and the items' characters.
    const QString alphabet = u("~～1027");
    const QString filler = layout.filler + layout.tail;
    // The trailer is left out because its characters come from the author code columns, not from
    // this alphabet. The check starts at the trailer's closing mark, which is itself in the
    // alphabet.
    for (QChar c : filler.mid(written_trailer(layout).size())) EXPECT_TRUE(alphabet.contains(c)) << QString(c).toStdString();
    for (qsizetype i = header.indexOf(u'～') + 1; i < header.size(); ++i) {
        // Index 49 holds the row digit, which may be one that no item contains.
        if (i != 49) {
            EXPECT_TRUE(alphabet.contains(header[i])) << i;
        }
    }

    // Quoted lines, CR LF, Big5: "～" is A1 E3.
    const QByteArray raw = bytes(u("a.rda"));
    EXPECT_TRUE(raw.startsWith("\"KAVO"));
    EXPECT_TRUE(raw.contains("\xA1\xE3"));
    EXPECT_TRUE(raw.endsWith("\"\r\n"));

    const Result<ContainerContent> back = read_container(drives_, path(u("a.rda")), big5_);
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(back->items, items);
    EXPECT_EQ(back->title, u("KAVO程式交易策略平台"));
    EXPECT_EQ(back->header, header);
}

TEST_F(ContainerFileTest, TitlesUpToFortySevenCharactersKeepTheRowDigitAtColumnFifty) {
    struct Case {
        QString title;
        QString refusal;  // empty: written
    };
    // The title and its "～" must end before the row digit at index 49. With 47 characters the
    // title fills 0 to 46 and the mark takes 47, which leaves one filler place at 48.
    const Case cases[] = {
        {QString(), {}},
        {u("策略"), {}},
        {QString(47, u'台'), {}},
        {QString(48, u'台'), u("程式標題最多 47 個字，無法存檔!!")},
        {u("a\"b"), u("程式標題不可含有「\"」字元，無法存檔!!")},
        {u("a～b"), u("程式標題不可含有「～」字元，無法存檔!!")},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, so that the existence check below shows that a
        // refused title wrote nothing.
        QFile::remove(host(u("t.rda")));
        // No generator is passed here, so the row digit and filler are not fixed by the test; the
        // checks below must hold for any of them.
        const Status written = write_container(drives_, path(u("t.rda")), c.title, {u("102")}, QString(), big5_);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(written.error(), c.refusal);
            EXPECT_FALSE(QFile::exists(host(u("t.rda"))));
            continue;
        }
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        const QString header = lines(u("t.rda")).value(0);
        const QString shown = c.title.isEmpty() ? u("KAVO程式交易策略平台") : c.title;
        EXPECT_EQ(header.size(), 52);
        EXPECT_EQ(header.indexOf(u'～'), shown.size());
        EXPECT_TRUE(header[49].isDigit());
        const Result<ContainerContent> back = read_container(drives_, path(u("t.rda")), big5_);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->title, shown);
    }
}

TEST(ContainerRoundTrip, ItemsAndTrailerComeBackForEveryRowDigitAndLineCrossing) {
    // An empty list and a list with one empty item must stay apart. They do because "~" closes an
    // item instead of separating two: the first stream is "～" alone, the second "~～".
    const QList<QStringList> item_lists = {
        {},
        {QString()},
        {u("102"), u("0"), u("0")},
        {u("102"), u("3"), u("2501.多單建倉/口數#/參考價位#"), u("223^台指期 收盤"), u("024D★3")},
        {u("a|b"), u("c")},
        many_items(700),
    };
    const QStringList identities = {QString(), u("7F"), kGuid, kGuid + u("-") + kGuid + u("-0123")};
    QSet<int> rows;
    int crossings = 0;
    for (const QStringList& items : item_lists) {
        for (const QString& identity : identities) {
            // With 80 seeds for each pair of items and identity, the start letters, row digits and
            // filler vary enough for the two counts at the end of the test.
            for (quint32 seed = 0; seed < 80; ++seed) {
                QRandomGenerator random(seed);
                const Result<QStringList> encoded = encode_container(u("題"), items, identity, random);
                ASSERT_TRUE(encoded.ok()) << encoded.error().toStdString();
                const Result<ContainerContent> decoded = decode_container(*encoded);
                ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
                EXPECT_EQ(decoded->items, items) << seed;

                // A trailer longer than the first body line's filler still reads back whole.
                const testing::StreamLayout layout = stream_layout(*encoded);
                const QString trailer = written_trailer(layout);
                EXPECT_EQ(decoded->trailer, trailer) << seed;
                // The trailer's own first letter gives back the start column: "A" is 65, so minus
                // 64 it is column 1. Encoding again from there must give the same text, because
                // nothing else in a trailer is random.
                EXPECT_EQ(trailer, encode_author_code(identity, trailer[0].unicode() - 64));
                const Result<QString> author = decode_author_code(decoded->trailer);
                ASSERT_TRUE(author.ok());
                EXPECT_EQ(*author, identity) << seed;

                // The header digit picks the column of the skip table that applies to the whole
                // container.
                const int row = (*encoded)[0][49].unicode() - u'0';
                rows.insert(row);
                for (qsizetype k = 0; k < layout.positions.size(); ++k) {
                    const qsizetype at = layout.positions[k];
                    // The skip table is used in a cycle of 13 by the index of the stream
                    // character, so character 13 takes the same run as character 0.
                    const int run = noise_skip_table[k % 13][row];
                    // Counts the runs that begin on an earlier line than their character. At
                    // position 53 with a run of 3, 50 / 52 is 0 but 53 / 52 is 1, so the run
                    // crosses a line end.
                    crossings += (at - run) / 52 != at / 52;
                }
            }
        }
    }
    // Both totals guard the test itself: all ten row digits came up, and runs across a line end
    // were common, so the round trips above did cover these cases.
    EXPECT_EQ(rows.size(), 10);
    EXPECT_GT(crossings, 1000);
}

TEST_F(ContainerFileTest, TwoWritesOfOneProgramDifferInFillerAndReadBackAlike) {
    const QStringList items = many_items(40);
    QSet<QChar> digits;
    QSet<QChar> letters;
    QByteArray first;
    for (quint32 seed = 100; seed < 130; ++seed) {
        QRandomGenerator random(seed);
        ASSERT_TRUE(write_container(drives_, path(u("p.rda")), u("同一"), items, kGuid, big5_, random).ok());
        const QByteArray raw = bytes(u("p.rda"));
        // The first file is kept as the reference. The 29 later ones are compared with it, not
        // with one another.
        if (seed == 100) {
            first = raw;
        } else {
            EXPECT_NE(raw, first) << seed;
        }
        const QStringList on_disk = lines(u("p.rda"));
        digits.insert(on_disk[0][49]);
        letters.insert(written_trailer(stream_layout(on_disk))[0]);
        const Result<ContainerContent> back = read_container(drives_, path(u("p.rda")), big5_);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->items, items);
        EXPECT_EQ(*decode_author_code(back->trailer), kGuid);
    }
    // A difference in filler alone would satisfy the byte comparison. These two show that the row
    // digit and the trailer's start letter vary as well.
    EXPECT_GT(digits.size(), 1);
    EXPECT_GT(letters.size(), 1);
}

TEST_F(ContainerFileTest, WhatAFileCannotCarryIsRefusedAndNothingIsWritten) {
    QStringList too_many(25001, u("0"));
    // 4000 items stay below the item limit, so only the line limit can refuse this list. The
    // stream has 4000 * 41 = 164,000 characters, and the filler between them pushes it past the
    // 5000 * 52 = 260,000 places of the body.
    QStringList too_long(4000, QString(40, u'台'));
    struct Case {
        const char* name;
        QStringList items;
        QString identity;
        QString message;
    };
    // The messages count items from 1, so the bad second entry of a list is reported as item 2. An
    // empty message means that only the refusal is checked, not its wording.
    const Case cases[] = {
        {"quote", {u("102"), u("223^a\"b")}, {}, u("第 2 個項目含有「\"」字元，無法存檔!!")},
        {"item end", {u("102"), u("a~b")}, {}, u("第 2 個項目含有「~」字元，無法存檔!!")},
        {"end mark", {u("102"), u("1"), u("a～")}, {}, u("第 3 個項目含有「～」字元，無法存檔!!")},
        {"line break", {u("a\r\nb")}, {}, u("第 1 個項目含有「換行」字元，無法存檔!!")},
        {"items", too_many, {}, u("程式資料超過 25000 個項目，無法存檔!!")},
        {"body lines", too_long, {}, u("程式資料超過檔案容量（5000 行），無法存檔!!")},
        {"identity", {u("102")}, u("12x"), u("作者代碼含有不合法的字元「x」，無法存檔!!")},
        {"code page", {u("102"), u("223^认")}, {}, {}},
    };
    for (const Case& c : cases) {
        // Every case starts from a file with known bytes. A refused write must leave them as they
        // were, neither emptied nor half replaced.
        put(u("old.rda"), "earlier");
        const Status written = write_container(drives_, path(u("old.rda")), QString(), c.items, c.identity, big5_);
        ASSERT_FALSE(written.ok()) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(written.error(), c.message) << c.name;
        }
        EXPECT_EQ(bytes(u("old.rda")), QByteArray("earlier")) << c.name;
        // The error is shown to the user, so it must not carry the real directory on the host,
        // only what the program calls the file.
        EXPECT_FALSE(written.error().contains(dir_.path())) << written.error().toStdString();
    }
}

TEST(ContainerLimits, TwentyFiveThousandItemsFitAndOneMoreDoesNotRead) {
    QRandomGenerator random(5);
    // Empty items cost one "~" each, which lets the full count fit within the body lines.
    const QStringList full(25000, QString());
    const Result<QStringList> fits = encode_container(QString(), full, QString(), random);
    ASSERT_TRUE(fits.ok());
    // The first line is the header, so it does not count as a body line.
    EXPECT_LE(fits->size() - 1, kMaxContainerBodyLines);
    const Result<ContainerContent> back = decode_container(*fits);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->items.size(), 25000);

    // Another writer may have produced more; the reader refuses such a file.
    const Result<QStringList> over = encode_container(QString(), QStringList(25001, QString()), QString(), random);
    // The encoder does not apply the item limit. The file writer refuses such a list before
    // storing it, and the decoder refuses it when reading.
    ASSERT_TRUE(over.ok());
    const Result<ContainerContent> refused = decode_container(*over);
    EXPECT_EQ(refused.error(), u("程式檔格式錯誤：超過 25000 個項目"));
}

TEST_F(ContainerFileTest, DamagedHeadersAndForeignFilesFailToRead) {
    QRandomGenerator random(9);
    const QStringList good = *encode_container(u("標題"), {u("102"), u("1"), u("017")}, QString(), random);
    // Swaps only the header and keeps the valid body, so a failure can come from nothing but the
    // header.
    auto with_header = [&](const QString& header) {
        QStringList copy = good;
        copy[0] = header;
        return copy;
    };
    QString letter = good[0];
    letter[49] = u'x';
    QString wide = good[0];
    // QChar::isDigit accepts the full-width five too, so a reader that relied on it would let this
    // header through and compute a wrong row.
    wide[49] = u'５';

    struct Case {
        const char* name;
        QStringList lines;
    };
    const Case cases[] = {
        {"no header", {}},
        {"short header", with_header(good[0].left(49))},
        {"letter at column 50", with_header(letter)},
        {"full-width digit", with_header(wide)},
    };
    for (const Case& c : cases) {
        if (c.lines.isEmpty()) {
            put(u("d.rda"), QByteArray());
        } else {
            put_lines(u("d.rda"), c.lines);
        }
        EXPECT_FALSE(read_container(drives_, path(u("d.rda")), big5_).ok()) << c.name;
    }

    // The same container stored in UTF-8 is not Big5 text.
    QString text;
    // Builds the quoted lines with CR LF by hand, so that the encoding is the only difference from
    // a stored container.
    for (const QString& line : good) text += u'"' + line + u("\"\r\n");
    put(u("utf8.rda"), text.toUtf8());
    EXPECT_FALSE(read_container(drives_, path(u("utf8.rda")), big5_).ok());
    EXPECT_FALSE(read_container(drives_, path(u("missing.rda")), big5_).ok());
    // A header without "～" is readable; only the main window's reader needs a title.
    QString untitled = good[0];
    // Replaces every "～" in the header, since the filler after the title may hold more of them and
    // one left over would still end a title.
    untitled.replace(u'～', u'-');
    const Result<ContainerContent> no_title = decode_container(with_header(untitled));
    ASSERT_TRUE(no_title.ok());
    EXPECT_FALSE(no_title->title.has_value());
}

// A cut file would read as a shorter program without a word; it is refused as a whole, wherever
// the cut lies: at a line end before or after the end mark, or inside a line. Only the bare line
// end of the last line may go.
TEST(ContainerTruncated, AFileCutAnywhereIsRefused) {
    const QStringList items = many_items(60);
    for (quint32 seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        // Encoding needs no file, so the many cuts below run in memory; the next check makes sure
        // that the uncut lines are readable.
        const QStringList whole = *encode_container(QString(), items, QString(), random);
        ASSERT_TRUE(decode_container(whole).ok());
        const testing::StreamLayout layout = stream_layout(whole);
        ASSERT_GE(layout.tail.size(), kEndFillerCount);
        // At every line end: the header alone, and every body line but the last.
        for (qsizetype kept = 0; kept + 1 < whole.size(); ++kept) {
            // Takes the header and the first "kept" body lines. The loop ends one short of the
            // full count, because keeping all of them would be the whole container.
            const Result<ContainerContent> cut = decode_container(whole.mid(0, 1 + kept));
            EXPECT_EQ(cut.error(), u("程式檔格式錯誤：檔案不完整，可能已被截斷")) << "after body line " << kept;
        }
        // Inside the last line, and inside a line before the end mark (the lines after it gone).
        for (qsizetype line = 1; line < whole.size(); ++line) {
            for (qsizetype keep = 0; keep < whole[line].size(); ++keep) {
                QStringList cut = whole.mid(0, line + 1);
                // Starts at 0, so a line cut down to nothing, but still present, is refused as
                // well.
                cut[line].truncate(keep);
                EXPECT_FALSE(decode_container(cut).ok()) << "line " << line << " cut after " << keep;
            }
        }
        // A shorter line in the middle loses the stream characters past its end (the filler runs
        // are shorter than half a line).
        QStringList short_line = whole;
        // The later lines stay in place here, unlike in the cuts above, so the end mark and the
        // closing filler are still there. The reader has to notice the 26 characters gone from the
        // middle.
        short_line[1].truncate(kContainerLineWidth / 2);
        EXPECT_FALSE(decode_container(short_line).ok());
    }
}

// The file on disk, cut after every byte: each cut is refused but the two that leave all the
// text (without the last CR LF, or its LF).
TEST_F(ContainerFileTest, AStoredFileCutAfterAnyByteIsRefused) {
    QRandomGenerator random(4);
    const QStringList items = many_items(12);
    ASSERT_TRUE(write_container(drives_, path(u("c.rda")), u("截斷"), items, kGuid, big5_, random).ok());
    const QByteArray whole = bytes(u("c.rda"));
    ASSERT_TRUE(whole.endsWith("\"\r\n"));
    for (qsizetype size = 0; size <= whole.size(); ++size) {
        put(u("c.rda"), whole.left(size));
        const Result<ContainerContent> read = read_container(drives_, path(u("c.rda")), big5_);
        // Three sizes pass: the whole file, the file without its LF, and the file without CR LF.
        // One byte less also loses the closing quote and must fail.
        if (size >= whole.size() - 2) {
            ASSERT_TRUE(read.ok()) << size << " " << read.error().toStdString();
            EXPECT_EQ(read->items, items);
        } else {
            EXPECT_FALSE(read.ok()) << "cut after byte " << size << " of " << whole.size();
        }
    }
}

}  // namespace
}  // namespace kavo
