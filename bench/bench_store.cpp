// How long the game waits on the disk: one whole save (13 keys in one transaction), the save
// of a spin that wins a bonus (its pending keys too), one single setting, and opening the store
// at start-up. Runs in a fresh temporary folder; pass
// --benchmark_filter etc. as usual. The counters median_us and p99_us are per single save.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/SqliteSettings.h"
#include "tests/support/ScratchDir.h"

namespace {

using selva::platform::SettingEntry;
using selva::platform::SqliteSettings;
namespace fs = std::filesystem;

using selva::test::ScratchDir;

std::array<SettingEntry, 13> saveNumber(int32_t n) {
    static const std::array<const char*, 13> keys = {
        "PFLAGS", "PCREDIT", "PLASTDAILY", "PJACKPOT1", "PJACKPOT2", "SENA1",  "SENA2",
        "SENA3",  "SENA4",   "SENA5",      "SENA6",     "SENAMASK",  "BADLUCK"};
    std::array<SettingEntry, 13> save;
    for (std::size_t i = 0; i < keys.size(); ++i)
        save[i] = {keys[i], n + int32_t(i)};
    return save;
}

// Per-call timings, so the median and the tail of single saves are reported, not only the mean.
template <typename Write>
void timeEach(benchmark::State& state, Write write) {
    std::vector<double> us;
    us.reserve(1 << 16);
    int32_t n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bool ok = write(++n);
        auto end = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("a save failed");
            return;
        }
        us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_SaveGame(benchmark::State& state) {
    const ScratchDir dir("selva-bench-store");
    auto opened = SqliteSettings::open(dir.path());
    if (!opened.ok()) return state.SkipWithError(opened.error.c_str());
    timeEach(state, [&](int32_t n) { return opened.settings->write(saveNumber(n)); });
}
BENCHMARK(BM_SaveGame);

// A spin that wins a bonus: the credit and jackpots, and the 18 keys of the pending bonus.
void BM_SaveWonBonus(benchmark::State& state) {
    static const std::array<const char*, 21> keys = {
        "PCREDIT",  "PJACKPOT1", "PJACKPOT2", "BSTATE",  "BVALUE1", "BVALUE2",    "BVALUE3",
        "BVALUE4",  "BVALUE5",   "BVALUE6",   "BVALUE7", "BVALUE8", "BVALUE9",    "BVALUE10",
        "BVALUE11", "BVALUE12",  "BMULT",     "BBET",    "BLINES",  "BSLOTPRIZE", "BPRIZE"};
    const ScratchDir dir("selva-bench-store");
    auto opened = SqliteSettings::open(dir.path());
    if (!opened.ok()) return state.SkipWithError(opened.error.c_str());
    timeEach(state, [&](int32_t n) {
        std::array<SettingEntry, keys.size()> save;
        for (std::size_t i = 0; i < keys.size(); ++i)
            save[i] = {keys[i], n + int32_t(i)};
        return opened.settings->write(save);
    });
}
BENCHMARK(BM_SaveWonBonus);

void BM_SetOneSetting(benchmark::State& state) {
    const ScratchDir dir("selva-bench-store");
    auto opened = SqliteSettings::open(dir.path());
    if (!opened.ok()) return state.SkipWithError(opened.error.c_str());
    timeEach(state, [&](int32_t n) {
        opened.settings->setInt("sound", n & 1);
        return opened.settings->lastError().empty();
    });
}
BENCHMARK(BM_SetOneSetting);

// Start-up: locks, integrity check, reading a saved game, and the write that proves the disk
// takes one.
void BM_OpenWithSavedGame(benchmark::State& state) {
    const ScratchDir dir("selva-bench-store");
    {
        auto opened = SqliteSettings::open(dir.path());
        if (!opened.ok()) return state.SkipWithError(opened.error.c_str());
        opened.settings->write(saveNumber(1));
    }
    for (auto _ : state) {
        auto opened = SqliteSettings::open(dir.path());
        if (!opened.ok()) return state.SkipWithError(opened.error.c_str());
        benchmark::DoNotOptimize(opened.settings->get("PCREDIT"));
    }
}
BENCHMARK(BM_OpenWithSavedGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
