// A copy of the game killed at any moment while saving must leave one whole saved game; one
// killed at any moment of a spin or a bonus must, after the restart, pay exactly what the rules
// pay for the picks made.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "engine/FastRandom.h"
#include "engine/Slot.h"
#include "platform/store/SqliteSettings.h"

namespace selva::platform {
namespace {

const std::array<const char*, 13> kSaveKeys = {
    "PFLAGS", "PCREDIT", "PLASTDAILY", "PJACKPOT1", "PJACKPOT2", "SENA1",  "SENA2",
    "SENA3",  "SENA4",   "SENA5",      "SENA6",     "SENAMASK",  "BADLUCK"};

// Save n holds n + i under the i-th key, so a mix of two saves shows at once.
std::array<SettingEntry, 13> saveNumber(int32_t n) {
    std::array<SettingEntry, 13> save;
    for (std::size_t i = 0; i < kSaveKeys.size(); ++i) {
        save[i] = {kSaveKeys[i], n + static_cast<int32_t>(i)};
    }
    return save;
}

// Child: continue from what is on disk, saving forever and telling the parent each save done.
[[noreturn]] void saveForever(const std::filesystem::path& dir, int reportFd) {
    SettingsOpenResult r = SqliteSettings::open(dir);
    if (!r.ok()) _exit(3);
    for (int32_t n = r.settings->getInt("PFLAGS", 0) + 1;; ++n) {
        if (!r.settings->write(saveNumber(n))) _exit(4);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(5);
    }
}

// Reads every report still in the pipe; returns the last one, or `last` when there is none.
int32_t drainReports(int fd, int32_t last) {
    int32_t n = 0;
    while (read(fd, &n, sizeof n) == sizeof n)
        last = n;
    return last;
}

// Waits for the child's first report, so a slow machine still kills it while it saves.
// Returns that report, or `last` when none came in time.
int32_t awaitFirstReport(int fd, int32_t last) {
    pollfd p{fd, POLLIN, 0};
    int32_t n = 0;
    if (poll(&p, 1, 10000) == 1 && read(fd, &n, sizeof n) == sizeof n) return n;
    return last;
}

// A child process that reports to the parent through a pipe until it is killed.
struct Child {
    pid_t pid = -1;    // -1 when the pipe or the fork failed
    int reports = -1;  // the pipe's read end
};

// Forks a child that runs `work` with the pipe's write end; `work` never returns.
template <class Work>
Child startChild(Work&& work) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        work(fds[1]);
        _exit(6);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Kills the child and reaps it; a failure unless the kill is what ended it.
::testing::AssertionResult killed(pid_t pid, const char* who) {
    ::kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return ::testing::AssertionFailure() << "cannot reap the " << who;
    if (!WIFSIGNALED(status))
        return ::testing::AssertionFailure()
               << "the " << who << " stopped by itself, status " << status;
    return ::testing::AssertionSuccess();
}

TEST(KillTest, EveryKillLeavesOneWholeSaveNoOlderThanTheLastReported) {
    constexpr int kKills = 150;
    constexpr unsigned kSeed = 20240607;
    std::mt19937 random(kSeed);
    // One kill in three comes any time from the start, even before the store is open; the
    // others come a little after the first save, whatever the machine's speed.
    std::uniform_int_distribution<int> delayUs(0, 12000);
    std::uniform_int_distribution<int> savingDelayUs(0, 3000);
    SCOPED_TRACE("seed " + std::to_string(kSeed));

    testing::TempDir tmp;
    const auto database = tmp.path() / SqliteSettings::kDatabaseName;
    int32_t lastDone = 0;
    int killsDuringSaving = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const Child child = startChild([&](int fd) { saveForever(tmp.path(), fd); });
        ASSERT_GE(child.pid, 0);
        const int32_t before = lastDone;
        if (kill % 3 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        } else {
            lastDone = awaitFirstReport(child.reports, lastDone);
            std::this_thread::sleep_for(std::chrono::microseconds(savingDelayUs(random)));
        }
        ASSERT_TRUE(killed(child.pid, "saver"));
        lastDone = drainReports(child.reports, lastDone);
        close(child.reports);
        if (lastDone > before) ++killsDuringSaving;

        ASSERT_EQ(testing::integrityOf(database), "ok");
        SettingsOpenResult r = SqliteSettings::open(tmp.path());
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.recovered, "");
        if (lastDone == 0 && !r.settings->get("PFLAGS")) continue;  // killed before any save
        const int32_t n = r.settings->getInt("PFLAGS", -1);
        ASSERT_GE(n, lastDone);
        ASSERT_LE(n, lastDone + 1);  // at most the save in flight when the kill came
        for (std::size_t i = 0; i < kSaveKeys.size(); ++i) {
            ASSERT_EQ(r.settings->get(kSaveKeys[i]), n + static_cast<int32_t>(i)) << kSaveKeys[i];
        }
        lastDone = n;  // a save that committed just before the kill counts as done
    }
    RecordProperty("saves", lastDone);
    RecordProperty("killsDuringSaving", killsDuringSaving);
    // Guard against a test that passes because nothing was ever saved.
    EXPECT_GT(killsDuringSaving, kKills / 2);
    EXPECT_GT(lastDone, kKills);
}

