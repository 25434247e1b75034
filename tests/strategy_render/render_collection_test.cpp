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

// A token on a line that expects the runtime to refuse it is built wrong on purpose.
bool expects_refusal(const QString& source, qsizetype at) {
    static const QRegularExpression refusal(QStringLiteral(R"re(\berr\(|RunFault::|Refused|expect_failure|kMismatch|kSubscript)re"));
    const qsizetype start = source.lastIndexOf(u'\n', at) + 1;
    qsizetype end = source.indexOf(u'\n', at);
    if (end < 0) end = source.size();
    return refusal.match(QStringView(source).mid(start, end - start)).hasMatch();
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
            if (expects_refusal(source, m.capturedStart(0))) continue;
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
            // Rows headed by a count in words ("200 tokens") or a date are no tokens.
            static const QRegularExpression prose(QStringLiteral(R"re(\s[A-Za-z]{3,}|^\d{4}/\d\d/\d\d)re"));
            if (!words && m.capturedLength(1) > 0 && text.size() > kCodeLength && starts_with_code(text) &&
                !prose.match(text).hasMatch()) {
                tokens.emplace(text, name);
            }
        }
    }
    return tokens;
}

// Built wrong on purpose by suites whose lines do not say so (a refusal the runner reports
// elsewhere, a token the editor shows as stored).
const std::set<QString>& refused_on_purpose() {
    static const std::set<QString> tokens = {
        QStringLiteral("022abc"),  // a Goto whose target is no number
        QStringLiteral("030"),     // a Print without its item, which the runner skips
        QStringLiteral("0301"),    // a Print item the Print dialog never returns
        QStringLiteral("1560D"),   // a concentration index without its level
        QStringLiteral("190xA"),   // an array load without its kind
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
