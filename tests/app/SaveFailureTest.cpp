// The saved game under trouble: a disk or database that refuses writes, a won bonus across a
// restart, the stopping signals, a file-size limit, and special files given as input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Game.h"
#include "core/GameManager.h"
#include "platform/Runtime.h"
#include "table/Manager.h"
#include "tests/app/SessionSupport.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TinyDisk.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// SQL run on the saved game behind the game's back, as another program could.
std::string sql(const fs::path& database, const std::string& statements) {
    sqlite3* db = nullptr;
    std::string result;
    sqlite3_open(database.c_str(), &db);
    char* message = nullptr;
    const auto keepFirst = [](void* out, int, char** values, char**) {
        auto* text = static_cast<std::string*>(out);
        if (text->empty() && values[0]) *text = values[0];
        return 0;
    };
    if (sqlite3_exec(db, statements.c_str(), keepFirst, &result, &message) != SQLITE_OK) {
        ADD_FAILURE() << statements << ": " << (message ? message : "");
    }
    sqlite3_free(message);
    sqlite3_close(db);
    return result;
}

bool isOneLineNamingTheGame(const std::string& out) {
    return out.rfind("selva: ", 0) == 0 && std::count(out.begin(), out.end(), '\n') == 1 &&
           out.size() < 300;
}

constexpr const char* kRefuseWrites =
    "CREATE TRIGGER refuseInsert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'refused by "
    "the test'); END;"
    "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'refused by "
    "the test'); END;";
constexpr const char* kAllowWrites = "DROP TRIGGER refuseInsert; DROP TRIGGER refuseUpdate;";

class SavedGameTrouble : public ::testing::Test {
protected:
    void SetUp() override {
        useSourceAssetsAndDummyDevices();
        useDataDir(dir / "data");
        options.headless = true;
        options.seed = 11;
        options.width = 160;  // nobody looks at these frames
        options.height = 90;
    }

    void useDataDir(const fs::path& data) {
        options.dataDir = data.string();
        database = data / "selva.db";
    }
    static void runFor(GameSession& session, double seconds) {
        const double end = session.runtime().time() + seconds;
        while (session.runtime().time() < end)
            session.frame();
    }
    static void runUntilScreen(GameSession& session, const std::string& screen) {
        app::runUntilScreen(session, screen);
        ASSERT_EQ(session.runtime().screenName(), screen);
    }
    static core::GameManager& gameManager(GameSession& session) {
        return *session.runtime().find("m")->get<core::GameManager>();
    }
    std::string log() const { return readText(fs::path(options.dataDir) / "selva.log"); }

    test::ScratchDir scratch{"selva-trouble"};
    const fs::path dir = scratch.path();
    fs::path database;
    AppOptions options;
    std::ostringstream err;
};

// ---- Saves that fail

// The first failed save stops play; a save is tried again every few seconds, and play goes on
// once one succeeds. Quitting while saves fail exits 1 with the reason.
TEST_F(SavedGameTrouble, FailingSavesStopPlayUntilOneSucceedsAndQuittingThenExitsOne) {
    GameSession session;
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    runUntilScreen(session, "MainMenu");
    core::GameManager& m = gameManager(session);
    ASSERT_EQ(m.slot().play(), 0);
    EXPECT_FALSE(m.savesFailing());

    sql(database, kRefuseWrites);
    ASSERT_EQ(m.slot().play(), Slot::kNotSaved);
    EXPECT_TRUE(m.savesFailing());
    EXPECT_FALSE(m.picksOffered());
    EXPECT_EQ(m.saveFailureReason(), "refused by the test");
    session.frame();
    EXPECT_NE(
        log().find("Saves are failing (refused by the test): play stops until a save succeeds"),
        std::string::npos)
        << log();

    runFor(session, core::GameManager::kSaveRetrySeconds + 0.5);  // one retry, refused too
    EXPECT_TRUE(m.savesFailing());
    sql(database, kAllowWrites);
    runFor(session, core::GameManager::kSaveRetrySeconds * 0.5);
    EXPECT_TRUE(m.savesFailing()) << "retried at a slow cadence, not every frame";
    runFor(session, core::GameManager::kSaveRetrySeconds * 0.6);
    EXPECT_FALSE(m.savesFailing());
    EXPECT_TRUE(m.picksOffered());
    EXPECT_NE(log().find("The game is saved again"), std::string::npos);
    EXPECT_EQ(sql(database, "SELECT value FROM settings WHERE key = 'PCREDIT'"),
              std::to_string(m.slot().getCredit()));

    sql(database, kRefuseWrites);
    ASSERT_EQ(m.slot().play(), Slot::kNotSaved);
    EXPECT_EQ(session.finish(&err), 1);
    EXPECT_EQ(err.str(), "selva: the game could not be saved: refused by the test\n");
}

