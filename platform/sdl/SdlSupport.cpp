#include "platform/sdl/SdlSupport.h"

#include <SDL_image.h>

#include <cmath>
#include <cstdio>

#include "platform/SvgCheck.h"

namespace selva::platform::sdl {

void report(const BackendLog& log, const std::string& line) {
    if (log) {
        log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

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

Uint8 toByte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also catches NaN
    if (channel >= 1.0f) return 255;
    return Uint8(std::lround(channel * 255.0f));
}

}  // namespace selva::platform::sdl
