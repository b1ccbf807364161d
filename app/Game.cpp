#include "app/Game.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <random>
#include <sstream>

#include "platform/Ads.h"
#include "platform/Runtime.h"
#include "platform/Script.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/store/DataDir.h"
#include "platform/store/SqliteSettings.h"
#include "platform/synth/Synth.h"
#include "core/GameConfig.h"
#include "core/GameManager.h"
#include "core/Lookup.h"
#include "shell/Shell.h"
#include "table/Table.h"

namespace selva::app {
namespace fs = std::filesystem;
using namespace selva::platform;

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
constexpr float kLongestFrame = 0.1f;  // a stalled window must not jump the game's clock

// The assets folder: $SELVA_ASSETS, else "assets" beside the executable (the build links it
// there), else "assets" in the working folder.
fs::path findAssets() {
    if (const char* env = std::getenv("SELVA_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(exe.parent_path() / "assets" / "scenes", ec)) return exe.parent_path() / "assets";
    return fs::current_path(ec) / "assets";
}

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every clip is synthesised on its own thread; each is handed to the runtime when ready, so
// the first screen does not wait for the longest music. Until then a clip plays as silence.
class ClipMaker {
public:
    explicit ClipMaker(AudioSystem& audio) : audio_(audio) {
        for (const std::string& name : soundClipNames()) {
            PcmClip silence;
            silence.samples.assign(441, 0);  // 10 ms, until the real clip is ready
            audio_.addClip(name, std::move(silence));
            pending_.push_back({name, std::async(std::launch::async, [name] { return synthesizeClip(name); })});
        }
    }
    void poll() {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->clip.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                audio_.addClip(it->name, it->clip.get());
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Pending {
        std::string name;
        std::future<PcmClip> clip;
    };
    AudioSystem& audio_;
    std::vector<Pending> pending_;
};

struct Screenshot {
    std::string file;
    double at = 0;
    bool done = false;
};

}  // namespace

struct GameSession::State {
    AppOptions options;
    SettingsOpenResult store;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<SdlRenderBackend> renderer;
    std::unique_ptr<SdlAudioBackend> audio;
    std::unique_ptr<ClipMaker> clips;
    std::unique_ptr<ScriptRunner> runner;
    Screenshot shot;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    fs::path dataPath;

    bool readScript(std::ostream& err);
    bool openDataFolder(std::ostream& err);
    void makeRuntime(const fs::path& assets, std::ostream& err);
    bool openVideoAndSound();
    void registerScreens(const fs::path& assets);
    bool openFirstScreen();
};

GameSession::GameSession() : state_(std::make_unique<State>()) {}

// Whatever the player was given since the last game step is kept when the game ends.
GameSession::~GameSession() {
    if (!state_->rt) return;
    Object* m = state_->rt->find("m");
    if (auto* gm = m ? m->get<core::GameManager>() : nullptr) gm->slot.saveGame();
}
Runtime& GameSession::runtime() { return *state_->rt; }

// The stages of GameSession::start, in order; each says why it failed on `err` (or the log).
bool GameSession::State::readScript(std::ostream& err) {
    std::vector<ScriptAction> script;
    if (!options.script.empty()) {
        const auto text = readFile(options.script);
        if (!text) {
            err << "selva: cannot read the script '" << options.script << "'\n";
            return false;
        }
        ScriptParse parsed = parseScript(*text);
        if (parsed.error) {
            err << "selva: script '" << options.script << "': " << *parsed.error << "\n";
            return false;
        }
        script = std::move(parsed.actions);
    }
    runner = std::make_unique<ScriptRunner>(std::move(script));
    return true;
}

bool GameSession::State::openDataFolder(std::ostream& err) {
    const DataDirResult dataDir =
        resolveDataDir(options.dataDir.empty() ? std::nullopt : std::optional<fs::path>(options.dataDir));
    if (!dataDir.ok()) {
        err << "selva: " << dataDir.error << "\n";
        return false;
    }
    store = SqliteSettings::open(dataDir.path);
    if (!store.ok()) {
        err << "selva: " << store.error << "\n";
        return false;
    }
    dataPath = dataDir.path;
    return true;
}

void GameSession::State::makeRuntime(const fs::path& assets, std::ostream& err) {
    rt = std::make_unique<Runtime>(assets);
    if (!rt->log().openFile(dataPath / "selva.log")) {
        err << "selva: cannot write the log file in '" << dataPath.string() << "'\n";
    }
    if (!store.recovered.empty()) rt->log().error(store.recovered);
    store.settings->setErrorSink([log = &rt->log()](const std::string& line) { log->error(line); });
    rt->setSettings(store.settings.get());
    if (options.seed) {
        rt->random().reseed(*options.seed);
    } else {
        std::random_device entropy;
        rt->random().reseed((uint64_t(entropy()) << 32) ^ entropy());
    }
    if (options.lang) rt->device().overrideLanguage(options.lang);
}

bool GameSession::State::openVideoAndSound() {
    Runtime& runtime = *rt;
    SdlRenderOptions video;
    video.headless = options.headless;
    video.fullscreen = options.fullscreen;
    video.width = options.width;
    video.height = options.height;
    video.log = [&runtime](const std::string& line) { runtime.log().error(line); };
    std::string videoError;
    renderer = SdlRenderBackend::create(video, videoError);
    if (!renderer) {
        runtime.log().error("selva: no window: " + videoError);
        return false;
    }
    runtime.setRenderBackend(renderer.get());
    SdlAudioOptions sound;
    sound.headless = options.headless;
    sound.log = video.log;
    audio = std::make_unique<SdlAudioBackend>(sound);
    runtime.audio().setBackend(audio.get());
    clips = std::make_unique<ClipMaker>(runtime.audio());
    return true;
}

void GameSession::State::registerScreens(const fs::path& assets) {
    Runtime& runtime = *rt;
    if (options.noAds) {
        runtime.setAds(std::make_unique<NoAds>());
    } else {
        runtime.setAds(std::make_unique<LocalAds>(runtime));
    }
    std::vector<fs::path> configFiles = {assets / "config.json"};
    if (const fs::path player = core::playerConfigFile(); !player.empty()) configFiles.push_back(player);
    const core::ConfigLoad config = core::loadGameConfig(configFiles);
    for (const std::string& problem : config.errors) runtime.log().error(problem);
    core::registerCoreComponents(runtime, config.config);
    shell::registerShellComponents(runtime);
    table::registerTableComponents(runtime);
}

bool GameSession::State::openFirstScreen() {
    Runtime& runtime = *rt;
    if (const auto error = runtime.openScreen(core::kSplashScreen)) {
        runtime.log().error(error->message());
        return false;
    }
    if (options.simulator) {
        if (auto* gm = core::findGameManager(runtime)) gm->slot.simulator = true;
        if (options.headless) table::startSimulatorAutoRun(runtime);
    }
    shot = {options.screenshot, options.screenshotAt, options.screenshot.empty()};
    return true;
}

int GameSession::start(const AppOptions& options, std::ostream& err) {
    State& s = *state_;
    s.options = options;
    if (!options.headless && !hasDisplay()) {
        err << "selva: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "run with --headless to play without a window\n";
        return 1;
    }
    if (!s.readScript(err) || !s.openDataFolder(err)) return 1;
    const fs::path assets = findAssets();
    s.makeRuntime(assets, err);
    if (!s.openVideoAndSound()) return 1;
    s.registerScreens(assets);
    return s.openFirstScreen() ? 0 : 1;
}

bool GameSession::frame() {
    State& s = *state_;
    Runtime& rt = *s.rt;
    float dt = kHeadlessStep;
    if (!s.options.headless) {
        const auto now = std::chrono::steady_clock::now();
        dt = std::min(kLongestFrame, std::chrono::duration<float>(now - s.last).count());
        s.last = now;
    }
    rt.advance(dt);
    rt.present();
    s.runner->step(rt);
    s.clips->poll();
    if (!s.shot.done && rt.time() >= s.shot.at) {
        s.shot.done = true;
        if (!s.renderer->saveScreenshot(s.shot.file)) rt.log().error("cannot save the screenshot " + s.shot.file);
    }
    if (s.options.seconds && rt.time() >= *s.options.seconds) return false;
    return !rt.quitRequested();
}

int runGame(const AppOptions& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << usageText();
        return 0;
    }
    if (options.version) {
        out << "Selva Slots " << gameVersion() << "\n";
        return 0;
    }
    GameSession session;
    if (const int status = session.start(options, err); status != 0) return status;
    while (session.frame()) {
    }
    if (options.dumpTree) out << session.runtime().dumpTree();
    return 0;
}

}  // namespace selva::app
