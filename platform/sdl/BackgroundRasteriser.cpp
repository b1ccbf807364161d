// Rasterising SVG pictures: the call every picture goes through (the worker's class is in the
// header).
#include "platform/sdl/BackgroundRasteriser.h"

#include <SDL_image.h>

#include "platform/SvgCheck.h"

namespace selva::platform::sdl {

namespace {
// SDL shares one pixel format record per format among all surfaces, made by the first surface
// of it and freed with the last. Rasterised on two threads, a record was then made on one and
// freed on the other under SDL's own lock, which ThreadSanitizer cannot see. Holding the
// formats a raster passes through for the program's life keeps every record made once.
void holdRasterFormats() {
    static const bool held = [] {
        for (Uint32 format : {Uint32(SDL_PIXELFORMAT_RGBA32), Uint32(SDL_PIXELFORMAT_ARGB8888)})
            SDL_AllocFormat(format);
        return true;
    }();
    (void)held;
}
}  // namespace

SurfacePtr rasterSvg(const std::string& svg, int width, int height) {
    holdRasterFormats();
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
