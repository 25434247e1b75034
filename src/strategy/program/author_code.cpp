/*
 * Substitutes author identities in both directions over the 26 columns of author_code_table. The
 * trailer's first letter names the start column, and each further character moves on by
 * next_column, so encoding and decoding have to step alike.
 */
#include "strategy/program/author_code.h"

#include "strategy/program/container_tables.h"

namespace kavo {

namespace {

// Column 26 wraps to 1, and column 0 steps to 1.
int next_column(int column) { return column == 26 ? 1 : column + 1; }

}  // namespace

Result<QString> decode_author_code(const QString& trailer) {
    if (trailer.isEmpty()) return fail(QStringLiteral("程式檔作者資料錯誤"));
    // "A" is 65 and gives column 1; "@" gives 0, a column without entries, so its symbol reads as
    // "-".
    int column = trailer[0].unicode() - 64;
    QString code;
    if (trailer.size() < 3) return code;
    for (qsizetype i = 2; i < trailer.size(); ++i) {
        if (column < 0 || column > 26) return fail(QStringLiteral("程式檔作者資料錯誤"));
        QChar symbol = u'-';
        if (column >= 1) {
            const char16_t* entries = author_code_table[column - 1];
            for (int row = 0; row < kAuthorSymbolCount; ++row) {
                if (entries[row] == trailer[i].unicode()) {
                    symbol = QChar(kAuthorSymbols[row]);
                    break;
                }
            }
        }
        code += symbol;
        column = next_column(column);
    }
    return code;
}

QString encode_author_code(const QString& identity, int start_column) {
    QString trailer = QChar(u'A' + start_column - 1);
    trailer += u'0';
    int column = start_column;
    for (QChar c : identity) {
        int row = 0;
        while (row < kAuthorSymbolCount && kAuthorSymbols[row] != c.unicode()) ++row;
        // Row 16 is "-", used for a character that is no symbol.
        trailer += QChar(author_code_table[column - 1][row < kAuthorSymbolCount ? row : 16]);
        column = next_column(column);
    }
    return trailer;
}

}  // namespace kavo
