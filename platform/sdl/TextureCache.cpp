// Pictures and texts as textures: rasterised or rendered once at the size drawn, tinted
// copies for the software renderer, kept in byte-bounded caches, and prepared ahead.
#include <algorithm>
#include <utility>

#include "platform/Pictures.h"
#include "platform/sdl/RenderImpl.h"
#include "platform/sdl/Text.h"

namespace selva::platform {

using namespace sdl;

namespace {

constexpr std::size_t kMaxOpenFonts = 48;  // sizes animate; reopening a face is cheap

// A large rectangle of the raster in which every pixel is opaque: what the picture hides of
// whatever lies under it. Shrinks from the whole raster, a side at a time (the one with the
// most see-through pixels on its edge), until nothing inside lets light through.
SDL_Rect opaqueRect(const SDL_Surface* argb) {
    const int w = argb->w, h = argb->h;
    // clear[y * (w + 1) + x]: the see-through pixels above and left of (x, y).
    std::vector<int> clear(std::size_t(w + 1) * std::size_t(h + 1), 0);
    auto at = [&](int x, int y) -> int& {
        return clear[std::size_t(y) * std::size_t(w + 1) + std::size_t(x)];
    };
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        int line = 0;
        for (int x = 0; x < w; ++x) {
            line += (row[x] >> 24) != 0xff;
            at(x + 1, y + 1) = at(x + 1, y) + line;
        }
    }
    auto count = [&](int x0, int y0, int x1, int y1) {
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    };
    int x0 = 0, y0 = 0, x1 = w, y1 = h;
    while (x0 < x1 && y0 < y1 && count(x0, y0, x1, y1) > 0) {
        const int left = count(x0, y0, x0 + 1, y1), right = count(x1 - 1, y0, x1, y1);
        const int top = count(x0, y0, x1, y0 + 1), bottom = count(x0, y1 - 1, x1, y1);
        const int most = std::max({left, right, top, bottom});
        if (most == left)
            ++x0;
        else if (most == right)
            --x1;
        else if (most == top)
            ++y0;
        else
            --y1;
    }
    if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Opaque rasters (backgrounds, mostly) are copied instead of blended: several times faster in
// the software renderer, and the same picture. Rotated copies still blend their corners away.
bool fullyOpaque(const SDL_Surface* argb) {
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// The same arithmetic as SDL's colour and alpha modulation, done once into a copy: SDL's
// software blitter has a fast path for plain blending only, and modulated blits cost about
// four times as much on every frame.
SurfacePtr tintedCopy(SDL_Surface* argb, Uint32 tint) {
    SurfacePtr out(
        SDL_CreateRGBSurfaceWithFormat(0, argb->w, argb->h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    const Uint32 m[4] = {tint & 0xff, tint >> 24, (tint >> 16) & 0xff, (tint >> 8) & 0xff};
    for (int y = 0; y < argb->h; ++y) {
        const auto* src =
            reinterpret_cast<const Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const Uint32 p = src[x];
            const Uint32 a = (p >> 24) * m[0] / 255, r = ((p >> 16) & 0xff) * m[1] / 255;
            const Uint32 g = ((p >> 8) & 0xff) * m[2] / 255, b = (p & 0xff) * m[3] / 255;
            dst[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return out;
}

void applyColor(SDL_Texture* texture, const Color& c) {
    SDL_SetTextureColorMod(texture, toByte(c.r), toByte(c.g), toByte(c.b));
    SDL_SetTextureAlphaMod(texture, toByte(c.a));
}

}  // namespace

void SdlRenderBackend::Impl::keepCached(const DrawPicture& cmd) {
    if (!finiteRect(cmd.rect)) return;
    if (const std::optional<SDL_Point> size = rasterSize(cmd, pixelRect(box.toPixels(cmd.rect))))
        pictureCache.find({cmd.picture, size->x, size->y, kUntinted}, frameNumber);
}

std::optional<SDL_Point> SdlRenderBackend::Impl::rasterSize(const DrawPicture& cmd,
                                                            const SDL_Rect& dst) {
    if (dst.w < 1 || dst.h < 1) return std::nullopt;
    if (!cmd.borders.any())
        return SDL_Point{std::min(dst.w, kMaxRaster), std::min(dst.h, kMaxRaster)};
    // A nine-slice at its own size times the design scale, so its corners land pixel for
    // pixel whatever the rectangle.
    const std::optional<SDL_Point> natural = naturalSize(cmd.picture);
    if (!natural) return std::nullopt;
    return SDL_Point{std::clamp(int(std::lround(float(natural->x) * box.scale)), 1, kMaxRaster),
                     std::clamp(int(std::lround(float(natural->y) * box.scale)), 1, kMaxRaster)};
}

// The raster of a picture at a size, with the command's tint applied (baked on the software
// renderer, as colour modulation elsewhere). Once drawn, what was made ahead for it is no
// longer held.
CachedTexture* SdlRenderBackend::Impl::readyTexture(const DrawPicture& cmd, int width, int height,
                                                    bool drawing) {
    CachedTexture* cached = pictureTexture(cmd.picture, width, height);
    if (!cached) return nullptr;
    const Uint32 tint = packColor(cmd.tint);
    if (drawing) pictureCache.release({cmd.picture, width, height, kUntinted});
    if (!software) {
        applyColor(cached->texture.get(), cmd.tint);  // free on a GPU
    } else if (tint != kUntinted) {
        if (CachedTexture* tinted =
                tintedTexture({cmd.picture, width, height, kUntinted}, *cached, tint))
            cached = tinted;
        // Held ahead with its plain raster, which the next tints are baked from.
        pictureCache.hold({cmd.picture, width, height, tint}, drawing ? 0 : heldUntil());
    }
    return cached;
}

std::uint64_t SdlRenderBackend::Impl::heldUntil() const {
    return SDL_GetTicks64() + kHeldAheadMs;
}

std::optional<SDL_Point> SdlRenderBackend::Impl::naturalSize(const std::string& name) {
    if (auto it = naturalSizes.find(name); it != naturalSizes.end()) return it->second;
    std::optional<SDL_Point> size;
    // From the header: a picture is never rasterised whole just to learn its size.
    const std::string* svg = svgFor(name);
    std::string why;
    if (const std::optional<SvgSize> own = svg ? svgHeaderSize(*svg, &why) : std::nullopt) {
        if (int(own->width) > 0 && int(own->height) > 0)
            size = SDL_Point{int(own->width), int(own->height)};
    } else if (svg) {
        reportOnce("size:" + name, "picture '" + name + "' " + why);
    }
    naturalSizes.emplace(name, size);
    return size;
}

const std::string* SdlRenderBackend::Impl::svgFor(const std::string& name) {
    auto it = svgTexts.find(name);
    if (it == svgTexts.end()) {
        std::optional<std::string> svg = pictures ? pictures(name) : std::nullopt;
        if (!svg) reportOnce("missing:" + name, "picture '" + name + "' not found");
        it = svgTexts.emplace(name, std::move(svg)).first;
    }
    return it->second ? &*it->second : nullptr;
}

CachedTexture* SdlRenderBackend::Impl::pictureTexture(const std::string& name, int width,
                                                      int height) {
    PictureKey key{name, width, height, kUntinted};
    if (CachedTexture* hit = pictureCache.find(key, frameNumber)) {
        ++stats.pictureHits;
        return hit;
    }
    const std::string* svg = svgFor(name);
    if (!svg) return nullptr;
    SurfacePtr argb = rasterSvg(*svg, width, height);
    CachedTexture* cached = argb ? remember(key, std::move(argb)) : nullptr;
    if (!cached) {
        // Remember the failure: a broken picture is reported once, not rasterised every frame.
        reportOnce("broken:" + name,
                   "picture '" + name + "' could not be drawn: " + SDL_GetError());
        svgTexts[name] = std::nullopt;
        return nullptr;
    }
    ++stats.pictureRasters;
    return cached;
}

CachedTexture* SdlRenderBackend::Impl::tintedTexture(const PictureKey& plainKey,
                                                     CachedTexture& plain, Uint32 tint) {
    const std::string& name = plainKey.name;
    PictureKey key{name, plain.width, plain.height, tint};
    if (CachedTexture* hit = pictureCache.find(key, frameNumber)) return hit;
    if (!plain.pixels) {
        // The first tint of this picture: from now on it keeps its pixels to bake the next
        // ones from (a fade asks for a new tint every frame). Most pictures are never tinted
        // and keep only their texture.
        const std::string* svg = svgFor(name);
        if (!svg) return nullptr;
        plain.pixels = rasterSvg(*svg, plainKey.width, plainKey.height);
        if (!plain.pixels || plain.pixels->w != plain.width || plain.pixels->h != plain.height) {
            plain.pixels.reset();
            return nullptr;
        }
        pictureCache.addBytes(plainKey, std::size_t(plain.width) * std::size_t(plain.height) * 4);
        ++stats.pictureRasters;
    }
    SurfacePtr tinted = tintedCopy(plain.pixels.get(), tint);
    return tinted ? remember(key, std::move(tinted)) : nullptr;
}

// Makes a texture of `surface` and caches it.
CachedTexture* SdlRenderBackend::Impl::remember(const PictureKey& key, SurfacePtr surface) {
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer.get(), surface.get()));
    if (!texture) return nullptr;
    // Only where tints are baked: on a GPU an opacity below 1 needs blending on any texture.
    const bool copy = software && fullyOpaque(surface.get());
    SDL_SetTextureBlendMode(texture.get(), copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const int w = surface->w, h = surface->h;
    const SDL_Rect opaque = key.tint == kUntinted || (key.tint & 0xffu) == 0xffu
                                ? opaqueRect(surface.get())
                                : SDL_Rect{0, 0, 0, 0};
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
    surface.reset();  // the pixels come back only for a picture drawn tinted, on first tint
    pictureCache.setNow(SDL_GetTicks64());
    return &pictureCache.insert(key, CachedTexture{std::move(texture), w, h, nullptr, opaque},
                                bytes, frameNumber);
}

TTF_Font* SdlRenderBackend::Impl::fontFor(int pixels, bool bold) {
    auto key = std::make_pair(pixels, bold);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    const std::string& file = fontFile(bold);
    if (file.empty()) {
        reportOnce("nofont",
                   "no DejaVu Sans font found (install fonts-dejavu-core); text is not drawn");
        return nullptr;
    }
    FontPtr font(TTF_OpenFont(file.c_str(), pixels));
    if (!font) {
        reportOnce("font:" + file, "font '" + file + "' could not be opened: " + TTF_GetError());
        return nullptr;
    }
    if (fonts.size() >= kMaxOpenFonts) fonts.clear();  // rendered textures stay valid
    return fonts.emplace(key, std::move(font)).first->second.get();
}

CachedTexture* SdlRenderBackend::Impl::textTexture(const DrawText& cmd, int pixels) {
    TextKey key{cmd.text, pixels, cmd.bold, cmd.align, packColor(cmd.color) | 0xffu};
    if (CachedTexture* hit = textCache.find(key, frameNumber)) {
        ++stats.textHits;
        return hit;
    }
    TTF_Font* font = fontFor(pixels, cmd.bold);
    if (!font) return nullptr;
    const SDL_Color color{toByte(cmd.color.r), toByte(cmd.color.g), toByte(cmd.color.b), 255};
    SurfacePtr surface = renderTextBlock(font, cmd.text, cmd.align, color);
    if (!surface) return nullptr;  // nothing visible, e.g. only line breaks
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer.get(), surface.get()));
    if (!texture) return nullptr;
    ++stats.textRenders;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    const std::size_t bytes = std::size_t(surface->w) * std::size_t(surface->h) * 4;
    return &textCache.insert(key,
                             CachedTexture{std::move(texture), surface->w, surface->h, nullptr},
                             bytes, frameNumber);
}

void SdlRenderBackend::Impl::prepare(const DrawPicture& cmd) {
    if (!finiteRect(cmd.rect)) return;
    if (const std::optional<SDL_Point> size = rasterSize(cmd, pixelRect(box.toPixels(cmd.rect))))
        pictureTexture(cmd.picture, size->x, size->y);
}

void SdlRenderBackend::preparePictures(const std::vector<DrawPicture>& pictures) {
    // The sizes of the last frame's view; before any frame there is nothing to size them by.
    if (!impl_->hasFrame) return;
    for (const DrawPicture& cmd : pictures)
        impl_->prepare(cmd);
}

void SdlRenderBackend::preparePicturesLater(const std::vector<DrawPicture>& pictures) {
    impl_->later.insert(impl_->later.end(), pictures.begin(), pictures.end());
}

void SdlRenderBackend::prepareTextsLater(const std::vector<DrawText>& texts) {
    impl_->laterTexts.insert(impl_->laterTexts.end(), texts.begin(), texts.end());
}

void SdlRenderBackend::Impl::prepareAhead(const DrawPicture& cmd) {
    if (!finiteRect(cmd.rect)) return;
    const std::optional<SDL_Point> size = rasterSize(cmd, pixelRect(box.toPixels(cmd.rect)));
    if (!size) return;
    PictureKey key{cmd.picture, size->x, size->y, kUntinted};
    if (software && packColor(cmd.tint) != kUntinted) laterTints.push_back(cmd);
    if (pictureCache.find(key, frameNumber) || onTheirWay.count(key)) return;
    const std::string* svg = svgFor(cmd.picture);
    if (!svg) return;
    onTheirWay.insert(key);
    rasteriser.add({std::move(key), *svg});
}

bool SdlRenderBackend::preparePending() {
    Impl& d = *impl_;
    // The sizes come from the last frame's view; before any frame there is nothing to go by.
    if (!d.hasFrame) return !d.later.empty() || !d.laterTexts.empty();
    for (const DrawPicture& cmd : d.later)
        d.prepareAhead(cmd);
    d.later.clear();
    for (BackgroundRasteriser::Done& done : d.rasteriser.take()) {
        d.onTheirWay.erase(done.key);
        ++d.stats.rastersAhead;
        d.rastered.push_back(std::move(done));
    }
    // Their uploads are spread too: a few milliseconds of them a frame, so a screen's worth of
    // pictures finishing together does not make one long frame.
    const Uint64 start = SDL_GetTicks64();
    while (!d.rastered.empty() && SDL_GetTicks64() - start < 4) {
        BackgroundRasteriser::Done done = std::move(d.rastered.front());
        d.rastered.pop_front();
        // A failed one is left to its first draw, which reports it.
        if (!done.surface || d.pictureCache.find(done.key, d.frameNumber)) continue;
        if (d.remember(done.key, std::move(done.surface))) {
            ++d.stats.pictureRasters;
            d.pictureCache.hold(done.key, d.heldUntil());  // until its first draw, or a while
        }
    }
    // Then the tinted copies of those that are in (one still on its way waits at the front).
    while (d.rastered.empty() && !d.laterTints.empty() && SDL_GetTicks64() - start < 4) {
        const DrawPicture& cmd = d.laterTints.front();
        const std::optional<SDL_Point> size =
            finiteRect(cmd.rect) ? d.rasterSize(cmd, pixelRect(d.box.toPixels(cmd.rect)))
                                 : std::nullopt;
        if (size && d.onTheirWay.count({cmd.picture, size->x, size->y, kUntinted})) break;
        if (size && d.pictureCache.peek({cmd.picture, size->x, size->y, kUntinted}))
            d.readyTexture(cmd, size->x, size->y, false);
        d.laterTints.pop_front();
    }
    // Texts need the font library, which stays on this thread: rendered here, in the same few
    // milliseconds a frame.
    while (!d.laterTexts.empty() && SDL_GetTicks64() - start < 4) {
        const DrawText cmd = std::move(d.laterTexts.front());
        d.laterTexts.pop_front();
        if (const int pixels = d.textPixels(cmd)) d.textTexture(cmd, pixels);
    }
    return !d.rastered.empty() || !d.laterTints.empty() || !d.laterTexts.empty() ||
           !d.rasteriser.idle();
}

}  // namespace selva::platform
