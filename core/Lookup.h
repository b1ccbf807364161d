#pragma once
// How a screen finds what lives beside it: the application object on "m", and, from an
// overlay, the table on "Manager". Both log what was missing and who asked.

#include "core/GameManager.h"
#include "core/TableHost.h"
#include "platform/Runtime.h"

namespace selva::core {

// The scene object names every screen relies on.
inline constexpr const char* kApplicationObject = "m";
inline constexpr const char* kTableObject = "Manager";

GameManager* findGameManager(const platform::Component& asking);
GameManager* findGameManager(platform::Runtime& runtime);
TableHost* findTableHost(const platform::Component& asking);

// What every menu and back button does: the button click (when the application object is
// there to play it), then the switch to `screen` at the end of the frame.
void goToScreen(platform::Runtime& runtime, GameManager* gm, const char* screen);

// Registers the application object, so the first screen's "m" can carry it, and the save
// notice any screen can show.
void registerCoreComponents(platform::Runtime& runtime, const GameConfig& config);

}  // namespace selva::core
