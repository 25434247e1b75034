/*
 * Keeps the current caption of each button in a hash keyed by function code. reset alone decides
 * which keys exist; set_caption replaces values under them, so a lookup finds the same buttons
 * before and after a rename.
 */
#include "strategy/render/palette_captions.h"

#include "strategy/program/function_codes.h"

namespace kavo {

bool has_variable_button(int code) {
    // Variable slots count from 0 but arrays from 1, hence the different tests.
    return numeric_variable_slot(code) >= 0 || text_variable_slot(code) >= 0 || array_number(code) > 0;
}

PaletteCaptions::PaletteCaptions() { reset(); }

void PaletteCaptions::reset() {
    captions_.clear();
    captions_.insert(fn::Unused099, QStringLiteral("股票代號"));
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        if (has_variable_button(info.code)) captions_.insert(info.code, QString::fromUtf16(info.caption));
    }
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
