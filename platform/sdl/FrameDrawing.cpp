// Drawing a frame: which of its commands show, each command drawn into the design area, and
// whether a window needs drawing at all (a frame that looks the same is not drawn again).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/sdl/RenderImpl.h"

namespace selva::platform {

using namespace sdl;

namespace {

bool insideRect(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

// Which commands show: one that lies wholly under the opaque part of a later one is hidden,
// so a bonus's board leaves the table's cells under it out of the picture and out of the
// frame's signature (their flashing changes nothing on the screen). Only what the caches
// already know to be opaque hides anything.
std::vector<bool> SdlRenderBackend::Impl::visibleCommands(const Frame& frame, const Letterbox& fit) const {
    const std::size_t n = frame.commands.size();
    std::vector<SDL_Rect> extent(n, SDL_Rect{0, 0, 0, 0});
    std::vector<std::optional<SDL_Rect>> cover(n);
    std::optional<SDL_Rect> clip;
    for (std::size_t i = 0; i < n; ++i) {
        const DrawCommand& command = frame.commands[i];
        if (const auto* c = std::get_if<DrawClip>(&command)) {
            clip = c->on && finiteRect(c->rect) ? std::optional(pixelRect(fit.toPixels(c->rect))) : std::nullopt;
            continue;
        }
        std::optional<SDL_Rect> covered;
        if (const auto* p = std::get_if<DrawPicture>(&command)) {
            if (!finiteRect(p->rect) || !std::isfinite(p->rotationDegrees)) continue;
            const SDL_Rect dst = pixelRect(fit.toPixels(p->rect));
            extent[i] = dst;
            if (p->rotationDegrees != 0.0f) {  // the box the turned picture stays inside
                const int half = int(std::ceil(std::hypot(dst.w, dst.h) / 2.0)) + 1;
                extent[i] = {dst.x + dst.w / 2 - half, dst.y + dst.h / 2 - half, 2 * half, 2 * half};
            } else if (!p->borders.any() && toByte(p->tint.a) == 255 && dst.w > 0 && dst.h > 0) {
                const PictureKey key{p->picture, std::min(dst.w, kMaxRaster), std::min(dst.h, kMaxRaster), kUntinted};
                const CachedTexture* cached = pictureCache.peek(key);
                if (cached && cached->opaque.w > 0 && cached->width > 0 && cached->height > 0) {
                    const SDL_Rect& o = cached->opaque;
                    // Rounded inwards, so no pixel it might not cover counts as covered.
                    auto lo = [](int start, int raster, int pixels) {
                        return int((std::int64_t(start) * pixels + raster - 1) / raster);
                    };
                    auto hi = [](int end, int raster, int pixels) { return int(std::int64_t(end) * pixels / raster); };
                    const int cx0 = dst.x + lo(o.x, cached->width, dst.w), cy0 = dst.y + lo(o.y, cached->height, dst.h);
                    const int cx1 = dst.x + hi(o.x + o.w, cached->width, dst.w), cy1 = dst.y + hi(o.y + o.h, cached->height, dst.h);
                    if (cx1 > cx0 && cy1 > cy0) covered = SDL_Rect{cx0, cy0, cx1 - cx0, cy1 - cy0};
                }
            }
        } else if (const auto* r = std::get_if<DrawRect>(&command)) {
            if (!finiteRect(r->rect)) continue;
            extent[i] = pixelRect(fit.toPixels(r->rect));
            if (toByte(r->color.a) == 255) covered = extent[i];
        } else if (const auto* t = std::get_if<DrawText>(&command)) {
            if (!finiteRect(t->rect) || !std::isfinite(t->size)) continue;
            const long pixels = std::lround(std::clamp(t->size * fit.scale, 1.0f, float(kMaxFontPixels)));
            const TextKey key{t->text, int(pixels), t->bold, t->align, packColor(t->color) | 0xffu};
            const CachedTexture* cached = textCache.peek(key);
            if (!cached) continue;  // its size is not known yet: it shows
            const SDL_Rect area = pixelRect(fit.toPixels(t->rect));
            SDL_Rect dst{area.x, area.y + (area.h - cached->height) / 2, cached->width, cached->height};
            if (t->align == TextAlign::Center) dst.x += (area.w - cached->width) / 2;
            if (t->align == TextAlign::Right) dst.x += area.w - cached->width;
            extent[i] = dst;
        }
        if (covered && clip) {
            SDL_Rect both;
            covered = SDL_IntersectRect(&*covered, &*clip, &both) ? std::optional(both) : std::nullopt;
        }
        cover[i] = covered;
    }
    std::vector<bool> visible(n, true);
    std::vector<SDL_Rect> above;  // the opaque parts of the commands after this one
    for (std::size_t k = n; k-- > 0;) {
        const DrawCommand& command = frame.commands[k];
        if (std::holds_alternative<DrawClip>(command)) continue;
        const SDL_Rect& e = extent[k];
        if (e.w > 0 && e.h > 0)
            for (const SDL_Rect& a : above)
                if (insideRect(e, a)) {
                    visible[k] = false;
                    break;
                }
        if (!cover[k] || !visible[k]) continue;
        // A few covers are enough, but they must be the large ones: a board's is worth more
        // than the twelve small pictures drawn on it, which come first from the top.
        if (above.size() < 8) {
            above.push_back(*cover[k]);
        } else {
            auto smallest = std::min_element(above.begin(), above.end(), [](const SDL_Rect& a, const SDL_Rect& b) {
                return std::int64_t(a.w) * a.h < std::int64_t(b.w) * b.h;
            });
            if (std::int64_t(smallest->w) * smallest->h < std::int64_t(cover[k]->w) * cover[k]->h) *smallest = *cover[k];
        }
    }
    return visible;
}

void SdlRenderBackend::Impl::drawFrame(const Frame& frame) {
    const SDL_Point size = drawableSize();
    box = Letterbox::fit(size.x, size.y);
    SDL_Renderer* r = renderer.get();
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);  // the letterbox bars
    SDL_RenderClear(r);
    view = {0, 0, 0, 0};
    if (size.x <= 0 || size.y <= 0) return;

    view = pixelRect(box.toPixels({0.0f, 0.0f, kDesignWidth, kDesignHeight}));
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, toByte(frame.clear.r), toByte(frame.clear.g), toByte(frame.clear.b),
                           255);
    SDL_RenderFillRect(r, &view);
    SDL_RenderSetClipRect(r, &view);  // nothing spills into the bars
    const std::vector<bool> visible = visibleCommands(frame, box);
    for (std::size_t i = 0; i < frame.commands.size(); ++i) {
        if (visible[i]) {
            std::visit([this](const auto& cmd) { draw(cmd); }, frame.commands[i]);
        } else if (const auto* p = std::get_if<DrawPicture>(&frame.commands[i])) {
            keepCached(*p);  // hidden for now, wanted again when what hides it goes
        }
    }
}

void SdlRenderBackend::Impl::draw(const DrawClip& cmd) {
    SDL_Rect clip = view;
    if (cmd.on && finiteRect(cmd.rect)) {
        const SDL_Rect wanted = pixelRect(box.toPixels(cmd.rect));
        if (!SDL_IntersectRect(&wanted, &view, &clip)) clip = {view.x, view.y, 0, 0};
    }
    SDL_RenderSetClipRect(renderer.get(), &clip);
}

void SdlRenderBackend::Impl::draw(const DrawRect& cmd) {
    if (!finiteRect(cmd.rect) || !(cmd.color.a > 0.0f)) return;
    const SDL_Rect dst = pixelRect(box.toPixels(cmd.rect));
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer.get(), toByte(cmd.color.r), toByte(cmd.color.g),
                           toByte(cmd.color.b), toByte(cmd.color.a));
    SDL_RenderFillRect(renderer.get(), &dst);
}

