#include "platform/sdl/WindowIcon.h"

#include <SDL_image.h>

#include <cstring>

#include "platform/sdl/SdlSupport.h"

namespace selva::platform::sdl {

const char* windowIconSvg() {
    // Drawn for this game: a temple-gold frame, a deep green slot window, a leaf across it
    // and a sun coin on top. Kept simple so it reads at 16 x 16.
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">
  <defs>
    <linearGradient id="gold" x1="0%" y1="0%" x2="0%" y2="100%">
      <stop offset="0%" stop-color="#ffe27a"/>
      <stop offset="100%" stop-color="#c07a12"/>
    </linearGradient>
    <linearGradient id="jungle" x1="0%" y1="0%" x2="0%" y2="100%">
      <stop offset="0%" stop-color="#1f6b3a"/>
      <stop offset="100%" stop-color="#0b3119"/>
    </linearGradient>
  </defs>
  <rect x="2" y="6" width="60" height="54" rx="10" fill="url(#gold)"/>
  <rect x="8" y="12" width="48" height="42" rx="6" fill="url(#jungle)"/>
  <path d="M14 48 C18 26 34 16 52 16 C50 34 38 48 14 48 Z" fill="#5fd16b"/>
  <path d="M16 46 C26 38 36 28 48 19" stroke="#1f6b3a" stroke-width="2.5" fill="none"
        stroke-linecap="round"/>
  <circle cx="32" cy="8" r="7" fill="url(#gold)" stroke="#8a5208" stroke-width="1.5"/>
  <circle cx="32" cy="8" r="3" fill="#fff3b0"/>
</svg>)svg";
}

void setWindowIcon(SDL_Window* window) {
    const char* svg = windowIconSvg();
    SDL_RWops* rw = SDL_RWFromConstMem(svg, int(std::strlen(svg)));
    if (!rw) return;
    SurfacePtr icon(IMG_LoadSizedSVG_RW(rw, 64, 64));
    SDL_RWclose(rw);
    if (icon) SDL_SetWindowIcon(window, icon.get());  // a missing icon is cosmetic only
}

}  // namespace selva::platform::sdl
