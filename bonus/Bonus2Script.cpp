/*
 * Plays two pick-a-frog stages on one screen, led by the engine's state: BONUS2 is the pond and
 * BONUS3 the lagoon. A click is first played in the engine, then EndBonuss() shows the result over
 * several seconds, so the engine is already ahead of the picture while the frogs move. If the
 * state after a pick is BONUS3, the same five frogs are reset for another pick; otherwise the sum
 * is shown and tick() closes the screen.
 */
#include "bonus/Bonus2Script.h"

#include <string>

#include "core/Texts.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace selva::bonus {

namespace {
constexpr int kFrogs = 5;
constexpr std::size_t kOutcomes = 5;
}  // namespace

void Bonus2Script::bind(platform::Binder& b) {
    bindFrame(b);
    b.required("BGImageFor3", BGImageFor3);
    b.required("Bonus3BGSprite", Bonus3BGSprite);
    b.field("StageTitle", StageTitle);
    b.field("SecondHint", SecondHint);
    b.required("bonus2Imgages", bonus2Imgages);
    b.required("bonus3Images", bonus3Images);
    for (int i = 1; i <= kFrogs; ++i)
        b.handler("On" + std::to_string(i) + "Click", [this, i] { OnClick_X(i); });
}

void Bonus2Script::start() {
    // reveal() uses the outcomes 0 to 4 as indexes into these lists, so any other size stops the
    // screen before it starts.
    if (bonus2Imgages.size() != kOutcomes || bonus3Images.size() != kOutcomes) {
        runtime().log().error("Bonus2Script needs five pictures in bonus2Imgages and bonus3Images");
        setEnabled(false);
        return;
    }
    // The table must be found before slot() is used below to choose the stage and its music.
    if (!findTable()) return;
    // A game reopened when the table starts may already be on the second frog stage.
    const bool second = slot().getState() == SlotState::BONUS3;
    startFrame(second ? &core::GameManager::PlayBonus3BG : &core::GameManager::PlayBonus2BG);
    if (SecondHint) SecondHint->setActive(false);
    if (second) {
        BGImageFor3->picture = Bonus3BGSprite;
        showSecondStage();
    }
    picturesShownLater(
        [this](const std::vector<platform::Picture>& later, const platform::Object& on) {
            runtime().preparePictures(later, on);
        });
    startSequence(StartAnimations());
    flag = 1;
}

void Bonus2Script::picturesShownLater(const platform::PictureSink& sink) const {
    if (BGImageFor3) sink({Bonus3BGSprite}, BGImageFor3->object());
    // Frog 1 stands for all five here: its reveal image is the object the outcome pictures are
    // prepared for.
    if (platform::Image* image = revealImage(1)) {
        sink(bonus2Imgages, image->object());
        sink(bonus3Images, image->object());
    }
}

platform::Object* Bonus2Script::frog(int n) const {
    std::string why;
    platform::Object* found = object().findPath("Panel/" + std::to_string(n), &why);
    if (!found) runtime().log().error("Bonus2Script: " + why);
    return found;
}

platform::Image* Bonus2Script::revealImage(int n) const {
    platform::Object* f = frog(n);
    platform::Object* first = f && f->childCount() > 0 ? f->child(std::size_t(0)) : nullptr;
    return first ? first->get<platform::Image>() : nullptr;
}

void Bonus2Script::setAnimatorBool(platform::Object* o, const char* name, bool value) {
    // A null object or one without an Animator is passed over, so callers can hand in the result
    // of frog() unchecked.
    if (auto* animator = o ? o->get<platform::Animator>() : nullptr) animator->setBool(name, value);
}

