#pragma once
// The about page: the game's own text and version; its content is layout, its one control
// the back button.

#include "core/Lookup.h"
#include "platform/Elements.h"

namespace selva::shell {

class AboutScree : public platform::Component {
public:
    // Shows "Version x.y.z" in the device language; optional in the layout.
    platform::Label* VersionPlate = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;
    void OnBackButtonClick();

private:
    core::GameManager* app_ = nullptr;
};

}  // namespace selva::shell