// A saved game that cannot be written is found at start: one line with the file and the
// reason, status 1, and the game on disk is left as it was.
TEST_F(SavedGameTrouble, ASavedGameThatCannotBeWrittenStopsTheStart) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        test::TinyDisk disk("256k");
        if (!disk.skipReason().empty()) GTEST_SKIP() << disk.skipReason();
        const fs::path data = disk.path() / "data";
        fs::create_directories(data);
        useDataDir(data);
        uint32_t credit = 0;
        {
            GameSession first;
            ASSERT_EQ(first.start(options, err), 0) << err.str();
            runUntilScreen(first, "MainMenu");
            ASSERT_EQ(gameManager(first).slot().play(), 0);
            credit = gameManager(first).slot().getCredit();
        }
        if (readOnly) {
            ASSERT_TRUE(disk.remountReadOnly());
        } else {
            disk.fill();
        }
        GameSession second;
        std::ostringstream lines;
        EXPECT_EQ(second.start(options, lines), 1);
        const std::string line = lines.str();
        EXPECT_TRUE(isOneLineNamingTheGame(line)) << line;
        EXPECT_NE(line.find("'" + database.string() + "'"), std::string::npos) << line;
        EXPECT_NE(line.find(readOnly ? "Read-only file system" : "No space left on device"),
                  std::string::npos)
            << line;
        if (!readOnly) {
            disk.freeSpace();  // SQLite itself cannot read a WAL database on a full disk
            EXPECT_EQ(sql(database, "SELECT value FROM settings WHERE key = 'PCREDIT'"),
                      std::to_string(credit));
        }
    }
}

// Stored keys without the save flag are not a saved game to overwrite: moved aside, logged.
TEST_F(SavedGameTrouble, KeysWithoutTheSaveFlagAreMovedAside) {
    fs::create_directories(options.dataDir);
    sql(database,
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) STRICT, "
        "WITHOUT ROWID;"
        "INSERT INTO settings VALUES('PCREDIT', 123456), ('SENA1', 5)");
    GameSession session;
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    runUntilScreen(session, "MainMenu");
    EXPECT_EQ(gameManager(session).slot().getCredit(), 10000u);
    EXPECT_NE(log().find("it holds \"PCREDIT\" but no \"PFLAGS\""), std::string::npos) << log();
    int movedAside = 0;
    for (const auto& entry : fs::directory_iterator(options.dataDir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("selva.db.broken-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            ++movedAside;
            EXPECT_EQ(sql(entry.path(), "SELECT value FROM settings WHERE key = 'PCREDIT'"),
                      "123456");
        }
    }
    EXPECT_EQ(movedAside, 1);
}

// ---- A won bonus

TEST_F(SavedGameTrouble, AWonBonusReopensOnTheTableAfterARestart) {
    uint32_t credit = 0;
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        runUntilScreen(session, "MainMenu");
        gameManager(session).slot().setDebugState(SlotState::BONUS4, false);
        ASSERT_EQ(gameManager(session).slot().play(), 0);
        ASSERT_EQ(gameManager(session).slot().getState(), SlotState::BONUS4);
        credit = gameManager(session).slot().getCredit();
    }
    GameSession again;
    ASSERT_EQ(again.start(options, err), 0) << err.str();
    runUntilScreen(again, "MainMenu");
    EXPECT_EQ(gameManager(again).slot().getState(), SlotState::BONUS4);
    EXPECT_EQ(gameManager(again).slot().getCredit(), credit);
    again.runtime().loadScreen("Gameplay");
    runUntilScreen(again, "Gameplay");
    again.frame();
    auto* manager = again.runtime().find("Manager")->get<table::Manager>();
    EXPECT_NE(manager->currentBonus.get(), nullptr) << "the table reopens the bonus";
}

