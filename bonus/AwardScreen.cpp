/*
 * Runs an award as one sequence begun in start(), which switches the component off if the
 * application or the table is missing. The sequence counts the prize down in BonusText while the
 * table's credit rises by the same steps, and calls the table's EndBonus() last, once the coins
 * and the music are stopped.
 */
#include "bonus/AwardScreen.h"

#include "core/Lookup.h"

namespace selva::bonus {

uint32_t awardStep(uint32_t remaining, uint32_t largeStep) {
    // largeStep must lie between 1 and 1001: remaining is at least 1001 here, so the caller's
    // unsigned subtraction cannot wrap. With a step of 100, 1050 goes to 950, then by twenties to
    // 10, then by ones.
    if (remaining > 1000) return largeStep;
    if (remaining >= 30) return 20;
    return 1;
}

namespace {
void setNumber(platform::Label& label, uint32_t value) {
    label.text = std::to_string(value);
}
}  // namespace

void AwardScreen::bind(platform::Binder& b) {
    b.required("BonusText", BonusText);
    b.required("PrizeText", PrizeText);
    b.field("CreditPlate", CreditPlate);
}

void AwardScreen::start() {
    app_ = core::findGameManager(*this);
    tableHost_ = core::findTableHost(*this);
    if (!app_ || !tableHost_) {
        setEnabled(false);
        return;
    }
    app_->PlayBonus6BG();
    CreditPlate = &tableHost_->creditPlate();
    UpdateText();
    startSequence(EndBonuss());
}

void AwardScreen::UpdateText() {
    setNumber(*BonusText, slot().getBonusPrize());
}

platform::Sequence AwardScreen::EndBonuss() {
    UpdateText();
    co_await platform::wait(0.5f);
    app_->startCoinSound();
    uint32_t remaining = prize();
    announce(remaining);
    int64_t credit = tableHost_->shownCredit();  // the number beside CreditPlate, not its text
    while (remaining > 0) {
        const uint32_t step = awardStep(remaining, largeStep_);
        remaining -= step;
        credit += step;
        setNumber(*BonusText, remaining);
        tableHost_->showCredit(credit);
        co_await platform::wait(0.01f);
    }
    app_->stopCoinSound();
    co_await platform::wait(1.0f);
    app_->StopBonusSound();
    tableHost_->EndBonus();
}

}  // namespace selva::bonus
