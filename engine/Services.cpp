/*
 * Keeps settings in memory and reads the system clock as local time. A key is an index into two
 * parallel vectors, so prepareKey must grow both together.
 */
#include "engine/Services.h"

#include <chrono>
#include <ctime>

namespace selva {

SettingsStore::Key MemorySettingsStore::prepareKey(std::string_view name) {
    for (Key key = 0; key < names_.size(); ++key) {
        if (names_[key] == name) return key;
    }
    names_.emplace_back(name);
    // Starts without a value, so readInt yields the caller's default until a write.
    values_.emplace_back();
    return Key(names_.size() - 1);
}

std::optional<int32_t> MemorySettingsStore::read(Key key) const {
    return key < values_.size() ? values_[key] : std::nullopt;
}

// The failure check precedes any change, so a failed unit stores nothing. Unprepared keys are
// skipped without failing the unit.
bool MemorySettingsStore::write(std::span<const Entry> entries) {
    if (failWrites_) return false;
    for (const Entry& entry : entries) {
        if (entry.key < values_.size()) values_[entry.key] = entry.value;
    }
    ++writes_;
    return true;
}

std::optional<int32_t> MemorySettingsStore::get(std::string_view name) const {
    for (Key key = 0; key < names_.size(); ++key) {
        if (names_[key] == name) return values_[key];
    }
    return std::nullopt;
}

void MemorySettingsStore::set(std::string_view name, int32_t value) {
    Entry entry{prepareKey(name), value};
    write(std::span(&entry, 1));
}

DateTime SystemWallClock::now() const {
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const int64_t utcTicks =
        duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(sinceEpoch).count();
    const std::time_t seconds = std::time_t(utcTicks / DateTime::kTicksPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Offset in force at that moment: 3600 s becomes 36,000,000,000 ticks, which utcTicks()
    // subtracts again.
    const int64_t offsetTicks = int64_t(local.tm_gmtoff) * DateTime::kTicksPerSecond;
    return {utcTicks + offsetTicks, offsetTicks};
}

}  // namespace selva
