#include "strategy/runtime/variable_store.h"

#include "strategy/runtime/run_error.h"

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
    named_count = 0;
}

template <class T>
void VariableHistory::Ring<T>::shift() {
    const int size = int(values.size());
    const int previous = head;
    head = (head + size - 1) % size;
    values[head] = values[previous];
}

VariableHistory::VariableHistory(int last_index) : last_index_(last_index) {
    const size_t size = size_t(last_index) + 1;
    for (auto& r : numeric_) r.values.assign(size, 0.0f);
    for (auto& r : text_) r.values.assign(size, QString());
    for (auto& r : named_) r.values.assign(size, 0.0f);
}

void VariableHistory::record_numeric(int slot, float value) { numeric_[slot].at(0) = value; }
void VariableHistory::record_text(int slot, const QString& value) { text_[slot].at(0) = value; }
void VariableHistory::record_named(int entry, float value) { named_[entry].at(0) = value; }

void VariableHistory::record_all(const VariableStore& store) {
    for (int s = 0; s < kNumericSlots; ++s) numeric_[s].at(0) = store.numeric[s];
    for (int s = 0; s < kTextSlots; ++s) text_[s].at(0) = store.text[s];
    for (int e = 0; e <= kMaxNamedVariables; ++e) named_[e].at(0) = e <= store.named_count ? store.named_values[e] : 0.0f;
}

void VariableHistory::shift(int named_count) {
    for (auto& r : numeric_) r.shift();
    for (auto& r : text_) r.shift();
    for (int e = 0; e <= named_count && e <= kMaxNamedVariables; ++e) named_[e].shift();
}

namespace {

Status check_entry(int index, int count, int back, int last, const char* what) {
    if (index < 0 || index >= count)
        return run_error(RunFault::Subscript, QStringLiteral("%1 %2 of the history").arg(QLatin1String(what)).arg(index));
    if (back < 0 || back > last)
        return run_error(RunFault::Subscript, QStringLiteral("history index %1 beyond %2").arg(back).arg(last));
    return {};
}

}  // namespace

Result<float> VariableHistory::numeric(int slot, int back) const {
    if (Status s = check_entry(slot, kNumericSlots, back, last_index_, "numeric slot"); !s) return fail(s.error());
    return numeric_[slot].at(back);
}

Result<QString> VariableHistory::text(int slot, int back) const {
    if (Status s = check_entry(slot, kTextSlots, back, last_index_, "text slot"); !s) return fail(s.error());
    return text_[slot].at(back);
}

Result<float> VariableHistory::named(int entry, int back) const {
    if (Status s = check_entry(entry, kMaxNamedVariables + 1, back, last_index_, "named entry"); !s) return fail(s.error());
    return named_[entry].at(back);
}

}  // namespace kavo
