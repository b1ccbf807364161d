// A picture file as the game reads it: the strict check first, and what it lets through is
// rasterised by the backend's own function, at the sizes the game draws at. Neither may
// crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/SvgCheck.h"
#include "platform/sdl/BackgroundRasteriser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string svg(reinterpret_cast<const char*>(data), size);
    if (!selva::platform::checkSvg(svg)) return 0;  // refused at load: never drawn
    for (const int side : {24, 300})
        selva::platform::sdl::rasterSvg(svg, side, side);
    return 0;
}
