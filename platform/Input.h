#pragma once
// What the player did in the current frame.

#include <set>
#include <string>

#include "platform/Object.h"

namespace selva::platform {

class Input {
public:
    // The primary pointer went down during this frame.
    bool pointerPressed() const { return pressedThisFrame_; }
    // Return, Space or Keypad Enter went down during this frame, modal overlay or not: the
    // keyboard's answer to "press anywhere to continue".
    bool confirmPressed() const { return confirmThisFrame_; }
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return position_; }  // design pixels
    // A key pressed in this frame while no modal overlay (an advertisement, a bonus) was up.
    bool keyPressed(const std::string& key) const { return keys_.count(key) != 0; }
    // Any key at all, on the same terms.
    bool anyKeyPressed() const { return !keys_.empty(); }

private:
    friend class InputRouter;
    bool pressedThisFrame_ = false;
    bool confirmThisFrame_ = false;
    bool held_ = false;
    Vec2 position_;
    std::set<std::string> keys_;
};

}  // namespace selva::platform
