#pragma once
// Bonus 6, the dice: the screen shows the spin's prize; the player throws the die once, it
// falls, lands on the face the engine drew, and the prize shows multiplied by that face.

#include <vector>

#include "bonus/BonusScreen.h"

namespace selva::bonus {

class Bonus6Script : public BonusScreen {
public:
    std::vector<platform::Picture> faces;  // element d - 1 shows face d
    bool gameover = false;
    int32_t flag = 0;     // closing guard: 0 open, 5 closed
    bool chosed = false;  // the die has been thrown

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;

protected:
    // The spin's prize times the face: what BONUS shows once the die has landed.
    Sum sum() const override;
    bool picksMultiplied() const override { return false; }
    void picturesShownLater(const platform::PictureSink& sink) const override;

    void OnDiceClick();

private:
    // BonusText = the spin's own prize.
    void UpdateText();
    platform::Sequence EndBonuss(platform::ObjectRef p);
};

}  // namespace selva::bonus