void SdlRenderBackend::Impl::draw(const DrawPicture& cmd) {
    if (!finiteRect(cmd.rect) || !(cmd.tint.a > 0.0f) || !std::isfinite(cmd.rotationDegrees))
        return;
    const SDL_Rect dst = pixelRect(box.toPixels(cmd.rect));
    if (dst.w < 1 || dst.h < 1) return;
    if (cmd.borders.any()) return drawSliced(cmd, dst);
    CachedTexture* cached = readyTexture(cmd, std::min(dst.w, kMaxRaster), std::min(dst.h, kMaxRaster));
    if (!cached) return;
    SDL_Texture* texture = cached->texture.get();
    if (cmd.rotationDegrees == 0.0f) {
        copyVisible(*cached, dst);
    } else if (std::max(dst.w, dst.h) <= kMaxRaster) {  // SDL rotates into a dst-sized buffer
        SDL_RenderCopyEx(renderer.get(), texture, nullptr, &dst, cmd.rotationDegrees, nullptr,
                         SDL_FLIP_NONE);
    }
}

// Nine-slice: the picture is rasterised at its own size times the design scale, so its
// corners land pixel for pixel whatever the rectangle; edges and middle stretch to fill.
void SdlRenderBackend::Impl::drawSliced(const DrawPicture& cmd, const SDL_Rect& dst) {
    const std::optional<SDL_Point> natural = naturalSize(cmd.picture);
    if (!natural) return;
    const int rasterW = std::clamp(int(std::lround(float(natural->x) * box.scale)), 1, kMaxRaster);
    const int rasterH = std::clamp(int(std::lround(float(natural->y) * box.scale)), 1, kMaxRaster);
    CachedTexture* cached = readyTexture(cmd, rasterW, rasterH);
    if (!cached) return;
    const float kx = float(cached->width) / float(natural->x), ky = float(cached->height) / float(natural->y);
    auto edges = [](float first, float last, float k, int rasterSize, int dstSize) {
        int a = std::clamp(int(std::lround(first * k)), 0, rasterSize);
        int b = std::clamp(int(std::lround(last * k)), 0, rasterSize - a);
        int da = a, db = b;
        if (a + b > dstSize) {  // a rectangle smaller than its borders: the corners shrink
            da = a * dstSize / std::max(1, a + b);
            db = dstSize - da;
        }
        return std::array<int, 4>{a, b, da, db};
    };
    const auto [srcL, srcR, dstL, dstR] = edges(cmd.borders.left, cmd.borders.right, kx, cached->width, dst.w);
    const auto [srcT, srcB, dstT, dstB] = edges(cmd.borders.top, cmd.borders.bottom, ky, cached->height, dst.h);
    const int sx[4] = {0, srcL, cached->width - srcR, cached->width};
    const int sy[4] = {0, srcT, cached->height - srcB, cached->height};
    const int dx[4] = {dst.x, dst.x + dstL, dst.x + dst.w - dstR, dst.x + dst.w};
    const int dy[4] = {dst.y, dst.y + dstT, dst.y + dst.h - dstB, dst.y + dst.h};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            const SDL_Rect to{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            if (src.w > 0 && src.h > 0 && to.w > 0 && to.h > 0) copyVisible(*cached, src, to);
        }
}

