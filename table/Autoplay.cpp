/*
 * Plays a chosen number of spins by calling the table's own bet handler from tick(). begin() arms
 * it; tick() then waits until a spin has been presented, judges it with autoplayAfterSpin(), asks
 * autoplayBeforeSpin() whether to go on and starts the next; stop() ends it and restores the
 * caption. The table's fastForward is the shared signal: non-zero while a spin is being shown,
 * zero when the next may start. The limits live in choice_, which the panel's handlers change and
 * showChoices() displays.
 */
#include "table/Autoplay.h"

#include <fmt/format.h>

#include "core/GameManager.h"
#include "core/Lookup.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Runtime.h"
#include "table/Manager.h"
#include "table/QuickSpin.h"
#include "table/gManager.h"

namespace selva::table {

const char* autoplayStopName(AutoplayStop stop) {
    switch (stop) {
        case AutoplayStop::None:
            return "none";
        case AutoplayStop::Finished:
            return "finished";
        case AutoplayStop::Press:
            return "a press";
        case AutoplayStop::Bonus:
            return "a bonus or an award";
        case AutoplayStop::BigWin:
            return "a win above the limit";
        case AutoplayStop::LowCredit:
            return "the credit below the limit";
        case AutoplayStop::Refused:
            return "a refused spin";
        case AutoplayStop::SavesFailing:
            return "failing saves";
    }
    return "?";
}

AutoplayStop autoplayBeforeSpin(const AutoplayChoice& choice, int32_t remaining, bool savesFailing,
                                uint32_t credit) {
    // The order decides which reason is reported: with no spins left, failing saves or low credit
    // are not mentioned.
    if (remaining <= 0) return AutoplayStop::Finished;
    if (savesFailing) return AutoplayStop::SavesFailing;
    // A limit of 0 is off. The test is strict, so with a limit of 500 a credit of 500 still spins
    // and 499 stops.
    if (choice.creditBelow != 0 && credit < choice.creditBelow) return AutoplayStop::LowCredit;
    return AutoplayStop::None;
}

AutoplayStop autoplayAfterSpin(const AutoplayChoice& choice, bool hadBonusOrAward, uint32_t win) {
    if (hadBonusOrAward && !choice.resumeAfterBonus) return AutoplayStop::Bonus;
    // Equal to the limit is not above it: with 1000, a win of 1000 goes on and 1001 stops.
    if (choice.winAbove != 0 && win > choice.winAbove) return AutoplayStop::BigWin;
    return AutoplayStop::None;
}

void Autoplay::bind(platform::Binder& b) {
    b.required("panel", panel);
    b.required("spinCaption", spinCaption);
    b.field("winValue", winValue);
    b.field("creditValue", creditValue);
    b.field("bonusValue", bonusValue);
    b.field("quickValue", quickValue);
    b.handler("OnAutoClick", &Autoplay::OnAutoClick);
    b.handler("OnCloseClick", &Autoplay::OnCloseClick);
    b.handler("OnWinLimitClick", &Autoplay::OnWinLimitClick);
    b.handler("OnCreditLimitClick", &Autoplay::OnCreditLimitClick);
    b.handler("OnBonusClick", &Autoplay::OnBonusClick);
    b.handler("OnQuickClick", &Autoplay::OnQuickClick);
    b.handler("OnCount10", &Autoplay::OnCount10);
    b.handler("OnCount25", &Autoplay::OnCount25);
    b.handler("OnCount50", &Autoplay::OnCount50);
    b.handler("OnCount100", &Autoplay::OnCount100);
}

void Autoplay::start() {
    if (platform::Object* p = panel.get()) p->setActive(false);
    showChoices();
}

gManager* Autoplay::table() const {
    platform::Object* manager = runtime().find("Manager");
    return manager ? manager->get<gManager>() : nullptr;
}

bool Autoplay::overlayOpen(const gManager& t) const {
    return t.awardingSena || t.awardingJackpot || t.awardingBonus;
}

std::string Autoplay::text(const char* english, const char* portuguese) const {
    return runtime().device().isPortuguese() ? portuguese : english;
}

void Autoplay::showChoices() {
    const auto amount = [this](uint32_t limit) {
        return limit == 0 ? text("NO LIMIT", "SEM LIMITE") : std::to_string(limit);
    };
    if (winValue) winValue->text = amount(choice_.winAbove);
    if (creditValue) creditValue->text = amount(choice_.creditBelow);
    if (bonusValue)
        bonusValue->text = choice_.resumeAfterBonus ? text("GO ON AFTER", "CONTINUAR DEPOIS")
                                                    : text("STOP", "PARAR");
    if (quickValue)
        quickValue->text =
            runtime().preferences().quickSpin ? text("ON", "LIGADO") : text("OFF", "DESLIGADO");
}

void Autoplay::showRemaining() {
    if (!spinCaption) return;
    spinCaption->text = fmt::format("{}\n{}", text("STOP", "PARAR"), remaining_);
}

void Autoplay::OnAutoClick() {
    gManager* t = table();
    if (running_ || !t || t->fastForward != 0) return;  // a press while it runs stops it (tick)
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    showChoices();
    if (platform::Object* p = panel.get()) p->setActive(true);
}

void Autoplay::OnCloseClick() {
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    if (platform::Object* p = panel.get()) p->setActive(false);
}

namespace {
template <std::size_t N>
uint32_t next(const std::array<uint32_t, N>& values, std::size_t& index) {
    // Moves on before reading and wraps round: with four values, index 3 goes to 0.
    index = (index + 1) % N;
    return values[index];
}
}  // namespace

void Autoplay::OnWinLimitClick() {
    choice_.winAbove = next(kAutoplayWinLimits, winIndex_);
    showChoices();
}

void Autoplay::OnCreditLimitClick() {
    choice_.creditBelow = next(kAutoplayCreditLimits, creditIndex_);
    showChoices();
}

void Autoplay::OnBonusClick() {
    choice_.resumeAfterBonus = !choice_.resumeAfterBonus;
    showChoices();
}

void Autoplay::OnQuickClick() {
    platform::Object* manager = runtime().find("QuickSpin");
    if (QuickSpin* quick = manager ? manager->get<QuickSpin>() : nullptr) quick->Toggle();
    showChoices();
}

void Autoplay::begin(int32_t spins) {
    if (platform::Object* p = panel.get()) p->setActive(false);
    gManager* t = table();
    // Checked again here, as the table may have changed since OnAutoClick() opened the panel.
    if (!t || t->fastForward != 0 || spins <= 0) return;
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    choice_.spins = spins;
    running_ = true;
    remaining_ = spins;
    spinning_ = false;
    sawOverlay_ = false;
    // The press that chose the count may still be visible to the next tick, which would take it as
    // a wish to stop.
    ignoreInput_ = true;
    lastStop_ = AutoplayStop::None;
    // Kept before showRemaining() overwrites the caption, so stop() can put it back.
    if (spinCaption) caption_ = spinCaption->text;
    runtime().log().info(fmt::format("Autoplay: {} spins", spins));
    showRemaining();
}

void Autoplay::stop(AutoplayStop why) {
    // A repeated call does nothing, so lastStop_ keeps the first reason.
    if (!running_) return;
    running_ = false;
    spinning_ = false;
    remaining_ = 0;
    lastStop_ = why;
    if (spinCaption) spinCaption->text = caption_;
    runtime().log().info(std::string("Autoplay stops: ") + autoplayStopName(why));
}

void Autoplay::tick(float) {
    gManager* t = table();
    if (!running_ || !t) {
        // Kept up to date while idle too, so the first running tick knows whether an overlay was
        // open just before it.
        overlayBefore_ = t && overlayOpen(*t);
        return;
    }
    const bool overlay = overlayOpen(*t);
    // Presses that play a bonus or close an award belong to it, also in the frame it closes in.
    const platform::Input& input = runtime().input();
    const bool pressed = input.pointerPressed() || input.confirmPressed() || input.anyKeyPressed();
    const bool ownPress = ignoreInput_ || overlay || overlayBefore_;
    ignoreInput_ = false;
    overlayBefore_ = overlay;
    if (pressed && !ownPress) {
        stop(AutoplayStop::Press);
        return;
    }
    if (spinning_ && overlay) {
        // Remembered because the overlay may be closed again by the time the spin is settled
        // below. Unless play resumes after a bonus, the stop comes as soon as it opens.
        sawOverlay_ = true;
        if (!choice_.resumeAfterBonus) {
            stop(AutoplayStop::Bonus);
            return;
        }
    }
    if (t->fastForward != 0) return;  // its spin is still being presented

    Slot& slot = *runtime().find("Manager")->get<Manager>()->slot;
    core::GameManager* app = core::findGameManager(*this);
    if (spinning_) {
        // fastForward is 0 again, so the spin begun on an earlier tick is over and is settled
        // once.
        spinning_ = false;
        // The bonus, sena and jackpot prizes count towards the win limit along with the slot
        // prize.
        const uint32_t win = slot.getSlotPrize() + slot.getBonusPrize() + slot.getSenaPrize() +
                             slot.getJackpot1Prize() + slot.getJackpot2Prize();
        if (const AutoplayStop why = autoplayAfterSpin(choice_, sawOverlay_, win);
            why != AutoplayStop::None) {
            stop(why);
            return;
        }
        sawOverlay_ = false;
    }
    // The last spin passes here too: with remaining_ at 0 it is judged above first, then this
    // returns Finished. Without a GameManager the saves count as not failing.
    const AutoplayStop why =
        autoplayBeforeSpin(choice_, remaining_, app && app->savesFailing(), slot.getCredit());
    if (why != AutoplayStop::None) {
        stop(why);
        return;
    }
    // The spin control's own handler: the same spin, trace and save as a press.
    t->OnBetClick();
    // An accepted bet leaves fastForward non-zero at once; still zero means that no spin started,
    // and going on would try again each tick.
    if (t->fastForward == 0) {
        stop(AutoplayStop::Refused);
        return;
    }
    spinning_ = true;
    // Counted when the spin starts: of 10 spins, the caption shows 9 while the first one turns.
    --remaining_;
    showRemaining();
}

}  // namespace selva::table
