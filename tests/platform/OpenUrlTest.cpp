// Opening a web address with xdg-open: what was tried and why it failed reaches the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "tests/support/ScratchDir.h"

namespace selva::platform {
namespace {
namespace fs = std::filesystem;

// Runs openUrl against a shell script posing as xdg-open and reads the outcome from the captured
// log. PATH is pointed at a scratch folder, so a test decides whether the program exists and which
// status it ends with. The script is a real process that finishes in its own time, so its failure
// turns up in the log on a later frame; logs() therefore keeps advancing the runtime while it
// waits. PATH belongs to the whole process and is put back after each test.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        // Copied at once, because the pointer from getenv may not survive the setenv below.
        oldPath = path ? path : "";
        ::setenv("PATH", bin.c_str(), 1);  // only our fake xdg-open, if any
        rt.log().setEcho(false);
        rt.log().setCapture(true);
    }
    void TearDown() override { ::setenv("PATH", oldPath.c_str(), 1); }
    // A stand-in xdg-open that notes the address it got and ends with `status`.
    void fakeXdgOpen(int status) {
        const fs::path script = bin / "xdg-open";
        // The script works with the reduced PATH because it names /bin/sh in full and echo is
        // built into the shell. The temporary stream closes at the end of the statement, so the
        // file is complete before it is run.
        std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"" << (bin / "got").string()
                              << "\"\nexit " << status << "\n";
        // A newly written file is not executable, and without that permission it could not be
        // started.
        fs::permissions(script, fs::perms::owner_all);
    }
    // Frames until the log holds a line containing `text`, for at most five seconds.
    bool logs(const std::string& text) {
        for (int i = 0; i < 500; ++i) {
            rt.advance(1.0f / 60);
            // Searches everything captured so far, so a line logged before the call also counts.
            for (const auto& line : rt.log().captured())
                if (line.text.find(text) != std::string::npos) return true;
            // Real time has to pass for the script to finish; advancing the runtime's clock alone
            // does not give it any.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool loggedAnError() {
        for (const auto& line : rt.log().captured())
            if (line.level == Log::Level::Error) return true;
        return false;
    }
    std::string oldPath;
    selva::test::ScratchDir scratch{"selva-url"};
    // Initialised from `scratch`, which must stay declared above it.
    const fs::path bin = scratch.path();
    Runtime rt;
};

TEST_F(OpenUrlTest, WithoutXdgOpenTheLogSaysSo) {
    EXPECT_FALSE(rt.device().openUrl("https://more.example/games"));
    EXPECT_TRUE(logs("Opening https://more.example/games"));
    EXPECT_TRUE(logs("Cannot open https://more.example/games: xdg-open is not installed"));
}

TEST_F(OpenUrlTest, XdgOpenFailuresAreLoggedWithTheirReason) {
    const struct {
        int status;
        const char* why;
    } cases[] = {{3, "no program to open web addresses"},
                 {4, "the program for web addresses failed"},
                 {1, "xdg-open did not accept"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Each row is then judged by its own lines, not by those of the status before.
        rt.log().clearCaptured();
        fakeXdgOpen(c.status);
        // True although the script will fail: the result tells that xdg-open was started, and its
        // exit status is reported later through the log.
        EXPECT_TRUE(rt.device().openUrl("https://follow.example/us"));
        EXPECT_TRUE(logs(std::string("Cannot open https://follow.example/us: ") + c.why));
    }
}

TEST_F(OpenUrlTest, ASuccessfulOpenLogsOnlyTheAttempt) {
    fakeXdgOpen(0);
    EXPECT_TRUE(rt.device().openUrl("https://more.example/games"));
    for (int i = 0; i < 500 && !fs::exists(bin / "got"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream got(bin / "got");
    std::string url;
    std::getline(got, url);
    EXPECT_EQ(url, "https://more.example/games");
    EXPECT_TRUE(logs("Opening https://more.example/games"));
    // Leaves the script time to exit and gives the runtime a frame to notice, so that a wrongly
    // reported error would be in the log before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rt.advance(1.0f / 60);
    EXPECT_FALSE(loggedAnError());
}

TEST_F(OpenUrlTest, AnythingButAWebAddressIsRefusedAndLogged) {
    // Refused by its scheme, with no xdg-open set up, and the reason logged differs from that of a
    // missing program.
    EXPECT_FALSE(rt.device().openUrl("file:///etc/passwd"));
    EXPECT_TRUE(logs("Cannot open \"file:///etc/passwd\": not a web address"));
}

}  // namespace
}  // namespace selva::platform
