// The tokens the other test suites build, taken from their sources: every token line written with
// "|", every token written after "@" in a program of words, and every token that heads a row of a
// table of cases. Each must render without a failure; the few that other suites build wrong on
// purpose are listed with the reason.

#include "render_fixture.h"

#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <map>
#include <set>

namespace kavo::testing {
namespace {

QString unescaped(const QString& literal) {
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != u'\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const QChar next = literal[++i];
        out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    }
    return out;
}

bool starts_with_code(QStringView text) {
    const std::optional<int> code = function_code(text);
    return code && code_kind(*code) != CodeKind::Unused;
}

// A literal that a "+" joins to more text only starts or ends a token.
bool joined_with_plus(const QString& source, qsizetype start, qsizetype end) {
    qsizetype before = start - 1;
    while (before >= 0 && source[before].isSpace()) --before;
    qsizetype after = end;
    while (after < source.size() && (source[after].isSpace() || source[after] == u')')) ++after;
    return (before >= 0 && source[before] == u'+') || (after < source.size() && source[after] == u'+');
}

// Token texts with the file they came from.
std::map<QString, QString> collected_tokens() {
    static const QRegularExpression literal(QStringLiteral(R"re((\{\s*)?(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression line_separator(QStringLiteral("[|~]"));
    std::map<QString, QString> tokens;
    QDirIterator files(QStringLiteral(KAVO_TESTS_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(u"/strategy_render/")) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString source = QString::fromUtf8(file.readAll());
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        for (auto match = literal.globalMatch(source); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            if (joined_with_plus(source, m.capturedStart(0), m.capturedEnd(0))) continue;  // a piece of a token
            const QString text = unescaped(m.captured(2));
            const QStringList pieces = text.split(line_separator);
            if (pieces.size() > 1) {
                bool all_tokens = true;
                for (const QString& piece : pieces) all_tokens = all_tokens && (piece.isEmpty() || starts_with_code(piece));
                if (all_tokens) {
                    for (const QString& piece : pieces) {
                        if (!piece.isEmpty()) tokens.emplace(piece, name);
                    }
                    continue;
                }
            }
            bool words = false;
            for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
                if (word.startsWith(u'@') && starts_with_code(QStringView(word).mid(1))) {
                    tokens.emplace(word.mid(1), name);
                    words = true;
                }
            }
            if (!words && m.capturedLength(1) > 0 && text.size() > kCodeLength && starts_with_code(text)) {
                tokens.emplace(text, name);
            }
        }
    }
    return tokens;
}

// Built wrong on purpose by the suites that check how the runtime refuses them.
const std::set<QString>& refused_on_purpose() {
    static const std::set<QString> tokens = {
        QStringLiteral("022abc"),  // a Goto whose target is no number
        QStringLiteral("028131"),  // Int of a variable number beyond Vz
        QStringLiteral("030"),     // a Print without its item
        QStringLiteral("0301"),    // a Print item the Print dialog never returns
        QStringLiteral("259[Va]c:\\cmd.txt"),  // a command file without the "z" before its path
        QStringLiteral("27699/x/1/1242"),       // a position change whose kind is no digit
        QStringLiteral("1560D"),                // a concentration index without its level
        QStringLiteral("190xA"),                // an array load without its kind
        QStringLiteral("19101"),                // an array cell without its cell
        QStringLiteral("1910D"),                // an array cell whose cell is no number
        QStringLiteral("191ab001"),             // an array cell whose array is no number
        QStringLiteral("192a0100501A"),         // a sort whose first cell is no number
    };
    return tokens;
}

TEST_F(RenderTest, EveryTokenTheOtherSuitesBuildRenders) {
    const std::map<QString, QString> tokens = collected_tokens();
    ASSERT_GT(tokens.size(), 500u) << "the sources were not found under " << KAVO_TESTS_DIR;
    for (const auto& [token, file] : tokens) {
        Result<QString> result = render(token);
        if (refused_on_purpose().count(token)) {
            EXPECT_FALSE(result) << "listed as refused but renders: " << token.toStdString();
            continue;
        }
        EXPECT_TRUE(result) << token.toStdString() << " (" << file.toStdString() << "): " << result.error().toStdString();
    }
}

}  // namespace
}  // namespace kavo::testing
