/*
 * Turns clicks on the suns into engine picks and shows what the engine drew. The engine's state
 * decides the flow: while it stays BONUS1 the player may go on, and once a pick moves it on,
 * EndBonuss() fades the unpicked suns and ends the game. tick() then waits for closesNow() before
 * it hands control back to the table. The board holds one value per sun: above 0 paid, 0 not
 * picked, below 0 the bad sun.
 */
#include "bonus/Bonus1Script.h"

#include <charconv>
#include <string>

#include "platform/Log.h"

namespace selva::bonus {

namespace {
constexpr int kSuns = 12;
}

void Bonus1Script::bind(platform::Binder& b) {
    bindFrame(b);
    // k is captured by value, because the handlers run long after this loop has ended.
    for (int k = 1; k <= kSuns; ++k)
        b.handler("On" + std::to_string(k) + "Click", [this, k] { OnSunClick(k); });
    b.handler("OnAnySunClick", &Bonus1Script::OnAnySunClick);
}

void Bonus1Script::start() {
    if (!startFrame(&core::GameManager::PlayBonus1BG)) return;
    UpdateText();
    showPaidSuns();
}

platform::Object* Bonus1Script::sun(int n) const {
    std::string why;
    platform::Object* found = object().findPath("Panel/" + std::to_string(n), &why);
    if (!found) runtime().log().error("Bonus1Script: " + why);
    return found;
}

// A bonus reopened when the table starts shows the suns the engine has already paid.
void Bonus1Script::showPaidSuns() {
    for (int n = 1; n <= kSuns; ++n) {
        const int32_t value = board()[std::size_t(n - 1)];
        // Skips both the unpicked suns and a bad one, so what is reopened here gets a number and
        // the good animation only for a paid value.
        if (value <= 0) continue;
        if (platform::Object* s = sun(n)) {
            showValue(*s, value);
            if (auto* animator = s->get<platform::Animator>()) animator->setBool("good", true);
        }
    }
}

void Bonus1Script::showValue(platform::Object& s, int32_t value) {
    const std::string text = std::to_string(value);
    if (text.find('-') != std::string::npos) return;  // the bad sun shows no number
    // The number's label sits on the sun's first child; a sun without one simply shows no number.
    platform::Object* first = s.childCount() > 0 ? s.child(std::size_t(0)) : nullptr;
    if (auto* label = first ? first->get<platform::Label>() : nullptr) label->text = text;
}

void Bonus1Script::OnSunClick(int k) {
    if (!app_->picksOffered()) return;
    Slot& engine = slot();
    if (engine.getState() == SlotState::BONUS1) {
        // A pick the game could not save did not happen: the sun stays closed.
        if (engine.bonus1Pick(uint32_t(k - 1)) == Slot::kNotSaved) return;
        app_->PlayGoodSun();
        UpdateText();
    }
    // The state is read again because the pick above may have ended the bonus; both blocks can run
    // for one click.
    if (engine.getState() != SlotState::BONUS1) {
        app_->PlayBadSun();
        startSequence(EndBonuss());
    }
}

void Bonus1Script::OnAnySunClick() {
    if (gameover || !app_->picksOffered()) return;
    platform::Object* clicked = runtime().currentSelected();
    if (!clicked) return;
    const std::string& name = clicked->name();
    int n = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be a number from 1 to 12, since n - 1 indexes the board. The check on
    // end is needed because from_chars accepts the leading digits of "12a" without an error.
    if (error != std::errc{} || end != name.data() + name.size() || n < 1 || n > kSuns) return;
    Slot& engine = slot();
    if (engine.getState() == SlotState::BONUS1) {
        if (engine.bonus1Pick(uint32_t(n - 1)) == Slot::kNotSaved) return;
        UpdateText();
        showValue(*clicked, board()[std::size_t(n - 1)]);
    }
    auto* animator = clicked->get<platform::Animator>();
    if (engine.getState() == SlotState::BONUS1) {
        if (animator) animator->setBool("good", true);
    } else {
        if (animator) animator->setBool("bad", true);
        // Puts the closing guard at its open value, the one tick() passes to closesNow().
        p = 1;
        startSequence(EndBonuss());
    }
}

platform::Sequence Bonus1Script::EndBonuss() {
    // The suns left unpicked fade: their values were never drawn, so there is nothing to show.
    if (!gameover)
        for (int n = 1; n <= kSuns; ++n)
            if (board()[std::size_t(n - 1)] == 0)
                if (platform::Object* s = sun(n))
                    if (auto* image = s->get<platform::Image>()) image->setOpacity(0.4f);
    endGame(gameover);
    // Nothing in this body waits, so this statement is what makes it a coroutine that
    // startSequence() can run.
    co_return;
}

void Bonus1Script::tick(float) {
    if (!closesNow(gameover, p, 1)) return;
    app_->StopBonusSound();
    tableHost_->EndBonus();
}

}  // namespace selva::bonus
