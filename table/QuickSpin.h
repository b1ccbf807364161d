#pragma once
// Quick spin: the player's choice to have every spin presented as if the spin control had been
// pressed a second time in each of its phases. Kept with the preferences; switched from the
// autoplay panel, by holding the spin control down, or with Q.

#include <string>

#include "platform/Elements.h"

namespace selva::table {

class QuickSpin : public platform::Component {
public:
    static constexpr float kHoldSeconds = 0.6f;  // how long a press on SPIN must last
    static constexpr float kNoticeSeconds = 1.5f;

    platform::ObjectRef spinButton;
    platform::ObjectRef marker;         // shown on the spin control while quick spin is on
    platform::Label* notice = nullptr;  // "QUICK SPIN ON", for a moment after a change

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;

    bool on() const;
    void set(bool on);
    void Toggle() { set(!on()); }
    // True once for a press of the spin control that was held long enough to switch quick spin:
    // its release must not also start a spin.
    bool takeLongPress();

private:
    platform::Sequence showNotice();
    void showMarker();
    bool holding_ = false;
    bool switched_ = false;
    float held_ = 0.0f;
    platform::SequenceId noticing_ = 0;
};

}  // namespace selva::table