// ---- The game as a process

struct Child {
    pid_t pid = -1;
    // Waits up to `seconds` for the exit; -1 when it did not exit by itself (it is then killed).
    int exitStatus(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
};

Child startGame(const std::vector<std::string>& args) {
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        std::vector<char*> argv{const_cast<char*>("selva")};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(SELVA_GAME_PATH, argv.data());
        ::_exit(127);
    }
    return child;
}

// SIGTERM and SIGINT save and exit 0, headless as in a window; the credit given since the last
// game step is kept.
TEST_F(SavedGameTrouble, StopSignalsSaveAndExitZero) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const fs::path data = dir / ("data-" + std::to_string(signal));
        // The script logs the live tree once the menu is up: the signal comes after that line.
        const fs::path script = dir / ("menu-" + std::to_string(signal) + ".txt");
        std::ofstream(script) << "0.5 tree\n";
        Child game = startGame({"--headless", "--seconds", "36000", "--size", "200x112",
                                "--data-dir", data.string(), "--script", script.string()});
        ASSERT_GT(game.pid, 0);
        const std::string menuUp = "object tree of \"MainMenu\"";
        for (int i = 0; i < 3000 && readText(data / "selva.log").find(menuUp) == std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (readText(data / "selva.log").find(menuUp) == std::string::npos) {
            ::kill(game.pid, SIGKILL);
            ::waitpid(game.pid, nullptr, 0);
            FAIL() << "the menu never came up";
        }
        ::kill(game.pid, signal);
        EXPECT_EQ(game.exitStatus(10), 0);
        EXPECT_NE(readText(data / "selva.log")
                      .find(signal == SIGTERM ? "Terminated: saving and quitting"
                                              : "Interrupted: saving and quitting"),
                  std::string::npos);
        EXPECT_EQ(sql(data / "selva.db", "SELECT value FROM settings WHERE key = 'PFLAGS'"), "1");
    }
}

test::CommandResult runGame(const std::string& commandLine) {
    return test::runCommand(std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") +
                            commandLine);
}

// Past a file-size limit the game does not die of SIGXFSZ: the save fails like any other.
TEST_F(SavedGameTrouble, AFileSizeLimitIsAFailedSaveNotADeath) {
    const std::string game =
        std::string(SELVA_GAME_PATH) + " --headless --seconds 1 --size 200x112 --data-dir ";
    const auto tooSmall = runGame("sh -c 'ulimit -f 4; exec " + game + (dir / "a").string() + "'");
    EXPECT_EQ(tooSmall.status, 1) << tooSmall.out;
    EXPECT_TRUE(isOneLineNamingTheGame(tooSmall.out)) << tooSmall.out;
    EXPECT_NE(tooSmall.out.find((dir / "a" / "selva.db").string()), std::string::npos)
        << tooSmall.out;
    EXPECT_NE(tooSmall.out.find("file-size limit"), std::string::npos) << tooSmall.out;

    // Room to start, not to keep saving: the spins of the script soon fail to save.
    std::string spins = "0.3 click PlayButton\n";
    for (int k = 0; k < 60; ++k)
        spins += std::to_string(1 + k * 0.3) + " click SpinButton\n";
    const fs::path script = dir / "spins.txt";
    std::ofstream(script) << spins;
    const auto later = runGame("sh -c 'ulimit -f 80; exec " + game + (dir / "b").string() +
                               " --seed 1 --seconds 20 --script " + script.string() + "'");
    // A spin whose save failed did not happen, so a retry that saves the game as it was can
    // succeed and play goes on: the run ends 0 or, when the last save failed too, 1 saying so.
    ASSERT_TRUE(later.status == 0 || later.status == 1) << later.out;
    EXPECT_NE(later.out.find("Saves are failing"), std::string::npos) << later.out;
    if (later.status == 1) {
        EXPECT_NE(later.out.find("selva: the game could not be saved: "), std::string::npos)
            << later.out;
    }
    // What the table last showed is what the disk kept: no spin was shown that was not saved.
    // Without a spin shown, the disk holds the starting credit, if any.
    const std::size_t shown = later.out.rfind("STATE: 0 CREDIT ");
    const std::string stored =
        sql(dir / "b" / "selva.db", "SELECT value FROM settings WHERE key = 'PCREDIT'");
    if (shown == std::string::npos) {
        EXPECT_TRUE(stored.empty() || stored == "10000") << stored << "\n" << later.out;
    } else {
        const std::string credit =
            later.out.substr(shown + 16, later.out.find('\n', shown) - shown - 16);
        EXPECT_EQ(stored, credit) << later.out;
    }
}

