// What reading every picture of the game strictly costs at start, beside what rasterising them
// costs: the check runs before each raster, so it must stay a small part of it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SvgCheck.h"
#include "platform/sdl/BackgroundRasteriser.h"

namespace {

const std::vector<std::string>& gamePictures() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(SELVA_ASSETS_DIR) + "/pictures")) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            out.push_back(text.str());
        }
        return out;
    }();
    return texts;
}

void BM_CheckEveryPicture(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& svg : gamePictures()) {
            benchmark::DoNotOptimize(selva::platform::checkSvg(svg));
            bytes += svg.size();
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.SetLabel(std::to_string(gamePictures().size()) + " pictures");
}
BENCHMARK(BM_CheckEveryPicture)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Each picture rasterised at 200 x 200, the check included.
void BM_RasterEveryPicture(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& svg : gamePictures())
            benchmark::DoNotOptimize(selva::platform::sdl::rasterSvg(svg, 200, 200));
}
BENCHMARK(BM_RasterEveryPicture)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
