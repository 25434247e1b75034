#pragma once
// The control panel's thinking time per bar: think_seconds_left and what a tick of Timer1 does.

#include <cstdint>

namespace kavo {

class PracticeCountdown {
public:
    // Unset, the panel shows its design value.
    static constexpr int16_t kDesignSeconds = 999;

    explicit PracticeCountdown(int16_t seconds_per_bar = 0) : per_bar_(seconds_per_bar) {}

    int16_t seconds_left() const { return left_; }
    // A new bar: the full thinking time again.
    void restart() { left_ = per_bar_; }
    // A second gone. True when the time ran out: the next bar is due and the count starts again.
    bool tick() {
        if (left_ > INT16_MIN) --left_;
        if (left_ > 0) return false;
        restart();
        return true;
    }

private:
    int16_t per_bar_;
    int16_t left_ = kDesignSeconds;
};

}  // namespace kavo
