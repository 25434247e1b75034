// The program container in memory. Any lines are decoded as a reader would take them; then the
// input, read as a title and items, must come back unchanged through the writer's lines, the
// reader and the author trailer; and, read as a title and token lines, through a program's
// items. Input: UTF-8 lines, the first the title; the author identity is the title's symbols
// of "0".."9", "A".."F", "-".

#include "fuzz_support.h"

#include "common/code_page.h"
#include "strategy/program/author_code.h"
#include "strategy/program/container.h"
#include "strategy/program/container_tables.h"
#include "strategy/program/program_file.h"
#include "strategy/program/token_payload.h"

namespace {

// What rebuild_program_lines gives back for lines written as a program's items.
QList<kavo::TokenLine> lines_read_back(QList<kavo::TokenLine> lines) {
    // A count that is the last item starts no line: an empty last line, whose count is 0, is lost.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (kavo::TokenLine& line : lines) {
        QStringList tokens = line.split(kavo::kTokenSeparator);
        for (QString& token : tokens) token = kavo::complete_chart_mark(token);
        line = tokens.join(kavo::kTokenSeparator);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList input = QString::fromUtf8(kavo_fuzz::bytes(data, size)).split(u'\n');
    if (input.size() > 400) return 0;

    if (const kavo::Result<kavo::ContainerContent> content = kavo::decode_container(input)) {
        if (!content->trailer.isEmpty()) (void)kavo::decode_author_code(content->trailer);
    }

    const QString& title = input[0];
    const QStringList items = input.mid(1);
    QString identity;
    for (QChar c : title) {
        if (QStringView(kavo::kAuthorSymbols).contains(c)) identity += c;
    }
    QRandomGenerator random{quint32(size)};
    if (const kavo::Result<QStringList> lines = kavo::encode_container(title, items, identity, random)) {
        const kavo::Result<kavo::ContainerContent> back = kavo::decode_container(*lines);
        KAVO_FUZZ_REQUIRE(back.ok());
        KAVO_FUZZ_REQUIRE(back->items == items);
        KAVO_FUZZ_REQUIRE(back->title == (title.isEmpty() ? QString::fromUtf16(kavo::kDefaultContainerTitle) : title));
        const kavo::Result<QString> author = kavo::decode_author_code(back->trailer);
        KAVO_FUZZ_REQUIRE(author.ok() && *author == identity);
    }

    const kavo::Result<QStringList> program_items = kavo::program_file_items(QStringLiteral("102"), items, kavo::CodePage::big5());
    if (!program_items || program_items->size() > kavo::kMaxContainerItems) return 0;
    const kavo::Result<QStringList> lines = kavo::encode_container(title, *program_items, identity, random);
    if (!lines) return 0;
    const kavo::Result<kavo::ContainerContent> back = kavo::decode_container(*lines);
    KAVO_FUZZ_REQUIRE(back.ok() && back->items == *program_items);
    const kavo::Result<QList<kavo::TokenLine>> rebuilt = kavo::rebuild_program_lines(back->items);
    if (items.size() <= kavo::kMaxProgramLines) KAVO_FUZZ_REQUIRE(rebuilt.ok() && *rebuilt == lines_read_back(items));
    return 0;
}
