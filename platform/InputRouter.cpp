#include "platform/InputRouter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/Backend.h"
#include "platform/Elements.h"
#include "platform/SceneTree.h"

namespace selva::platform {

namespace {
// The keys that press: the focused button, or a screen that waits for any press.
bool isPressKey(const std::string& key) {
    return key == "Return" || key == "Space" || key == "Keypad Enter";
}
}  // namespace

void InputRouter::beginFrame() {
    input_.pressedThisFrame_ = false;
    input_.confirmThisFrame_ = false;
    input_.keys_.clear();
}

void InputRouter::handle(const InputEvent& event, double now) {
    const InputKind kind = event.kind;
    if (kind == InputKind::PointerDown || kind == InputKind::PointerUp || kind == InputKind::PointerMove)
        pointerSeen_ = true;
    if (kind == InputKind::PointerDown || kind == InputKind::PointerUp ||
        kind == InputKind::PointerMove || kind == InputKind::KeyDown)
        lastInputTime_ = now;
    if (kind == InputKind::PointerDown || kind == InputKind::PointerUp || kind == InputKind::KeyDown)
        keyboardLast_ = kind == InputKind::KeyDown;
    switch (event.kind) {
        case InputKind::PointerDown:
            focused_ = {};  // the player went back to the pointer
            input_.pressedThisFrame_ = true;
            input_.held_ = true;
            input_.position_ = {event.x, event.y};
            pressed_ = {};
            if (Object* hit = hitButton(event.x, event.y)) pressed_ = hit->ref();
            break;
        case InputKind::PointerUp: {
            input_.held_ = false;
            input_.position_ = {event.x, event.y};
            Object* down = pressed_.get();
            pressed_ = {};
            // A click is a press and a release on the same button.
            if (down && hitButton(event.x, event.y) == down) clickButton(*down);
            break;
        }
        case InputKind::PointerMove:
            input_.position_ = {event.x, event.y};
            break;
        case InputKind::KeyDown: {
            const Object* modal = topmostModal();
            if (!modal) input_.keys_.insert(event.key);  // a screen under an overlay hears nothing
            if (isPressKey(event.key)) input_.confirmThisFrame_ = true;
            std::vector<Object*> bound;
            tree_.forEachObject([&](Object& o) {
                auto* b = o.get<Button>();
                if (b && !b->key.empty() && b->key == event.key && (!modal || o.isWithin(*modal)))
                    bound.push_back(&o);
            });
            for (Object* o : bound)
                clickButton(*o);
            // A key no button is bound to may move the focus or press the focused button.
            if (bound.empty()) focusKey(event.key, modal);
            break;
        }
        case InputKind::Quit:
        case InputKind::Suspend:
        case InputKind::Resume:
            break;  // the runtime's own: quitting and the away state
    }
}

// ---- keyboard focus

// The buttons a player can reach with the keyboard, in reading order: top to bottom in rows,
// left to right. Under a modal overlay only its own buttons count.
std::vector<Object*> InputRouter::focusable(const Object* modal) const {
    std::vector<FrameBuilder::Placed> placed;
    frames_.collectPlaced(placed);
    struct Spot {
        Object* object;
        RectF rect;
    };
    std::vector<Spot> spots;
    for (const FrameBuilder::Placed& p : placed) {
        const Button* b = p.object->get<Button>();
        if (!b || !b->interactable || !b->isActiveAndEnabled() || p.object->get<Modal>()) continue;
        if (modal && !p.object->isWithin(*modal)) continue;
        if (p.rect.w <= 0 || p.rect.h <= 0) continue;
        spots.push_back({p.object, p.rect});
    }
    constexpr float kRow = 24.0f;  // design pixels: centres closer than this share a row
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
        const float ay = std::floor((a.rect.y + a.rect.h / 2) / kRow),
                    by = std::floor((b.rect.y + b.rect.h / 2) / kRow);
        return ay != by ? ay < by : a.rect.x < b.rect.x;
    });
    std::stable_partition(spots.begin(), spots.end(),
                          [](const Spot& s) { return s.object->get<Button>()->defaultFocus; });
    std::vector<Object*> out;
    for (const Spot& s : spots)
        out.push_back(s.object);
    return out;
}

void InputRouter::focusKey(const std::string& key, const Object* modal) {
    const bool back = key == "Left" || key == "Up" || key == "Shift+Tab";
    const int step = key == "Tab" || key == "Right" || key == "Down" ? 1 : back ? -1 : 0;
    const bool press = isPressKey(key);
    if (step == 0 && !press) return;
    const std::vector<Object*> reachable = focusable(modal);
    Object* current = focused_.get();
    const auto it = std::find(reachable.begin(), reachable.end(), current);
    if (press) {
        if (it != reachable.end()) clickButton(*current);
        return;
    }
    if (reachable.empty()) return;
    const auto n = std::ptrdiff_t(reachable.size());
    std::ptrdiff_t index =
        it == reachable.end() ? (step > 0 ? 0 : n - 1) : (it - reachable.begin() + step + n) % n;
    focused_ = reachable[std::size_t(index)]->ref();
}

// Once a new screen has started, so that its buttons stand where they will be drawn.
void InputRouter::focusFirstIfKeyboard() {
    if (!screenOpened_) return;
    screenOpened_ = false;
    const std::vector<Object*> reachable = focusable(topmostModal());
    if (reachable.empty()) return;
    if (keyboardLast_ || reachable.front()->get<Button>()->defaultFocus)
        focused_ = reachable.front()->ref();
}

// ---- hit testing and modal overlays

const Object* InputRouter::topmostModal() const {
    std::vector<FrameBuilder::Placed> placed;
    frames_.collectPlaced(placed);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        if (auto* modal = it->object->get<Modal>(); modal && modal->isActiveAndEnabled())
            return it->object;
    return nullptr;
}

void InputRouter::clickButton(Object& object) {
    Button* button = object.get<Button>();
    if (!button || !button->interactable || !button->isActiveAndEnabled()) return;
    selected_ = object.ref();
    button->click();
}

Object* InputRouter::hitButton(float x, float y) const {
    std::vector<FrameBuilder::Placed> placed;
    frames_.collectPlaced(placed);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        Button* b = it->object->get<Button>();
        if (!b || !b->isActiveAndEnabled() || !it->rect.contains(x, y)) continue;
        // The topmost button under the pointer takes it, even a disabled one.
        return b->interactable ? it->object : nullptr;
    }
    return nullptr;
}

bool InputRouter::buttonCovers(float x, float y) const {
    std::vector<FrameBuilder::Placed> placed;
    frames_.collectPlaced(placed);
    return std::any_of(placed.begin(), placed.end(), [x, y](const FrameBuilder::Placed& p) {
        const Button* b = p.object->get<Button>();
        return b && b->isActiveAndEnabled() && p.rect.contains(x, y);
    });
}

FrameBuilder::Looks InputRouter::currentLooks() const {
    FrameBuilder::Looks looks;
    looks.focused = focused_.get();
    if (!pointerSeen_) return looks;
    const Vec2 at = input_.pointerPosition();
    Object* under = hitButton(at.x, at.y);
    if (input_.pointerHeld() && under && under == pressed_.get())
        looks.pressed = under;
    else if (!input_.pointerHeld())
        looks.hovered = under;
    return looks;
}

}  // namespace selva::platform
