#include "app/Game.h"

#include "app/Assets.h"
#include "app/FramePacer.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <sstream>

#include "app/DeveloperForcing.h"
#include "app/Screens.h"
#include "core/GameConfigFiles.h"
#include "core/GameManager.h"
#include "core/Lookup.h"
#include "engine/Slot.h"
#include "platform/Ads.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/Runtime.h"
#include "platform/Script.h"
#include "platform/Tasks.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/store/DataDir.h"
#include "platform/store/SqlitePreferences.h"
#include "platform/store/SqliteSettings.h"
#include "platform/synth/Synth.h"
#include "table/Table.h"

namespace selva::app {
namespace fs = std::filesystem;
using namespace selva::platform;

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
// The first line of each run in selva.log: which game wrote what follows, and when.
std::string runHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
    return std::string("==== Selva Slots ") + gameVersion() + ", started " + stamp;
}

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

constexpr std::size_t kScriptLimit = 1024 * 1024;

// SIGINT and SIGTERM end the run like a quit: the game saves and exits 0. The handler only
// sets a flag that the frame loop reads.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

// Each clip is synthesised on the work queue once it could be heard, and handed to the mixer
// at the next frame: the short one-shots at start, each loop at its first play. A clip nobody
// hears (a silent run, a muted game, a bonus never won) is never made. The frame that asks does not
// wait; a loop starts when its clip is ready, a one-shot only if it is ready at once. A helper,
// when there is one (the browser page's worker), makes them instead; what it leaves undone when it
// fails goes to the work queue.
class ClipMaker {
public:
    ClipMaker(AudioSystem& audio, TaskQueue& work, const ClipHelper& helper)
        : audio_(audio),
          work_(work),
          inbox_(std::make_shared<Inbox>()),
          helper_(helper),
          names_(soundClipNames()) {
        for (const std::string& name : names_)
            audio_.declareClip(name);
        helped_ = helper_.start && helper_.request && helper_.take && helper_.start(names_);
        audio_.setClipRequest([this](const std::string& name) { make(name); });
        // The one-shots are short and sound at once when asked (a click, a reel's stop), so
        // they are made first, while the menu shows; the loops (musics, the reels' hum) wait
        // for their first play, as a loop may start a little late.
        for (const std::string& name : names_)
            if (!isLoopedClip(name)) audio_.prepareClip(name);
    }
    ~ClipMaker() { audio_.setClipRequest(nullptr); }
    ClipMaker(const ClipMaker&) = delete;
    ClipMaker& operator=(const ClipMaker&) = delete;

    // Clips asked for and not yet handed to the sound system.
    bool waiting() const {
        std::lock_guard lock(inbox_->mutex);
        return !asked_.empty() || !inbox_->made.empty();
    }
    void poll() {
        if (helped_) takeFromHelper();
        std::vector<std::pair<std::string, PcmClip>> made;
        {
            std::lock_guard lock(inbox_->mutex);
            made.swap(inbox_->made);
        }
        for (auto& [name, clip] : made)
            audio_.addClip(name, std::move(clip));
    }

private:
    struct Inbox {
        std::mutex mutex;
        std::vector<std::pair<std::string, PcmClip>> made;
    };
    void make(const std::string& name) {
        const auto place = std::find(names_.begin(), names_.end(), name);
        if (helped_ && place != names_.end()) {
            asked_.push_back(name);
            helper_.request(std::size_t(place - names_.begin()));
            return;
        }
        work_.post([inbox = inbox_, name] {
            PcmClip clip = synthesizeClip(name);
            std::lock_guard lock(inbox->mutex);
            inbox->made.emplace_back(name, std::move(clip));
        });
    }
    void takeFromHelper() {
        std::size_t index = 0;
        PcmClip clip;
        int got = 0;
        while ((got = helper_.take(index, clip)) == 1) {
            if (index < names_.size() && std::erase(asked_, names_[index]) > 0)
                audio_.addClip(names_[index], std::move(clip));
            clip = PcmClip{};
        }
        if (got < 0) {
            helped_ = false;
            for (const std::string& name : std::exchange(asked_, {}))
                make(name);
        }
    }
    AudioSystem& audio_;
    TaskQueue& work_;
    std::shared_ptr<Inbox> inbox_;  // shared with the tasks still queued
    ClipHelper helper_;
    bool helped_ = false;
    const std::vector<std::string> names_;  // every clip, in the order the helper knows them
    std::vector<std::string> asked_;        // of the helper, not yet delivered
};

