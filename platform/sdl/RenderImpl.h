#pragma once
// The inside of SdlRenderBackend, shared by the files that each do one of its jobs:
//   SdlRenderBackend.cpp   the public face, start and end
//   RenderWindow.cpp       the window, the renderer and the choice of it, fullscreen
//   RenderInput.cpp        SDL events to the game's input, waiting for input
//   FrameDrawing.cpp       what a frame shows, drawing it, and how much of it needs drawing
//   TextureCache.cpp       pictures and texts as textures, kept by size and tint
//   BackgroundRasteriser.* rasterising pictures ahead on a thread of its own
//   Screenshot.cpp         the last frame as a PNG file

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/sdl/BackgroundRasteriser.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/LruCache.h"
#include "platform/sdl/RenderCommon.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlSupport.h"

namespace selva::platform {

using sdl::BackgroundRasteriser;
using sdl::CachedTexture;
using sdl::FontPtr;
using sdl::PictureKey;
using sdl::PictureKeyHash;
using sdl::RendererPtr;
using sdl::SurfacePtr;
using sdl::TextKey;
using sdl::TextKeyHash;
using sdl::WindowPtr;

// One command a frame shows, as the window sees it: what tells it from another, and where
// it may touch pixels.
struct ShownCommand {
    std::size_t index = 0;                 // in its frame
    std::size_t keyBegin = 0, keyEnd = 0;  // its part of the frame's signature
    SDL_Rect clip{0, 0, 0, 0};             // what it is clipped to: the view, or within it
    SDL_Rect bounds{0, 0, 0, 0};           // every pixel it may change, inside `clip`
    bool sized = true;                     // false: a text not rendered yet, bounds unknown
    // Drawn pixel for pixel (no scaling or turning), so a clip through it changes none of the
    // pixels it leaves; a scaled copy samples its source afresh wherever it is cut.
    bool cutsCleanly = false;
};

// What a frame puts on the window: its signature (equal signatures, equal pictures) and the
// commands it shows.
struct FrameLook {
    std::vector<std::int64_t> signature;
    std::vector<ShownCommand> shown;
};

struct SdlRenderBackend::Impl {
    explicit Impl(const SdlRenderOptions& o)
        : options(o), pictureCache(o.pictureCacheBytes), textCache(o.textCacheBytes) {}
    ~Impl();

    bool open(std::string& error);
    bool openRenderer(std::string& error);
    bool openWindow(std::string& error);
    bool probeGl();
    void drawFrame(const Frame& frame);
    std::vector<bool> visibleCommands(const Frame& frame, const Letterbox& fit,
                                      std::vector<SDL_Rect>* extents = nullptr) const;
    FrameLook lookOf(const Frame& frame) const;
    void sizeTexts(const Frame& frame, FrameLook& look);
    std::optional<std::vector<SDL_Rect>> changedRegions(const Frame& frame,
                                                        const FrameLook& look) const;
    void drawRegions(const Frame& frame, const FrameLook& look,
                     const std::vector<SDL_Rect>& regions);
    void keepCached(const DrawPicture& cmd);
    void draw(const DrawPicture& cmd);
    void draw(const DrawText& cmd);
    void draw(const DrawRect& cmd);
    void draw(const DrawClip& cmd);
    void drawSliced(const DrawPicture& cmd, const SDL_Rect& dst);
    // `drawing`: for this frame, not ahead of it.
    CachedTexture* readyTexture(const DrawPicture& cmd, int width, int height, bool drawing);
    // A picture made ahead is held in the cache until its first draw, or this long at most:
    // the pictures made for the next screen and for the spin's lines (some 25 MB, with the
    // table's own beside them more than the cache's budget) do not push out each other.
    static constexpr std::uint64_t kHeldAheadMs = 4000;
    std::uint64_t heldUntil() const;
    void prepare(const DrawPicture& cmd);
    // Queues the picture for the rasterising thread unless it is cached or already on its way.
    void prepareAhead(const DrawPicture& cmd);
    // The size the picture is rasterised at to draw it into `dst` (a nine-slice's own, scaled);
    // nothing when it cannot be drawn.
    std::optional<SDL_Point> rasterSize(const DrawPicture& cmd, const SDL_Rect& dst);
    std::optional<SDL_Point> naturalSize(const std::string& name);
    CachedTexture* pictureTexture(const std::string& name, int width, int height);
    CachedTexture* tintedTexture(const PictureKey& plainKey, CachedTexture& plain, Uint32 tint);
    CachedTexture* remember(const PictureKey& key, SurfacePtr surface);
    void copyVisible(const CachedTexture& cached, const SDL_Rect& dst);
    void copyVisible(const CachedTexture& cached, const SDL_Rect& src, const SDL_Rect& dst);
    CachedTexture* textTexture(const DrawText& cmd, int pixels);
    int textPixels(const DrawText& cmd) const;
    const std::string* svgFor(const std::string& name);
    TTF_Font* fontFor(int pixels, bool bold);
    std::optional<InputEvent> translate(const SDL_Event& event);
    std::optional<InputEvent> windowEvent(const SDL_WindowEvent& event);
    void routeKey(const std::string& key);
    void reportOnce(const std::string& key, const std::string& line);
    void setFullscreen(bool on);
    bool fullscreen() const;
    SDL_Point drawableSize() const;

