#include "bonus/Bonus5Script.h"

#include "platform/Log.h"

namespace selva::bonus {

namespace {
constexpr std::size_t kFaces = 24;
}

void Bonus5Script::bind(platform::Binder& b) {
    bindFrame(b);
    b.required("RouletteFaces", RouletteFaces);
}

platform::Object* Bonus5Script::wheel() const {
    std::string why;
    platform::Object* found = object().findPath("[0]/[0]", &why);
    if (!found) runtime().log().error("Bonus5Script found no wheel: " + why);
    return found;
}

void Bonus5Script::start() {
    platform::Object* w = wheel();
    if (RouletteFaces.size() != kFaces || !w || !w->get<platform::Animator>() ||
        !w->get<platform::SpriteRenderer>()) {
        runtime().log().error(
            "Bonus5Script needs 24 RouletteFaces and a wheel with an Animator and a "
            "SpriteRenderer");
        setEnabled(false);
        return;
    }
    if (!startFrame(&core::GameManager::PlayBonus5BG)) return;
    UpdateText();
    startSequence(EndBonuss());
}

platform::Sequence Bonus5Script::EndBonuss() {
    // A turn the game could not save did not happen: the wheel turns on until saves work.
    co_await untilPicksOffered();
    while (slot().bonus5Pick() == Slot::kNotSaved) {
        co_await platform::wait(0.5f);  // the game's retry of the save comes first
        co_await untilPicksOffered();
    }
    const platform::Picture* rest = face(RouletteFaces, board()[1]);
    // The face it rests on is drawn ready while it turns.
    if (rest) runtime().preparePictures({*rest}, *wheel());
    co_await platform::wait(2.0f);
    platform::Object* w = wheel();
    w->get<platform::Animator>()->setEnabled(false);
    if (rest) w->get<platform::SpriteRenderer>()->sprite = *rest;
    app_->StopBonusSound();
    UpdateText();
    endGame(gameover);
    co_await platform::wait(1.0f);
}

void Bonus5Script::picturesShownLater(const platform::PictureSink& sink) const {
    // Any face may be the one it rests on.
    if (const platform::Object* w = object().findPath("[0]/[0]")) sink(RouletteFaces, *w);
}

BonusScreen::Sum Bonus5Script::sum() const {
    return {uint32_t(board()[0]), uint32_t(board()[1]), slot().getBonusPrize()};
}

void Bonus5Script::tick(float) {
    if (closesNow(gameover, flag, 0)) tableHost_->EndBonus();
}

}  // namespace selva::bonus
