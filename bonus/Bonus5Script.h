#pragma once
// Bonus 5, the roulette: the engine draws a multiplier of 1 to 24 as the screen opens; the
// wheel turns for two seconds and rests on the face of that multiplier.

#include <vector>

#include "bonus/BonusScreen.h"

namespace selva::bonus {

class Bonus5Script : public BonusScreen {
public:
    std::vector<platform::Picture> RouletteFaces;  // element m - 1 shows the multiplier m
    bool gameover = false;
    int32_t flag = 0;  // closing guard: 0 open, 5 closed

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;

protected:
    // The wheel's stake times the multiplier it rests on.
    Sum sum() const override;
    bool picksMultiplied() const override { return false; }
    void picturesShownLater(const platform::PictureSink& sink) const override;

private:
    platform::Sequence EndBonuss();
    // The wheel: the first child of the screen's first child.
    platform::Object* wheel() const;
};

}  // namespace selva::bonus
