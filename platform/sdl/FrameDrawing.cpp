// Drawing a frame: which of its commands show, each command drawn into the design area, and
// how much of a window needs drawing (a frame that looks the same is not drawn again; with the
// software renderer, a frame that changed in a few places is redrawn and shown only there).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/sdl/RenderImpl.h"

namespace selva::platform {

using namespace sdl;

namespace {

bool insideRect(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both;
    SDL_UnionRect(&a, &b, &both);
    return both;
}

SDL_Rect intersectionOf(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &both)) both = {0, 0, 0, 0};
    return both;
}

// Where a text's raster of w x h lands in its layout box: vertically centred, aligned across.
SDL_Rect textPlace(const SDL_Rect& area, TextAlign align, int w, int h) {
    SDL_Rect dst{area.x, area.y + (area.h - h) / 2, w, h};
    if (align == TextAlign::Center) dst.x += (area.w - w) / 2;
    if (align == TextAlign::Right) dst.x += area.w - w;
    return dst;
}

// A redraw in parts pays while the parts are few and small; past these a whole one is as quick.
constexpr std::size_t kMostRegions = 16;
constexpr double kMostRegionShare = 0.5;  // of the window's area

}  // namespace

// Which commands show: one that lies wholly under the opaque part of a later one is hidden,
// so a bonus's board leaves the table's cells under it out of the picture and out of the
// frame's signature (their flashing changes nothing on the screen). Only what the caches
// already know to be opaque hides anything.
std::vector<bool> SdlRenderBackend::Impl::visibleCommands(const Frame& frame, const Letterbox& fit,
                                                          std::vector<SDL_Rect>* extents) const {
    const std::size_t n = frame.commands.size();
    std::vector<SDL_Rect> extent(n, SDL_Rect{0, 0, 0, 0});
    std::vector<std::optional<SDL_Rect>> cover(n);
    std::optional<SDL_Rect> clip;
    for (std::size_t i = 0; i < n; ++i) {
        const DrawCommand& command = frame.commands[i];
        if (const auto* c = std::get_if<DrawClip>(&command)) {
            clip = c->on && finiteRect(c->rect) ? std::optional(pixelRect(fit.toPixels(c->rect)))
                                                : std::nullopt;
            continue;
        }
        std::optional<SDL_Rect> covered;
        if (const auto* p = std::get_if<DrawPicture>(&command)) {
            if (!finiteRect(p->rect) || !std::isfinite(p->rotationDegrees)) continue;
            const SDL_Rect dst = pixelRect(fit.toPixels(p->rect));
            extent[i] = dst;
            if (p->rotationDegrees != 0.0f) {  // the box the turned picture stays inside
                const int half = int(std::ceil(std::hypot(dst.w, dst.h) / 2.0)) + 1;
                extent[i] = {dst.x + dst.w / 2 - half, dst.y + dst.h / 2 - half, 2 * half,
                             2 * half};
            } else if (!p->borders.any() && toByte(p->tint.a) == 255 && dst.w > 0 && dst.h > 0) {
                const PictureKey key{p->picture, std::min(dst.w, kMaxRaster),
                                     std::min(dst.h, kMaxRaster), kUntinted};
                const CachedTexture* cached = pictureCache.peek(key);
                if (cached && cached->opaque.w > 0 && cached->width > 0 && cached->height > 0) {
                    const SDL_Rect& o = cached->opaque;
                    // Rounded inwards, so no pixel it might not cover counts as covered.
                    auto lo = [](int start, int raster, int pixels) {
                        return int((std::int64_t(start) * pixels + raster - 1) / raster);
                    };
                    auto hi = [](int end, int raster, int pixels) {
                        return int(std::int64_t(end) * pixels / raster);
                    };
                    const int cx0 = dst.x + lo(o.x, cached->width, dst.w),
                              cy0 = dst.y + lo(o.y, cached->height, dst.h);
                    const int cx1 = dst.x + hi(o.x + o.w, cached->width, dst.w),
                              cy1 = dst.y + hi(o.y + o.h, cached->height, dst.h);
                    if (cx1 > cx0 && cy1 > cy0) covered = SDL_Rect{cx0, cy0, cx1 - cx0, cy1 - cy0};
                }
            }
        } else if (const auto* r = std::get_if<DrawRect>(&command)) {
            if (!finiteRect(r->rect)) continue;
            extent[i] = pixelRect(fit.toPixels(r->rect));
            if (toByte(r->color.a) == 255) covered = extent[i];
        } else if (const auto* t = std::get_if<DrawText>(&command)) {
            if (!finiteRect(t->rect) || !std::isfinite(t->size)) continue;
            const long pixels =
                std::lround(std::clamp(t->size * fit.scale, 1.0f, float(kMaxFontPixels)));
            const TextKey key{t->text, int(pixels), t->bold, t->align, packColor(t->color) | 0xffu};
            const CachedTexture* cached = textCache.peek(key);
            if (!cached) continue;  // its size is not known yet: it shows
            extent[i] = textPlace(pixelRect(fit.toPixels(t->rect)), t->align, cached->width,
                                  cached->height);
        }
        if (covered && clip) {
            SDL_Rect both;
            covered =
                SDL_IntersectRect(&*covered, &*clip, &both) ? std::optional(both) : std::nullopt;
        }
        cover[i] = covered;
    }
    if (extents) *extents = extent;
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
            auto smallest = std::min_element(
                above.begin(), above.end(), [](const SDL_Rect& a, const SDL_Rect& b) {
                    return std::int64_t(a.w) * a.h < std::int64_t(b.w) * b.h;
                });
            if (std::int64_t(smallest->w) * smallest->h < std::int64_t(cover[k]->w) * cover[k]->h)
                *smallest = *cover[k];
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
    region = view;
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
    SDL_Rect clip = region;
    if (cmd.on && finiteRect(cmd.rect)) {
        const SDL_Rect wanted = pixelRect(box.toPixels(cmd.rect));
        if (!SDL_IntersectRect(&wanted, &region, &clip)) clip = {region.x, region.y, 0, 0};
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
    CachedTexture* cached =
        readyTexture(cmd, std::min(dst.w, kMaxRaster), std::min(dst.h, kMaxRaster), true);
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
    const std::optional<SDL_Point> size = rasterSize(cmd, dst);
    if (!natural || !size) return;
    CachedTexture* cached = readyTexture(cmd, size->x, size->y, true);
    if (!cached) return;
    const float kx = float(cached->width) / float(natural->x),
                ky = float(cached->height) / float(natural->y);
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
    const auto [srcL, srcR, dstL, dstR] =
        edges(cmd.borders.left, cmd.borders.right, kx, cached->width, dst.w);
    const auto [srcT, srcB, dstT, dstB] =
        edges(cmd.borders.top, cmd.borders.bottom, ky, cached->height, dst.h);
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
    const SDL_Rect dst =
        textPlace(pixelRect(box.toPixels(cmd.rect)), cmd.align, cached->width, cached->height);
    SDL_SetTextureAlphaMod(cached->texture.get(), toByte(cmd.color.a));
    SDL_RenderCopy(renderer.get(), cached->texture.get(), nullptr, &dst);
}

// What a frame puts on the window's pixels: rectangles rounded as they are drawn, colours in
// bytes. A slow motion moves a picture by a pixel now and then; the frames between are not
// worth drawing again. Each command shown also gets its part of the signature, its clip and
// the pixels it may touch, so two frames can be told apart command by command.
FrameLook SdlRenderBackend::Impl::lookOf(const Frame& frame) const {
    const SDL_Point size = drawableSize();
    const Letterbox fitted = Letterbox::fit(size.x, size.y);
    const SDL_Rect shownView =
        size.x > 0 && size.y > 0
            ? pixelRect(fitted.toPixels({0.0f, 0.0f, kDesignWidth, kDesignHeight}))
            : SDL_Rect{0, 0, 0, 0};
    FrameLook look;
    std::vector<std::int64_t>& out = look.signature;
    out = {size.x, size.y, packColor(frame.clear)};
    auto rect = [&](const RectF& r) {
        const SDL_Rect p = pixelRect(fitted.toPixels(r));
        out.insert(out.end(), {p.x, p.y, p.w, p.h});
    };
    std::vector<SDL_Rect> extent;
    const std::vector<bool> visible = visibleCommands(frame, fitted, &extent);
    SDL_Rect clip = shownView;  // as draw(DrawClip) sets it
    for (std::size_t i = 0; i < frame.commands.size(); ++i) {
        if (!visible[i]) continue;
        const DrawCommand& command = frame.commands[i];
        ShownCommand shown;
        shown.index = i;
        shown.keyBegin = out.size();
        out.push_back(std::int64_t(command.index()));
        if (const auto* p = std::get_if<DrawPicture>(&command)) {
            out.push_back(std::int64_t(std::hash<std::string>{}(p->picture)));
            rect(p->rect);
            out.push_back(packColor(p->tint));
            out.push_back(std::lround(p->rotationDegrees * 4.0f));
            const Borders& b = p->borders;
            for (float edge : {b.left, b.top, b.right, b.bottom})
                out.push_back(std::lround(edge * 16.0f));
            const SDL_Rect& dst = extent[i];
            if (p->rotationDegrees == 0.0f && !p->borders.any() && dst.w > 0 && dst.h > 0 &&
                dst.w <= kMaxRaster && dst.h <= kMaxRaster && insideRect(dst, shownView)) {
                const CachedTexture* cached =
                    pictureCache.peek({p->picture, dst.w, dst.h, kUntinted});
                shown.cutsCleanly = cached && cached->width == dst.w && cached->height == dst.h;
            }
        } else if (const auto* t = std::get_if<DrawText>(&command)) {
            out.push_back(std::int64_t(std::hash<std::string>{}(t->text)));
            rect(t->rect);
            out.insert(out.end(), {packColor(t->color), std::lround(t->size * fitted.scale),
                                   t->bold, std::int64_t(t->align)});
            shown.cutsCleanly = true;
            // A text that draws nothing needs no size; one not rendered yet is sized later.
            shown.sized = extent[i].w > 0 || t->text.empty() || !finiteRect(t->rect) ||
                          !(t->color.a > 0.0f) || !std::isfinite(t->size);
        } else if (const auto* r = std::get_if<DrawRect>(&command)) {
            rect(r->rect);
            out.push_back(packColor(r->color));
            shown.cutsCleanly = true;
        } else if (const auto* c = std::get_if<DrawClip>(&command)) {
            rect(c->rect);
            out.push_back(c->on);
            clip = shownView;
            if (c->on && finiteRect(c->rect)) {
                const SDL_Rect wanted = pixelRect(fitted.toPixels(c->rect));
                if (!SDL_IntersectRect(&wanted, &shownView, &clip))
                    clip = {shownView.x, shownView.y, 0, 0};
            }
            continue;
        }
        shown.keyEnd = out.size();
        shown.clip = clip;
        shown.bounds = intersectionOf(extent[i], clip);
        look.shown.push_back(shown);
    }
    return look;
}

// Renders the texts the look could not size yet (their first draw, a moment early), so every
// command's bounds are known before anything is drawn.
void SdlRenderBackend::Impl::sizeTexts(const Frame& frame, FrameLook& look) {
    const SDL_Point size = drawableSize();
    const Letterbox fitted = Letterbox::fit(size.x, size.y);
    for (ShownCommand& shown : look.shown) {
        if (shown.sized) continue;
        shown.sized = true;
        const auto& t = std::get<DrawText>(frame.commands[shown.index]);
        const long pixels =
            std::lround(std::clamp(t.size * fitted.scale, 1.0f, float(kMaxFontPixels)));
        if (const CachedTexture* cached = textTexture(t, int(pixels))) {
            const SDL_Rect dst = textPlace(pixelRect(fitted.toPixels(t.rect)), t.align,
                                           cached->width, cached->height);
            shown.bounds = intersectionOf(dst, shown.clip);
        }
    }
}

// The parts of the window that differ between the frame on it and `frame`: the old and new
// bounds of every command that changed, came or went. Nothing: redraw it whole (another size
// or background, a change too large or in too many places).
std::optional<std::vector<SDL_Rect>> SdlRenderBackend::Impl::changedRegions(
    const Frame& frame, const FrameLook& look) const {
    const FrameLook& was = drawnLook;
    if (was.signature.size() < 3 || look.signature.size() < 3 ||
        !std::equal(was.signature.begin(), was.signature.begin() + 3, look.signature.begin()))
        return std::nullopt;
    auto same = [&](const ShownCommand& a, const ShownCommand& b) {
        if (a.keyEnd - a.keyBegin != b.keyEnd - b.keyBegin || !SDL_RectEquals(&a.clip, &b.clip) ||
            !std::equal(was.signature.begin() + std::ptrdiff_t(a.keyBegin),
                        was.signature.begin() + std::ptrdiff_t(a.keyEnd),
                        look.signature.begin() + std::ptrdiff_t(b.keyBegin)))
            return false;
        // The signature holds hashes and rounded angles: the drawn values must match exactly.
        const DrawCommand& before = lastFrame.commands[a.index];
        const DrawCommand& now = frame.commands[b.index];
        if (const auto* p = std::get_if<DrawPicture>(&before)) {
            const auto* q = std::get_if<DrawPicture>(&now);
            return q && p->picture == q->picture && p->rotationDegrees == q->rotationDegrees &&
                   p->borders == q->borders;
        }
        if (const auto* t = std::get_if<DrawText>(&before)) {
            const auto* u = std::get_if<DrawText>(&now);
            return u && t->text == u->text;
        }
        return before.index() == now.index();
    };
    const std::vector<ShownCommand>& old = was.shown;
    const std::vector<ShownCommand>& fresh = look.shown;
    std::size_t head = 0;
    while (head < old.size() && head < fresh.size() && same(old[head], fresh[head]))
        ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < fresh.size() - head &&
           same(old[old.size() - 1 - tail], fresh[fresh.size() - 1 - tail]))
        ++tail;
    std::vector<SDL_Rect> rects;
    auto add = [&rects](const SDL_Rect& r) {
        if (r.w > 0 && r.h > 0) rects.push_back(r);
    };
    const std::size_t oldMiddle = old.size() - head - tail,
                      freshMiddle = fresh.size() - head - tail;
    for (std::size_t k = 0; k < std::max(oldMiddle, freshMiddle); ++k) {
        // Side by side where the middles match in length, else all of both.
        if (oldMiddle == freshMiddle && same(old[head + k], fresh[head + k])) continue;
        if (k < oldMiddle) add(old[head + k].bounds);
        if (k < freshMiddle) add(fresh[head + k].bounds);
    }
    for (bool grew = true; grew;) {
        grew = false;
        // A part that cuts through a scaled or turned picture takes all of it, so the picture is
        // sampled as when drawn whole.
        for (SDL_Rect& r : rects)
            for (const ShownCommand& c : fresh)
                if (!c.cutsCleanly && SDL_HasIntersection(&c.bounds, &r) &&
                    !insideRect(c.bounds, r)) {
                    r = unionOf(r, c.bounds);
                    grew = true;
                }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = rects.size(); j-- > i + 1;)
                if (SDL_HasIntersection(&rects[i], &rects[j])) {
                    rects[i] = unionOf(rects[i], rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    grew = true;
                }
        if (rects.size() > kMostRegions) {
            SDL_Rect all = rects.front();
            for (const SDL_Rect& r : rects)
                all = unionOf(all, r);
            rects = {all};
            grew = true;
        }
    }
    double area = 0.0;
    for (const SDL_Rect& r : rects)
        area += double(r.w) * double(r.h);
    const SDL_Point size = drawableSize();
    if (area > kMostRegionShare * double(size.x) * double(size.y)) return std::nullopt;
    return rects;
}

