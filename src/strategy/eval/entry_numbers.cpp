#include "strategy/eval/entry_numbers.h"

#include "common/basic_number.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kavo {

float operand_read_back_by_text(float value) { return to_single(*read_number(single_text(value))); }

ReadBack result_read_back_by_text(double value, float& out) {
    const std::optional<double> read = read_number(double_text(value));
    if (!read) return ReadBack::NotANumber;
    const std::optional<float> single = checked_single(*read);
    if (!single) return ReadBack::Overflow;
    out = *single;
    return ReadBack::Ok;
}

float operand_read_back_general(float value) {
    bool reads_as_itself = false;
    return operand_read_back_general(value, reads_as_itself);
}

float operand_read_back_general(float value, bool& reads_as_itself) {
    reads_as_itself = false;
    if (value == 0.0f) return 0.0f;
    if (value - value != 0) return value;  // no finite number: no number's text either
    if (float fast = 0; operand_read_back_fast(value, fast, reads_as_itself)) return fast;
    return operand_read_back_by_text(value);
}

ReadBack result_read_back_general(double value, float& out) {
    if (value == 0.0) {
        out = 0.0f;
        return ReadBack::Ok;
    }
    return result_read_back_by_text(value, out);
}

}  // namespace kavo
