#pragma once
// The slot engine's four services, served by the runtime: stored settings, random integers,
// the wall clock and the log. The engine and the runtime know nothing of each other; these
// adapters are where they meet.

#include <functional>
#include <string>
#include <vector>

#include "engine/Services.h"

namespace selva::platform {
class Runtime;
}

namespace selva::core {

class RuntimeSettingsStore final : public SettingsStore {
public:
    explicit RuntimeSettingsStore(platform::Runtime& runtime) : runtime_(runtime) {}
    Key prepareKey(std::string_view name) override;
    std::optional<int32_t> read(Key key) const override;
    // One call of the runtime's store: the durable store commits it as one transaction.
    bool write(std::span<const Entry> entries) override;
    // Runs just before each write, so what it stages goes in the write's transaction.
    std::function<void()> beforeWrite;
    // Runs after a write that failed: the engine undoes the step, and so must what staged.
    std::function<void()> afterFailedWrite;

private:
    platform::Runtime& runtime_;
    std::vector<std::string> names_;
};

class RuntimeRandomSource final : public RandomSource {
public:
    explicit RuntimeRandomSource(platform::Runtime& runtime) : runtime_(runtime) {}
    int32_t range(int32_t a, int32_t b) override;

private:
    platform::Runtime& runtime_;
};

class RuntimeWallClock final : public WallClock {
public:
    explicit RuntimeWallClock(platform::Runtime& runtime) : runtime_(runtime) {}
    DateTime now() const override;

private:
    platform::Runtime& runtime_;
};

class RuntimeLog final : public Log {
public:
    explicit RuntimeLog(platform::Runtime& runtime) : runtime_(runtime) {}
    void info(std::string_view line) override;
    void error(std::string_view line) override;

private:
    platform::Runtime& runtime_;
};

}  // namespace selva::core
