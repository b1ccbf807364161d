// Rasterising SVG pictures: the call every picture goes through (the worker's class is in the
// header).
#include "platform/sdl/BackgroundRasteriser.h"

#include <SDL_image.h>

namespace selva::platform::sdl {

SurfacePtr rasterSvg(const std::string& svg, int width, int height) {
    SurfacePtr raster;
    // SDL_image leaks a little on text that is not SVG at all, so that is turned away here.
    const bool looksLikeSvg = svg.find("<svg") != std::string::npos;
    if (SDL_RWops* rw = looksLikeSvg ? SDL_RWFromConstMem(svg.data(), int(svg.size())) : nullptr) {
        raster.reset(IMG_LoadSizedSVG_RW(rw, width, height));
        SDL_RWclose(rw);
    }
    SurfacePtr argb;
    if (raster && raster->w > 0 && raster->h > 0)
        argb.reset(SDL_ConvertSurfaceFormat(raster.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    return argb;
}

}  // namespace selva::platform::sdl
