#pragma once
// The UI and 2D elements the screens use. Each draws inside its object's rectangle
// (Object::size at the object's world position and scale).

#include <map>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Binder.h"
#include "platform/Object.h"

namespace selva::platform {

class Label : public Component {
public:
    std::string text;        // '\n' breaks lines
    float fontSize = 16.0f;  // design pixels
    Color color;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    void bind(Binder& b) override;
};

// A label's text read as a signed 32-bit decimal number; 0 when it is not one. Counters that
// count into a label read it back with this.
int32_t labelNumber(const Label& label);

// A picture, or a plain rectangle of the tint colour when it has none.
class Image : public Component {
public:
    Picture picture;
    Color tint;  // tint.a is the opacity
    // Nine-slice borders [left, top, right, bottom] in the picture's own units; empty: the
    // picture stretches as a whole.
    std::vector<float> border;
    Borders borders() const;
    void setOpacity(float opacity) { tint.a = opacity; }
    float opacity() const { return tint.a; }
    void bind(Binder& b) override;
};

class Button : public Component {
public:
    bool interactable = true;
    std::vector<Handler> onClick;  // called in this order
    std::string key;               // a key that presses the button too ("Space", "Return", ...)
    // How the button answers the pointer: under it, held down on it, or given the keyboard
    // focus (which looks like hover plus the focus ring). Scale moves the children too, so it
    // is 1 unless the layout asks: a full-screen button that catches taps must not grow.
    Color hoverTint{1.0f, 0.96f, 0.86f, 1.0f};
    float hoverScale = 1.0f;
    Color pressedTint{0.78f, 0.74f, 0.68f, 1.0f};
    float pressedScale = 1.0f;
    // The screen's main button: first in the keyboard's order, and focused as the screen opens
    // however the player came to it.
    bool defaultFocus = false;
    void bind(Binder& b) override;
    // Runs the handlers as a click would, if the button can be clicked now.
    bool click();
};

// Marks an overlay that covers the screen (an advertisement, a bonus game): while one is up,
// keys press only the buttons inside the topmost such overlay, never the screen under it.
class Modal : public Component {};

class SpriteRenderer : public Component {
public:
    Picture sprite;
    Color color;
    int sortingOrder = 0;  // higher draws later within a layer
    // The sprite's size in world units at scale 1: the object's rectangle.
    Vec2 bounds() const { return object().size; }
    void bind(Binder& b) override;
};

// Boolean parameters switch the motions declared in the scene file. Disabling the animator
// stops every motion at once: the object is drawn as it is, with its own picture. A decorative
// loop (a cycle with no parameter) comes to rest at the end of its cycle once the player has
// left the game alone for kRestAfterSeconds, so an idle screen stops moving and costs no
// drawing; it goes on with the next input.
class Animator : public Component {
public:
    static constexpr double kRestAfterSeconds = 10.0;
    std::vector<Motion> motions;
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    void bind(Binder& b) override;
    void tick(float dt) override;

    // The offset the motions add to the object's drawn transform.
    struct Pose {
        Vec2 offset;
        float scale = 1.0f;
        float rotation = 0.0f;
        float opacity = 1.0f;
        // A frames motion's current picture, drawn instead of the object's own; else null.
        const Picture* picture = nullptr;
    };
    // Now, or `ahead` seconds from now if nothing switches a motion meanwhile (a tween under
    // way is not followed: see tweening()).
    Pose pose(float ahead = 0.0f) const;
    // Whether a tween is on its way, so the pose changes with every frame.
    bool tweening() const;

    // How far a tween has gone towards its end pose, 0..1 (before easing).
    float progress(std::size_t motion) const;
    // The index into a frames motion's pictures shown now, or `ahead` seconds from now (0
    // while it is not playing).
    std::size_t frame(std::size_t motion, float ahead = 0.0f) const;

private:
    bool conditionHolds(const Motion& m) const;
    static bool decorative(const Motion& m);
    void grow();
    void advanceLoop(std::size_t motion, float dt, bool rest);
    float playedAfter(std::size_t motion, float ahead) const;
    std::map<std::string, bool, std::less<>> parameters_;
    std::vector<float> elapsed_;   // seconds each motion has been playing
    std::vector<float> progress_;  // tweens: 0 at the start pose, 1 at the end pose
    std::vector<bool> resting_;    // decorative loops held at the end of a cycle
};

// Clips what its object's children draw to the object's own rectangle, like a window.
class Mask : public Component {
public:
    void bind(Binder&) override {}
};

class Camera : public Component {
public:
    float orthographicSize = 5.0f;
    Color background{0.0f, 0.0f, 0.0f, 1.0f};
    void bind(Binder& b) override;
};

void registerBuiltInComponents(ComponentRegistry& registry);

}  // namespace selva::platform
