#pragma once
// Builds the Frame the backend draws from the active tree, and knows the view it is seen
// through. Every drawable or clickable object is placed on the 800 x 450 design in draw order
// (layers, then sorting orders), moved by its animators and its buttons' looks and clipped by
// the nearest mask above it. Hit testing uses the same placement, so a button is pressed
// where it is drawn. Part of the runtime; screens reach it through Runtime.

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Backend.h"
#include "platform/Object.h"

namespace selva::platform {

class Camera;
class PictureCatalogue;
struct Picture;
class SceneTree;

class FrameBuilder {
public:
    // One drawable or clickable element where it is drawn, in draw order.
    struct Placed {
        Object* object;
        RectF rect;
        float rotation;          // degrees clockwise, as the backend wants it
        float opacity;           // from fading animators
        const Picture* picture;  // an animator's frame, drawn instead of the object's own; or null
        int layer;
        int order;
        std::size_t sequence;
        Color look{};               // a button's hover or pressed tint
        bool focus = false;         // draw the focus ring around it
        std::optional<RectF> clip;  // the rectangle of the nearest masking ancestor
    };

    // Which buttons are drawn hovered, pressed or focused this frame.
    struct Looks {
        const Object* hovered = nullptr;
        const Object* pressed = nullptr;
        const Object* focused = nullptr;
    };

    FrameBuilder(const SceneTree& tree, const PictureCatalogue& pictures)
        : tree_(tree), pictures_(pictures) {}

    // ---- view
    // The first live camera in tree order: the one the screen is seen through; or nullptr.
    Camera* mainCamera() const;
    float orthographicSize() const;
    float pixelsPerUnit() const;  // design pixels per world unit
    // The rectangle an object covers on the 800 x 450 design, without animation.
    RectF designRect(const Object& object) const;
    Vec2 worldToDesign(Vec2 world) const;

    // ---- drawing
    // The active tree in draw order; with `looks`, buttons grow and tint as drawn. `roots`: the
    // trees to place, the live one when null (a screen built ahead is placed as it will show).
    void collectPlaced(std::vector<Placed>& out, const Looks* looks = nullptr,
                       const std::vector<std::unique_ptr<Object>>* roots = nullptr) const;
    Frame buildFrame(const Looks* looks,
                     const std::vector<std::unique_ptr<Object>>* roots = nullptr) const;

private:
    const SceneTree& tree_;
    const PictureCatalogue& pictures_;
};

}  // namespace selva::platform
