#pragma once
// How a screen finds what lives beside it: the application object on "m", and, from an
// overlay, the table on "Manager". Both log what was missing and who asked.
//
// Glossary. The names scene files, handlers and log lines use are the game's contract, so they
// stay as they are; the C++ names beside them say which room they point at, the same in every
// screen:
//   "m"          the scene object that carries GameManager, the application object (made on
//                the first screen, kept across screens).
//   "Manager"    the table's scene object; it carries both Manager (the spin driver, and the
//                TableHost overlays see) and gManager (the table screen's controller).
//   app_, app    a GameManager*: the application object, as a member and as a local.
//   spinDriver_  gManager's Manager*, the component beside it on "Manager".
//   tableScreen_ Manager's gManager*, the other way round.
//   tableHost_   a bonus or award screen's TableHost*: the Manager on "Manager".
//   slot()       the application object's engine; Manager's `slot` points at it.
// docs/a-press-through-the-game.md walks a press through all of them.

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
void goToScreen(platform::Runtime& runtime, GameManager* app, const char* screen);

// Registers the application object, so the first screen's "m" can carry it, the save notice
// any screen can show, and Translate, which every screen's bilingual labels use.
void registerCoreComponents(platform::Runtime& runtime, const GameConfig& config);

}  // namespace selva::core
