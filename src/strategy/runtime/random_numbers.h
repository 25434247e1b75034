#pragma once
// The random numbers of one runtime: one generator, started from the same seed at the start of
// every run, so that a back-test or a fresh run gives the same rows again.

#include <cstdint>

namespace kavo {

class RandomNumbers {
public:
    static constexpr uint64_t kRunSeed = 0x6b61766f2d726e64ull;

    void reseed(uint64_t seed = kRunSeed) { state_ = seed; }
    // From 0 up to but not including 1: the top 24 bits of the next splitmix64 output, so every
    // value is exact in a single.
    float next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return float(z >> 40) * 0x1.0p-24f;
    }

private:
    uint64_t state_ = kRunSeed;
};

}  // namespace kavo
