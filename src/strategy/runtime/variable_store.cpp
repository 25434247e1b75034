/*
 * Holds a run's current variable values and the values they had on earlier bars. The store finds
 * named variables by a linear search and appends new ones. The history keeps rings whose heads
 * step back on a shift, so only the newest row is written and the older ones stay in place. A
 * bar's values go into index 0, then a shift opens the next row as a copy of it. Marks of what was
 * ever filled let these steps skip slots that are still null or zero.
 */
#include "strategy/runtime/variable_store.h"

#include "strategy/runtime/run_error.h"

#include <algorithm>
#include <bit>

namespace kavo {

int VariableStore::named_index(QStringView name) const {
    for (int i = 1; i <= named_count; ++i) {
        if (named_names[i] == name) return i;
    }
    return 0;
}

Status VariableStore::assign_named(const QString& name, float value) {
    int index = named_index(name);
    if (index == 0) {
        // Only a new name can fail here; with all 255 entries in use a known name is still set.
        if (named_count == kMaxNamedVariables)
            return run_error(RunFault::Subscript, QStringLiteral("a 256th named variable: ") + name);
        index = ++named_count;
        named_names[index] = name;
    }
    named_values[index] = value;
    return {};
}

void VariableStore::clear_values() {
    numeric.fill(0.0f);
    for (QString& t : text) t.clear();
    named_values.fill(0.0f);
    // With the count at 0, named_index no longer reaches the old names, and the next new name
    // takes entry 1.
    named_count = 0;
    for (StrategyArray& a : strategy_arrays) a.fill(0.0f);
}

// A last_index of 250 needs 251 rows, as index 0 is a row too.
VariableHistory::VariableHistory(int last_index)
    : last_index_(last_index),
      size_(last_index + 1),
      numeric_(size_t(size_), std::array<float, kNumericSlots>{}),
      text_(size_t(size_)) {
    for (Ring& r : named_) r.values.assign(size_t(size_), 0.0f);
}

// The heads stay where they are: once all rows are alike, index 0 may lie anywhere in a ring.
void VariableHistory::clear() {
    for (auto& row : numeric_) row.fill(0.0f);
    for (int s = 0; s < kTextSlots; ++s) {
        if (!(texts_held_ & (1u << s))) continue;
        for (auto& row : text_) row[size_t(s)].clear();
    }
    texts_held_ = 0;
    for (int e = 0; e < named_held_; ++e) std::fill(named_[size_t(e)].values.begin(), named_[size_t(e)].values.end(), 0.0f);
    named_held_ = 0;
    zeroed_from_ = 0;
}

// Raises both marks past the entry, so that record_all zeroes it again when it lies beyond the
// count and clear wipes its ring.
void VariableHistory::record_named(int entry, float value) {
    named_at(entry, 0) = value;
    if (entry >= zeroed_from_) zeroed_from_ = entry + 1;
    named_held_ = std::max(named_held_, entry + 1);
}

// Bits are only added here. A slot whose text became null again stays held, so that the null is
// still copied over the older text.
inline uint32_t VariableHistory::texts_held(const VariableStore& store, uint32_t among) {
    // A slot null in the store and at every index stays so without a look at its rows.
    if (among == 0) return texts_held_;
    uint32_t nonnull = 0;
#pragma GCC unroll 10
    for (int s = 0; s < kTextSlots; ++s) nonnull |= uint32_t(!store.text[size_t(s)].isNull()) << s;
    texts_held_ |= nonnull & among;
    return texts_held_;
}

void VariableHistory::record_all(const VariableStore& store) {
    numeric_[size_t(head_)] = store.numeric;
    std::array<QString, kTextSlots>& texts = text_[size_t(head_)];
    // Each turn drops the lowest set bit: 0b101 gives slot 0, then slot 2.
    for (uint32_t held = texts_held(store, kAllTextSlots); held != 0; held &= held - 1) {
        const int s = std::countr_zero(held);
        assign_text(texts[size_t(s)], store.text[size_t(s)]);
    }
    const int count = std::clamp(store.named_count, 0, kMaxNamedVariables);
    for (int e = 0; e <= count; ++e) named_at(e, 0) = store.named_values[size_t(e)];
    // With zeroed_from_ at 6 and a count of 3, entries 4 and 5 get 0; those from 6 on hold it
    // already.
    for (int e = count + 1; e < std::min(zeroed_from_, kMaxNamedVariables + 1); ++e) named_at(e, 0) = 0.0f;
    zeroed_from_ = count + 1;
    named_held_ = std::max(named_held_, count + 1);
}

void VariableHistory::shift(int named_count) {
    const int previous = head_;
    // Stepping back reuses the oldest row: with 251 rows, head 0 becomes 250, and row 0 is then
    // read as index 1.
    head_ = head_ == 0 ? size_ - 1 : head_ - 1;
    numeric_[size_t(head_)] = numeric_[size_t(previous)];
    // Slots never given a text hold null texts at every index already.
    for (uint32_t held = texts_held_; held != 0; held &= held - 1) {
        const int s = std::countr_zero(held);
        assign_text(text_[size_t(head_)][size_t(s)], text_[size_t(previous)][size_t(s)]);
    }
    for (int e = 0; e <= named_count && e <= kMaxNamedVariables; ++e) {
        Ring& r = named_[size_t(e)];
        const int old = r.head;
        r.head = r.head == 0 ? size_ - 1 : r.head - 1;
        r.values[size_t(r.head)] = r.values[size_t(old)];
    }
}

void VariableHistory::record_and_shift(const VariableStore& store, uint32_t unrecorded) {
    const int previous = head_;
    head_ = head_ == 0 ? size_ - 1 : head_ - 1;
    numeric_[size_t(previous)] = store.numeric;
    numeric_[size_t(head_)] = store.numeric;
    // A slot outside `unrecorded` is copied only if its bit was set earlier, as record_text does.
    for (uint32_t held = texts_held(store, unrecorded); held != 0; held &= held - 1) {
        const int s = std::countr_zero(held);
        assign_text(text_[size_t(previous)][size_t(s)], store.text[size_t(s)]);
        assign_text(text_[size_t(head_)][size_t(s)], store.text[size_t(s)]);
    }
    const int count = std::clamp(store.named_count, 0, kMaxNamedVariables);
    for (int e = 0; e <= count; ++e) {
        Ring& r = named_[size_t(e)];
        const float value = store.named_values[size_t(e)];
        // Written before the head moves, so this value becomes index 1.
        r.values[size_t(r.head)] = value;
        r.head = r.head == 0 ? size_ - 1 : r.head - 1;
        r.values[size_t(r.head)] = value;
    }
    // Entries after the count do not move.
    for (int e = count + 1; e < std::min(zeroed_from_, kMaxNamedVariables + 1); ++e) named_at(e, 0) = 0.0f;
    zeroed_from_ = count + 1;
    named_held_ = std::max(named_held_, count + 1);
}

namespace {

// `count` is exclusive but `last` inclusive: with last 250, back 250 passes and 251 fails. The
// readers rely on this limit, because row and named_at wrap around the ring only once.
Status check_entry(int index, int count, int back, int last, const char* what) {
    if (index < 0 || index >= count)
        return run_error(RunFault::Subscript, QStringLiteral("%1 %2 of the history").arg(QLatin1String(what)).arg(index));
    if (back < 0 || back > last)
        return run_error(RunFault::Subscript, QStringLiteral("history index %1 beyond %2").arg(back).arg(last));
    return {};
}

}  // namespace

Result<float> VariableHistory::numeric(int slot, int back) const {
    if (Status s = check_entry(slot, kNumericSlots, back, last_index_, "numeric slot"); !s) return s.failure();
    return numeric_[size_t(row(back))][size_t(slot)];
}

Result<QString> VariableHistory::text(int slot, int back) const {
    if (Status s = check_entry(slot, kTextSlots, back, last_index_, "text slot"); !s) return s.failure();
    return text_[size_t(row(back))][size_t(slot)];
}

Result<float> VariableHistory::named(int entry, int back) const {
    if (Status s = check_entry(entry, kMaxNamedVariables + 1, back, last_index_, "named entry"); !s) return s.failure();
    return named_at(entry, back);
}

}  // namespace kavo
