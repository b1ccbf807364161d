/*
 * Plays the jaguar run as a single sequence that needs no click. EndBonuss() first has the engine
 * draw and save the prize, then alternates runTo() and showDigit() so that each digit appears as
 * the jaguar reaches its place. After the last stretch it stops the animation and the sounds,
 * shows the prize and ends the game; tick() then releases the table when closesNow() allows it.
 */
#include "bonus/Bonus4Script.h"

#include <string>

#include "platform/Log.h"

namespace selva::bonus {

void Bonus4Script::bind(platform::Binder& b) {
    bindFrame(b);
    b.required("numbers", numbers);
    b.required("Spriteshows", Spriteshows);
    b.required("Jaguar", Jaguar);
    b.field("Standing", Standing);
}

void Bonus4Script::start() {
    // showDigit() indexes numbers by the digit 0 to 9, and three places hold a base of up to three
    // digits.
    if (numbers.size() != 10 || Spriteshows.size() != 3) {
        runtime().log().error("Bonus4Script needs ten numbers and three Spriteshows");
        setEnabled(false);
        return;
    }
    if (!startFrame(&core::GameManager::PlayBonus4BG)) return;
    picturesShownLater(
        [this](const std::vector<platform::Picture>& later, const platform::Object& on) {
            runtime().preparePictures(later, on);
        });
    startSequence(EndBonuss());
}

void Bonus4Script::picturesShownLater(const platform::PictureSink& sink) const {
    if (!Spriteshows.empty() && Spriteshows[0]) sink(numbers, *Spriteshows[0].get());
    if (Jaguar && !Standing.name.empty()) sink({Standing}, *Jaguar.get());
}

platform::Sequence Bonus4Script::runTo(float x, float jaguarSpeed) {
    // The test comes before the step, so a target already reached costs no time; otherwise the
    // jaguar stops at x or less than one step past it.
    while (Jaguar->position().x > x) {
        Jaguar->localPosition.x -= jaguarSpeed;
        co_await platform::wait(0.01f);
    }
}

void Bonus4Script::showDigit(platform::Object& place, char digit) {
    auto* sprite = place.get<platform::SpriteRenderer>();
    if (!sprite || digit < '0' || digit > '9') return;
    sprite->sprite = numbers[std::size_t(digit - '0')];
    sprite->setEnabled(true);
}

platform::Sequence Bonus4Script::EndBonuss() {
    // A run the game could not save did not happen: it is run again once saves work.
    co_await untilPicksOffered();
    while (slot().bonus4Pick() == Slot::kNotSaved) {
        co_await platform::wait(0.5f);  // the game's retry of the save comes first
        co_await untilPicksOffered();
    }
    const std::string pri = std::to_string(board()[0]);
    // l walks the text from its last character. For 250, the '0' goes to Spriteshows[0], the '5'
    // to [1] and the '2' to [2]; a shorter number would end the loop early and leave the remaining
    // places unlit.
    int l = int(pri.size()) - 1;
    const float jaguarSpeed = 0.03f;
    for (std::size_t place = 0; place < Spriteshows.size() && l >= 0; ++place) {
        platform::Object& spot = *Spriteshows[place].get();
        co_await runTo(spot.position().x, jaguarSpeed);
        showDigit(spot, pri[std::size_t(l)]);
        --l;
    }
    // Three more units at 0.03 a step are about 100 steps, so the jaguar runs on for at least a
    // second past the last digit.
    const float s = Jaguar->position().x - 3.0f;
    co_await runTo(s, jaguarSpeed);
    // The jaguar stands: its legs and its paws fall still, and no dust is left in the air.
    if (auto* legs = Jaguar->get<platform::Animator>()) legs->setEnabled(false);
    if (auto* pose = Jaguar->get<platform::SpriteRenderer>(); pose && !Standing.name.empty())
        pose->sprite = Standing;
    if (auto* paws = Jaguar->get<platform::AudioSource>()) paws->stop();
    app_->StopBonusSound();
    UpdateText();
    co_await platform::wait(0.5f);
    UpdateText();
    endGame(gameover);
    co_await platform::wait(1.0f);
}

void Bonus4Script::tick(float) {
    // The music was already stopped in EndBonuss(), so only the table is left to release.
    if (closesNow(gameover, flag, 0)) tableHost_->EndBonus();
}

}  // namespace selva::bonus
