#include "platform/Elements.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Audio.h"
#include "platform/Runtime.h"

namespace selva::platform {

void Label::bind(Binder& b) {
    b.field("text", text);
    b.field("fontSize", fontSize);
    b.field("color", color);
    b.field("align", align);
    b.field("bold", bold);
}

void Image::bind(Binder& b) {
    b.field("picture", picture);
    b.field("tint", tint);
    b.field("border", border);
    const bool fourSides = border.size() == 4 || border.empty();
    if (!fourSides || std::any_of(border.begin(), border.end(), [](float v) { return !(v >= 0.0f); }))
        b.reject("border", "expected [left, top, right, bottom], none of them negative");
}

Borders Image::borders() const {
    if (border.size() != 4) return {};
    return {border[0], border[1], border[2], border[3]};
}

void Button::bind(Binder& b) {
    b.field("interactable", interactable);
    b.field("onClick", onClick);
    b.field("key", key);
    b.field("hoverTint", hoverTint);
    b.field("hoverScale", hoverScale);
    b.field("pressedTint", pressedTint);
    b.field("pressedScale", pressedScale);
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // A handler may change the list (or destroy the button); run a copy.
    const std::vector<Handler> handlers = onClick;
    for (const auto& h : handlers)
        if (h) h();
    return true;
}

void SpriteRenderer::bind(Binder& b) {
    b.field("sprite", sprite);
    b.field("color", color);
    b.field("sortingOrder", sortingOrder);
}

void Animator::bind(Binder& b) { b.field("motions", motions); }

void Animator::setBool(const std::string& name, bool value) {
    auto& slot = parameters_[name];
    if (slot == value) return;
    slot = value;
    // A motion switched on starts from its beginning.
    for (std::size_t i = 0; i < motions.size() && i < elapsed_.size(); ++i)
        if (motions[i].when == name) elapsed_[i] = 0.0f;
}

bool Animator::getBool(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second;
}

bool Animator::conditionHolds(const Motion& m) const { return m.when.empty() || getBool(m.when); }

void Animator::tick(float dt) {
    elapsed_.resize(motions.size(), 0.0f);
    for (std::size_t i = 0; i < motions.size(); ++i)
        if (conditionHolds(motions[i])) elapsed_[i] += dt;
}

Animator::Pose Animator::pose() const {
    Pose pose;
    if (!enabled()) return pose;
    constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < motions.size() && i < elapsed_.size(); ++i) {
        const Motion& m = motions[i];
        if (!conditionHolds(m)) continue;
        const float t = elapsed_[i];
        const float period = m.period > 0.0f ? m.period : 1.0f;
        const float wave = std::sin(kTau * t / period);
        switch (m.kind) {
            case Motion::Kind::Pulse: pose.scale *= 1.0f + m.amount * 0.5f * (1.0f - std::cos(kTau * t / period)); break;
            case Motion::Kind::Shake: pose.offset.x += m.amount * wave; break;
            case Motion::Kind::Bob: pose.offset.y += m.amount * wave; break;
            case Motion::Kind::Spin: pose.rotation -= 360.0f * t / period; break;
            case Motion::Kind::Settle:
                // Once, from the moment it starts: down past the place by `amount`, back, and a
                // smaller rebound, dying away over `duration`, like a reel that has just stopped.
                if (t < m.duration) {
                    const float fade = 1.0f - t / m.duration;
                    pose.offset.y -= m.amount * wave * fade * fade;
                }
                break;
            case Motion::Kind::Fade:
                if (m.duration > 0.0f) {
                    const float k = std::min(t / m.duration, 1.0f);
                    pose.opacity *= 1.0f + (m.amount - 1.0f) * k;
                } else {
                    pose.opacity *= 1.0f + (m.amount - 1.0f) * 0.5f * (1.0f - std::cos(kTau * t / period));
                }
                break;
        }
    }
    return pose;
}

void Camera::bind(Binder& b) {
    b.field("orthographicSize", orthographicSize);
    b.field("background", background);
}

void registerBuiltInComponents(ComponentRegistry& registry) {
    registry.add<Label>("Label");
    registry.add<Image>("Image");
    registry.add<Button>("Button");
    registry.add<SpriteRenderer>("SpriteRenderer");
    registry.add<Animator>("Animator");
    registry.add<Camera>("Camera");
    registry.add<Mask>("Mask");
    registry.add<AudioSource>("AudioSource");
}

}  // namespace selva::platform
