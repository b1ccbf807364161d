#pragma once
// The notice any screen can carry that the game cannot be saved: its child "Panel" is shown
// while saves fail, with the reason in the device's language in the Label of "Panel/Text",
// and hidden again once a save succeeds.

#include "platform/Elements.h"
#include "platform/Runtime.h"

namespace selva::core {

class GameManager;

class SaveNotice : public platform::Component {
public:
    void start() override;
    void tick(float dt) override;

private:
    GameManager* app_ = nullptr;
    platform::Object* panel = nullptr;
    platform::Label* text = nullptr;
};

}  // namespace selva::core
