#pragma once
// Where the shared-information built-in reads the numbers that running copies share by key. The
// runtime's owner supplies it; a runtime without one finds no key.

#include "common/result.h"

#include <QString>
#include <optional>

namespace kavo {

class SharedValueSource {
public:
    virtual ~SharedValueSource() = default;
    // The text stored under the key; none without a row. A store that cannot be read fails.
    virtual Result<std::optional<QString>> read_shared_value(const QString& key) const = 0;
};

}  // namespace kavo
