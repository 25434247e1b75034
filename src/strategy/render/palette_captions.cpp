#include "strategy/render/palette_captions.h"

#include "strategy/program/function_codes.h"

namespace kavo {

PaletteCaptions::PaletteCaptions() { reset(); }

void PaletteCaptions::reset() {
    captions_.clear();
    captions_.insert(fn::Unused099, QStringLiteral("股票代號"));
    for (int code = fn::Va; code <= fn::Vl; ++code) captions_.insert(code, QString::fromUtf16(kFunctionCodes[code].caption));
    for (int code = fn::Vm; code <= fn::Vz; ++code) captions_.insert(code, QString::fromUtf16(kFunctionCodes[code].caption));
    for (int code = fn::S1; code <= fn::S10; ++code) captions_.insert(code, QString::fromUtf16(kFunctionCodes[code].caption));
    for (int code = fn::A1; code <= fn::A10; ++code) captions_.insert(code, QString::fromUtf16(kFunctionCodes[code].caption));
}

std::optional<QString> PaletteCaptions::caption(int index) const {
    const auto it = captions_.constFind(index);
    if (it == captions_.constEnd()) return std::nullopt;
    return *it;
}

bool PaletteCaptions::set_caption(int index, const QString& caption) {
    const auto it = captions_.find(index);
    if (it == captions_.end()) return false;
    *it = caption;
    return true;
}

}  // namespace kavo