void Bonus2Script::OnClick_X(int i) {
    if (gameOver || !app_->picksOffered()) return;
    const int k = i - 1;
    Slot& engine = slot();
    // b records the stage the pick was made in. It cannot be read from the engine later: a pond
    // pick that leads to the lagoon leaves the state at BONUS3, yet its outcomes must be shown
    // with bonus2Imgages.
    bool b = false;
    // A pick the game could not save did not happen: no frog moves.
    if (engine.getState() == SlotState::BONUS2) {
        if (engine.bonus2Pick(uint32_t(k)) == Slot::kNotSaved) return;
    } else if (engine.getState() == SlotState::BONUS3) {
        if (engine.bonus3Pick(uint32_t(k)) == Slot::kNotSaved) return;
        BGImageFor3->picture = Bonus3BGSprite;
        b = true;
    }
    app_->PlayFrogClick();
    hideHints();  // picked: "pick a frog" no longer applies
    startSequence(EndBonuss(k, b));
    // This is the state after the pick: if another pick is due, the frogs are woken again,
    // otherwise the game ends.
    if (engine.getState() == SlotState::BONUS2 || engine.getState() == SlotState::BONUS3)
        startSequence(StartAnimations());
    else
        endGame(gameOver, false);  // the sum comes with the reveal
}

platform::Sequence Bonus2Script::StartAnimations() {
    for (int n = 1; n <= kFrogs; ++n) {
        // The waits add up, so the frogs wake in order and the last one between 0.5 and 2.5
        // seconds after the start.
        co_await platform::wait(runtime().random().range(0.1f, 0.5f));
        setAnimatorBool(frog(n), "animate", true);
    }
}

void Bonus2Script::reveal(int n, bool b) {
    const std::vector<platform::Picture>& set = b ? bonus3Images : bonus2Imgages;
    platform::Image* image = revealImage(n);
    if (!image) return;
    const int32_t v = board()[std::size_t(n - 1)];
    // An outcome outside 0 to 4 leaves the picture as it was, but the image is still switched on
    // below.
    if (v >= 0 && v < int32_t(kOutcomes)) image->picture = set[std::size_t(v)];
    image->setEnabled(true);
}

platform::Sequence Bonus2Script::EndBonuss(int k, bool b) {
    // The frog is held by reference across the waits and looked up again with get() each time it
    // is needed.
    platform::ObjectRef picked;
    if (platform::Object* f = frog(k + 1)) picked = f->ref();
    setAnimatorBool(picked.get(), "goup", true);
    co_await platform::wait(1.0f);
    reveal(k + 1, b);
    co_await platform::wait(1.0f);
    // The picked frog has been open for a second by now; this pass opens the others and repeats it
    // harmlessly.
    for (int n = 1; n <= kFrogs; ++n)
        reveal(n, b);
    UpdateText();
    app_->stopCoinSound();
    // In any state but BONUS3 no stage follows, so the sequence stops at the sum and leaves the
    // closing to tick().
    if (slot().getState() != SlotState::BONUS3) {
        showSum();
        co_return;
    }
    app_->StopBonusSound();
    app_->PlayBonus3BG();
    co_await platform::wait(2.0f);
    BGImageFor3->picture = Bonus3BGSprite;
    showSecondStage();
    // The lagoon reuses these images, so the pond's outcomes are hidden and the picked frog is
    // brought down again before the next reveal. This comes about four seconds after the click.
    for (int n = 1; n <= kFrogs; ++n)
        if (platform::Image* image = revealImage(n)) image->setEnabled(false);
    setAnimatorBool(picked.get(), "goup", false);
}

void Bonus2Script::showSecondStage() {
    if (StageTitle)
        StageTitle->text =
            core::translatedText("THE LAGOON|A LAGOA", runtime().device().isPortuguese());
    if (PrizeText) PrizeText->object().setActive(false);
    if (SecondHint) SecondHint->setActive(true);
}

void Bonus2Script::hideHints() {
    if (PrizeText) PrizeText->object().setActive(false);
    if (SecondHint) SecondHint->setActive(false);
}

void Bonus2Script::tick(float) {
    if (!closesNow(gameOver, flag, 1)) return;
    app_->stopCoinSound();
    app_->StopBonusSound();
    tableHost_->EndBonus();
}

}  // namespace selva::bonus
