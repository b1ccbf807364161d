#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/sdl/Letterbox.h"
#include "platform/sdl/LruCache.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/Pictures.h"
#include "platform/sdl/SdlSupport.h"
#include "platform/sdl/Text.h"
#include "platform/sdl/WindowIcon.h"

namespace selva::platform {
namespace {

using namespace sdl;

constexpr int kMaxRaster = 4096;    // larger pictures are rasterised at this size and stretched
constexpr int kMaxFontPixels = 512;
constexpr std::size_t kMaxOpenFonts = 48;  // sizes animate; reopening a face is cheap

std::size_t hashCombine(std::size_t seed, std::size_t value) {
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
    SurfacePtr pixels;  // the software renderer's, for a picture it has drawn tinted
    SDL_Rect opaque{0, 0, 0, 0};  // a rectangle of the raster with no see-through pixel
};

// A large rectangle of the raster in which every pixel is opaque: what the picture hides of
// whatever lies under it. Shrinks from the whole raster, a side at a time (the one with the
// most see-through pixels on its edge), until nothing inside lets light through.
SDL_Rect opaqueRect(const SDL_Surface* argb) {
    const int w = argb->w, h = argb->h;
    // clear[y * (w + 1) + x]: the see-through pixels above and left of (x, y).
    std::vector<int> clear(std::size_t(w + 1) * std::size_t(h + 1), 0);
    auto at = [&](int x, int y) -> int& { return clear[std::size_t(y) * std::size_t(w + 1) + std::size_t(x)]; };
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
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
        if (most == left) ++x0;
        else if (most == right) --x1;
        else if (most == top) ++y0;
        else --y1;
    }
    if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool insideRect(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

constexpr Uint32 kUntinted = 0xffffffffu;

Uint32 packColor(const Color& c) {
    return Uint32(toByte(c.r)) << 24 | Uint32(toByte(c.g)) << 16 | Uint32(toByte(c.b)) << 8 |
           toByte(c.a);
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
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, argb->w, argb->h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    const Uint32 m[4] = {tint & 0xff, tint >> 24, (tint >> 16) & 0xff, (tint >> 8) & 0xff};
    for (int y = 0; y < argb->h; ++y) {
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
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

bool finiteRect(const RectF& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Sizes are rounded on their own (not as right - left) so a moving picture keeps one raster.
SDL_Rect pixelRect(const RectF& r) {
    auto clampInt = [](float v) { return int(std::clamp(std::lround(v), -100000000L, 100000000L)); };
    return {clampInt(r.x), clampInt(r.y), clampInt(r.w), clampInt(r.h)};
}

void applyColor(SDL_Texture* texture, const Color& c) {
    SDL_SetTextureColorMod(texture, toByte(c.r), toByte(c.g), toByte(c.b));
    SDL_SetTextureAlphaMod(texture, toByte(c.a));
}

// The window shrinks no further than the design size, where every text is checked to fit.
constexpr int kMinimumWidth = int(kDesignWidth), kMinimumHeight = int(kDesignHeight);

// A remembered place is used only on a display that is still there, and only if the window's
// title bar lands on it: a monitor unplugged since must not hide the game off-screen.
bool placeFits(const WindowPlace& place) {
    if (place.display < 0 || place.display >= SDL_GetNumVideoDisplays()) return false;
    if (place.width < kMinimumWidth || place.height < kMinimumHeight) return false;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(place.display, &bounds) != 0) return false;
    const SDL_Point corner{place.x, place.y};
    const SDL_Point farCorner{place.x + std::min(place.width, bounds.w) - 1, place.y};
    return SDL_PointInRect(&corner, &bounds) && SDL_PointInRect(&farCorner, &bounds);
}

std::optional<InputEvent> pointerEvent(InputKind kind, PointF design) {
    InputEvent e;
    e.kind = kind;
    e.x = design.x;
    e.y = design.y;
    return e;
}

// The picture's SVG text rasterised at width x height as ARGB, or null. Safe on any thread.
SurfacePtr rasterSvg(const std::string& svg, int width, int height) {
    SurfacePtr raster;
    // SDL_image leaks a little on text that is not SVG at all, so that is turned away here.
    const bool looksLikeSvg = svg.find("<svg") != std::string::npos;
    if (SDL_RWops* rw = looksLikeSvg ? SDL_RWFromConstMem(svg.data(), int(svg.size())) : nullptr) {
        raster.reset(IMG_LoadSizedSVG_RW(rw, width, height));
        SDL_RWclose(rw);
    }
    SurfacePtr argb;
    if (raster && raster->w > 0 && raster->h > 0)
        argb.reset(SDL_ConvertSurfaceFormat(raster.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    return argb;
}

// Rasterises pictures queued ahead on a thread of its own, so they cost the frame loop only
// their upload. The thread starts with the first job and sleeps while there is none. Built
// without threads (the browser's page), take() rasterises a few milliseconds of jobs instead,
// so the same work is spread over the frames.
class BackgroundRasteriser {
public:
    struct Job {
        PictureKey key;
        std::string svg;
    };
    struct Done {
        PictureKey key;
        SurfacePtr surface;  // null when the picture could not be drawn
    };

    ~BackgroundRasteriser() { stop(); }
    void add(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
#if SELVA_NO_THREADS
        return;
#endif
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake_.notify_one();
    }
    std::vector<Done> take() {
#if SELVA_NO_THREADS
        runSlice();
#endif
        std::lock_guard lock(mutex_);
        return std::exchange(done_, {});
    }
    bool idle() const {
        std::lock_guard lock(mutex_);
        return jobs_.empty() && !working_ && done_.empty();
    }
    // Forgets every job and result, the one under way included.
    void cancel() {
        std::lock_guard lock(mutex_);
        jobs_.clear();
        done_.clear();
        ++generation_;
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        done_.clear();
    }

private:
    static constexpr Uint64 kSliceMilliseconds = 4;
    // At least one job, then more while the slice lasts.
    void runSlice() {
        const Uint64 start = SDL_GetTicks64();
        while (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            SurfacePtr surface = rasterSvg(job.svg, job.key.width, job.key.height);
            done_.push_back({std::move(job.key), std::move(surface)});
            if (SDL_GetTicks64() - start >= kSliceMilliseconds) break;
        }
    }
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            working_ = true;
            const unsigned generation = generation_;
            lock.unlock();
            SurfacePtr surface = rasterSvg(job.svg, job.key.width, job.key.height);
            lock.lock();
            working_ = false;
            if (generation == generation_)
                done_.push_back({std::move(job.key), std::move(surface)});
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool working_ = false, stopping_ = false;
    unsigned generation_ = 0;
    std::thread thread_;
};

}  // namespace

struct SdlRenderBackend::Impl {
    explicit Impl(const SdlRenderOptions& o)
        : options(o), pictureCache(o.pictureCacheBytes), textCache(o.textCacheBytes) {}
    ~Impl();

    bool open(std::string& error);
    bool openRenderer(std::string& error);
    bool openWindow(std::string& error);
    bool probeGl();
    void drawFrame(const Frame& frame);
    std::vector<bool> visibleCommands(const Frame& frame, const Letterbox& fit) const;
    void keepCached(const DrawPicture& cmd);
    void draw(const DrawPicture& cmd);
    void draw(const DrawText& cmd);
    void draw(const DrawRect& cmd);
    void draw(const DrawClip& cmd);
    void drawSliced(const DrawPicture& cmd, const SDL_Rect& dst);
    CachedTexture* readyTexture(const DrawPicture& cmd, int width, int height);
    void prepare(const DrawPicture& cmd);
    // Queues the picture for the rasterising thread unless it is cached or already queued.
    void prepareAhead(const DrawPicture& cmd, std::unordered_set<PictureKey, PictureKeyHash>& queued);
    std::optional<SDL_Point> naturalSize(const std::string& name);
    CachedTexture* pictureTexture(const std::string& name, int width, int height);
    CachedTexture* tintedTexture(const PictureKey& plainKey, CachedTexture& plain, Uint32 tint);
    CachedTexture* remember(PictureKey key, SurfacePtr surface);
    void copyVisible(const CachedTexture& cached, const SDL_Rect& dst);
    void copyVisible(const CachedTexture& cached, const SDL_Rect& src, const SDL_Rect& dst);
    CachedTexture* textTexture(const DrawText& cmd, int pixels);
    int textPixels(const DrawText& cmd) const;
    const std::string* svgFor(const std::string& name);
    TTF_Font* fontFor(int pixels, bool bold);
    std::optional<InputEvent> translate(const SDL_Event& event);
    std::optional<InputEvent> windowEvent(const SDL_WindowEvent& event);
    std::vector<std::int64_t> pixelSignature(const Frame& frame) const;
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
    std::unordered_map<std::string, std::optional<std::string>> svgTexts;  // nullopt: unusable
    std::unordered_map<std::string, std::optional<SDL_Point>> naturalSizes;  // for nine-slices
    LruCache<PictureKey, CachedTexture, PictureKeyHash> pictureCache;
    LruCache<TextKey, CachedTexture, TextKeyHash> textCache;
    std::map<std::pair<int, bool>, FontPtr> fonts;
    std::unordered_set<std::string> reported;

    Letterbox box;
    SDL_Rect view{0, 0, 0, 0};  // the design area in drawable pixels, this frame
    std::vector<InputEvent> injected;
    Frame lastFrame;
    bool hasFrame = false;
    bool dirty = true;  // the window needs drawing even if the frame is the same
    std::vector<std::int64_t> drawnSignature;  // of the frame on the window now
    bool focused = true, minimised = false;
    std::uint64_t frameNumber = 0;
    SdlRenderStats stats;
    std::deque<DrawPicture> later;  // pictures to prepare ahead, once a frame gives their size
    std::deque<DrawText> laterTexts;  // texts to render ahead, a few a frame
    BackgroundRasteriser rasteriser;
    std::deque<BackgroundRasteriser::Done> rastered;  // rasterised ahead, not yet uploaded
};

SdlRenderBackend::Impl::~Impl() {
    rasteriser.stop();
    rastered.clear();
    // Textures and fonts before the renderer and the font library they belong to.
    pictureCache.clear();
    textCache.clear();
    fonts.clear();
    renderer.reset();
    window.reset();
    target.reset();
    if (ttfStarted) TTF_Quit();
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlRenderBackend::Impl::open(std::string& error) {
    if (!openRenderer(error)) return false;
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return true;
}

bool SdlRenderBackend::Impl::openRenderer(std::string& error) {
    if (options.width <= 0 || options.height <= 0 || options.width > kMaxScreenSide ||
        options.height > kMaxScreenSide) {
        error = "screen size " + std::to_string(options.width) + " x " +
                std::to_string(options.height) + " is out of range";
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    ttfStarted = true;
    IMG_Init(IMG_INIT_PNG);  // for screenshots; SVG needs no initialisation
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");  // linear: cheaper and nicer when scaling

    if (!options.headless) return openWindow(error);
    target.reset(SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32,
                                                SDL_PIXELFORMAT_RGB888));
    if (target) renderer.reset(SDL_CreateSoftwareRenderer(target.get()));
    if (!renderer) {
        error = std::string("software renderer: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool SdlRenderBackend::Impl::openWindow(std::string& error) {
    const bool softwareGl = probeGl();  // before this process opens the display
    // SDL would otherwise put the software renderer's frames on the window through a GL
    // texture: the same rasteriser again, and its libraries loaded after all.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (softwareGl || (asked && std::strcmp(asked, "software") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    videoStarted = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Rect rect{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), options.width,
                  options.height};
    if (options.place && placeFits(*options.place)) {
        rect = {options.place->x, options.place->y, options.place->width, options.place->height};
    }
    window.reset(SDL_CreateWindow("Selva Slots", rect.x, rect.y, rect.w, rect.h, flags));
    if (!window) {
        error = std::string("window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window.get(), kMinimumWidth, kMinimumHeight);
    setWindowIcon(window.get());
    Uint32 rendererFlags = softwareGl ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (options.vsync && !softwareGl) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    renderer.reset(SDL_CreateRenderer(window.get(), -1, rendererFlags));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) {
        error = std::string("renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer.get(), &info) == 0) choice.driver = info.name;
    choice.reason = "renderer: " + choice.driver + (choice.reason.empty() ? "" : ", " + choice.reason);
    if (options.info) options.info(choice.reason);
    return true;
}

// The name the system's OpenGL gives itself (GL_RENDERER), asked by a child process on a
// hidden window of its own: a GL library, once loaded, stays in memory for good (some 60 MB
// for llvmpipe), and a game that then draws without it should not carry it. Empty when there
// is no GL, or no answer within two seconds. Called before this process opens its display.
std::string askGlRenderer() {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return {};
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string name;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
                if (SDL_GL_CreateContext(probe)) {
                    using GetString = const unsigned char* (*)(unsigned int);
                    constexpr unsigned int kGlRenderer = 0x1F01;
                    const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
                    if (const unsigned char* text = get ? get(kGlRenderer) : nullptr)
                        name = reinterpret_cast<const char*>(text);
                }
            }
        }
        const ssize_t written = ::write(pipeFds[1], name.data(), std::min<std::size_t>(name.size(), 512));
        ::_exit(written < 0 ? 1 : 0);  // no cleanup: the parent owns everything the fork copied
    }
    ::close(pipeFds[1]);
    std::string name;
    pollfd wait{pipeFds[0], POLLIN, 0};
    char buffer[512];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0) break;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        name.append(buffer, std::size_t(n));
    }
    ::close(pipeFds[0]);
    ::kill(child, SIGKILL);  // done, or taking too long: either way it is no longer wanted
    ::waitpid(child, nullptr, 0);
    return name;
}

// A GL renderer over a rasteriser that runs on the processor (llvmpipe under Xvfb or in a
// virtual machine) costs several times SDL's own software renderer for the same frame: that
// one is taken instead. Real graphics hardware keeps GL, and SDL_RENDER_DRIVER still decides.
bool SdlRenderBackend::Impl::probeGl() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked && *asked) {
        choice.reason = std::string("as SDL_RENDER_DRIVER asks");
        return false;
    }
    choice.glRenderer = askGlRenderer();
    const bool onProcessor = isSoftwareRasteriser(choice.glRenderer);
    if (onProcessor) {
        choice.reason = "as OpenGL would rasterise on the processor (" + choice.glRenderer + ")";
    } else if (!choice.glRenderer.empty()) {
        choice.reason = "OpenGL on " + choice.glRenderer;
    }
    return onProcessor;
}

void SdlRenderBackend::Impl::reportOnce(const std::string& key, const std::string& line) {
    if (reported.insert(key).second) report(options.log, line);
}

SDL_Point SdlRenderBackend::Impl::drawableSize() const {
    SDL_Point size{0, 0};
    if (renderer) SDL_GetRendererOutputSize(renderer.get(), &size.x, &size.y);
    return size;
}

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

void SdlRenderBackend::Impl::keepCached(const DrawPicture& cmd) {
    if (!finiteRect(cmd.rect)) return;
    const SDL_Rect dst = pixelRect(box.toPixels(cmd.rect));
    const PictureKey key{cmd.picture, std::min(dst.w, kMaxRaster), std::min(dst.h, kMaxRaster), kUntinted};
    pictureCache.find(key, frameNumber);
}

// The raster of a picture at a size, with the command's tint applied (baked on the software
// renderer, as colour modulation elsewhere).
CachedTexture* SdlRenderBackend::Impl::readyTexture(const DrawPicture& cmd, int width, int height) {
    CachedTexture* cached = pictureTexture(cmd.picture, width, height);
    if (!cached) return nullptr;
    const Uint32 tint = packColor(cmd.tint);
    if (!software) {
        applyColor(cached->texture.get(), cmd.tint);  // free on a GPU
    } else if (tint != kUntinted) {
        if (CachedTexture* tinted = tintedTexture({cmd.picture, width, height, kUntinted}, *cached, tint))
            cached = tinted;
    }
    return cached;
}

std::optional<SDL_Point> SdlRenderBackend::Impl::naturalSize(const std::string& name) {
    if (auto it = naturalSizes.find(name); it != naturalSizes.end()) return it->second;
    std::optional<SDL_Point> size;
    // From the header: a picture is never rasterised whole just to learn its size.
    const std::string* svg = svgFor(name);
    std::string why;
    if (const std::optional<SvgSize> own = svg ? svgHeaderSize(*svg, &why) : std::nullopt) {
        if (int(own->width) > 0 && int(own->height) > 0) size = SDL_Point{int(own->width), int(own->height)};
    } else if (svg) {
        reportOnce("size:" + name, "picture '" + name + "' " + why);
    }
    naturalSizes.emplace(name, size);
    return size;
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
    CachedTexture* cached = argb ? remember(std::move(key), std::move(argb)) : nullptr;
    if (!cached) {
        // Remember the failure: a broken picture is reported once, not rasterised every frame.
        reportOnce("broken:" + name, "picture '" + name + "' could not be drawn: " + SDL_GetError());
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
    return tinted ? remember(std::move(key), std::move(tinted)) : nullptr;
}

// Makes a texture of `surface` and caches it.
CachedTexture* SdlRenderBackend::Impl::remember(PictureKey key, SurfacePtr surface) {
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
    return &pictureCache.insert(std::move(key), CachedTexture{std::move(texture), w, h, nullptr, opaque},
                                bytes, frameNumber);
}

TTF_Font* SdlRenderBackend::Impl::fontFor(int pixels, bool bold) {
    auto key = std::make_pair(pixels, bold);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    const std::string& file = fontFile(bold);
    if (file.empty()) {
        reportOnce("nofont", "no DejaVu Sans font found (install fonts-dejavu-core); text is not drawn");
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
    return &textCache.insert(std::move(key),
                             CachedTexture{std::move(texture), surface->w, surface->h, nullptr},
                             bytes,
                             frameNumber);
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

bool SdlRenderBackend::Impl::fullscreen() const {
    return window && (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlRenderBackend::Impl::setFullscreen(bool on) {
    if (!window) return;
    dirty = true;
    if (SDL_SetWindowFullscreen(window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        report(options.log, std::string("fullscreen: ") + SDL_GetError());
}

void SdlRenderBackend::Impl::routeKey(const std::string& key) {
    if (key == "F11") setFullscreen(!fullscreen());
}

std::optional<InputEvent> SdlRenderBackend::Impl::translate(const SDL_Event& event) {
    auto toDesign = [this](int x, int y) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        const SDL_Point size = drawableSize();
        return windowToDesign(float(x), float(y), ww, wh, size.x, size.y);
    };
    switch (event.type) {
        case SDL_QUIT:
            return InputEvent{InputKind::Quit, 0.0f, 0.0f, {}};
        case SDL_WINDOWEVENT:
            return windowEvent(event.window);
        case SDL_KEYDOWN: {
            if (event.key.repeat) return std::nullopt;  // holding Space must not spin again
            const SDL_Keycode sym = event.key.keysym.sym;
            if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT)) {
                setFullscreen(!fullscreen());
                return std::nullopt;  // Alt+Enter is ours, not a Return for the game
            }
            std::string name = SDL_GetKeyName(sym);
            if (name.empty()) return std::nullopt;
            if (sym == SDLK_TAB && (event.key.keysym.mod & KMOD_SHIFT)) name = "Shift+Tab";  // backwards
            routeKey(name);
            return InputEvent{InputKind::KeyDown, 0.0f, 0.0f, std::move(name)};
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return pointerEvent(event.type == SDL_MOUSEBUTTONDOWN ? InputKind::PointerDown
                                                                  : InputKind::PointerUp,
                                toDesign(event.button.x, event.button.y));
        case SDL_MOUSEMOTION:
            return pointerEvent(InputKind::PointerMove, toDesign(event.motion.x, event.motion.y));
        default:
            return std::nullopt;
    }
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

// Focus and minimising become Suspend and Resume; anything that spoils the picture asks for
// the next frame to be drawn even if it is the same.
std::optional<InputEvent> SdlRenderBackend::Impl::windowEvent(const SDL_WindowEvent& event) {
    const bool wasActive = focused && !minimised;
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised = false;
            break;
        default:
            break;
    }
    dirty = true;
    const bool active = focused && !minimised;
    if (active == wasActive) return std::nullopt;
    return InputEvent{active ? InputKind::Resume : InputKind::Suspend, 0.0f, 0.0f, {}};
}

// ---- public face ----

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::create(const SdlRenderOptions& options,
                                                           std::string& error) {
    auto impl = std::make_unique<Impl>(options);
    if (!impl->open(error)) return nullptr;
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(std::move(impl)));
}

SdlRenderBackend::SdlRenderBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlRenderBackend::~SdlRenderBackend() = default;

void SdlRenderBackend::setPictureSource(PictureSource source) {
    impl_->rasteriser.cancel();
    impl_->rastered.clear();
    impl_->pictures = std::move(source);
    impl_->svgTexts.clear();
    impl_->naturalSizes.clear();
    impl_->pictureCache.clear();
}

void SdlRenderBackend::Impl::prepare(const DrawPicture& cmd) {
    if (!finiteRect(cmd.rect)) return;
    const SDL_Rect dst = pixelRect(box.toPixels(cmd.rect));
    if (dst.w < 1 || dst.h < 1) return;
    pictureTexture(cmd.picture, std::min(dst.w, kMaxRaster), std::min(dst.h, kMaxRaster));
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

void SdlRenderBackend::Impl::prepareAhead(const DrawPicture& cmd,
                                          std::unordered_set<PictureKey, PictureKeyHash>& queued) {
    if (!finiteRect(cmd.rect)) return;
    const SDL_Rect dst = pixelRect(box.toPixels(cmd.rect));
    if (dst.w < 1 || dst.h < 1) return;
    PictureKey key{cmd.picture, std::min(dst.w, kMaxRaster), std::min(dst.h, kMaxRaster),
                   kUntinted};
    if (pictureCache.find(key, frameNumber) || !queued.insert(key).second) return;
    if (const std::string* svg = svgFor(cmd.picture)) rasteriser.add({std::move(key), *svg});
}

bool SdlRenderBackend::preparePending() {
    Impl& d = *impl_;
    // The sizes come from the last frame's view; before any frame there is nothing to go by.
    if (!d.hasFrame) return !d.later.empty() || !d.laterTexts.empty();
    std::unordered_set<PictureKey, PictureKeyHash> queued;
    for (const DrawPicture& cmd : d.later)
        d.prepareAhead(cmd, queued);
    d.later.clear();
    for (BackgroundRasteriser::Done& done : d.rasteriser.take()) d.rastered.push_back(std::move(done));
    // Their uploads are spread too: a few milliseconds of them a frame, so a screen's worth of
    // pictures finishing together does not make one long frame.
    const Uint64 start = SDL_GetTicks64();
    while (!d.rastered.empty() && SDL_GetTicks64() - start < 4) {
        BackgroundRasteriser::Done done = std::move(d.rastered.front());
        d.rastered.pop_front();
        // A failed one is left to its first draw, which reports it.
        if (!done.surface || d.pictureCache.find(done.key, d.frameNumber)) continue;
        if (d.remember(std::move(done.key), std::move(done.surface))) ++d.stats.pictureRasters;
    }
    // Texts need the font library, which stays on this thread: rendered here, in the same few
    // milliseconds a frame.
    while (!d.laterTexts.empty() && SDL_GetTicks64() - start < 4) {
        const DrawText cmd = std::move(d.laterTexts.front());
        d.laterTexts.pop_front();
        if (const int pixels = d.textPixels(cmd)) d.textTexture(cmd, pixels);
    }
    return !d.rastered.empty() || !d.laterTexts.empty() || !d.rasteriser.idle();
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

namespace {

// A write-only RWops that appends to a byte vector, so the PNG is whole before any file is
// touched.
std::size_t appendBytes(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), begin, begin + size * count);
    return count;
}
Sint64 tellBytes(SDL_RWops* rw, Sint64 offset, int whence) {
    const auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    return offset == 0 && whence == RW_SEEK_CUR ? Sint64(bytes->size()) : -1;
}
int closeBytes(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool encodePng(SDL_Surface* surface, std::vector<unsigned char>& png) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->write = appendBytes;
    rw->seek = tellBytes;
    rw->close = closeBytes;
    rw->hidden.unknown.data1 = &png;
    return IMG_SavePNG_RW(surface, rw, 1) == 0;
}

// Every byte written and the file closed without error, or the system's reason: a full disk
// (or /dev/full) fails here even when SDL's buffered writer would not say so.
std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string error = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return error;
        }
        done += std::size_t(n);
    }
    if (::close(fd) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

bool SdlRenderBackend::saveScreenshot(const std::string& path) {
    Impl& d = *impl_;
    if (!d.hasFrame) {
        report(d.options.log, "screenshot '" + path + "': no frame has been presented yet");
        return false;
    }
    // A presented window buffer is undefined afterwards, so the last frame is drawn again
    // (from the caches) and read back before anything else is presented.
    d.drawFrame(d.lastFrame);
    const SDL_Point size = d.drawableSize();
    SurfacePtr shot(
        SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 24, SDL_PIXELFORMAT_RGB24));
    bool ok = shot && SDL_RenderReadPixels(d.renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24,
                                           shot->pixels, shot->pitch) == 0;
    std::vector<unsigned char> png;
    ok = ok && encodePng(shot.get(), png);
    if (!ok) {
        report(d.options.log, "screenshot '" + path + "' failed: " + SDL_GetError());
        return false;
    }
    if (const std::string error = writeWholeFile(path, png); !error.empty()) {
        report(d.options.log, "screenshot '" + path + "' failed: " + error);
        return false;
    }
    return true;
}

std::vector<InputEvent> SdlRenderBackend::pollEvents() {
    std::vector<InputEvent> events;
    if (impl_->window) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (auto translated = impl_->translate(event)) events.push_back(std::move(*translated));
    }
    events.insert(events.end(), std::make_move_iterator(impl_->injected.begin()),
                  std::make_move_iterator(impl_->injected.end()));
    impl_->injected.clear();
    return events;
}

void SdlRenderBackend::waitForEvents(double seconds) {
    if (!impl_->window || !impl_->injected.empty() || !(seconds > 0.0)) return;
    SDL_WaitEventTimeout(nullptr, int(std::clamp(seconds * 1000.0, 1.0, 1000.0)));
}

int SdlRenderBackend::refreshRate() const {
    SDL_DisplayMode mode{};
    if (!impl_->window || SDL_GetWindowDisplayMode(impl_->window.get(), &mode) != 0) return 0;
    return mode.refresh_rate;
}

void SdlRenderBackend::inject(InputEvent event) {
    if (event.kind == InputKind::KeyDown) impl_->routeKey(event.key);
    impl_->injected.push_back(std::move(event));
}

int SdlRenderBackend::screenWidth() const { return impl_->drawableSize().x; }
int SdlRenderBackend::screenHeight() const { return impl_->drawableSize().y; }
bool SdlRenderBackend::headless() const { return !impl_->window; }

std::optional<WindowPlace> SdlRenderBackend::windowPlace() const {
    SDL_Window* w = impl_->window.get();
    if (!w || impl_->fullscreen()) return std::nullopt;
    WindowPlace place;
    place.display = std::max(0, SDL_GetWindowDisplayIndex(w));
    SDL_GetWindowPosition(w, &place.x, &place.y);
    SDL_GetWindowSize(w, &place.width, &place.height);
    return place;
}
bool SdlRenderBackend::fullscreen() const { return impl_->fullscreen(); }
void SdlRenderBackend::setFullscreen(bool on) { impl_->setFullscreen(on); }

const RendererChoice& SdlRenderBackend::rendererChoice() const { return impl_->choice; }

bool isSoftwareRasteriser(const std::string& glRenderer) {
    std::string lower;
    for (char c : glRenderer) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer", "swiftshader", "swrast"})
        if (lower.find(cpu) != std::string::npos) return true;
    return false;
}

SdlRenderStats SdlRenderBackend::stats() const {
    SdlRenderStats s = impl_->stats;
    s.cachedPictures = impl_->pictureCache.size();
    s.cachedTexts = impl_->textCache.size();
    s.cachedBytes = impl_->pictureCache.bytes() + impl_->textCache.bytes();
    return s;
}

}  // namespace selva::platform
