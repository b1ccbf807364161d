#pragma once
// Text for the SDL backend: finding the system font and laying out a block of lines.

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/Backend.h"
#include "platform/sdl/SdlSupport.h"

namespace selva::platform::sdl {

// The DejaVu Sans file (bold or regular) as this system has it, or "" when none is found.
// Asks fontconfig first, then tries the usual Debian location; the answer is remembered.
const std::string& fontFile(bool bold);

// The lines of `text` rendered in `color` (coverage in alpha) into one surface, each line
// aligned inside the width of the widest; nullptr when nothing renders (empty text, error).
SurfacePtr renderTextBlock(TTF_Font* font, const std::string& text, TextAlign align,
                           SDL_Color color);

}  // namespace selva::platform::sdl
