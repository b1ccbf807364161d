/*
 * Finds the font files on disk and turns a string into one surface holding its lines. A font path
 * comes from the fc-match command, or from a fixed path when that answer is not a regular file. A
 * text block is built in two passes: the first renders each line and learns the widest, the second
 * copies the lines into a surface of that width.
 */
#include "platform/sdl/Text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace selva::platform::sdl {
namespace {

std::string askFontconfig(bool bold) {
    // The format prints the bare path with no line break, so the output can be used as a path
    // unchanged.
    const char* command = bold ? "fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null"
                               : "fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command, "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool isFile(const std::string& path) {
    // With an error code passed in, a failed lookup gives false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string findFontFile(bool bold) {
    if (std::string found = askFontconfig(bold); isFile(found)) return found;
    // Debian's fonts-dejavu-core, for systems where fontconfig's tool is missing.
    const std::string known = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                   : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return isFile(known) ? known : std::string();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\n\nb" gives "a", "" and "b"; a trailing break leaves a last empty line, so the result
    // never has zero lines.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

const std::string& fontFile(bool bold) {
    // The first call looks up both faces, whichever was asked for; an empty result is kept too, so
    // a font installed later is not noticed.
    static const std::string regular = findFontFile(false);
    static const std::string boldFace = findFontFile(true);
    return bold ? boldFace : regular;
}

SurfacePtr renderTextBlock(TTF_Font* font, const std::string& text, TextAlign align,
                           SDL_Color color) {
    std::vector<SurfacePtr> rendered;
    int width = 0;
    for (const std::string& line : splitLines(text)) {
        // An empty line renders nothing but still takes its place in the block.
        SurfacePtr surface(line.empty() ? nullptr
                                        : TTF_RenderUTF8_Blended(font, line.c_str(), color));
        if (surface) width = std::max(width, surface->w);
        rendered.push_back(std::move(surface));
    }
    const int lineSkip = TTF_FontLineSkip(font);
    const int height = lineSkip * int(rendered.size());
    // Width stays 0 when every line was empty or failed to render.
    if (width <= 0 || height <= 0) return nullptr;

    SurfacePtr block(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) return nullptr;
    SDL_FillRect(block.get(), nullptr, 0);  // transparent
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        SDL_Surface* line = rendered[i].get();
        if (!line) continue;
        int x = 0;
        if (align == TextAlign::Center) x = (width - line->w) / 2;
        if (align == TextAlign::Right) x = width - line->w;
        SDL_Rect at{x, int(i) * lineSkip, line->w, line->h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);  // copy coverage, do not blend it
        SDL_BlitSurface(line, nullptr, block.get(), &at);
    }
    return block;
}

}  // namespace selva::platform::sdl
