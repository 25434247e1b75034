#pragma once
// The renderers of the code families. Each is handed a token whose first three characters are
// the digits of a code of its family and returns its text; the empty text for a code of the
// family it does not show.

#include "strategy/render/render_rules.h"

namespace kavo::render {

Result<QString> render_codes_000_058(int code, RenderCall& call);   // operators, keywords, literals, prices
Result<QString> render_codes_059_098(int code, RenderCall& call);   // indicators, Max, Min, Abs
Result<QString> render_codes_100_149(int code, RenderCall& call);   // variables, statements, files, maths, time
Result<QString> render_codes_150_188(int code, RenderCall& call);   // ranges, bands, candles, divergences
Result<QString> render_codes_189_199(int code, RenderCall& call);   // Rnd and the array built-ins
Result<QString> render_codes_200_215(int code, RenderCall& call);   // array points, fundamentals, drawings
Result<QString> render_codes_216_245(int code, RenderCall& call);   // texts, bars, cells, positions, colours
Result<QString> render_codes_246_262(int code, RenderCall& call);   // cross states, signal, history, debug
Result<QString> render_codes_263_326(int code, RenderCall& call);   // the rest, up to the strategy parameters

}  // namespace kavo::render
