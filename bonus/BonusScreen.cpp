#include "bonus/BonusScreen.h"

#include <string>

#include "core/GameManager.h"
#include "core/Lookup.h"
#include "core/Texts.h"
#include "engine/Slot.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Runtime.h"

namespace selva::bonus {

void BonusScreen::bindFrame(platform::Binder& b) {
    b.required("BonusText", BonusText);
    b.required("PrizeText", PrizeText);
    b.required("CreditPlate", CreditPlate);
    b.required("ContinueHint", ContinueHint);
    b.field("Multiplier", Multiplier);
    b.field("Total", Total);
}

uint32_t BonusScreen::pickMultiplier() const {
    return slot().getBonusMultiplier() * slot().getBet();
}

BonusScreen::Sum BonusScreen::sum() const {
    const uint32_t times = std::max(1u, pickMultiplier()), prize = slot().getBonusPrize();
    return {prize / times, times, prize};
}

bool BonusScreen::findTable() {
    if (app_ && tableHost_) return true;
    app_ = core::findGameManager(*this);
    tableHost_ = core::findTableHost(*this);
    if (app_ && tableHost_) return true;
    setEnabled(false);
    return false;
}

bool BonusScreen::startFrame(Music music) {
    if (!findTable()) return false;
    ContinueHint->setActive(false);
    if (Total) Total->object().setActive(false);
    if (Multiplier)
        Multiplier->text = picksMultiplied() ? "×" + std::to_string(pickMultiplier()) : "";
    // The pictures its picks and parameters bring are drawn ready now, not mid-animation.
    runtime().preparePictures(object());
    (app_->*music)();
    // Written only here: the credit at the moment the bonus began. A game reopened after a
    // restart has paid some of its prize already (a spin clears it, so a new game has paid 0):
    // the plate reads as it did when the game first opened.
    CreditPlate->text = std::to_string(int64_t(slot().getCredit()) - slot().getBonusPrize());
    return true;
}

void BonusScreen::UpdateText() {
    BonusText->text = std::to_string(slot().getBonusPrize());
}

const platform::Picture* BonusScreen::face(const std::vector<platform::Picture>& faces, int32_t n) {
    return n >= 1 && std::size_t(n) <= faces.size() ? &faces[std::size_t(n - 1)] : nullptr;
}

platform::Sequence BonusScreen::untilPicksOffered() {
    const auto offered = [this] { return app_->picksOffered(); };
    co_await platform::waitUntil(offered, 0.5f);
}

void BonusScreen::endGame(bool& gameOverFlag, bool sumNow) {
    if (!gameOverFlag) gameOverFrame_ = runtime().frameCount();
    gameOverFlag = true;
    ContinueHint->setActive(true);
    // The hint to play no longer applies.
    if (PrizeText) PrizeText->object().setActive(false);
    if (sumNow) showSum();
}

void BonusScreen::showSum() {
    if (!Total) return;
    const Sum s = sum();
    std::string text =
        core::translatedText("BONUS WIN |PRÊMIO DO BÔNUS ", runtime().device().isPortuguese());
    if (s.times > 1 && s.prize != 0)
        text += std::to_string(s.base) + " × " + std::to_string(s.times) + " = ";
    Total->text = text + std::to_string(s.prize);
    Total->object().setActive(true);
}

bool BonusScreen::closingPress(bool gameOverFlag) const {
    const platform::Input& input = runtime().input();
    return gameOverFlag && (input.pointerPressed() || input.confirmPressed()) &&
           runtime().frameCount() > gameOverFrame_;
}

bool BonusScreen::closesNow(bool gameOverFlag, int32_t& closeGuard, int32_t open) const {
    if (closeGuard != open || !closingPress(gameOverFlag)) return false;
    closeGuard = 5;
    return true;
}

}  // namespace selva::bonus
