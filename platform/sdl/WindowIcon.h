#pragma once
#include <SDL.h>

namespace selva::platform::sdl {

// Gives the window the game's emblem: a golden slot window framing a jungle leaf.
void setWindowIcon(SDL_Window* window);

// The emblem's SVG, also handy as a known-good picture for tests.
const char* windowIconSvg();

}  // namespace selva::platform::sdl
