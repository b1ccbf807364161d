#pragma once
// Helpers for the SDL backend's tests: small pictures, a temp folder, and reading back PNGs.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/sdl/SdlBackend.h"
#include "tests/support/ScratchDir.h"

namespace selva::platform::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool near(const Rgb& o, int tolerance = 3) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
    int brightness() const { return std::max({r, g, b}); }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A PNG loaded back from disk, as RGB bytes.
class Image {
public:
    explicit Image(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            surface_.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0));
            SDL_FreeSurface(loaded);
        }
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 3;
        return {p[0], p[1], p[2]};
    }

private:
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> surface_;
};

// A folder of its own, removed afterwards.
class TempDir : public selva::test::ScratchDir {
public:
    TempDir() : ScratchDir("selva-sdl-test") {}
    std::string file(const std::string& name) const { return (path() / name).string(); }
};

// Pictures small enough to read: a white square, a square split red | green, a red to blue
// ramp, and a broken file.
inline PictureSource testPictures() {
    static const std::map<std::string, std::string> pictures = {
        {"white",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10" height="10">
                      <rect width="10" height="10" fill="#ffffff"/></svg>)"},
        {"halves",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10" height="10">
                      <rect width="5" height="10" fill="#ff0000"/>
                      <rect x="5" width="5" height="10" fill="#00ff00"/></svg>)"},
        // 30 x 30 with 10-unit borders: red corners (a yellow dot in the top-left one), blue
        // edges, a white middle.
        {"framed",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 30" width="30" height="30">
                      <rect width="30" height="30" fill="#0000ff"/>
                      <rect x="10" y="10" width="10" height="10" fill="#ffffff"/>
                      <rect width="10" height="10" fill="#ff0000"/>
                      <rect x="20" width="10" height="10" fill="#ff0000"/>
                      <rect y="20" width="10" height="10" fill="#ff0000"/>
                      <rect x="20" y="20" width="10" height="10" fill="#ff0000"/>
                      <rect x="2" y="2" width="4" height="4" fill="#ffff00"/></svg>)"},
        // Red on the left fading to blue on the right: every column differs.
        {"ramp",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10" height="10">
                      <defs><linearGradient id="g" x1="0%" x2="100%"><stop offset="0%" stop-color="#ff0000"/>
                      <stop offset="100%" stop-color="#0000ff"/></linearGradient></defs>
                      <rect width="10" height="10" fill="url(#g)"/></svg>)svg"},
        {"broken", "this is not a picture"},
        // An overlay's board: opaque dark green inside a see-through rim.
        {"board",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" width="20" height="20">
                      <rect width="20" height="20" fill="#000000" fill-opacity="0.5"/>
                      <rect x="2" y="2" width="16" height="16" fill="#104020"/></svg>)"},
    };
    return [](const std::string& name) -> std::optional<std::string> {
        auto it = pictures.find(name);
        if (it == pictures.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace selva::platform::testing

namespace selva::platform::testing {

// SDL keeps a per-thread error slot until SDL_Quit; ending SDL after the last test lets the
// leak checker see only our own allocations.
class SdlShutdown : public ::testing::Environment {
public:
    void TearDown() override { SDL_Quit(); }
};

}  // namespace selva::platform::testing
