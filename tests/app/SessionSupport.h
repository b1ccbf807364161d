#pragma once
// What the tests of whole game sessions share: the game's own assets, SDL's dummy devices, and
// running frames until a screen shows.

#include <stdlib.h>

#include <string>

#include "app/Game.h"
#include "platform/Runtime.h"

namespace selva::app {

// A session started after this finds the assets in the source tree and opens its window and
// its sound device on SDL's dummy drivers, never on a real display or speaker.
inline void useSourceAssetsAndDummyDevices() {
    ::setenv("SELVA_ASSETS", SELVA_ASSETS_DIR, 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Runs frames, at most 600, until `screen` shows; the game time then, or -1 if it never did.
inline double runUntilScreen(GameSession& session, const std::string& screen) {
    for (int frame = 0; frame < 600; ++frame) {
        session.frame();
        if (session.runtime().screenName() == screen) return session.runtime().time();
    }
    return -1;
}

}  // namespace selva::app
