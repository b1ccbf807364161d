/*
 * Turns a tree of objects into a flat list of draw commands in design pixels. The main camera's
 * size sets how many pixels a world unit takes, and every placement goes through that scale.
 * collectPlaced walks from parents to children, carrying transform, opacity and clip down, then
 * sorts what it found; buildFrame goes through that list once and emits the commands. Nothing is
 * kept between calls, so each result reflects the tree at that moment.
 */
#include "platform/FrameBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/Elements.h"
#include "platform/Pictures.h"
#include "platform/SceneTree.h"

namespace selva::platform {

namespace {
// A button that cannot be pressed looks greyed and half transparent.
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

constexpr const char* kFocusPicture = "focus_ring";
constexpr float kFocusOutset = 5.0f;  // design pixels around the focused button
constexpr Borders kFocusBorders{14, 14, 14, 14};
}  // namespace

// ---- view

Camera* FrameBuilder::mainCamera() const {
    Camera* camera = nullptr;
    // The visit has no early exit, so the test of `camera` keeps the first one found; an object
    // without a camera leaves it null and the search goes on.
    tree_.forEachObject([&camera](Object& o) {
        if (!camera && o.activeInHierarchy() && !o.destroying()) camera = o.get<Camera>();
    });
    return camera;
}

float FrameBuilder::orthographicSize() const {
    const Camera* camera = mainCamera();
    // No camera, or a size of zero or less, falls back to 5, which keeps pixelsPerUnit() from
    // dividing by zero.
    return camera && camera->orthographicSize > 0.0f ? camera->orthographicSize : 5.0f;
}

float FrameBuilder::pixelsPerUnit() const {
    // The orthographic size is half the visible height: at 5, the 450 design pixels cover 10
    // units, so a unit is 45 pixels.
    return kDesignHeight / (2.0f * orthographicSize());
}

Vec2 FrameBuilder::worldToDesign(Vec2 world) const {
    const float ppu = pixelsPerUnit();
    // World y points up and design y down, hence the minus: at 45 pixels a unit, (2, 1) lands on
    // (490, 180).
    return {kDesignWidth / 2 + world.x * ppu, kDesignHeight / 2 - world.y * ppu};
}

RectF FrameBuilder::designRect(const Object& object) const {
    const float ppu = pixelsPerUnit();
    const Vec2 c = worldToDesign(object.position());
    const Vec2 s = object.worldScale();
    // A mirrored object has a negative scale; the absolute value keeps its width and height
    // positive.
    const float w = std::abs(object.size.x * s.x) * ppu, h = std::abs(object.size.y * s.y) * ppu;
    return {c.x - w / 2, c.y - h / 2, w, h};
}

// ---- drawing

void FrameBuilder::collectPlaced(std::vector<Placed>& out, const Looks* looks,
                                 const std::vector<std::unique_ptr<Object>>* roots) const {
    const float ppu = pixelsPerUnit();
    // The object's own transform, moved by the animators of it and its parents as drawn.
    struct Pose : Transform {
        float opacity;
        std::optional<RectF> clip;
    };
    std::size_t sequence = 0;
    auto walk = [&](auto& self, Object& o, const Pose& parent) -> void {
        // Returning here leaves out the whole subtree, not just this object.
        if (!o.activeSelf() || o.destroying()) return;
        Pose pose{parent.child(o), parent.opacity, parent.clip};
        const Picture* frame = nullptr;
        if (auto* animator = o.get<Animator>(); animator && animator->isActiveAndEnabled()) {
            // These changes go into the pose the children start from, so they move, grow and fade
            // along; the picture stays with this object alone.
            const Animator::Pose a = animator->pose();
            pose.position.x += a.offset.x;
            pose.position.y += a.offset.y;
            pose.scale = {pose.scale.x * a.scale, pose.scale.y * a.scale};
            pose.rotation += a.rotation;
            pose.opacity *= a.opacity;
            frame = a.picture;
        }
        Color look{};
        bool focus = false;
        if (const Button* button = looks ? o.get<Button>() : nullptr;
            button && button->interactable) {
            focus = &o == looks->focused;
            float grow = 1.0f;
            // Pressed wins over hovered and focused. The growth reaches the children through the
            // pose, the tint does not.
            if (&o == looks->pressed) {
                look = button->pressedTint, grow = button->pressedScale;
            } else if (&o == looks->hovered || focus) {
                look = button->hoverTint, grow = button->hoverScale;
            }
            pose.scale = {pose.scale.x * grow, pose.scale.y * grow};
        }
        const float w = std::abs(o.size.x * pose.scale.x) * ppu,
                    h = std::abs(o.size.y * pose.scale.y) * ppu;
        const float cx = kDesignWidth / 2 + pose.position.x * ppu,
                    cy = kDesignHeight / 2 - pose.position.y * ppu;
        const auto* sprite = o.get<SpriteRenderer>();
        const RectF rect{cx - w / 2, cy - h / 2, w, h};
        out.push_back({&o, rect, -pose.rotation, pose.opacity, frame, o.layer(),
                       sprite ? sprite->sortingOrder : 0, sequence++, look, focus, pose.clip});
        // Set only after the object itself was added, so a mask clips its children and not its own
        // picture.
        if (const Mask* mask = o.get<Mask>(); mask && mask->enabled()) pose.clip = rect;
        for (std::size_t i = 0; i < o.childCount(); ++i)
            self(self, *o.child(i), pose);
    };
    for (const auto& root : roots ? *roots : tree_.topLevel())
        walk(walk, *root, Pose{Transform{}, 1.0f, std::nullopt});
    // Stable, so objects with equal layer and order stay in tree order, parents before their
    // children.
    std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
}

Frame FrameBuilder::buildFrame(const Looks* looks,
                               const std::vector<std::unique_ptr<Object>>* roots) const {
    Frame frame;
    if (const Camera* camera = mainCamera()) frame.clear = camera->background;
    std::vector<Placed> placed;
    collectPlaced(placed, looks, roots);
    const bool hasFocusRing = pictures_.has(kFocusPicture);
    std::optional<RectF> clip;
    for (const Placed& p : placed) {
        Object& o = *p.object;
        // A clip command is sent only when the rectangle changes; going from a masked object to an
        // unmasked one sends one with clipping off.
        if (p.clip != clip) {
            clip = p.clip;
            frame.commands.push_back(DrawClip{clip.value_or(RectF{}), clip.has_value()});
        }
        const Button* button = o.get<Button>();
        const Color disabled = button && !button->interactable ? kDisabledTint : p.look;
        Color fade{1, 1, 1, p.opacity};
        if (auto* sprite = o.get<SpriteRenderer>(); sprite && sprite->enabled()) {
            const Picture& shown = p.picture ? *p.picture : sprite->sprite;
            if (!shown.empty())
                frame.commands.push_back(
                    DrawPicture{shown.name, p.rect, multiply(sprite->color, fade), p.rotation});
        }
        if (auto* image = o.get<Image>(); image && image->enabled()) {
            const Color tint = multiply(multiply(image->tint, disabled), fade);
            const Picture& shown = p.picture ? *p.picture : image->picture;
            if (shown.empty())
                frame.commands.push_back(DrawRect{p.rect, tint});
            else
                frame.commands.push_back(
                    DrawPicture{shown.name, p.rect, tint, p.rotation, image->borders()});
        }
        if (auto* label = o.get<Label>(); label && label->enabled() && !label->text.empty()) {
            // Text follows the drawn height: an object 2 units high takes 90 pixels at 45 a unit,
            // so drawn 135 high its 16 pixel font becomes 24. A height of zero leaves the font
            // size alone.
            const float scale =
                p.rect.h > 0 && o.size.y > 0 ? p.rect.h / (o.size.y * pixelsPerUnit()) : 1.0f;
            frame.commands.push_back(DrawText{label->text, label->fontSize * scale, label->bold,
                                              multiply(label->color, fade), p.rect, label->align});
        }
        if (p.focus && hasFocusRing) {
            const RectF& r = p.rect;
            frame.commands.push_back(DrawPicture{kFocusPicture,
                                                 {r.x - kFocusOutset, r.y - kFocusOutset,
                                                  r.w + 2 * kFocusOutset, r.h + 2 * kFocusOutset},
                                                 Color{},
                                                 0.0f,
                                                 kFocusBorders});
        }
    }
    return frame;
}

}  // namespace selva::platform
