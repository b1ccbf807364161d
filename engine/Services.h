#pragma once
// The four services the slot engine needs from its host, as small interfaces, so the engine
// builds, runs and is tested without a window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selva {

// Signed 32-bit integers by string key. Keys are prepared once, so a save costs no string work.
class SettingsStore {
public:
    using Key = uint32_t;
    struct Entry {
        Key key;
        int32_t value;
    };

    virtual ~SettingsStore() = default;
    virtual Key prepareKey(std::string_view name) = 0;
    virtual std::optional<int32_t> read(Key key) const = 0;
    // Writes all entries as one unit: a durable store commits them in one transaction. False
    // when the unit could not be stored.
    virtual bool write(std::span<const Entry> entries) = 0;

    int32_t readInt(Key key, int32_t defaultValue) const {
        return read(key).value_or(defaultValue);
    }
};

// Uniform random integers in the half-open range [a, b).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int32_t range(int32_t a, int32_t b) = 0;
    // The same draws as calling range(a, b) once per element, in order; sources may do it faster.
    virtual void fillRange(int32_t a, int32_t b, std::span<int32_t> out) {
        for (int32_t& value : out)
            value = range(a, b);
    }
};

// A local date and time, with the offset that converts it to UTC.
struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;  // ticks of 100 ns
    int64_t localTicks = 0;      // local wall time, counted from 1970-01-01 00:00:00
    int64_t utcOffsetTicks = 0;  // local minus UTC

    int64_t utcTicks() const { return localTicks - utcOffsetTicks; }
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual DateTime now() const = 0;
};

class Log {
public:
    virtual ~Log() = default;
    virtual void info(std::string_view line) = 0;
    virtual void error(std::string_view line) { info(line); }
};

// ---- Plain implementations for tests, tools and the simulator ----

class MemorySettingsStore final : public SettingsStore {
public:
    Key prepareKey(std::string_view name) override;
    std::optional<int32_t> read(Key key) const override;
    bool write(std::span<const Entry> entries) override;
    // For tests: the next writes fail, storing nothing.
    void failWrites(bool fail) { failWrites_ = fail; }

    std::optional<int32_t> get(std::string_view name) const;
    void set(std::string_view name, int32_t value);
    uint64_t writeCount() const { return writes_; }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<int32_t>> values_;
    uint64_t writes_ = 0;
    bool failWrites_ = false;
};

class SystemWallClock final : public WallClock {
public:
    DateTime now() const override;
};

// A clock that shows whatever time it was last set to.
class FixedWallClock final : public WallClock {
public:
    explicit FixedWallClock(int64_t utcSeconds = 1'700'000'000, int64_t utcOffsetSeconds = 0)
        : utcSeconds_(utcSeconds), offsetSeconds_(utcOffsetSeconds) {}
    DateTime now() const override {
        return {(utcSeconds_ + offsetSeconds_) * DateTime::kTicksPerSecond,
                offsetSeconds_ * DateTime::kTicksPerSecond};
    }
    void setUtcSeconds(int64_t seconds) { utcSeconds_ = seconds; }
    void advance(int64_t seconds) { utcSeconds_ += seconds; }

private:
    int64_t utcSeconds_;
    int64_t offsetSeconds_;
};

class NullLog final : public Log {
public:
    void info(std::string_view) override {}
};

class MemoryLog final : public Log {
public:
    void info(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

}  // namespace selva
