/*
 * Passes each engine request on to the matching runtime service and converts what differs between
 * the two. Settings differ most: the engine uses numeric keys and the runtime uses names, so
 * prepareKey must issue a key before read or write can turn it back into its name. A key means
 * something only to the store object that issued it.
 */
#include "core/EngineServices.h"

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Runtime.h"
#include "platform/Settings.h"

namespace selva::core {

SettingsStore::Key RuntimeSettingsStore::prepareKey(std::string_view name) {
    for (Key key = 0; key < names_.size(); ++key) {
        if (names_[key] == name) return key;
    }
    // Names are only ever appended, so an issued key, being an index, stays valid; a repeated name
    // gets its first key back.
    names_.emplace_back(name);
    return Key(names_.size() - 1);
}

std::optional<int32_t> RuntimeSettingsStore::read(Key key) const {
    if (key >= names_.size()) return std::nullopt;
    return runtime_.settings().get(names_[key]);
}

bool RuntimeSettingsStore::write(std::span<const Entry> entries) {
    if (beforeWrite) beforeWrite();
    std::vector<platform::SettingEntry> named;
    named.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (entry.key < names_.size()) named.emplace_back(names_[entry.key], entry.value);
    }
    const bool kept = runtime_.settings().setMany(named);
    if (!kept && afterFailedWrite) afterFailedWrite();
    return kept;
}

int32_t RuntimeRandomSource::range(int32_t a, int32_t b) {
    return runtime_.random().range(a, b);
}

DateTime RuntimeWallClock::now() const {
    const platform::WallTime wall = runtime_.device().now();
    // The offset is widened to 64 bits before it is multiplied into ticks.
    return {wall.localSeconds() * DateTime::kTicksPerSecond,
            int64_t(wall.utcOffsetSeconds) * DateTime::kTicksPerSecond};
}

void RuntimeLog::info(std::string_view line) {
    runtime_.log().info(line);
}
void RuntimeLog::error(std::string_view line) {
    runtime_.log().error(line);
}

}  // namespace selva::core
