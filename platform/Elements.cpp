#include "platform/Elements.h"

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
}

void Button::bind(Binder& b) {
    b.field("interactable", interactable);
    b.field("onClick", onClick);
    b.field("key", key);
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

bool Animator::decorative(const Motion& m) { return m.when.empty() && !(m.kind == Motion::Kind::Fade && m.duration > 0.0f); }

void Animator::tick(float dt) {
    elapsed_.resize(motions.size(), 0.0f);
    resting_.resize(motions.size(), false);
    const bool leftAlone = runtime().secondsSinceInput() >= kRestAfterSeconds;
    for (std::size_t i = 0; i < motions.size(); ++i) {
        const Motion& m = motions[i];
        if (!conditionHolds(m)) continue;
        if (!leftAlone || !decorative(m)) {
            resting_[i] = false;
            elapsed_[i] += dt;
            continue;
        }
        if (resting_[i]) continue;
        // Finish the cycle under way, then hold its first pose.
        const float period = m.period > 0.0f ? m.period : 1.0f;
        const float cycleEnd = std::ceil(elapsed_[i] / period) * period;
        elapsed_[i] += dt;
        if (elapsed_[i] >= cycleEnd) {
            elapsed_[i] = cycleEnd;
            resting_[i] = true;
        }
    }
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
    registry.add<Modal>("Modal");
    registry.add<SpriteRenderer>("SpriteRenderer");
    registry.add<Animator>("Animator");
    registry.add<Camera>("Camera");
    registry.add<AudioSource>("AudioSource");
    registry.add<ThemeMusic>("ThemeMusic");
}

}  // namespace selva::platform
