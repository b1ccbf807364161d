#pragma once
// What the render backend's files share: the keys of the picture and text caches, a cached
// texture, and how a design rectangle is rounded to window pixels.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/Backend.h"
#include "platform/sdl/SdlSupport.h"

namespace selva::platform::sdl {

constexpr int kMaxRaster = 4096;  // larger pictures are rasterised at this size and stretched
constexpr int kMaxFontPixels = 512;

inline std::size_t hashCombine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// A picture raster, or (software renderer only) a copy of it with a tint baked in.
struct PictureKey {
    std::string name;
    int width, height;  // raster size in real pixels
    Uint32 tint;        // RGBA bytes; kUntinted for the plain raster
    bool operator==(const PictureKey&) const = default;
};
struct PictureKeyHash {
    std::size_t operator()(const PictureKey& k) const {
        std::size_t h = hashCombine(std::hash<std::string>{}(k.name), k.width);
        return hashCombine(hashCombine(h, k.height), k.tint);
    }
};

struct TextKey {
    std::string text;
    int pixels;
    bool bold;
    TextAlign align;
    Uint32 rgb;  // opacity is applied when drawing, so a fading label keeps its texture
    bool operator==(const TextKey&) const = default;
};
struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const {
        std::size_t h = hashCombine(std::hash<std::string>{}(k.text), k.pixels);
        h = hashCombine(hashCombine(h, k.bold), std::size_t(k.align));
        return hashCombine(h, k.rgb);
    }
};

struct CachedTexture {
    TexturePtr texture;
    int width = 0, height = 0;
    SurfacePtr pixels;            // the software renderer's, for a picture it has drawn tinted
    SDL_Rect opaque{0, 0, 0, 0};  // a rectangle of the raster with no see-through pixel
};

constexpr Uint32 kUntinted = 0xffffffffu;

inline Uint32 packColor(const Color& c) {
    return Uint32(toByte(c.r)) << 24 | Uint32(toByte(c.g)) << 16 | Uint32(toByte(c.b)) << 8 |
           toByte(c.a);
}

inline bool finiteRect(const RectF& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Sizes are rounded on their own (not as right - left) so a moving picture keeps one raster.
inline SDL_Rect pixelRect(const RectF& r) {
    auto clampInt = [](float v) {
        return int(std::clamp(std::lround(v), -100000000L, 100000000L));
    };
    return {clampInt(r.x), clampInt(r.y), clampInt(r.w), clampInt(r.h)};
}

}  // namespace selva::platform::sdl
