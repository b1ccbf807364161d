#pragma once
// The benchmarks' table: the real game screens in the headless software renderer at 1280 x 720
// with silent sounds, opened from the splash through the main menu to the table.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/Screens.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlBackend.h"

#define SELVA_HARNESS_WITHOUT_GTEST
#include "tests/support/GameHarness.h"

namespace selva::bench {

// The game harness drawing with the software renderer; made before the harness, which borrows it.
struct HeadlessRenderer {
    HeadlessRenderer() {
        platform::SdlRenderOptions video;
        video.headless = true;
        renderer = platform::SdlRenderBackend::create(video, error);
    }
    std::unique_ptr<platform::SdlRenderBackend> renderer;
    std::string error;
};

struct HeadlessTable : HeadlessRenderer, test::GameHarness {
    double loadFrame = 0;   // the frame the table starts in, in milliseconds
    double tableWorst = 0;  // the table's worst frame while it prepares its overlays' pictures
    int prepareFrames = 0;  // and how many frames that took

    HeadlessTable()
        : GameHarness(
              {.renderer = renderer.get(), .seed = {}, .silentClips = false, .captureLog = false}) {
    }

    // True once the table is the screen, after `settleFrames` more frames have drawn it (by
    // default enough to rasterise its own pictures).
    bool open(int settleFrames = 60) {
        if (!renderer) return std::fprintf(stderr, "no renderer: %s\n", error.c_str()), false;
        app::registerScreens(rt, core::GameConfig{});
        if (!start()) return false;
        for (int i = 0; i < 30 && rt.screenName() != "MainMenu"; ++i)
            frame();
        rt.loadScreen("Gameplay");
        loadFrame = frame();
        for (int i = 0; i < settleFrames; ++i)
            frame();
        return rt.screenName() == "Gameplay";
    }
    // Draws the table until it has prepared the pictures of the screens it opens over itself.
    void waitForPreparedPictures() {
        for (; rt.picturesPending() && prepareFrames < 1200; ++prepareFrames)
            tableWorst = std::max(tableWorst, frame());
    }
    // The counters an overlay's benchmark reports: how the table prepared the overlay's
    // pictures, and the overlay's opening and worst frames.
    void reportOverlayFrames(benchmark::State& state, double opening, double worst) const {
        state.counters["tableLoadMs"] = loadFrame;
        state.counters["tableWorstFrameMs"] = tableWorst;
        state.counters["prepareFrames"] = prepareFrames;
        state.counters["cachedMB"] = double(renderer->stats().cachedBytes) / double(1 << 20);
        state.counters["openingFrameMs"] = opening;
        state.counters["worstFrameMs"] = worst;
    }
    // Advances the game by one frame and draws it; the time that took, in milliseconds.
    double frame() {
        const auto began = std::chrono::steady_clock::now();
        GameHarness::frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
            .count();
    }
};

}  // namespace selva::bench
