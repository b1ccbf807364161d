#pragma once
// Takes the player's pointer and keys to the scene: hit testing against the buttons where
// they are drawn (the topmost takes the pointer), a click as a press and a release on one
// button, keys bound to buttons, the topmost modal overlay that keeps the screen under it
// from hearing anything, and the keyboard focus. Part of the runtime; screens reach it
// through Runtime.

#include <string>
#include <vector>

#include "platform/FrameBuilder.h"
#include "platform/Input.h"
#include "platform/Object.h"

namespace selva::platform {

struct InputEvent;
class SceneTree;

class InputRouter {
public:
    InputRouter(const SceneTree& tree, const FrameBuilder& frames) : tree_(tree), frames_(frames) {}

    const Input& input() const { return input_; }
    // Forgets the presses and keys of the frame before.
    void beginFrame();
    // A pointer or key event, at game time `now`.
    void handle(const InputEvent& event, double now);
    // Game time of the last point, click or key.
    double lastInputTime() const { return lastInputTime_; }

    // The object of the button that received the current click.
    Object* currentSelected() const { return selected_.get(); }
    void setFocus(Object* button) { focused_ = button ? button->ref() : ObjectRef{}; }
    Object* focused() const { return focused_.get(); }
    // A new screen is in place: its first button may take the focus once it has started.
    void screenOpened() { screenOpened_ = true; }
    void focusFirstIfKeyboard();

    // Whether an active button's rectangle covers a design pixel.
    bool buttonCovers(float x, float y) const;
    // Which buttons the frame draws hovered, pressed or focused.
    FrameBuilder::Looks currentLooks() const;

private:
    Object* hitButton(float x, float y) const;
    const Object* topmostModal() const;
    std::vector<Object*> focusable(const Object* modal) const;
    void focusKey(const std::string& key, const Object* modal);
    void clickButton(Object& object);

    const SceneTree& tree_;
    const FrameBuilder& frames_;
    Input input_;
    ObjectRef pressed_;  // the button the pointer went down on
    ObjectRef selected_;
    ObjectRef focused_;
    bool pointerSeen_ = false;  // no hover look before the pointer has been anywhere
    bool keyboardLast_ = false;  // the last input was a key, not the pointer
    bool screenOpened_ = false;  // a new screen waits for its first focus
    double lastInputTime_ = 0.0;
};

}  // namespace selva::platform