struct Screenshot {
    std::string file;
    double at = 0;
    bool done = false;
};

// The handlers the process had before the game installed its own, put back at the end.
struct SignalHandlers {
    struct sigaction interrupt {
    }, terminate{}, fileSize{};
    bool installed = false;

    void install() {
        stopSignal = 0;
        struct sigaction stop {};
        stop.sa_handler = onStopSignal;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGINT, &stop, &interrupt);
        sigaction(SIGTERM, &stop, &terminate);
        // Past a file-size limit a write must fail like any other failed save, not kill us.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &fileSize);
        installed = true;
    }
    ~SignalHandlers() {
        if (!installed) return;
        sigaction(SIGINT, &interrupt, nullptr);
        sigaction(SIGTERM, &terminate, nullptr);
        sigaction(SIGXFSZ, &fileSize, nullptr);
    }
};

}  // namespace

// A folder removed when it goes: declared first in the session, so it goes after the store, the
// log and the preferences that live in it.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

struct GameSession::State {
    ScratchFolder scratchData;  // the simulator's own data folder
    SignalHandlers signals;
    AppOptions options;
    SettingsOpenResult store;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<SqlitePreferences> preferences;
    std::unique_ptr<SdlRenderBackend> renderer;
    std::unique_ptr<SdlAudioBackend> audio;
    // Sound synthesis off the frame loop; built without threads, in slices between frames.
#if SELVA_NO_THREADS
    SliceTaskQueue work;
#else
    ThreadTaskQueue work;
#endif
    std::unique_ptr<ClipMaker> clips;
    ClipHelper clipHelper;
    std::unique_ptr<ScriptRunner> runner;
    Screenshot shot;
    std::string failure;        // why the run ends with status 1
    bool failureShown = false;  // its line is already on the terminal and in the log
    bool finished = false;
    std::unique_ptr<FramePacer> pacer;  // window mode only
    fs::path dataPath;
    // SELVA_FRAME_LOG=FILE: one line a frame (seconds since start, milliseconds of work, 1 when
    // the frame was drawn, bytes of cached rasters, 1 when only its changed parts were, pictures
    // rasterised and texts rendered in it, ahead-of-time work included, 1 when it was the first
    // frame of a screen or an overlay), for measuring from outside.
    std::unique_ptr<std::ofstream> frameLog;
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();

    int readScript(std::ostream& err);
    int openDataFolder(std::ostream& err);
    void makeRuntime(const fs::path& assets, std::ostream& err);
    int openVideoAndSound();
    int registerScreens(const fs::path& assets);
    int openFirstScreen();
};

GameSession::GameSession() : state_(std::make_unique<State>()) {}

GameSession::~GameSession() {
    finish();
}

// Whatever the player was given since the last game step is kept when the game ends.
int GameSession::finish(std::ostream* err) {
    State& s = *state_;
    if (s.finished || !s.rt) return s.failure.empty() ? 0 : 1;
    s.finished = true;
    rememberWindow();
    Object* m = s.rt->find("m");
    auto* app = m ? m->get<core::GameManager>() : nullptr;
    if (app && app->slot().saveGame() != 0 && s.failure.empty()) {
        s.failure = "the game could not be saved: " + s.rt->settings().lastWriteError();
    }
    if (s.failure.empty()) return 0;
    if (err && !s.failureShown) *err << "selva: " << s.failure << "\n";
    return 1;
}
bool GameSession::saveNow() {
    State& s = *state_;
    auto* app = s.rt && !s.finished ? core::findGameManager(*s.rt) : nullptr;
    return !app || app->slot().saveGame() == 0;
}

Runtime& GameSession::runtime() {
    return *state_->rt;
}

// The window's place and fullscreen are kept for the next run; a headless run keeps what was.
void GameSession::rememberWindow() {
    State& s = *state_;
    if (!s.renderer || s.renderer->headless()) return;
    Preferences preferences = s.rt->preferences();
    preferences.fullscreen = s.renderer->fullscreen();
    if (const auto place = s.renderer->windowPlace()) preferences.window = place;
    if (preferences != s.rt->preferences()) s.rt->changePreferences(preferences);
}

