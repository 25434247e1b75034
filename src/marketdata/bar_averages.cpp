#include "marketdata/bar_averages.h"

namespace kavo {

Result<float> chart_ema(const BarTable& bars, int k, int n) {
    if (k > kBarCapacity) return fail(QStringLiteral("bar %1 beyond the bar table").arg(k), ErrorKind::Subscript);
    // A length below 1 has no average; the guard alone would divide by it.
    if (n < 1 || long(k) - 20 - n <= 0) return 0.0f;
    float sum = 0;
    for (int r = k - n - 19; r <= k - 20; ++r)
        sum = raw(double(sum) + (double(bars(r, kBarHigh)) + bars(r, kBarLow) + 2.0 * bars(r, kBarClose)) / 4.0);
    float e = raw(double(sum) / n);
    const double alpha = single(2.0 / (double(n) + 1.0));
    for (int r = k - 19; r <= k; ++r) e = raw(alpha * bars(r, kBarClose) + (1.0 - alpha) * e);
    return canon(e);
}

}  // namespace kavo