// Draws `frame` only inside `regions`: each is cleared and every command that reaches into it
// drawn again, clipped to it. The pixels outside are the same in both frames.
void SdlRenderBackend::Impl::drawRegions(const Frame& frame, const FrameLook& look,
                                         const std::vector<SDL_Rect>& regions) {
    const SDL_Point size = drawableSize();
    box = Letterbox::fit(size.x, size.y);
    view = pixelRect(box.toPixels({0.0f, 0.0f, kDesignWidth, kDesignHeight}));
    std::vector<const ShownCommand*> shownAt(frame.commands.size(), nullptr);
    for (const ShownCommand& c : look.shown)
        shownAt[c.index] = &c;
    for (std::size_t i = 0; i < frame.commands.size(); ++i)
        if (const auto* p = std::get_if<DrawPicture>(&frame.commands[i]); p && !shownAt[i])
            keepCached(*p);
    SDL_Renderer* r = renderer.get();
    for (const SDL_Rect& part : regions) {
        region = part;
        SDL_RenderSetClipRect(r, &region);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, toByte(frame.clear.r), toByte(frame.clear.g),
                               toByte(frame.clear.b), 255);
        SDL_RenderFillRect(r, &region);
        for (std::size_t i = 0; i < frame.commands.size(); ++i) {
            if (const auto* c = std::get_if<DrawClip>(&frame.commands[i])) {
                draw(*c);
            } else if (const ShownCommand* shown = shownAt[i];
                       shown && SDL_HasIntersection(&shown->bounds, &region)) {
                std::visit([this](const auto& cmd) { draw(cmd); }, frame.commands[i]);
            }
        }
    }
    region = view;
}

