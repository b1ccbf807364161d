// A copy of the game killed at any moment while saving must leave one whole saved game.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "TempDir.h"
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
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            saveForever(tmp.path(), fds[1]);
        }
        close(fds[1]);
        const int32_t before = lastDone;
        if (kill % 3 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        } else {
            lastDone = awaitFirstReport(fds[0], lastDone);
            std::this_thread::sleep_for(std::chrono::microseconds(savingDelayUs(random)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself, status " << status;
        lastDone = drainReports(fds[0], lastDone);
        close(fds[0]);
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

}  // namespace
}  // namespace selva::platform