// ---- Kills during spins and bonuses

// What a player has at one save: the credit and everything a pending bonus needs.
struct Snapshot {
    int32_t state;
    BonusBoard board;
    uint32_t multiplier, bet, lines, slotPrize, bonusPrize, credit;
    uint32_t spinPaid;  // what the spin itself paid: table prizes, jackpot and sena
};

Snapshot snapshotOf(const Slot& slot) {
    return {int32_t(slot.getState()),
            slot.getBonusValues(),
            slot.getBonusMultiplier(),
            slot.getBet(),
            slot.getLines(),
            slot.getSlotPrize(),
            slot.getBonusPrize(),
            slot.getCredit(),
            slot.getSlotPrize() + slot.getJackpot1Prize() + slot.getJackpot2Prize() +
                slot.getSenaPrize()};
}

enum class Step : int32_t { Spin, Pick1, Pick2, Pick3, Pick4, Pick5, Pick6, Grant };

// Sent by the child just before a save commits, and when the step it saved is done.
struct Report {
    int32_t saving;  // 1: about to commit `step`; 0: `step` is done
    int32_t step;
    Step what;
    uint32_t pos;  // the sun or frog picked
    Snapshot after;
};
static_assert(sizeof(Report) < PIPE_BUF, "one report is one atomic pipe write");

// The engine's stored settings on the real store. Every save also stores the number of the
// step it belongs to, in the same transaction, and is reported before it commits: whatever a
// kill leaves on disk, the parent knows the player's state at that save.
class CountingStore final : public SettingsStore {
public:
    explicit CountingStore(SqliteSettings& store) : store_(store) {}
    Key prepareKey(std::string_view name) override {
        names_.emplace_back(name);
        return Key(names_.size() - 1);
    }
    std::optional<int32_t> read(Key key) const override { return store_.get(names_[key]); }
    bool write(std::span<const Entry> entries) override {
        std::vector<SettingEntry> named;
        for (const Entry& e : entries)
            named.emplace_back(names_[e.key], e.value);
        if (report) {
            named.emplace_back("KILLSTEP", report->step);
            report->after = snapshotOf(*slot);
            if (::write(reportFd, report, sizeof *report) != sizeof *report) _exit(5);
        }
        return store_.write(named);
    }

    Report* report = nullptr;  // the step in progress; none in the parent
    const Slot* slot = nullptr;
    int reportFd = -1;

private:
    SqliteSettings& store_;
    std::vector<std::string> names_;
};

constexpr SlotState kForced[] = {SlotState::BONUS1, SlotState::BONUS2, SlotState::BONUS4,
                                 SlotState::BONUS5, SlotState::BONUS6};