// Copies only the part inside the design area: SDL's software renderer scales into a
// buffer as large as the destination, so a picture zoomed far past the screen would ask for
// gigabytes.
void SdlRenderBackend::Impl::copyVisible(const CachedTexture& cached, const SDL_Rect& dst) {
    copyVisible(cached, SDL_Rect{0, 0, cached.width, cached.height}, dst);
}

void SdlRenderBackend::Impl::copyVisible(const CachedTexture& cached, const SDL_Rect& src,
                                         const SDL_Rect& dst) {
    SDL_Rect visible;
    if (!SDL_IntersectRect(&dst, &view, &visible)) return;
    if (SDL_RectEquals(&visible, &dst)) {
        SDL_RenderCopy(renderer.get(), cached.texture.get(), &src, &dst);
        return;
    }
    auto along = [](int offset, int texSize, int dstSize) {
        return int(std::int64_t(offset) * texSize / dstSize);
    };
    SDL_Rect part{src.x + along(visible.x - dst.x, src.w, dst.w),
                  src.y + along(visible.y - dst.y, src.h, dst.h),
                  std::max(1, along(visible.w, src.w, dst.w)),
                  std::max(1, along(visible.h, src.h, dst.h))};
    SDL_RenderCopy(renderer.get(), cached.texture.get(), &part, &visible);
}

