// The window and its renderer: opening them, choosing the renderer (SDL's software one over
// a GL that would rasterise on the processor), fullscreen and where the window sits.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/sdl/RenderImpl.h"
#include "platform/sdl/Text.h"
#include "platform/sdl/WindowIcon.h"

namespace selva::platform {

using namespace sdl;

namespace {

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

}  // namespace

bool SdlRenderBackend::Impl::open(std::string& error) {
    if (!openRenderer(error)) return false;
#if !SELVA_NO_THREADS
    // Only now: the renderer's choice forks a child, better done with no second thread about.
    fontLookup = std::thread([] {
        fontFile(false);
        fontFile(true);
    });
#endif
    SDL_RendererInfo info;
    software =
        SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // SDL's software renderer draws into the window's own surface, which keeps its pixels (its
    // present never waits for a vsync, whatever its flags say, so nothing is lost by skipping it).
    partialRedraw = software && window;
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
    choice.reason =
        "renderer: " + choice.driver + (choice.reason.empty() ? "" : ", " + choice.reason);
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
            if (SDL_Window* probe =
                    SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
                if (SDL_GL_CreateContext(probe)) {
                    using GetString = const unsigned char* (*)(unsigned int);
                    constexpr unsigned int kGlRenderer = 0x1F01;
                    const auto get =
                        reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
                    if (const unsigned char* text = get ? get(kGlRenderer) : nullptr)
                        name = reinterpret_cast<const char*>(text);
                }
            }
        }
        const ssize_t written =
            ::write(pipeFds[1], name.data(), std::min<std::size_t>(name.size(), 512));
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

SDL_Point SdlRenderBackend::Impl::drawableSize() const {
    SDL_Point size{0, 0};
    if (renderer) SDL_GetRendererOutputSize(renderer.get(), &size.x, &size.y);
    return size;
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

int SdlRenderBackend::refreshRate() const {
    SDL_DisplayMode mode{};
    if (!impl_->window || SDL_GetWindowDisplayMode(impl_->window.get(), &mode) != 0) return 0;
    return mode.refresh_rate;
}

std::optional<WindowPlace> SdlRenderBackend::windowPlace() const {
    SDL_Window* w = impl_->window.get();
    if (!w || impl_->fullscreen()) return std::nullopt;
    WindowPlace place;
    place.display = std::max(0, SDL_GetWindowDisplayIndex(w));
    SDL_GetWindowPosition(w, &place.x, &place.y);
    SDL_GetWindowSize(w, &place.width, &place.height);
    return place;
}
bool SdlRenderBackend::fullscreen() const {
    return impl_->fullscreen();
}
void SdlRenderBackend::setFullscreen(bool on) {
    impl_->setFullscreen(on);
}

bool isSoftwareRasteriser(const std::string& glRenderer) {
    std::string lower;
    for (char c : glRenderer)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer", "swiftshader", "swrast"})
        if (lower.find(cpu) != std::string::npos) return true;
    return false;
}

}  // namespace selva::platform
