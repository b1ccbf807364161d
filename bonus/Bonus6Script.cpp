/*
 * Runs the bonus as a single throw. start checks the faces and the table before reading the slot;
 * a click has the engine make and save the pick, then starts EndBonuss, which drops the die, puts
 * the drawn face on it and ends the game. Ending sets gameover, which is what lets tick hand the
 * screen back to the table at the next press.
 */
#include "bonus/Bonus6Script.h"

#include <string>

#include "platform/Log.h"

namespace selva::bonus {

namespace {
constexpr std::size_t kFaces = 6;
}

void Bonus6Script::bind(platform::Binder& b) {
    bindFrame(b);
    b.required("faces", faces);
    b.handler("OnDiceClick", &Bonus6Script::OnDiceClick);
}

void Bonus6Script::start() {
    if (faces.size() != kFaces) {
        runtime().log().error("Bonus6Script needs six faces");
        setEnabled(false);
        return;
    }
    // slot() goes through tableHost_, which may be null unless startFrame returned true, so the
    // slot must not be read before this.
    if (!startFrame(&core::GameManager::PlayBonus6BG)) return;
    BonusText->text = std::to_string(slot().getSlotPrize());
    UpdateText();
}

void Bonus6Script::UpdateText() {
    BonusText->text = std::to_string(slot().getSlotPrize());
}

void Bonus6Script::OnDiceClick() {
    if (gameover || chosed || !app_->picksOffered()) return;
    if (slot().getState() == SlotState::BONUS6) {
        // A throw the game could not save did not happen: the dice wait for the next press.
        if (slot().bonus6Pick() == Slot::kNotSaved) return;
        // Set only once the pick is saved; from here the guard above ignores further clicks while
        // the die falls.
        chosed = true;
        if (PrizeText) PrizeText->object().setActive(false);  // thrown: "tap the die" is done
    }
    platform::Object* die = runtime().currentSelected();
    startSequence(EndBonuss(die ? die->ref() : platform::ObjectRef{}));
}

platform::Sequence Bonus6Script::EndBonuss(platform::ObjectRef p) {
    if (!p) co_return;
    platform::Object* face = p->childCount() > 1 ? p->child(std::size_t(1)) : nullptr;
    // A board value of 4 gives faces[3]; one outside 1 to 6 gives null, and no landing picture is
    // set.
    const platform::Picture* landing = BonusScreen::face(faces, board()[0]);
    if (face && chosed) {
        // The face it lands on is drawn ready while it falls.
        if (landing) runtime().preparePictures({*landing}, *face);
        if (auto* tumble = face->get<platform::Animator>()) tumble->setBool("roll", true);
        if (auto* knock = face->get<platform::AudioSource>()) knock->play();
    }
    // Under an unscaled parent, 5 units at 0.08 a step take 63 steps (62.5 rounded up), with a
    // wait after each.
    const float s = p->position().y - 5.0f;
    while (p->position().y > s) {
        p->localPosition.y -= 0.08f;
        co_await platform::wait(0.01f);
    }
    if (face) {
        if (auto* tumble = face->get<platform::Animator>()) tumble->setEnabled(false);
        auto* sprite = face->get<platform::SpriteRenderer>();
        if (sprite && landing) sprite->sprite = *landing;
    }
    UpdateText();
    BonusText->text = std::to_string(slot().getBonusPrize() + slot().getSlotPrize());
    co_await platform::wait(1.0f);
    app_->StopBonusSound();
    endGame(gameover);
}

void Bonus6Script::picturesShownLater(const platform::PictureSink& sink) const {
    // Any face may be the one it lands on.
    const platform::Object* die = object().findPath("Die");
    if (die && die->childCount() > 1) sink(faces, *die->child(std::size_t(1)));
}

// A slot prize of 90 and face 3 give 90, 3 and 270.
BonusScreen::Sum Bonus6Script::sum() const {
    const uint32_t face = uint32_t(board()[0]);
    return {slot().getSlotPrize(), face, slot().getSlotPrize() * face};
}

void Bonus6Script::tick(float) {
    if (closesNow(gameover, flag, 0)) tableHost_->EndBonus();
}

}  // namespace selva::bonus
