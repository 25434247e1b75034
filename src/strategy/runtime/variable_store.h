#pragma once
// The strategy's variables and the values they held on the last bars.

#include "common/result.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

namespace kavo {

inline constexpr int kNumericSlots = 31;       // Va..Vz are slots 0 to 25
inline constexpr int kTextSlots = 10;          // S1$..S10$
inline constexpr int kMaxNamedVariables = 255; // entries 1 to 255
inline constexpr int kStrategyParameters = 8;  // entries 1 to 8
inline constexpr int kStrategyArrays = 10;     // A1{}..A10{} are arrays 1 to 10
inline constexpr int kArrayCellLast = 251;     // cells 1 to 251 are used
inline constexpr uint32_t kAllTextSlots = (1u << kTextSlots) - 1;

using StrategyArray = std::array<float, kArrayCellLast + 1>;

struct VariableStore {
    std::array<float, kNumericSlots> numeric{};
    std::array<QString, kTextSlots> text;
    // Entries 1 to named_count are in use, in order of first assignment; entry 0 holds nothing.
    std::array<QString, kMaxNamedVariables + 1> named_names;
    std::array<float, kMaxNamedVariables + 1> named_values{};
    int named_count = 0;
    // The texts the user entered for the strategy parameters 1 to 8 (entry 0 is parameter 1).
    std::array<QString, kStrategyParameters> parameters;
    // Array 0 and cell 0 hold nothing.
    std::array<StrategyArray, kStrategyArrays + 1> strategy_arrays{};

    // The first entry whose name equals `name` exactly; 0 when there is none.
    int named_index(QStringView name) const;
    // Sets the named variable, adding the name after the last one when it is new. A 256th name
    // does not fit and fails.
    Status assign_named(const QString& name, float value);
    // A fresh run: numbers, texts, named values and their count, arrays. Names stay, to be
    // overwritten.
    void clear_values();
};

// Whether two texts are copies of the very same characters: their places compared as they are,
// without the stand-in constData() gives a null text, so a null text is one only with a null one.
inline bool same_characters(const QString& a, const QString& b) {
    return a.data_ptr().data() == b.data_ptr().data() && a.size() == b.size();
}

// Values of the last bars: index n is n bars back, 0 the bar being executed.
class VariableHistory {
public:
    // last_index is 250 in the main window and 180 in the back-test window.
    explicit VariableHistory(int last_index);

    int last_index() const { return last_index_; }

    // Index 0 of the numeric slots, where record_numeric writes, until the next shift.
    float* numeric_row() { return numeric_[size_t(head_)].data(); }
    void record_numeric(int slot, float value) { numeric_row()[slot] = value; }
    // In line: a program's text assignments record their text on every bar.
    void record_text(int slot, const QString& value) {
        if (!value.isNull()) texts_held_ |= 1u << slot;
        assign_text(text_[size_t(head_)][size_t(slot)], value);
    }
    void record_named(int entry, float value);
    // Every index of everything back to 0 and empty texts.
    void clear();
    // Index 0 of everything: the store's current values; named entries after its count get 0.
    void record_all(const VariableStore& store);
    // Index n takes index n - 1, for n = last down to 1; of the named entries only 0 to
    // named_count move.
    void shift(int named_count);
    // record_all, then shift(store.named_count), in one go: index 0 and index 1 both take the
    // store's values. Of the text slots outside `unrecorded` (a bit per slot), each text the store
    // holds went through record_text since the store last held a text the history was not given.
    void record_and_shift(const VariableStore& store, uint32_t unrecorded = kAllTextSlots);

    // A slot, entry or index outside its bounds fails.
    Result<float> numeric(int slot, int back) const;
    Result<QString> text(int slot, int back) const;
    Result<float> named(int entry, int back) const;

private:
    // Texts mostly stay the same from bar to bar: a copy of the same characters is not made again.
    static void assign_text(QString& to, const QString& from) {
        if (!same_characters(to, from)) to = from;
    }
    // Rows of all slots, the newest at head: numbers and texts always shift together, so one head
    // serves each; shifting moves the head instead of the values.
    int row(int back) const {
        const int r = head_ + back;
        return r < size_ ? r : r - size_;
    }
    // Named entries shift only while in use, so each keeps its own head.
    struct Ring {
        std::vector<float> values;
        int head = 0;
    };
    float& named_at(int entry, int back) {
        Ring& r = named_[size_t(entry)];
        const int i = r.head + back;
        return r.values[size_t(i < size_ ? i : i - size_)];
    }
    float named_at(int entry, int back) const { return const_cast<VariableHistory*>(this)->named_at(entry, back); }
    // The text slots held from now on: those held before and those of `among` the store gives a
    // text.
    uint32_t texts_held(const VariableStore& store, uint32_t among);

    int last_index_;
    int size_;
    int head_ = 0;
    std::vector<std::array<float, kNumericSlots>> numeric_;
    std::vector<std::array<QString, kTextSlots>> text_;
    std::array<Ring, kMaxNamedVariables + 1> named_;
    // Entries from here on hold 0 at index 0 (a shift keeps index 0), so recording need not
    // touch them.
    int zeroed_from_ = 0;
    // Text slots that may hold a text that is not null at some index (bit per slot), and the
    // named entries from which on every index holds 0: a fresh run mostly uses few of either.
    uint32_t texts_held_ = 0;
    int named_held_ = 0;
};

}  // namespace kavo
