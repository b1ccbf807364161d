#pragma once
// Bonus 1, the twelve suns: the player picks suns one by one; each good sun is paid at once
// and shows its value, the bad sun or the eleventh pick ends the game.

#include "bonus/BonusScreen.h"

namespace selva::bonus {

class Bonus1Script : public BonusScreen {
public:
    bool gameover = false;
    int32_t p = 1;  // closing guard: 1 open, 5 closed

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;

    // The numbered handlers play sun k - 1 with its sounds.
    void OnSunClick(int k);
    // Plays the sun that received the click, with its value and animation.
    void OnAnySunClick();

private:
    platform::Sequence EndBonuss();
    // Sun "n" (1..12) of this screen's panel, or nullptr.
    platform::Object* sun(int n) const;
    void showValue(platform::Object& sun, int32_t value);
    void showPaidSuns();
};

}  // namespace selva::bonus
