// Input: SDL's events turned into the game's (pointer positions in design pixels, focus and
// minimising as Suspend and Resume), scripted events, and waiting for the next one.
#include <algorithm>
#include <iterator>

#include "platform/sdl/RenderImpl.h"

namespace selva::platform {

using namespace sdl;

namespace {

std::optional<InputEvent> pointerEvent(InputKind kind, PointF design) {
    InputEvent e;
    e.kind = kind;
    e.x = design.x;
    e.y = design.y;
    return e;
}

}  // namespace

// Reached from translate for real keys and from inject for scripted ones, so both toggle
// fullscreen. The key still goes on to the game as a KeyDown.
void SdlRenderBackend::Impl::routeKey(const std::string& key) {
    if (key == "F11") setFullscreen(!fullscreen());
}

std::optional<InputEvent> SdlRenderBackend::Impl::translate(const SDL_Event& event) {
    // Both sizes are asked for at each event, so a resize or a fullscreen switch counts from the
    // next pointer event on. A pointer over a bar gives a position outside the design area, such
    // as a negative x on the left.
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
            // SDL gives Tab the same name with or without Shift, so the modifier has to be put
            // into the name here.
            if (sym == SDLK_TAB && (event.key.keysym.mod & KMOD_SHIFT))
                name = "Shift+Tab";  // backwards
            routeKey(name);
            return InputEvent{InputKind::KeyDown, 0.0f, 0.0f, std::move(name)};
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return pointerEvent(
                event.type == SDL_MOUSEBUTTONDOWN ? InputKind::PointerDown : InputKind::PointerUp,
                toDesign(event.button.x, event.button.y));
        case SDL_MOUSEMOTION:
            return pointerEvent(InputKind::PointerMove, toDesign(event.motion.x, event.motion.y));
        default:
            return std::nullopt;
    }
}

// Focus and minimising become Suspend and Resume; anything that spoils the picture asks for
// the next frame to be drawn even if it is the same.
std::optional<InputEvent> SdlRenderBackend::Impl::windowEvent(const SDL_WindowEvent& event) {
    // Taken before the switch so that only a change of the combined state is reported. Focus lost,
    // minimised, restored, focus gained gives one Suspend at the first and one Resume at the last;
    // the two in between return nothing.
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

std::vector<InputEvent> SdlRenderBackend::pollEvents() {
    std::vector<InputEvent> events;
    if (impl_->window) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (auto translated = impl_->translate(event)) events.push_back(std::move(*translated));
    }
    // Scripted events come after the real ones, in the order they were injected. Without a window
    // they are the only ones.
    events.insert(events.end(), std::make_move_iterator(impl_->injected.begin()),
                  std::make_move_iterator(impl_->injected.end()));
    impl_->injected.clear();
    return events;
}

void SdlRenderBackend::waitForEvents(double seconds) {
    // Written as a negation so that a NaN also returns at once.
    if (!impl_->window || !(seconds > 0.0)) return;
    if (!impl_->injected.empty()) {
        ++impl_->stats.wokenByInput;
        return;
    }
    // The null pointer leaves the event in SDL's queue for pollEvents to take. The wait is held
    // between 1 and 1000 ms: 0.0004 s becomes 1 ms instead of rounding down to 0, and 5 s returns
    // after one second at most, so a caller with a longer wait has to call again.
    if (SDL_WaitEventTimeout(nullptr, int(std::clamp(seconds * 1000.0, 1.0, 1000.0))))
        ++impl_->stats.wokenByInput;
    else
        ++impl_->stats.waitsTimedOut;
}

bool SdlRenderBackend::inputWaiting() {
    if (!impl_->injected.empty()) return true;
    if (!impl_->window) return false;
    // SDL_HasEvents looks only at what is already queued, so new events are gathered first.
    // Nothing is taken out of the queue.
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

void SdlRenderBackend::inject(InputEvent event) {
    // Routed here because pollEvents passes injected events on without translate; a scripted F11
    // therefore switches at once, before the game sees the key.
    if (event.kind == InputKind::KeyDown) impl_->routeKey(event.key);
    impl_->injected.push_back(std::move(event));
}

}  // namespace selva::platform