// The stages of GameSession::start, in order. Each returns the run's status so far: 0 to go
// on, else the exit status, with the reason on `err` or in the log.
int GameSession::State::readScript(std::ostream& err) {
    std::vector<ScriptAction> script;
    if (!options.script.empty()) {
        const FileText text = readRegularFile(options.script, kScriptLimit);
        if (!text.text) {
            err << "selva: cannot read the script '" << cutShort(options.script)
                << "': " << text.error << "\n";
            return text.notRegular ? 2 : 1;  // a folder or a device is no script: a bad argument
        }
        ScriptParse parsed = parseScript(*text.text, forcingKinds());
        if (parsed.error) {
            err << "selva: script '" << cutShort(options.script) << "': " << *parsed.error << "\n";
            return 1;
        }
        script = std::move(parsed.actions);
    }
    // The runtime is made later; the runner is called only once it exists.
    runner = std::make_unique<ScriptRunner>(
        std::move(script), [this](const std::string& kind, const std::string& where) {
            if (auto* app = core::findGameManager(*rt))
                forceNextSpin(app->slot(), kind, where, rt->log());
        });
    return 0;
}

int GameSession::State::openDataFolder(std::ostream& err) {
    // The simulator is a developer's tool: it plays on a folder of its own, made for the run and
    // removed after it, and never opens (or locks, or logs into) the player's data folder.
    if (options.simulator) {
        std::string pattern = (fs::temp_directory_path() / "selva-simulator-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            err << "selva: cannot make a folder for the simulator: " << std::strerror(errno)
                << "\n";
            return 1;
        }
        scratchData.path = pattern;
    }
    const DataDirResult dataDir =
        resolveDataDir(!scratchData.path.empty() ? std::optional<fs::path>(scratchData.path)
                       : options.dataDir.empty() ? std::nullopt
                                                 : std::optional<fs::path>(options.dataDir));
    if (!dataDir.ok()) {
        err << "selva: " << dataDir.error << "\n";
        return 1;
    }
    store = SqliteSettings::open(dataDir.path, [](const SqliteSettings::Lookup& read) {
        return savedGameFlagProblem(read);
    });
    if (!store.ok()) {
        err << "selva: " << store.error << "\n";
        return 1;
    }
    dataPath = dataDir.path;
    return 0;
}

void GameSession::State::makeRuntime(const fs::path& assets, std::ostream& err) {
    rt = std::make_unique<Runtime>(assets);
    Runtime& runtime = *rt;
    runtime.log().setErrorEchoPrefix("selva: ");
    const fs::path logFile =
        options.logFile.empty() ? dataPath / "selva.log" : fs::path(options.logFile);
    if (!runtime.log().openFile(logFile, runHeader())) {
        err << "selva: cannot write the log file '" << logFile.string()
            << "': " << runtime.log().openError() << "\n";
    }
    if (!store.recovered.empty()) runtime.log().error(store.recovered);
    store.settings->setErrorSink(
        [&runtime](const std::string& line) { runtime.log().error(line); });
    runtime.setSettings(store.settings.get());
    std::string preferencesError;
    preferences = SqlitePreferences::open(store.settings->databasePath(), preferencesError);
    if (preferences) {
        preferences->setErrorSink(
            [&runtime](const std::string& line) { runtime.log().error(line); });
        runtime.setPreferenceStore(preferences.get());
    } else {
        runtime.log().error(preferencesError + "; the settings are not kept this time");
    }
    if (options.seed) {
        runtime.random().reseed(*options.seed);
    } else {
        std::random_device entropy;
        runtime.random().reseed((uint64_t(entropy()) << 32) ^ entropy());
    }
    if (options.lang) runtime.device().overrideLanguage(options.lang);
    if (options.systemLanguage) runtime.device().setSystemLanguage(options.systemLanguage);
}

