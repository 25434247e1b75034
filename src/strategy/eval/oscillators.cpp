#include "strategy/eval/oscillators.h"

#include "strategy/eval/calc_frame.h"

namespace kavo {

using namespace calc;

namespace {
Error not_yet(const char* name) { return run_error(RunFault::NotAvailable, QString::fromLatin1(name) + QStringLiteral(" has no calculator yet")); }
}  // namespace

Status calc_williams_r(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    return not_yet("calc_williams_r");
}

Status calc_psy(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    return not_yet("calc_psy");
}

Status calc_bias(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    return not_yet("calc_bias");
}

Status calc_obv(const PeriodWindows& w, IndicatorStores& s, int code) {
    return not_yet("calc_obv");
}

Result<float> bias_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int N) {
    return not_yet("bias_level");
}

Status calc_dmi(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    return not_yet("calc_dmi");
}

Result<float> plus_di_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int N) {
    return not_yet("plus_di_level");
}

Result<float> minus_di_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int N) {
    return not_yet("minus_di_level");
}

Status calc_cci(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n) {
    return not_yet("calc_cci");
}

Result<float> cci_level(const PeriodWindows& w, IndicatorStores& s, int code, int m, int n, int N) {
    return not_yet("cci_level");
}

int16_t sky_earth_signal(const PeriodWindows& w, int code, int n) {
    return 0;
}

Status calc_sar(const PeriodWindows& w, IndicatorStores& s, int code, int p, float step, float limit) {
    return not_yet("calc_sar");
}

}  // namespace kavo
