#pragma once
// Renders tokens with the palette's captions, a program's declared names and a notifier that
// keeps what it was told. Tables of (token, text) pairs read as the texts the user sees.

#include "support/recording_notifier.h"
#include "strategy/render/token_renderer.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <string>
#include <vector>

namespace kavo::testing {

inline QString utf8(const char* text) { return QString::fromUtf8(text); }

inline std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

struct TokenText {
    const char* token;
    const char* text;
};

class RenderTest : public ::testing::Test {
protected:
    RenderContext context() { return RenderContext{captions, &declared, &notifier}; }

    Result<QString> render(const QString& token) {
        Token copy = token;
        return render_token(copy, context());
    }
    // The text, or the failure's message with a mark so that a table shows which token failed.
    QString text(const char* token) {
        Result<QString> result = render(utf8(token));
        return result ? *result : QStringLiteral("<failed: ") + result.error() + u'>';
    }
    void expect_texts(const std::vector<TokenText>& cases) {
        for (const TokenText& c : cases) EXPECT_EQ(text(c.token), utf8(c.text)) << "token " << c.token;
    }
    // The kind a token fails with; General when it did not fail.
    ErrorKind failure_kind(const char* token) {
        Result<QString> result = render(utf8(token));
        return result ? ErrorKind::General : result.kind();
    }

    PaletteCaptions captions;
    QSet<QString> declared;
    RecordingNotifier notifier;
};

}  // namespace kavo::testing