// Child: continue the saved game, spinning (every other spin forced into a bonus) and playing
// each bonus to its end, reporting every step.
[[noreturn]] void playForever(const std::filesystem::path& dir, int reportFd, uint64_t seed) {
    SettingsOpenResult r = SqliteSettings::open(dir);
    if (!r.ok()) _exit(3);
    CountingStore store(*r.settings);
    FastRandom random(seed);
    FixedWallClock clock;
    NullLog log;
    Slot slot(store, random, clock, log);
    slot.init();
    store.slot = &slot;
    store.reportFd = reportFd;
    std::mt19937 choices{uint32_t(seed)};
    for (int32_t step = r.settings->getInt("KILLSTEP", 0) + 1;; ++step) {
        Report report{1, step, Step::Spin, 0, {}};
        store.report = &report;
        int32_t result = 0;
        switch (slot.getState()) {
            case SlotState::BET:
                if (slot.getCredit() < slot.getBetPrice()) {
                    report.what = Step::Grant;
                    slot.addCredit(10000);
                    result = slot.saveGame();
                    break;
                }
                if (step % 2 == 0)
                    slot.setDebugState(kForced[(step / 2) % std::size(kForced)], false);
                result = slot.play();
                break;
            case SlotState::BONUS1: {
                std::vector<uint32_t> hidden;
                for (uint32_t k = 0; k < 12; ++k)
                    if (slot.getBonusValues()[k] == 0) hidden.push_back(k);
                report.what = Step::Pick1;
                report.pos = hidden[choices() % hidden.size()];
                result = slot.bonus1Pick(report.pos);
                break;
            }
            case SlotState::BONUS2:
                report.what = Step::Pick2;
                report.pos = uint32_t(choices() % 5);
                result = slot.bonus2Pick(report.pos);
                break;
            case SlotState::BONUS3:
                report.what = Step::Pick3;
                report.pos = uint32_t(choices() % 5);
                result = slot.bonus3Pick(report.pos);
                break;
            case SlotState::BONUS4:
                report.what = Step::Pick4, result = slot.bonus4Pick();
                break;
            case SlotState::BONUS5:
                report.what = Step::Pick5, result = slot.bonus5Pick();
                break;
            case SlotState::BONUS6:
                report.what = Step::Pick6, result = slot.bonus6Pick();
                break;
        }
        if (result != 0 || slot.saveFailed()) _exit(4);
        report.saving = 0;
        if (::write(reportFd, &report, sizeof report) != sizeof report) _exit(5);
    }
}

std::string describe(const Snapshot& s) {
    std::ostringstream text;
    text << "state " << s.state << " credit " << s.credit << " board";
    for (int32_t v : s.board)
        text << ' ' << v;
    text << " multiplier " << s.multiplier << " bet " << s.bet << " prize " << s.bonusPrize;
    return text.str();
}

