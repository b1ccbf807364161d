#pragma once
// The benchmarks' table: the real game screens in the headless software renderer at 1280 x 720
// with silent sounds, opened from the splash through the main menu to the table.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bonus/Bonus.h"
#include "core/Lookup.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/synth/Synth.h"
#include "shell/Shell.h"
#include "table/Table.h"

namespace selva::bench {

struct HeadlessTable {
    static constexpr float kFrame = 1.0f / 60.0f;

    platform::Runtime rt{SELVA_ASSETS_DIR};
    platform::NullAudioBackend audio{rt.clock()};
    std::unique_ptr<platform::SdlRenderBackend> renderer;
    double loadFrame = 0;   // the frame the table starts in, in milliseconds
    double tableWorst = 0;  // the table's worst frame while it prepares its overlays' pictures
    int prepareFrames = 0;  // and how many frames that took

    // True once the table is the screen, after `settleFrames` more frames have drawn it (by
    // default enough to rasterise its own pictures).
    bool open(int settleFrames = 60) {
        rt.log().setEcho(false);
        platform::SdlRenderOptions video;
        video.headless = true;
        std::string error;
        renderer = platform::SdlRenderBackend::create(video, error);
        if (!renderer) return std::fprintf(stderr, "no renderer: %s\n", error.c_str()), false;
        rt.setRenderBackend(renderer.get());
        rt.audio().setBackend(&audio);
        for (const std::string& name : platform::soundClipNames())
            rt.audio().addClip(name, platform::PcmClip{});
        core::registerCoreComponents(rt, core::GameConfig{});
        shell::registerShellComponents(rt);
        table::registerTableComponents(rt);
        bonus::registerBonusComponents(rt);
        if (rt.openScreen("Splash")) return false;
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
        const auto start = std::chrono::steady_clock::now();
        rt.advance(kFrame);
        rt.present();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }
};

}  // namespace selva::bench
