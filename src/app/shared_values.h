#pragma once
// The numbers that running strategies share by key, in a table of their own in qupon.fan: every
// copy of the program reads and writes the same file, and refreshing the bulletins of table
// "board" never touches them.

#include "common/result.h"
#include "platform/database.h"
#include "strategy/runtime/shared_value_source.h"

#include <functional>

#include <QString>
#include <optional>

namespace kavo {

class SharedValues {
public:
    explicit SharedValues(db::Database database) : db_(std::move(database)) {}

    // Sets the key's value, adding its row (and the table of an older installation) when missing.
    Status store(const QString& key, const QString& value);
    // The key's value; nothing when no row has the key.
    Result<std::optional<QString>> read(const QString& key);

private:
    db::Database db_;
};

// The shared values as a strategy reads them: the data base opened for each read, so that every
// read sees what the other copies stored.
class SettingsSharedValues final : public SharedValueSource {
public:
    explicit SettingsSharedValues(std::function<Result<db::Database>()> open) : open_(std::move(open)) {}
    Result<std::optional<QString>> read_shared_value(const QString& key) const override;

private:
    std::function<Result<db::Database>()> open_;
};

}  // namespace kavo