// Why step `now` does not follow from `before` by the rules of the game; empty when it does.
std::string breaksTheRules(const Report& now, const Snapshot& before) {
    const Snapshot& a = now.after;
    const int64_t paid = int64_t(a.credit) - int64_t(before.credit);
    const int64_t unit = int64_t(before.multiplier) * before.bet;
    const auto expect = [&](bool ok, const std::string& what) { return ok ? std::string() : what; };
    const auto pickIn = [&](SlotState state) {
        return before.state == int32_t(state) ? std::string() : "a pick outside its bonus";
    };
    switch (now.what) {
        case Step::Grant:
            return expect(paid == 10000, "a grant of " + std::to_string(paid));
        case Step::Spin:
            if (before.state != 0) return "a spin during a bonus";
            return expect(paid == int64_t(a.spinPaid) - int64_t(before.lines) * before.bet,
                          "the spin paid " + std::to_string(paid));
        case Step::Pick1: {
            if (auto e = pickIn(SlotState::BONUS1); !e.empty()) return e;
            int changed = 0, good = 0;
            for (int k = 0; k < 12; ++k) {
                changed += a.board[k] != before.board[k];
                good += a.board[k] > 0;
            }
            const int32_t sun = a.board[now.pos];
            if (changed != 1 || before.board[now.pos] != 0) return "not one new sun";
            const int64_t won = sun > 0 ? sun * unit : 0;
            const int32_t state = sun < 0 || good == 11 ? 0 : 1;
            return expect(
                paid == won && a.bonusPrize == before.bonusPrize + won && a.state == state,
                "sun " + std::to_string(sun) + " paid " + std::to_string(paid));
        }
        case Step::Pick2: {
            if (auto e = pickIn(SlotState::BONUS2); !e.empty()) return e;
            static constexpr int64_t kFrogs[4] = {50, 75, 100, 150};
            const int32_t frog = a.board[now.pos];
            if (frog == 4)
                return expect(paid == 0 && a.state == 3, "the frog to the second stage paid");
            return expect(frog >= 0 && frog < 4 && paid == kFrogs[frog] * unit && a.state == 0,
                          "frog " + std::to_string(frog) + " paid " + std::to_string(paid));
        }
        case Step::Pick3: {
            if (auto e = pickIn(SlotState::BONUS3); !e.empty()) return e;
            static constexpr int64_t kBases[5] = {150, 200, 250, 500, 1000};
            const int32_t frog = a.board[now.pos];
            return expect(
                frog >= 0 && frog <= 4 && paid == kBases[frog] * unit && a.state == 0,
                "second-stage frog " + std::to_string(frog) + " paid " + std::to_string(paid));
        }
        case Step::Pick4:
            if (auto e = pickIn(SlotState::BONUS4); !e.empty()) return e;
            return expect(
                a.board[0] >= 100 && a.board[0] <= 400 && paid == a.board[0] * unit && a.state == 0,
                "the run paid " + std::to_string(paid));
        case Step::Pick5:
            if (auto e = pickIn(SlotState::BONUS5); !e.empty()) return e;
            return expect(before.board[0] == 50 * unit && a.board[1] >= 1 && a.board[1] <= 24 &&
                              paid == int64_t(before.board[0]) * a.board[1] && a.state == 0,
                          "the wheel paid " + std::to_string(paid));
        case Step::Pick6:
            if (auto e = pickIn(SlotState::BONUS6); !e.empty()) return e;
            return expect(a.board[0] >= 1 && a.board[0] <= 6 &&
                              paid == int64_t(before.slotPrize) * (a.board[0] - 1) && a.state == 0,
                          "the die paid " + std::to_string(paid));
    }
    return "an unknown step";
}

// The engine restored from what a kill left on disk, as the next start sees it.
Snapshot restoredFrom(const std::filesystem::path& dir, int32_t& step) {
    SettingsOpenResult r = SqliteSettings::open(dir);
    EXPECT_TRUE(r.ok()) << r.error;
    if (!r.ok()) return {};
    step = r.settings->getInt("KILLSTEP", 0);
    CountingStore store(*r.settings);
    FastRandom random(1);
    FixedWallClock clock;
    MemoryLog log;
    Slot slot(store, random, clock, log);
    slot.init();
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();  // nothing to repair
    return snapshotOf(slot);
}

// The parts of a snapshot that a restart restores.
bool sameGame(const Snapshot& restored, const Snapshot& saved) {
    if (restored.credit != saved.credit || restored.state != saved.state) return false;
    if (saved.state == 0) return restored.lines == 25 && restored.bet == 1;
    return restored.board == saved.board && restored.multiplier == saved.multiplier &&
           restored.bet == saved.bet && restored.lines == saved.lines &&
           restored.slotPrize == saved.slotPrize && restored.bonusPrize == saved.bonusPrize;
}

