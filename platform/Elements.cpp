/*
 * Loads the built-in components' fields from scene files, runs button handlers and blends an
 * Animator's motions into one Pose. For the animator, tick() moves the clocks and tween progress
 * forward, while pose() and frame() only read them and can look a little ahead. Its per-motion
 * state sits in vectors parallel to `motions`: writers call grow() first, and readers check sizes
 * because nothing is there before the first tick() or change of a parameter.
 */
#include "platform/Elements.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "platform/Audio.h"
#include "platform/Runtime.h"

namespace selva::platform {

// The whole text must be a number that fits: "250" gives 250, while "", "12a", "1,000" and
// "3000000000" give 0. A caller cannot tell these from a real 0.
int32_t labelNumber(const Label& label) {
    int32_t value = 0;
    const std::string& t = label.text;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    return error == std::errc() && end == t.data() + t.size() ? value : 0;
}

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
    // Runs after the fields are read. Writing the test as !(v >= 0) also rejects NaN, which v < 0
    // would let through.
    const bool fourSides = border.size() == 4 || border.empty();
    if (!fourSides ||
        std::any_of(border.begin(), border.end(), [](float v) { return !(v >= 0.0f); }))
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
    b.field("defaultFocus", defaultFocus);
}

bool Button::click() {
    // The result tells whether the click was accepted, so it is true even when no handler is
    // attached.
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

void Animator::bind(Binder& b) {
    b.field("motions", motions);
}

void Animator::setBool(const std::string& name, bool value) {
    // A new parameter starts as false, so setting it to false the first time changes nothing and
    // restarts no motion.
    auto& slot = parameters_[name];
    if (slot == value) return;
    slot = value;
    // A motion switched on starts from its beginning; a tween goes on from where it is.
    grow();
    for (std::size_t i = 0; i < motions.size(); ++i)
        if (motions[i].when == name) elapsed_[i] = 0.0f;
}

bool Animator::getBool(const std::string& name) const {
    // An unknown parameter reads as false and is not created by asking.
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second;
}

bool Animator::conditionHolds(const Motion& m) const {
    return m.when.empty() || getBool(m.when);
}

// Existing entries keep their values and new ones start at zero, so motions added later do not
// disturb those already running.
void Animator::grow() {
    elapsed_.resize(motions.size(), 0.0f);
    progress_.resize(motions.size(), 0.0f);
    resting_.resize(motions.size(), false);
}

// Endless cycles nobody switched on; tweens, frame runs and one-way fades play out as they are.
bool Animator::decorative(const Motion& m) {
    using K = Motion::Kind;
    const bool cycle = m.kind == K::Pulse || m.kind == K::Shake || m.kind == K::Spin ||
                       m.kind == K::Bob || (m.kind == K::Fade && m.duration <= 0.0f);
    return cycle && m.when.empty();
}

void Animator::tick(float dt) {
    grow();
    const bool leftAlone = runtime().secondsSinceInput() >= kRestAfterSeconds;
    for (std::size_t i = 0; i < motions.size(); ++i) {
        const Motion& m = motions[i];
        const bool holds = conditionHolds(m);
        // The clock stands still while the condition is off.
        if (holds) advanceLoop(i, dt, leftAlone && decorative(m));
        if (m.kind != Motion::Kind::Tween) continue;
        // Progress moves linearly and is eased only in pose(), so turning back halfway causes no
        // jump. With duration 0.5, back 0.25 and dt 0.1, it gains 0.2 a tick and loses 0.4. A time
        // of 0 jumps straight to the end.
        const float seconds = holds ? m.duration : (m.back < 0.0f ? m.duration : m.back);
        const float step = seconds > 0.0f ? dt / seconds : 1.0f;
        progress_[i] = std::clamp(progress_[i] + (holds ? step : -step), 0.0f, 1.0f);
    }
}

// A decorative loop that should rest finishes the cycle under way, then holds its first pose.
void Animator::advanceLoop(std::size_t i, float dt, bool rest) {
    if (!rest) {
        resting_[i] = false;
        elapsed_[i] += dt;
        return;
    }
    if (resting_[i]) return;
    const float period = motions[i].period > 0.0f ? motions[i].period : 1.0f;
    // Taken before dt is added, or the end would keep moving ahead. With period 0.5 and 1.2
    // seconds elapsed, ceil(2.4) * 0.5 gives 1.5.
    const float cycleEnd = std::ceil(elapsed_[i] / period) * period;
    elapsed_[i] += dt;
    if (elapsed_[i] >= cycleEnd) {
        // Drops the overshoot: at a whole number of cycles each decorative motion is in its first
        // pose, and waking up continues from there smoothly.
        elapsed_[i] = cycleEnd;
        resting_[i] = true;
    }
}

float Animator::progress(std::size_t motion) const {
    return motion < progress_.size() ? progress_[motion] : 0.0f;
}

bool Animator::tweening() const {
    // The exact comparisons work because tick() clamps progress to 0 and 1.
    for (std::size_t i = 0; i < motions.size() && i < progress_.size(); ++i)
        if (motions[i].kind == Motion::Kind::Tween &&
            (conditionHolds(motions[i]) ? progress_[i] < 1.0f : progress_[i] > 0.0f))
            return true;
    return false;
}

// Seconds motion `i` will have played `ahead` seconds from now; a loop at rest stays put.
float Animator::playedAfter(std::size_t i, float ahead) const {
    return elapsed_[i] + (i < resting_.size() && resting_[i] ? 0.0f : ahead);
}

std::size_t Animator::frame(std::size_t motion, float ahead) const {
    if (motion >= motions.size() || motion >= elapsed_.size()) return 0;
    const Motion& m = motions[motion];
    if (m.kind != Motion::Kind::Frames || m.pictures.empty() || !conditionHolds(m)) return 0;
    // A hair over the exact count, so a frame due at this very moment is not lost to rounding.
    const auto n =
        static_cast<std::size_t>(std::max(0.0f, playedAfter(motion, ahead) * m.fps + 1e-3f));
    // With 4 pictures at 12 a second, 0.5 seconds gives n = 6: a loop shows 6 % 4 = 2, a single
    // run stays on 3.
    return m.loop ? n % m.pictures.size() : std::min(n, m.pictures.size() - 1);
}

namespace {

// Each curve maps 0 to 0 and 1 to 1, so a tween starts and ends exactly on its poses. InOut joins
// two halves at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
float eased(Motion::Ease ease, float k) {
    switch (ease) {
        case Motion::Ease::Linear:
            return k;
        case Motion::Ease::In:
            return k * k;
        case Motion::Ease::Out:
            return 1.0f - (1.0f - k) * (1.0f - k);
        case Motion::Ease::InOut:
            return k < 0.5f ? 2.0f * k * k : 1.0f - 2.0f * (1.0f - k) * (1.0f - k);
    }
    return k;
}

}  // namespace

// Offsets and rotations add up while scales and opacities multiply, so several motions combine.
// `ahead` shifts the clocked motions only; a tween shows the progress of the last tick. A disabled
// animator gives the default pose.
Animator::Pose Animator::pose(float ahead) const {
    Pose pose;
    if (!enabled()) return pose;
    constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < motions.size() && i < elapsed_.size(); ++i) {
        const Motion& m = motions[i];
        if (m.kind == Motion::Kind::Tween) {
            // A tween shows while it is on its way back too, so it is not tied to its condition.
            const float e = eased(m.ease, progress_[i]);
            pose.offset.x += m.offset.x * e;
            pose.offset.y += m.offset.y * e;
            pose.scale *= 1.0f + (m.scale - 1.0f) * e;
            pose.rotation += m.rotation * e;
            pose.opacity *= 1.0f + (m.opacity - 1.0f) * e;
            continue;
        }
        if (!conditionHolds(m)) continue;
        const float t = playedAfter(i, ahead);
        // The same fallback as in advanceLoop(), so both agree on where a cycle ends.
        const float period = m.period > 0.0f ? m.period : 1.0f;
        const float wave = std::sin(kTau * t / period);
        switch (m.kind) {
            case Motion::Kind::Pulse:
                // The raised cosine starts at the object's own scale and only adds to it: amount
                // 0.1 goes from 1 to 1.1 at half a period and back.
                pose.scale *= 1.0f + m.amount * 0.5f * (1.0f - std::cos(kTau * t / period));
                break;
            case Motion::Kind::Shake:
                pose.offset.x += m.amount * wave;
                break;
            case Motion::Kind::Bob:
                pose.offset.y += m.amount * wave;
                break;
            case Motion::Kind::Spin:
                // Positive rotation is counter-clockwise, so a spin turns clockwise.
                pose.rotation -= 360.0f * t / period;
                break;
            case Motion::Kind::Settle:
                // Once, from the moment it starts: down past the place by `amount`, back, and a
                // smaller rebound, dying away over `duration`, like a reel that has just stopped.
                if (t < m.duration) {
                    // The test above keeps a zero duration from dividing. With amount 10, period
                    // 0.5 and duration 1, it is about 7.7 down at 0.125 seconds and 3.9 up at
                    // 0.375.
                    const float fade = 1.0f - t / m.duration;
                    pose.offset.y -= m.amount * wave * fade * fade;
                }
                break;
            case Motion::Kind::Fade:
                if (m.duration > 0.0f) {
                    // Capped at 1, so the object stays at the lowest opacity: amount 0.2 gives 0.6
                    // halfway and 0.2 from then end on.
                    const float k = std::min(t / m.duration, 1.0f);
                    pose.opacity *= 1.0f + (m.amount - 1.0f) * k;
                } else {
                    pose.opacity *=
                        1.0f + (m.amount - 1.0f) * 0.5f * (1.0f - std::cos(kTau * t / period));
                }
                break;
            // The pose points into this motion's own list, so it must not be used after `motions`
            // changes.
            case Motion::Kind::Frames:
                // The last frames motion that plays wins.
                if (!m.pictures.empty()) pose.picture = &m.pictures[frame(i, ahead)];
                break;
            case Motion::Kind::Tween:
                break;
        }
    }
    return pose;
}

void Camera::bind(Binder& b) {
    b.field("orthographicSize", orthographicSize);
    b.field("background", background);
}

// Scene files refer to the types by these strings, so renaming one breaks the files that use it.
void registerBuiltInComponents(ComponentRegistry& registry) {
    registry.add<Label>("Label");
    registry.add<Image>("Image");
    registry.add<Button>("Button");
    registry.add<Modal>("Modal");
    registry.add<SpriteRenderer>("SpriteRenderer");
    registry.add<Animator>("Animator");
    registry.add<Camera>("Camera");
    registry.add<Mask>("Mask");
    registry.add<AudioSource>("AudioSource");
    registry.add<ThemeMusic>("ThemeMusic");
}

}  // namespace selva::platform
