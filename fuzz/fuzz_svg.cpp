// A picture file: the header is read for its size; one the game would draw is rasterised
// small, as the backend does, and must not crash the loader.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string svg(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto own = selva::platform::svgHeaderSize(svg, &why);
    if (!own) return 0;  // refused at load: never drawn
    if (SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()))) {
        if (SDL_Surface* raster = IMG_LoadSizedSVG_RW(rw, 24, 24)) SDL_FreeSurface(raster);
        SDL_RWclose(rw);
    }
    return 0;
}
