#pragma once
// Stored settings: signed 32-bit integers by string key, read with a default.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace selva::platform {

using SettingEntry = std::pair<std::string_view, int32_t>;

class Settings {
public:
    virtual ~Settings() = default;
    virtual std::optional<int32_t> get(std::string_view key) const = 0;
    int32_t getInt(std::string_view key, int32_t defaultValue) const {
        return get(key).value_or(defaultValue);
    }
    // Each write is durable when it returns: one key, or many keys as one unit. setMany says
    // whether the unit was stored (a full disk, say, stores none of it).
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual bool setMany(std::span<const SettingEntry> entries) = 0;
    // Why the last write failed, in a few words ("database or disk is full"); empty after a
    // write that succeeded.
    virtual std::string lastWriteError() const { return {}; }
};

// For tests and tools: nothing outlives the object.
class MemorySettings final : public Settings {
public:
    std::optional<int32_t> get(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void setInt(std::string_view key, int32_t value) override {
        if (failReason_.empty()) values_.insert_or_assign(std::string(key), value);
    }
    bool setMany(std::span<const SettingEntry> entries) override {
        for (const auto& [key, value] : entries) setInt(key, value);
        return failReason_.empty();
    }
    std::string lastWriteError() const override { return failReason_; }
    std::size_t size() const { return values_.size(); }
    // For tests: while a reason is set, every write fails with it and stores nothing.
    void failWrites(std::string reason) { failReason_ = std::move(reason); }

private:
    std::map<std::string, int32_t, std::less<>> values_;
    std::string failReason_;
};

}  // namespace selva::platform
