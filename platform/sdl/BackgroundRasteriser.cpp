// Rasterising SVG pictures: the call every picture goes through (the worker's class is in the
// header).
#include "platform/sdl/BackgroundRasteriser.h"

#include <SDL_image.h>

#include "platform/SvgCheck.h"

namespace selva::platform::sdl {

SurfacePtr rasterSvg(const std::string& svg, int width, int height) {
    // The rasteriser trusts what it is given: a picture outside the checked subset could send
    // it reading past its tables, so it never sees one.
    std::string why;
    if (!checkSvg(svg, &why)) {
        SDL_SetError("the picture %s", why.c_str());
        return nullptr;
    }
    SurfacePtr raster;
    if (SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()))) {
        raster.reset(IMG_LoadSizedSVG_RW(rw, width, height));
        SDL_RWclose(rw);
    }
    SurfacePtr argb;
    if (raster && raster->w > 0 && raster->h > 0)
        argb.reset(SDL_ConvertSurfaceFormat(raster.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    return argb;
}

}  // namespace selva::platform::sdl