int GameSession::State::openVideoAndSound() {
    Runtime& runtime = *rt;
    SdlRenderOptions video;
    video.headless = options.headless;
    // The window opens where and as it was last time, unless the command line says otherwise.
    const Preferences& chosen = runtime.preferences();
    video.fullscreen = options.fullscreen || chosen.fullscreen;
    video.width = options.width;
    video.height = options.height;
    if (!options.sizeGiven && chosen.window) {
        video.width = chosen.window->width;
        video.height = chosen.window->height;
        video.place = chosen.window;
    }
    video.log = [&runtime](const std::string& line) { runtime.log().error(line); };
    video.info = [&runtime](const std::string& line) { runtime.log().info(line); };
    std::string videoError;
    renderer = SdlRenderBackend::create(video, videoError);
    if (!renderer) {
        runtime.log().error("no window: " + videoError);
        return 1;
    }
    runtime.setRenderBackend(renderer.get());
    // A window shows the screen before a little longer rather than stall on the next one's
    // first frame; headless, scripted runs keep their exact timing.
    runtime.setPrepareScreensAhead(!options.headless);
    SdlAudioOptions sound;
    sound.headless = options.headless;
    // Nobody listens to a headless run: no mixer, and so no clip is ever made.
    sound.silent = options.headless;
    sound.log = video.log;
    audio = std::make_unique<SdlAudioBackend>(sound);
    runtime.audio().setBackend(audio.get());
    clips = std::make_unique<ClipMaker>(runtime.audio(), work, clipHelper);
    return 0;
}

int GameSession::State::registerScreens(const fs::path& assets) {
    Runtime& runtime = *rt;
    if (options.noAds) {
        runtime.setAds(std::make_unique<NoAds>());
    } else {
        runtime.setAds(std::make_unique<LocalAds>(runtime));
    }
    std::vector<fs::path> configFiles = {assets / "config.json"};
    if (const fs::path player = core::playerConfigFile(); !player.empty())
        configFiles.push_back(player);
    const core::ConfigLoad config = core::loadGameConfig(configFiles);
    if (!config.unreadable.empty()) {
        runtime.log().error("cannot read the config " + config.unreadable);
        return 1;
    }
    for (const std::string& problem : config.errors)
        runtime.log().error(problem);
    core::GameConfig gameConfig = config.config;
    gameConfig.simulator = options.simulator;
    app::registerScreens(runtime, gameConfig);
    return 0;
}

int GameSession::State::openFirstScreen() {
    Runtime& runtime = *rt;
    if (runtime.openScreen(core::kSplashScreen)) return 1;  // the runtime has logged why
    if (options.simulator && options.headless) table::startSimulatorAutoRun(runtime);
    shot = {options.screenshot, options.screenshotAt, options.screenshot.empty()};
    if (!options.headless) pacer = std::make_unique<FramePacer>(renderer->refreshRate());
    if (const char* file = std::getenv("SELVA_FRAME_LOG"); file && *file) {
        frameLog = std::make_unique<std::ofstream>(file, std::ios::trunc);
        if (!*frameLog) frameLog.reset();
    }
    return 0;
}

void GameSession::setClipHelper(ClipHelper helper) {
    state_->clipHelper = std::move(helper);
}

int GameSession::start(const AppOptions& options, std::ostream& err) {
    State& s = *state_;
    s.options = options;
    if (!options.headless && !options.hostPaced && !hasDisplay()) {
        err << "selva: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "run with --headless to play without a window\n";
        return 1;
    }
    if (const int status = s.readScript(err)) return status;
    const AssetSearch assetSearch = findOwnAssets();
    if (!assetSearch.found) {
        err << "selva: " << missingAssetsMessage(assetSearch) << "\n";
        return 1;
    }
    const fs::path assets = *assetSearch.found;
    s.signals.install();
    if (const int status = s.openDataFolder(err)) return status;
    s.makeRuntime(assets, err);
    if (const int status = s.openVideoAndSound()) return status;
    if (const int status = s.registerScreens(assets)) return status;
    return s.openFirstScreen();
}

