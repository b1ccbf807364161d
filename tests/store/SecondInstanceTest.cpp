/*
 * Checks that a folder with an open store refuses a second open, from the same process or a forked
 * one, until the first store is destroyed, and that separate folders do not affect each other. The
 * store inside the first open result holds the claim, so its lifetime decides what the next open
 * returns. Refusal means no store, lockHeld set and the folder's path in the error.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/store/SqliteSettings.h"

namespace selva::platform {
namespace {

void expectRefusedNamingFolder(const SettingsOpenResult& r, const std::filesystem::path& dir) {
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.lockHeld);
    const auto at = r.error.find(dir.string());
    // The at > 0 check keeps at - 1 below from wrapping around when the path starts the message.
    ASSERT_TRUE(at != std::string::npos && at > 0) << r.error;
    // The two extra characters are the quotes: a 6-character path found at 10 compares the 8
    // characters from 9.
    EXPECT_EQ(r.error.substr(at - 1, dir.string().size() + 2), '\'' + dir.string() + '\'')
        << "the folder is quoted: " << r.error;
}

TEST(SecondInstance, RefusedInTheSameProcessUntilTheFirstCloses) {
    testing::TempDir tmp;
    SettingsOpenResult first = SqliteSettings::open(tmp.path());
    ASSERT_TRUE(first.ok()) << first.error;
    first.settings->setInt("PCREDIT", 42);

    expectRefusedNamingFolder(SqliteSettings::open(tmp.path()), tmp.path());
    EXPECT_EQ(first.settings->get("PCREDIT"), 42);  // the refusal disturbs nothing

    // Destroying the store, not the result around it, frees the folder.
    first.settings.reset();
    SettingsOpenResult later = SqliteSettings::open(tmp.path());
    ASSERT_TRUE(later.ok()) << later.error;
    EXPECT_EQ(later.settings->get("PCREDIT"), 42);
}

TEST(SecondInstance, OtherFoldersAreIndependent) {
    testing::TempDir a, b;
    SettingsOpenResult first = SqliteSettings::open(a.path());
    SettingsOpenResult second = SqliteSettings::open(b.path());
    EXPECT_TRUE(first.ok()) << first.error;
    EXPECT_TRUE(second.ok()) << second.error;
}

// The exit status of a child that tries to open the store: 0 refused as expected, 1 opened,
// 2 failed some other way.
int childTriesToOpen(const std::filesystem::path& dir) {
    pid_t pid = fork();
    if (pid == 0) {
        SettingsOpenResult r = SqliteSettings::open(dir);
        // The verdict travels as the exit status, since a failed expectation in the child would
        // not reach the parent's results. _exit also skips the exit handlers inherited from the
        // parent.
        _exit(r.ok() ? 1 : (r.lockHeld && r.error.find(dir.string()) != std::string::npos) ? 0 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 means a signal ended the child, so it matches no expected status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SecondInstance, RefusedInAnotherProcess) {
    testing::TempDir tmp;
    {
        SettingsOpenResult first = SqliteSettings::open(tmp.path());
        ASSERT_TRUE(first.ok()) << first.error;
        EXPECT_EQ(childTriesToOpen(tmp.path()), 0);
    }
    EXPECT_EQ(childTriesToOpen(tmp.path()), 1);  // free again once the first copy is gone
}

// The lock is held on the database itself: removing "selva.lock" lets no second copy in.
TEST(SecondInstance, RefusedAfterTheLockFileIsRemoved) {
    testing::TempDir tmp;
    SettingsOpenResult first = SqliteSettings::open(tmp.path());
    ASSERT_TRUE(first.ok()) << first.error;
    // remove() returns false for a missing file, so this also proves the lock file existed under
    // that name.
    ASSERT_TRUE(std::filesystem::remove(tmp.path() / SqliteSettings::kLockName));
    EXPECT_EQ(childTriesToOpen(tmp.path()), 0);
    expectRefusedNamingFolder(SqliteSettings::open(tmp.path()), tmp.path());
    first.settings->setInt("PCREDIT", 7);
    EXPECT_EQ(first.settings->lastError(), "");
}

}  // namespace
}  // namespace selva::platform
