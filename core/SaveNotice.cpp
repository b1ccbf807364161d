/*
 * Mirrors the application object's save state onto a panel: start() looks up the parts once, and
 * tick() then sets the text and visibility from the current state. If a part is missing, tick()
 * does nothing.
 */
#include "core/SaveNotice.h"

#include "core/GameManager.h"
#include "core/Lookup.h"
#include "platform/Device.h"
#include "platform/Log.h"

namespace selva::core {

void SaveNotice::start() {
    app_ = findGameManager(*this);
    panel = object().child("Panel");
    platform::Object* line = panel ? panel->child("Text") : nullptr;
    text = line ? line->get<platform::Label>() : nullptr;
    if (!panel || !text)
        runtime().log().error("the save notice needs a \"Panel\" with a Label \"Text\"");
    // Applies the state at once, so the panel does not keep the layout's visibility until the next
    // tick.
    tick(0);
}

void SaveNotice::tick(float) {
    if (!app_ || !panel || !text) return;
    const bool failing = app_->savesFailing();
    if (failing) text->text = app_->saveFailureText(runtime().device().isPortuguese());
    panel->setActive(failing);
}

}  // namespace selva::core
