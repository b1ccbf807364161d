#pragma once
// Bonus 4, the jaguar run: the engine draws a base prize of 100 to 400 as the screen opens; the
// jaguar runs leftwards and drops the digits of the base, units first, on the three places it
// passes, then the prize shows.

#include <vector>

#include "bonus/BonusScreen.h"

namespace selva::bonus {

class Bonus4Script : public BonusScreen {
public:
    std::vector<platform::Picture> numbers;  // element d shows the digit d
    std::vector<platform::ObjectRef>
        Spriteshows;  // [0] units (passed first), [1] tens, [2] hundreds
    platform::ObjectRef Jaguar;
    platform::Picture Standing;  // the jaguar at rest, once its run is over
    bool gameover = false;
    int32_t flag = 0;  // closing guard: 0 open, 5 closed

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;
    void picturesShownLater(const platform::PictureSink& sink) const override;

private:
    platform::Sequence EndBonuss();
    // Moves the jaguar 0.03 units left every 0.01 s while it is right of x.
    platform::Sequence runTo(float x, float jaguarSpeed);
    void showDigit(platform::Object& place, char digit);
};

}  // namespace selva::bonus
