/*
 * Switches the quick spin preference and tells a long press on the spin control from a short one.
 * tick times the press and, once it has lasted kHoldSeconds, calls Toggle, which stores the
 * choice, updates the marker and starts the notice. switched_ then stays set until the release,
 * where the spin control's click handler must read it through takeLongPress before the next tick
 * clears it.
 */
#include "table/QuickSpin.h"

#include "core/GameManager.h"
#include "core/Lookup.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Preferences.h"
#include "platform/Runtime.h"

namespace selva::table {

void QuickSpin::bind(platform::Binder& b) {
    b.required("spinButton", spinButton);
    b.field("marker", marker);
    b.field("notice", notice);
    b.handler("Toggle", &QuickSpin::Toggle);
}

void QuickSpin::start() {
    showMarker();
}

bool QuickSpin::on() const {
    return runtime().preferences().quickSpin;
}

void QuickSpin::set(bool on) {
    // The change is made on a copy of the whole set, so the other preferences go back with the
    // values they had.
    platform::Preferences p = runtime().preferences();
    p.quickSpin = on;
    runtime().changePreferences(p);
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    showMarker();
    // An older notice still waiting would hide the new text early: with a second change 1.0 s
    // after the first, it would vanish after 0.5 s.
    if (noticing_) stopSequence(noticing_);
    noticing_ = startSequence(showNotice());
}

void QuickSpin::showMarker() {
    if (platform::Object* m = marker.get()) m->setActive(on());
}

platform::Sequence QuickSpin::showNotice() {
    if (!notice) co_return;
    const bool portuguese = runtime().device().isPortuguese();
    notice->text = on() ? (portuguese ? "GIRO RÁPIDO LIGADO" : "QUICK SPIN ON")
                        : (portuguese ? "GIRO RÁPIDO DESLIGADO" : "QUICK SPIN OFF");
    notice->object().setActive(true);
    co_await platform::wait(kNoticeSeconds);
    notice->object().setActive(false);
}

void QuickSpin::tick(float dt) {
    const platform::Input& input = runtime().input();
    platform::Object* button = spinButton.get();
    if (input.pointerPressed() && button && button->activeInHierarchy()) {
        const platform::Vec2 at = input.pointerPosition();
        // Only the place where the press began is tested; a pointer that slides off the button
        // later still counts as holding.
        holding_ = runtime().designRect(*button).contains(at.x, at.y);
        held_ = 0.0f;
        switched_ = false;
        return;
    }
    if (!input.pointerHeld()) {
        // The release has been handled by now (clicks come before ticks): forget the press.
        holding_ = false;
        switched_ = false;
        return;
    }
    // Once switched_ is set the timer stops, so one press toggles once however long it lasts.
    if (!holding_ || switched_) return;
    held_ += dt;
    if (held_ >= kHoldSeconds) {
        switched_ = true;
        Toggle();
    }
}

bool QuickSpin::takeLongPress() {
    // Reading also clears the flag, so a second call for the same press returns false.
    const bool was = switched_;
    switched_ = false;
    holding_ = false;
    return was;
}

}  // namespace selva::table
