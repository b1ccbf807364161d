#pragma once
// Bonus 2 and 3, the frogs: five frogs wake one by one; the player picks one, it jumps, and the
// screen reveals what every frog was hiding. One outcome leads to bonus 3 on the same screen:
// the pond changes, the music changes, and the player picks again for higher prizes.

#include <vector>

#include "bonus/BonusScreen.h"

namespace selva::bonus {

class Bonus2Script : public BonusScreen {
public:
    platform::Image* BGImageFor3 = nullptr;
    platform::Picture Bonus3BGSprite;
    // Outcome pictures by the engine's outcome 0..4: 50, 75, 100, 150 and the way to bonus 3.
    std::vector<platform::Picture> bonus2Imgages;
    // 150, 200, 250, 500, 1000.
    std::vector<platform::Picture> bonus3Images;
    bool gameOver = false;
    int32_t flag = 0;  // closing guard: 1 from start-up, 5 closed
    // Optional: the screen's title and the second stage's own hint, shown when the lagoon comes.
    platform::Label* StageTitle = nullptr;
    platform::ObjectRef SecondHint;

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;
    void picturesShownLater(const platform::PictureSink& sink) const override;

    void OnClick_X(int i);

private:
    // The lagoon's title and hint, in place of the pond's.
    void showSecondStage();
    void hideHints();
    platform::Sequence StartAnimations();
    platform::Sequence EndBonuss(int k, bool b);
    // Frog "n" (1..5) of the panel, or nullptr.
    platform::Object* frog(int n) const;
    platform::Image* revealImage(int n) const;
    void reveal(int n, bool b);
    void setAnimatorBool(platform::Object* o, const char* name, bool value);
};

}  // namespace selva::bonus
