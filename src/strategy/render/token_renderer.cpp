#include "strategy/render/token_renderer.h"

#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo {

namespace {

using namespace render;

Result<QString> render_token_000_098(RenderCall& call) {
    const std::optional<int> code = function_code(call.token());
    if (!code || *code > 98) return QString();
    return *code <= 58 ? render_codes_000_058(*code, call) : render_codes_059_098(*code, call);
}

Result<QString> render_token_100_199(RenderCall& call) {
    const std::optional<int> code = function_code(call.token());
    if (!code || *code < 100 || *code > 199) return QString();
    if (*code <= 149) return render_codes_100_149(*code, call);
    if (*code <= 188) return render_codes_150_188(*code, call);
    return render_codes_189_199(*code, call);
}

Result<QString> render_token_200_326(RenderCall& call) {
    const std::optional<int> code = function_code(call.token());
    if (!code || *code < 200 || *code > 326) return QString();
    if (*code <= 215) return render_codes_200_215(*code, call);
    if (*code <= 245) return render_codes_216_245(*code, call);
    if (*code <= 262) return render_codes_246_262(*code, call);
    return render_codes_263_326(*code, call);
}

}  // namespace

Result<QString> render_token(Token& token, const RenderContext& context) {
    // The code is converted as a number first, so " 12" reaches the low range and, matching no
    // code there as text, shows nothing; only what is no number at all fails.
    const QStringView head = QStringView(token).left(kCodeLength);
    const Result<int> code = integer_field(head);
    if (!code) return code.failure();

    const Token before = token;
    RenderCall call(context, token);
    Result<QString> text = *code < 100   ? render_token_000_098(call)
                           : *code > 199 ? render_token_200_326(call)
                                         : render_token_100_199(call);
    if (!text) token = before;
    return text;
}

QSet<QString> declared_variable_names(const QList<TokenLine>& lines) {
    QSet<QString> names;
    for (const TokenLine& line : lines) {
        for (QStringView token : QStringView(line).split(kTokenSeparator)) {
            if (function_code(token) != fn::Named) continue;
            QString name = named_variable_field(token).toString();
            if (name.endsWith(u'#')) name.chop(1);
            if (!name.isEmpty()) names.insert(name);
        }
    }
    return names;
}

}  // namespace kavo
