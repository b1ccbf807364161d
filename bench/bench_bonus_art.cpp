// What the bonus screens' pictures cost in the headless software renderer at 1280 x 720: the
// first draw of each heavy picture (rasterised from its SVG at the size drawn), and the
// steady frame of a turning wheel, whose twelve frames are all cached after the first turn.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/SdlBackend.h"

namespace {

using namespace selva::platform;

std::optional<std::string> assetPicture(const std::string& name) {
    std::ifstream file(std::string(SELVA_ASSETS_DIR) + "/pictures/" + name + ".svg");
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::unique_ptr<SdlRenderBackend> headlessBackend(std::size_t pictureBytes) {
    SdlRenderOptions options;
    options.headless = true;
    options.pictureCacheBytes = pictureBytes;
    std::string error;
    auto backend = SdlRenderBackend::create(options, error);
    if (backend)
        backend->setPictureSource(assetPicture);
    else
        std::fprintf(stderr, "no renderer: %s\n", error.c_str());
    return backend;
}

struct Drawn {
    const char* picture;
    RectF rect;  // design pixels, as a bonus screen draws it
};

const std::vector<Drawn> kPictures = {
    {"bonus_overlay", {0, 0, 800, 450}},          {"bonus_jackpot_overlay", {0, 0, 800, 450}},
    {"bonus_pond3_background", {0, 0, 800, 450}}, {"bonus_wheel_face_12", {270, 60, 260, 260}},
    {"bonus_wheel_turn_1", {270, 60, 260, 260}},  {"bonus_jaguar_run_1", {120, 215, 184, 100}},
    {"bonus_sun_good", {100, 100, 90, 90}},       {"bonus_die_tumble_1", {350, 150, 100, 100}},
};

// A fresh renderer each time, so every draw rasterises the picture from its SVG.
void BM_FirstDraw(benchmark::State& state) {
    const Drawn& d = kPictures[std::size_t(state.range(0))];
    state.SetLabel(d.picture);
    Frame frame;
    frame.commands.push_back(DrawPicture{d.picture, d.rect, {1, 1, 1, 1}});
    for (auto _ : state) {
        state.PauseTiming();
        auto backend = headlessBackend(256u << 20);
        state.ResumeTiming();
        if (!backend) return state.SkipWithError("no software renderer");
        backend->present(frame);
    }
}
BENCHMARK(BM_FirstDraw)
    ->DenseRange(0, int(kPictures.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The roulette screen while the wheel turns: the overlay, two plates with their numbers, the
// wheel's current frame and its pointer, with warm caches.
void BM_WheelTurningFrame(benchmark::State& state) {
    auto backend = headlessBackend(256u << 20);
    if (!backend) return state.SkipWithError("no software renderer");
    const auto frameAt = [](int n) {
        Frame frame;
        frame.commands.push_back(DrawPicture{"bonus_overlay", {0, 0, 800, 450}, {1, 1, 1, 1}});
        frame.commands.push_back(DrawPicture{
            "bonus_wheel_turn_" + std::to_string(n % 12 + 1), {270, 60, 260, 260}, {1, 1, 1, 1}});
        frame.commands.push_back(
            DrawPicture{"bonus_wheel_pointer", {385, 40, 30, 40}, {1, 1, 1, 1}});
        for (float x : {60.0f, 540.0f}) {
            frame.commands.push_back(DrawPicture{"bonus_plate", {x, 372, 200, 60}, {1, 1, 1, 1}});
            frame.commands.push_back(
                DrawText{"9975", 26, true, {1, 1, 1, 1}, {x, 392, 200, 34}, TextAlign::Center});
        }
        return frame;
    };
    for (int n = 0; n < 12; ++n)
        backend->present(frameAt(n));  // the first turn rasterises every frame once
    int n = 0;
    for (auto _ : state)
        backend->present(frameAt(n++));
}
BENCHMARK(BM_WheelTurningFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