TEST(KillTest, KillsDuringSpinsAndBonusesPayExactlyWhatTheRulesPay) {
    constexpr int kKills = 150;
    constexpr unsigned kSeed = 20241224;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    std::uniform_int_distribution<int> stepsBeforeKill(1, 40);
    SCOPED_TRACE("seed " + std::to_string(kSeed));

    testing::TempDir tmp;
    std::map<int32_t, Report> reported;  // by step: the last report of a save about to commit
    int32_t lastDone = 0, checkedUpTo = 0;
    int bonusesInterrupted = 0, picksChecked = 0, losses = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const Child child =
            startChild([&](int fd) { playForever(tmp.path(), fd, kSeed + uint64_t(kill)); });
        ASSERT_GE(child.pid, 0);
        // One kill in four comes a few milliseconds after the first report; the others after a
        // number of steps, so a slow machine still kills as often in a bonus as a fast one.
        Report report{};
        const auto take = [&] {
            if (report.saving) {
                reported[report.step] = report;
            } else {
                lastDone = std::max(lastDone, report.step);
            }
        };
        const int stepsFirst = kill % 4 == 0 ? 0 : stepsBeforeKill(random);
        pollfd p{child.reports, POLLIN, 0};
        for (int done = 0; poll(&p, 1, 10000) == 1 &&
                           read(child.reports, &report, sizeof report) == sizeof report;) {
            take();
            if (!report.saving && ++done >= stepsFirst) break;
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(kill % 4 == 0 ? delayUs(random) : delayUs(random) / 80));
        ASSERT_TRUE(killed(child.pid, "player"));
        while (read(child.reports, &report, sizeof report) == sizeof report)
            take();
        close(child.reports);

        ASSERT_EQ(testing::integrityOf(tmp.path() / SqliteSettings::kDatabaseName), "ok");
        int32_t onDisk = 0;
        const Snapshot restored = restoredFrom(tmp.path(), onDisk);
        ASSERT_GE(onDisk, lastDone) << "a step reported done was lost";
        if (onDisk == 0) continue;  // killed before the first save
        ASSERT_TRUE(reported.count(onDisk)) << "step " << onDisk << " on disk was never reported";
        // Reports of steps the kill kept from committing are replaced by the next run's.
        reported.erase(reported.upper_bound(onDisk), reported.end());
        lastDone = onDisk;
        if (!sameGame(restored, reported[onDisk].after)) {
            ++losses;
            ADD_FAILURE() << "step " << onDisk << " saved " << describe(reported[onDisk].after)
                          << "\nrestored " << describe(restored);
        }
        bonusesInterrupted += restored.state != 0;
        // Every step committed since the last kill, checked against the one before it, across
        // the restarts in between.
        for (int32_t step = std::max(checkedUpTo, 1) + (checkedUpTo > 0); step <= onDisk; ++step) {
            if (step == 1 || !reported.count(step - 1)) continue;
            const Report& now = reported[step];
            const std::string broken = breaksTheRules(now, reported[step - 1].after);
            picksChecked += now.what != Step::Spin && now.what != Step::Grant;
            if (!broken.empty()) {
                ++losses;
                ADD_FAILURE() << "step " << step << ": " << broken << "\nbefore "
                              << describe(reported[step - 1].after) << "\nafter  "
                              << describe(now.after);
            }
        }
        checkedUpTo = onDisk;
    }
    RecordProperty("steps", lastDone);
    RecordProperty("picksChecked", picksChecked);
    RecordProperty("bonusesInterrupted", bonusesInterrupted);
    RecordProperty("losses", losses);
    std::printf(
        "%d kills, %d steps saved, %d bonus picks checked, %d kills left a bonus pending, %d "
        "losses\n",
        kKills, lastDone, picksChecked, bonusesInterrupted, losses);
    // Guard against a test that passes because nothing happened.
    EXPECT_GT(lastDone, kKills);
    EXPECT_GT(picksChecked, kKills);
    EXPECT_GT(bonusesInterrupted, kKills / 10);
}

}  // namespace
}  // namespace selva::platform
