#pragma once
// Stored settings: signed 32-bit integers by string key, read with a default.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selva::platform {

using SettingEntry = std::pair<std::string_view, int32_t>;

// One played game as the game's recall keeps it: its number (rising from 1) and its text.
struct GameRecord {
    int64_t game = 0;
    std::string text;
    bool operator==(const GameRecord&) const = default;
};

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

    // ---- The recall of played games, kept beside the settings
    // The newest kRecordsKept games at most are kept; older ones are dropped as new ones come.
    static constexpr int64_t kRecordsKept = 100;
    // Records (or rewrites) a game with the next write of settings, in the same unit: the game
    // is kept exactly when the step it records is. A write that fails takes its staged records
    // with it: the step they record did not happen.
    virtual void stageRecord(GameRecord record) = 0;
    // The kept games, newest first, staged ones not included.
    virtual std::vector<GameRecord> records() const = 0;
};

// The records of a store without a file: staged ones kept with each successful write.
class MemoryRecords {
public:
    void stage(GameRecord record) { staged_.insert_or_assign(record.game, std::move(record.text)); }
    void commit() {
        for (auto& [game, text] : staged_)
            kept_.insert_or_assign(game, std::move(text));
        staged_.clear();
        while (kept_.size() > std::size_t(Settings::kRecordsKept))
            kept_.erase(kept_.begin());
    }
    void dropStaged() { staged_.clear(); }
    std::vector<GameRecord> newestFirst() const {
        std::vector<GameRecord> out;
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
            out.push_back({it->first, it->second});
        return out;
    }

private:
    std::map<int64_t, std::string> kept_;
    std::map<int64_t, std::string> staged_;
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
        for (const auto& [key, value] : entries)
            setInt(key, value);
        if (failReason_.empty()) {
            records_.commit();
        } else {
            records_.dropStaged();
        }
        return failReason_.empty();
    }
    void stageRecord(GameRecord record) override { records_.stage(std::move(record)); }
    std::vector<GameRecord> records() const override { return records_.newestFirst(); }
    std::string lastWriteError() const override { return failReason_; }
    std::size_t size() const { return values_.size(); }
    // For tests: while a reason is set, every write fails with it and stores nothing.
    void failWrites(std::string reason) { failReason_ = std::move(reason); }

private:
    std::map<std::string, int32_t, std::less<>> values_;
    std::string failReason_;
    MemoryRecords records_;
};

}  // namespace selva::platform