bool GameSession::frame() {
    State& s = *state_;
    Runtime& rt = *s.rt;
    const float dt = s.pacer ? float(s.pacer->beginFrame()) : kHeadlessStep;
    const auto workStart = std::chrono::steady_clock::now();
    const SdlRenderStats before = s.renderer->stats();
    const std::uint64_t firstFramesBefore = rt.firstFramesShown();
    rt.advance(dt);
    // In a window the first screen comes a few frames in, once its pictures are ready.
    const bool shotDue = !s.shot.done && rt.time() >= s.shot.at && !rt.screenName().empty();
    // Headless, nobody looks at the frames: only those a screenshot takes are drawn.
    if (!s.options.headless || shotDue || s.runner->screenshotDue(rt)) rt.present();
    // A script's first actions (a forcing at time 0) wait for the first screen as well: before
    // it is in place nothing would take them.
    if (!rt.screenName().empty()) s.runner->step(rt);
    s.work.runSlice(0.004);  // nothing to do where a thread drains the queue
    s.clips->poll();
    if (shotDue) {
        s.shot.done = true;
        // The backend has logged the reason; the run ends, as the picture asked for is missing.
        if (!s.renderer->saveScreenshot(s.shot.file)) {
            s.failure = "cannot save the screenshot '" + cutShort(s.shot.file) + "'";
            s.failureShown = true;
            return false;
        }
    }
    if (stopSignal != 0) {
        rt.log().info(stopSignal == SIGINT ? "Interrupted: saving and quitting"
                                           : "Terminated: saving and quitting");
        return false;
    }
    if (s.frameLog) {
        const auto now = std::chrono::steady_clock::now();
        const SdlRenderStats after = s.renderer->stats();
        *s.frameLog << std::chrono::duration<double>(now - s.startedAt).count() << ' '
                    << std::chrono::duration<double, std::milli>(now - workStart).count() << ' '
                    << (after.frames != before.frames ? 1 : 0) << ' ' << after.cachedBytes << ' '
                    << (after.partialFrames != before.partialFrames ? 1 : 0) << ' '
                    << after.pictureRasters - before.pictureRasters << ' '
                    << after.textRenders - before.textRenders << ' '
                    << (rt.firstFramesShown() != firstFramesBefore ? 1 : 0) << '\n';
    }
    if (s.options.seconds && rt.time() >= *s.options.seconds) return false;
    if (rt.quitRequested()) return false;
    if (s.pacer && !s.options.hostPaced) {
        bool idle = !rt.frameChanged();
        double dueIn = secondsUntilDue();
        // A slow motion moves the picture by a pixel now and then: the frames between show
        // nothing new, so the loop sleeps until the next frame that will.
        if (!idle && s.renderer->stats().frames == before.frames) {
            const double shows =
                rt.secondsUntilMotionShows(s.pacer->frameSeconds(), FramePacer::kLongestIdleWait);
            if (shows > s.pacer->frameSeconds()) {
                idle = true;
                dueIn = std::min(dueIn, shows);
            }
        }
        s.pacer->endFrame(idle, dueIn, *s.renderer);
    }
    // A host's frames also make the sounds and take them from the helper: not idle meanwhile.
    if (s.pacer && s.options.hostPaced)
        s.pacer->endHostFrame(!rt.frameChanged() && !s.work.busy() && !s.clips->waiting(),
                              secondsUntilDue());
    return true;
}

bool GameSession::frameDue() {
    State& s = *state_;
    return !s.pacer || !s.options.hostPaced || s.pacer->hostFrameDue(*s.renderer);
}

// Virtual seconds until the run has something to do on its own: a timed step, a script
// action, the screenshot or the end of the run.
double GameSession::secondsUntilDue() const {
    const State& s = *state_;
    const Runtime& rt = *s.rt;
    if (rt.suspended()) return std::numeric_limits<double>::infinity();
    double due = std::min(rt.secondsUntilDue(), s.runner->nextAt() - rt.time());
    if (!s.shot.done) due = std::min(due, s.shot.at - rt.time());
    if (s.options.seconds) due = std::min(due, *s.options.seconds - rt.time());
    return std::max(0.0, due);
}

// Text asked for on standard output; a failed write (a closed or full output) is an error.
int printOut(std::ostream& out, std::ostream& err, const std::string& text) {
    out << text << std::flush;
    if (out) return 0;
    err << "selva: cannot write to standard output\n";
    return 1;
}

int runGame(const AppOptions& options, std::ostream& out, std::ostream& err) {
    if (options.help) return printOut(out, err, usageText());
    if (options.version)
        return printOut(out, err, std::string("Selva Slots ") + gameVersion() + "\n");
    GameSession session;
    if (const int status = session.start(options, err); status != 0) return status;
    while (session.frame()) {
    }
    if (options.dumpTree) out << session.runtime().dumpTree();
    return session.finish(&err);
}

}  // namespace selva::app