// The font size a text is drawn at, or 0 when it is not drawn at all.
int SdlRenderBackend::Impl::textPixels(const DrawText& cmd) const {
    if (cmd.text.empty() || !finiteRect(cmd.rect) || !(cmd.color.a > 0.0f) ||
        !std::isfinite(cmd.size))
        return 0;
    return int(std::lround(std::clamp(cmd.size * box.scale, 1.0f, float(kMaxFontPixels))));
}

void SdlRenderBackend::Impl::draw(const DrawText& cmd) {
    const int pixels = textPixels(cmd);
    if (pixels == 0) return;
    CachedTexture* cached = textTexture(cmd, pixels);
    if (!cached) return;
    const SDL_Rect area = pixelRect(box.toPixels(cmd.rect));
    SDL_Rect dst{area.x, area.y + (area.h - cached->height) / 2, cached->width, cached->height};
    if (cmd.align == TextAlign::Center) dst.x += (area.w - cached->width) / 2;
    if (cmd.align == TextAlign::Right) dst.x += area.w - cached->width;
    SDL_SetTextureAlphaMod(cached->texture.get(), toByte(cmd.color.a));
    SDL_RenderCopy(renderer.get(), cached->texture.get(), nullptr, &dst);
}

// What a frame puts on the window's pixels: rectangles rounded as they are drawn, colours in
// bytes. A slow motion moves a picture by a pixel now and then; the frames between are not
// worth drawing again.
std::vector<std::int64_t> SdlRenderBackend::Impl::pixelSignature(const Frame& frame) const {
    const SDL_Point size = drawableSize();
    const Letterbox fitted = Letterbox::fit(size.x, size.y);
    std::vector<std::int64_t> out{size.x, size.y, packColor(frame.clear)};
    auto rect = [&](const RectF& r) {
        const SDL_Rect p = pixelRect(fitted.toPixels(r));
        out.insert(out.end(), {p.x, p.y, p.w, p.h});
    };
    const std::vector<bool> visible = visibleCommands(frame, fitted);
    for (std::size_t i = 0; i < frame.commands.size(); ++i) {
        if (!visible[i]) continue;
        const DrawCommand& command = frame.commands[i];
        out.push_back(std::int64_t(command.index()));
        if (const auto* p = std::get_if<DrawPicture>(&command)) {
            out.push_back(std::int64_t(std::hash<std::string>{}(p->picture)));
            rect(p->rect);
            out.push_back(packColor(p->tint));
            out.push_back(std::lround(p->rotationDegrees * 4.0f));
            const Borders& b = p->borders;
            for (float edge : {b.left, b.top, b.right, b.bottom}) out.push_back(std::lround(edge * 16.0f));
        } else if (const auto* t = std::get_if<DrawText>(&command)) {
            out.push_back(std::int64_t(std::hash<std::string>{}(t->text)));
            rect(t->rect);
            out.insert(out.end(), {packColor(t->color), std::lround(t->size * fitted.scale),
                                   t->bold, std::int64_t(t->align)});
        } else if (const auto* r = std::get_if<DrawRect>(&command)) {
            rect(r->rect);
            out.push_back(packColor(r->color));
        } else if (const auto* c = std::get_if<DrawClip>(&command)) {
            rect(c->rect);
            out.push_back(c->on);
        }
    }
    return out;
}

void SdlRenderBackend::present(const Frame& frame) {
    // A window that would look the same is left as it is: an idle menu costs no drawing.
    if (impl_->window) {
        std::vector<std::int64_t> signature = impl_->pixelSignature(frame);
        if (impl_->hasFrame && !impl_->dirty && signature == impl_->drawnSignature) {
            ++impl_->stats.unchangedFrames;
            return;
        }
        impl_->drawnSignature = std::move(signature);
    }
    impl_->dirty = false;
    ++impl_->frameNumber;
    impl_->drawFrame(frame);
    SDL_RenderPresent(impl_->renderer.get());
    impl_->lastFrame = frame;
    impl_->hasFrame = true;
    ++impl_->stats.frames;
}

}  // namespace selva::platform
