#pragma once
// The game started headless for a test or a benchmark: the runtime on the real assets, a
// backend that draws nothing (or one the caller brings), silent sounds, the log captured, and
// the few moves a test makes: run frames, press an object, wait for something on virtual
// time, read a label. What the game registers is the caller's choice (app::registerScreens for
// the whole game), so a test of one layer links only that layer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Screens.h"
#include "platform/Audio.h"
#include "platform/Elements.h"
#include "platform/HeadlessBackend.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Runtime.h"
#include "platform/synth/Synth.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SilentClips.h"

// A test's failure, or a line on the error stream for a benchmark (which has no GoogleTest).
#ifdef SELVA_HARNESS_WITHOUT_GTEST
#include <cstdio>
#define SELVA_HARNESS_PROBLEM(message) std::fprintf(stderr, "%s\n", std::string(message).c_str())
#else
#include <gtest/gtest.h>
#define SELVA_HARNESS_PROBLEM(message) ADD_FAILURE() << (message)
#endif

namespace selva::test {

struct HarnessOptions {
    // Another backend to draw with (a benchmark's software renderer); borrowed. Without one
    // the harness's own headless backend draws and takes the presses.
    platform::RenderBackend* renderer = nullptr;
    // The runtime's random numbers; unset, its own default seed.
    std::optional<uint64_t> seed;
    // The clips: half a second of silence each (so "is playing" has a length), or empty.
    bool silentClips = true;
    // Whether the log's lines are kept for the test to read (a long benchmark keeps none).
    bool captureLog = true;
};

class GameHarness {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit GameHarness(HarnessOptions options = {}) : rt(SELVA_ASSETS_DIR), audio(rt.clock()) {
        rt.log().setEcho(false);
        rt.log().setCapture(options.captureLog);
        rt.setRenderBackend(options.renderer ? options.renderer : &backend);
        rt.audio().setBackend(&audio);
        if (options.seed) rt.random().reseed(*options.seed);
        if (options.silentClips) {
            addSilentClips(rt.audio());
        } else {
            for (const std::string& name : platform::soundClipNames())
                rt.audio().addClip(name, platform::PcmClip{});
        }
    }
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // A folder of the harness's own, made on first use and removed with it: a data folder, or
    // scene files of a test's making.
    const std::filesystem::path& scratch() {
        if (!scratch_) scratch_ = std::make_unique<ScratchDir>("selva-harness");
        return scratch_->path();
    }

    // ---- screens
    // Builds the first screen (the splash unless told); false, with the reason added to the
    // test's failure, when it does not load.
    bool start(const std::string& screen = core::kSplashScreen) {
        const auto error = rt.openScreen(screen);
        if (error) SELVA_HARNESS_PROBLEM(error->message());
        return !error;
    }
    // Runs frames until `name` is the screen, for at most `timeout` virtual seconds. A switch
    // happens at the end of a frame, so at least one frame runs: the one a press has asked for.
    bool runUntilScreen(const std::string& name, double timeout = 2.0) {
        const double end = rt.time() + timeout;
        while (rt.time() < end) {
            frame();
            if (rt.screenName() == name) return true;
        }
        return false;
    }
    // The splash, then the main menu once it is up.
    bool toMenu() { return start() && runUntilScreen(core::kMainMenuScreen); }

    // ---- time
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void frame() {
        rt.advance(kFrame);
        rt.present();
    }
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // Runs every frame up to virtual time t, and none after it.
    void advanceTo(double t) {
        while (rt.time() + kFrame <= t + 1e-9)
            frame();
    }
    // Runs frames until `holds` is true, looking before each frame and after the last; false
    // once `timeout` virtual seconds have gone by without it.
    bool waitUntil(const std::function<bool()>& holds, double timeout) {
        const double end = rt.time() + timeout;
        while (true) {
            if (holds()) return true;
            if (rt.time() >= end) return false;
            frame();
        }
    }

    // ---- input
    // A press and its release at a design pixel, handled in the next frame.
    void clickAt(float x, float y) {
        if (rt.renderBackend() == &backend) {
            backend.click(x, y);
            return;
        }
        rt.handleEvent({platform::InputKind::PointerDown, x, y, {}});
        rt.handleEvent({platform::InputKind::PointerUp, x, y, {}});
    }
    void clickAt(const platform::Object& o) {
        const platform::RectF r = rt.designRect(o);
        clickAt(r.x + r.w / 2, r.y + r.h / 2);
    }
    // Presses and releases the pointer at the centre of an object, then lets a frame run.
    void press(const platform::Object& o) {
        clickAt(o);
        frame();
    }
    // The same for a live object by name or path; a missing one fails the test. Returns the
    // time of the press.
    double press(const std::string& path) {
        if (platform::Object* o = rt.find(path)) {
            press(*o);
        } else {
            SELVA_HARNESS_PROBLEM("no live object " + path);
        }
        return rt.time();
    }

    // ---- what the player sees and hears
    std::string text(const std::string& path) const {
        platform::Object* o = rt.find(path);
        auto* label = o ? o->get<platform::Label>() : nullptr;
        return label ? label->text : "<no label " + path + ">";
    }
    static std::string text(const platform::Label* label) { return label ? label->text : "<none>"; }
    // The clips played, without the menu's theme.
    std::vector<std::string> clipsPlayed() { return test::clipsPlayed(rt.audio()); }
    int clipCount(const std::string& clip) {
        int n = 0;
        for (const auto& p : rt.audio().plays())
            n += p.clip == clip;
        return n;
    }
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        for (const auto& line : rt.log().captured())
            lines.push_back(line.text);
        return lines;
    }
    int logCount(platform::Log::Level level, const std::string& text) {
        int n = 0;
        for (const auto& line : rt.log().captured())
            n += line.level == level && line.text.find(text) != std::string::npos;
        return n;
    }

    platform::Runtime rt;
    platform::HeadlessBackend backend;
    platform::NullAudioBackend audio;

private:
    std::unique_ptr<ScratchDir> scratch_;
};

}  // namespace selva::test
