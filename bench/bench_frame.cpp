// Frame time of a busy table scene in the headless software renderer at 1280 x 720: a
// full-screen background, 60 blended pictures (some tinted, some turning) and 20 labels.
// Steady state, so the caches are warm; a variant re-renders every label each frame.
//
//   bench-frame [--screenshot=FILE] [benchmark flags]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sdl/SdlBackend.h"

namespace {

using namespace selva::platform;

const char* kBackground = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 90">
  <defs><linearGradient id="sky" x1="0%" y1="0%" x2="0%" y2="100%">
    <stop offset="0%" stop-color="#0f4d2c"/><stop offset="100%" stop-color="#03170c"/>
  </linearGradient></defs>
  <rect width="160" height="90" fill="url(#sky)"/>
  <path d="M0 90 C30 60 50 75 80 55 C110 35 130 60 160 40 L160 90 Z" fill="#1d6b36" opacity="0.8"/>
  <path d="M0 20 C20 30 25 10 45 18 C40 35 15 40 0 35 Z" fill="#2f8f45"/>
</svg>)svg";

// A reel symbol: a golden coin with a leaf, soft-edged so blending matters.
const char* kSymbol = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
  <defs><radialGradient id="g" cx="50%" cy="40%" r="60%">
    <stop offset="0%" stop-color="#fff1a8"/><stop offset="100%" stop-color="#b8740f"/>
  </radialGradient></defs>
  <circle cx="50" cy="50" r="46" fill="url(#g)" stroke="#7a4a05" stroke-width="4"/>
  <path d="M28 70 C32 40 52 28 74 28 C72 52 56 70 28 70 Z" fill="#2f9d4a"/>
  <circle cx="50" cy="50" r="48" fill="none" stroke="#000" stroke-opacity="0.25" stroke-width="2"/>
</svg>)svg";

std::optional<std::string> benchPictures(const std::string& name) {
    if (name == "background") return kBackground;
    if (name == "symbol") return kSymbol;
    return std::nullopt;
}

struct Scene {
    float pictureSize = 200;
    bool countingLabels = false;  // every label's text changes every frame
    bool turning = false;         // six pictures turn a little every frame
};

Frame tableScene(const Scene& scene, int frameNumber) {
    const float pictureSize = scene.pictureSize;
    Frame frame;
    frame.commands.push_back(DrawPicture{"background", {0, 0, 800, 450}, {1, 1, 1, 1}});
    for (int i = 0; i < 60; ++i) {
        const float x = float((i * 53 + frameNumber) % 640) - 20.0f;
        const float y = float((i * 37) % 300) - 10.0f;
        DrawPicture p{"symbol", {x, y, pictureSize, pictureSize}, {1, 1, 1, 1}};
        if (i % 4 == 0) p.tint = {1.0f, 0.6f, 0.6f, 1.0f};  // a lit symbol
        if (i % 10 == 5) p.tint.a = 0.6f;                   // fading in or out
        if (scene.turning && i % 10 == 0) p.rotationDegrees = float((frameNumber * 3 + i) % 360);
        frame.commands.push_back(p);
    }
    for (int i = 0; i < 20; ++i) {
        std::string text =
            "Credits " + std::to_string(scene.countingLabels ? 1000 + frameNumber : 1000 + i);
        frame.commands.push_back(DrawText{std::move(text),
                                          18,
                                          i % 3 == 0,
                                          {1, 0.9f, 0.4f, 1},
                                          {float(i % 4) * 200, float(i / 4) * 90, 200, 30},
                                          TextAlign::Center});
    }
    return frame;
}

std::unique_ptr<SdlRenderBackend> headlessBackend() {
    SdlRenderOptions options;
    options.headless = true;
    std::string error;
    auto backend = SdlRenderBackend::create(options, error);
    if (backend)
        backend->setPictureSource(benchPictures);
    else
        std::fprintf(stderr, "no renderer: %s\n", error.c_str());
    return backend;
}

void frameTime(benchmark::State& state, Scene scene) {
    auto backend = headlessBackend();
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    scene.pictureSize = float(state.range(0));
    backend->present(tableScene(scene, 0));  // warm the caches
    int frameNumber = 1;
    for (auto _ : state) {
        Frame frame = tableScene(scene, frameNumber++);
        backend->present(frame);
    }
    const SdlRenderStats s = backend->stats();
    state.counters["rasters"] = double(s.pictureRasters);
    state.counters["textRenders"] = double(s.textRenders);
}

void BM_Frame(benchmark::State& state) {
    frameTime(state, {});
}
void BM_FrameCountingLabels(benchmark::State& state) {
    frameTime(state, {.countingLabels = true});
}
void BM_FrameTurningPictures(benchmark::State& state) {
    frameTime(state, {.turning = true});
}

// Arg: picture edge in design pixels (200 design px are 320 real pixels at 1280 x 720,
// 125 design px are 200 real pixels).
BENCHMARK(BM_Frame)
    ->Arg(200)
    ->Arg(125)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameCountingLabels)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameTurningPictures)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The first frame: every picture rasterised from SVG, every label rendered.
void BM_ColdFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto backend = headlessBackend();
        state.ResumeTiming();
        if (backend) backend->present(tableScene({}, 0));
    }
}
BENCHMARK(BM_ColdFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    const char* flag = "--screenshot=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) continue;
        if (auto backend = headlessBackend()) {
            backend->present(tableScene({}, 0));
            backend->saveScreenshot(argv[i] + std::strlen(flag));
        }
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
