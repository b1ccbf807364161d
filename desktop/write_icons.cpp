// selva-icons DIR NAME: writes the game's emblem for the desktop's icon theme, as
// DIR/scalable/apps/NAME.svg and DIR/<N>x<N>/apps/NAME.png for the usual sizes.
// selva-icons --web DIR: writes the page's icons, DIR/icon-192.png and DIR/icon-512.png.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/WindowIcon.h"

namespace fs = std::filesystem;

namespace {

// Each size is both the raster's side in pixels and the name of its theme folder.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// Draws the SVG afresh at the size asked, so small icons are not shrunk from a large one. A
// failure at any step returns false, and main() then prints SDL's error text.
bool writePng(const char* svg, int size, const fs::path& file) {
    // The stream reads the text in place, without a copy, so svg must stay valid until it is
    // closed.
    SDL_RWops* rw = SDL_RWFromConstMem(svg, int(std::strlen(svg)));
    if (!rw) return false;
    SDL_Surface* raster = IMG_LoadSizedSVG_RW(rw, size, size);
    // Closed before the result is tested, so both outcomes release it.
    SDL_RWclose(rw);
    if (!raster) return false;
    const bool ok =
        raster->w == size && raster->h == size && IMG_SavePNG(raster, file.c_str()) == 0;
    SDL_FreeSurface(raster);
    return ok;
}

}  // namespace

// Exits with 2 for wrong usage, 1 when a PNG cannot be written and 0 otherwise. Both forms take
// two arguments, so the count is checked before the form is known.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: selva-icons DIR NAME | selva-icons --web DIR\n");
        return 2;
    }
    const char* svg = selva::platform::sdl::windowIconSvg();
    std::error_code ec;
    if (std::strcmp(argv[1], "--web") == 0) {
        const fs::path dir = argv[2];
        // With an error code passed, a folder that cannot be made does not throw; the PNG write
        // that needs it fails and is reported.
        fs::create_directories(dir, ec);
        for (int size : {192, 512}) {
            if (!writePng(svg, size, dir / ("icon-" + std::to_string(size) + ".png"))) {
                std::fprintf(stderr, "selva-icons: cannot write the %d px icon: %s\n", size,
                             SDL_GetError());
                return 1;
            }
        }
        return 0;
    }
    const fs::path dir = argv[1];
    const std::string name = argv[2];
    fs::create_directories(dir / "scalable" / "apps", ec);
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream(dir / "scalable" / "apps" / (name + ".svg")) << svg;
    for (int size : kSizes) {
        const fs::path folder = dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(folder, ec);
        // The first failure ends the run; icons already written stay where they are.
        if (!writePng(svg, size, folder / (name + ".png"))) {
            std::fprintf(stderr, "selva-icons: cannot write the %d px icon: %s\n", size,
                         SDL_GetError());
            return 1;
        }
    }
    return 0;
}
