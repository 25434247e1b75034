// The token renderer on any token text: it answers a text or a failure, never undefined
// behaviour; a failure leaves the token as it was, and only a bare Show token is ever rewritten;
// the same token always gives the same text, since nothing of one token may reach the next.
// Input: the token as UTF-8.

#include "fuzz_support.h"

#include "strategy/render/token_renderer.h"

namespace {

struct QuietNotifier : kavo::Notifier {
    void message(const QString&, const QString&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kavo;
    static const PaletteCaptions captions;
    static const QSet<QString> declared = {QStringLiteral("abc"), QStringLiteral("up")};
    QuietNotifier notifier;
    const RenderContext context{captions, &declared, &notifier};

    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Token token = input;
    const Result<QString> first = render_token(token, context);
    if (!first) {
        KAVO_FUZZ_REQUIRE(token == input);
        return 0;
    }
    KAVO_FUZZ_REQUIRE(token == input || (input == QStringLiteral("024") && token == QStringLiteral("024U◎0")));

    Token again = token;
    const Result<QString> second = render_token(again, context);
    KAVO_FUZZ_REQUIRE(second.ok() && *second == *first && again == token);
    return 0;
}