    SdlRenderOptions options;
    bool videoStarted = false;
    bool ttfStarted = false;
    bool software = false;  // the software renderer: tints are baked into copies
    WindowPtr window;
    SurfacePtr target;  // headless only
    RendererPtr renderer;
    RendererChoice choice;

    PictureSource pictures;
    std::unordered_map<std::string, std::optional<std::string>> svgTexts;    // nullopt: unusable
    std::unordered_map<std::string, std::optional<SDL_Point>> naturalSizes;  // for nine-slices
    LruCache<PictureKey, CachedTexture, PictureKeyHash> pictureCache;
    LruCache<TextKey, CachedTexture, TextKeyHash> textCache;
    std::map<std::pair<int, bool>, FontPtr> fonts;
    std::unordered_set<std::string> reported;

    Letterbox box;
    SDL_Rect view{0, 0, 0, 0};    // the design area in drawable pixels, this frame
    SDL_Rect region{0, 0, 0, 0};  // the part being drawn: the view, or a changed part of it
    // The window keeps its pixels from frame to frame (the software renderer draws into the
    // window's own surface), so a frame can redraw and show only what changed.
    bool partialRedraw = false;
    std::vector<InputEvent> injected;
    Frame lastFrame;
    bool hasFrame = false;
    bool dirty = true;    // the window needs drawing even if the frame is the same
    FrameLook drawnLook;  // of the frame on the window now (lastFrame)
    bool focused = true, minimised = false;
    std::uint64_t frameNumber = 0;
    SdlRenderStats stats;
    std::deque<DrawPicture> later;    // pictures to prepare ahead, once a frame gives their size
    std::deque<DrawText> laterTexts;  // texts to render ahead, a few a frame
    BackgroundRasteriser rasteriser;
    // Asks fontconfig for the font files while the window opens: two runs of its tool, some
    // 20 ms that the first frame with a text would otherwise wait for.
    std::thread fontLookup;
    std::deque<BackgroundRasteriser::Done> rastered;  // rasterised ahead, not yet uploaded
    // Given to the rasteriser and not yet back from it: a picture asked for again meanwhile is
    // not rasterised twice.
    std::unordered_set<PictureKey, PictureKeyHash> onTheirWay;
    // Pictures asked for with a tint, which the software renderer bakes into a copy at its first
    // draw: baked ahead too, once their plain raster is in.
    std::deque<DrawPicture> laterTints;
};

}  // namespace selva::platform
