#include "strategy/render/render_parts.h"

namespace kavo::render {

Result<QString> render_codes_150_188(int code, RenderCall& call) {
    (void)code;
    (void)call;
    return QString();
}

}  // namespace kavo::render