RectF SdlRenderBackend::snapped(const RectF& design) const {
    if (!finiteRect(design)) return design;
    const SDL_Rect p = pixelRect(impl_->box.toPixels(design));
    return {float(p.x), float(p.y), float(p.w), float(p.h)};
}

void SdlRenderBackend::present(const Frame& frame) {
    Impl& d = *impl_;
    FrameLook look;
    // A window that would look the same is left as it is: an idle menu costs no drawing.
    if (d.window) {
        look = d.lookOf(frame);
        if (d.hasFrame && !d.dirty && look.signature == d.drawnLook.signature) {
            ++d.stats.unchangedFrames;
            return;
        }
    }
    const bool whole = d.dirty || !d.hasFrame || !d.partialRedraw;
    d.dirty = false;
    ++d.frameNumber;
    std::optional<std::vector<SDL_Rect>> regions;
    if (d.partialRedraw) d.sizeTexts(frame, look);
    if (!whole) regions = d.changedRegions(frame, look);
    if (regions && regions->empty()) {
        ++d.stats.unchangedFrames;  // only what nothing shows changed
    } else if (regions) {
        d.drawRegions(frame, look, *regions);
        SDL_RenderFlush(d.renderer.get());
        SDL_UpdateWindowSurfaceRects(d.window.get(), regions->data(), int(regions->size()));
        ++d.stats.partialFrames;
        ++d.stats.frames;
    } else {
        d.drawFrame(frame);
        SDL_RenderPresent(d.renderer.get());
        ++d.stats.frames;
    }
    d.drawnLook = std::move(look);
    d.lastFrame = frame;
    d.hasFrame = true;
}

}  // namespace selva::platform