// A saved game made read-only (by its owner, or for a player who does not own it) cannot be
// played without risk: the start stops with the file and the reason. Root ignores permission
// bits, so as root the game runs as nobody.
TEST_F(SavedGameTrouble, AReadOnlySavedGameFileStopsTheStart) {
    std::string asPlayer;
    if (::geteuid() == 0) {
        if (runGame("setpriv --version").status != 0) GTEST_SKIP() << "setpriv is not installed";
        // The checkout may sit in a folder only its owner can open: the player gets a copy of
        // the assets of its own.
        const fs::path assets = dir / "assets";
        fs::copy(SELVA_ASSETS_DIR, assets, fs::copy_options::recursive);
        asPlayer = "SELVA_ASSETS=" + assets.string() +
                   " setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    }
    const fs::path data = dir / "ro";
    const std::string game = std::string(SELVA_GAME_PATH) +
                             " --headless --seconds 0.2 --size 200x112 --data-dir " + data.string();
    ASSERT_EQ(runGame(game).status, 0);
    fs::permissions(data / "selva.db",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(data, fs::perms::all);
    for (const char* file : {"selva.lock", "selva.log"})
        fs::permissions(data / file,
                        fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                           fs::perms::others_exec));
    fs::permissions(dir, fs::perms::all);

    const test::CommandResult r = runGame(asPlayer + game);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(isOneLineNamingTheGame(r.out)) << r.out;
    EXPECT_NE(r.out.find("the saved game '" + (data / "selva.db").string() + "' cannot be written"),
              std::string::npos)
        << r.out;
}

// Special files and bad outputs: one line, the program's name first, and the right status.
TEST_F(SavedGameTrouble, BadInputAndOutputGiveOneLineAndTheirStatus) {
    const fs::path folder = dir / "folder";
    fs::create_directories(folder);
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path configHome = dir / "config";
    fs::create_directories(configHome / "selva" / "config.json");  // a folder where the file goes
    const std::string game = std::string(SELVA_GAME_PATH) +
                             " --headless --seconds 0.5 --size 200x112 --data-dir " +
                             (dir / "data").string();
    const struct {
        std::string what, commandLine;
        int status;
        std::string mentions;
    } cases[] = {
        {"a folder as the script", game + " --script " + folder.string(), 2, "not a regular file"},
        {"/dev/zero as the script", game + " --script /dev/zero", 2, "not a regular file"},
        {"a FIFO as the script", "timeout 10 " + game + " --script " + fifo.string(), 2,
         "not a regular file"},
        {"a folder as the player's config", "XDG_CONFIG_HOME=" + configHome.string() + " " + game,
         1, "config.json: not a regular file but a folder"},
        {"no assets", "SELVA_ASSETS=" + (dir / "none").string() + " " + game, 1, "no game assets"},
        {"a screenshot into a missing folder",
         game + " --screenshot " + (dir / "none" / "a.png").string(), 1,
         "No such file or directory"},
        {"a screenshot onto a full disk", game + " --screenshot /dev/full", 1,
         "No space left on device"},
        {"help to a full output", "sh -c '" + std::string(SELVA_GAME_PATH) + " --help >/dev/full'",
         1, "cannot write to standard output"},
        {"the version to a closed output",
         "sh -c '" + std::string(SELVA_GAME_PATH) + " --version >&-'", 1,
         "cannot write to standard output"},
        {"a long bad value",
         std::string(SELVA_GAME_PATH) + " --seed " + std::string(5000, '7') + "x", 2,
         "not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::CommandResult r = runGame(c.commandLine);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(isOneLineNamingTheGame(r.out)) << r.out.substr(0, 400);
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out.substr(0, 400);
    }
}

}  // namespace
}  // namespace selva::app
