#pragma once
// The seam between the runtime (platform/) and a backend that draws, plays sound and
// delivers input (platform/sdl/, or a test double). The runtime builds one Frame per frame
// in design pixels; the backend maps it to the window (letterboxing, HiDPI) or to memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace selva::platform {

// The 16:9 design size every layout is written for.
inline constexpr float kDesignWidth = 800.0f;
inline constexpr float kDesignHeight = 450.0f;

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;  // 0..1; a is the opacity
    bool operator==(const Color&) const = default;
};

// Design pixels: origin at the top-left corner of the 800 x 450 design, y down.
struct RectF {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    bool contains(float px, float py) const {
        return px >= x && py >= y && px < x + w && py < y + h;
    }
    bool operator==(const RectF&) const = default;
};

enum class TextAlign { Left, Center, Right };

// The fixed borders of a nine-slice picture, in the picture's own units (its SVG size, which
// our pictures give in design pixels). All zero: the picture is simply stretched.
struct Borders {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
    bool operator==(const Borders&) const = default;
};

struct DrawPicture {
    DrawPicture() = default;
    DrawPicture(std::string name, RectF where, Color tintColor, float rotation = 0.0f,
                Borders sliced = {})
        : picture(std::move(name)),
          rect(where),
          tint(tintColor),
          rotationDegrees(rotation),
          borders(sliced) {}

    std::string picture;  // a picture name, resolved through the backend's PictureSource
    RectF rect;
    Color tint;                    // multiplies the picture; tint.a is the opacity
    float rotationDegrees = 0.0f;  // clockwise, around the centre of rect
    // With borders, corners keep their size, edges stretch along their side and the middle
    // fills the rest; a sliced picture is drawn unrotated.
    Borders borders;
    bool operator==(const DrawPicture&) const = default;
};

struct DrawText {
    std::string text;    // UTF-8, '\n' breaks lines
    float size = 16.0f;  // design pixels
    bool bold = false;
    Color color;
    RectF rect;  // the text is laid out inside this box, vertically centred
    TextAlign align = TextAlign::Center;
    bool operator==(const DrawText&) const = default;
};

struct DrawRect {
    RectF rect;
    Color color;
    bool operator==(const DrawRect&) const = default;
};

// Everything drawn after it, up to the next DrawClip, shows only inside `rect` (when `on`):
// how a reel window keeps what scrolls in it.
struct DrawClip {
    RectF rect;
    bool on = false;
    bool operator==(const DrawClip&) const = default;
};

using DrawCommand = std::variant<DrawPicture, DrawText, DrawRect, DrawClip>;

struct Frame {
    Color clear{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<DrawCommand> commands;  // drawn in order, back to front
    bool operator==(const Frame&) const = default;
};

// Suspend: the window lost the focus or was minimised; Resume: it is back in front.
enum class InputKind { PointerDown, PointerUp, PointerMove, KeyDown, Quit, Suspend, Resume };

struct InputEvent {
    InputKind kind = InputKind::PointerMove;
    float x = 0.0f, y = 0.0f;  // design pixels, for pointer events
    std::string key;           // for KeyDown: "Space", "Return", "Escape", "F11", ...
};

// Where a window sat on the desktop: the display it was on and its rectangle in points.
// The largest window or picture side the game opens; larger sizes are refused.
inline constexpr int kMaxScreenSide = 16384;

struct WindowPlace {
    int display = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// Returns the SVG text of a picture, or nothing when no such picture exists.
using PictureSource = std::function<std::optional<std::string>(const std::string& name)>;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void setPictureSource(PictureSource source) = 0;
    // Draws one frame; headless backends draw into memory so screenshots still work.
    virtual void present(const Frame& frame) = 0;
    // Rasterises these pictures at the size they will be drawn, so that their first draw later,
    // in the middle of an animation, costs no more than any other. A backend without a picture
    // cache has nothing to do.
    virtual void preparePictures(const std::vector<DrawPicture>& /*pictures*/) {}
    // Queues pictures to prepare ahead, without slowing the frames: preparePending(), called
    // once a frame, does a step of the work and tells whether some are still waiting.
    virtual void preparePicturesLater(const std::vector<DrawPicture>& /*pictures*/) {}
    // The same for texts: rendered a few at a time in preparePending(), a few milliseconds of
    // them a frame.
    virtual void prepareTextsLater(const std::vector<DrawText>& /*texts*/) {}
    virtual bool preparePending() { return false; }
    // Writes the last presented frame as a PNG; false with a logged reason on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
    virtual std::vector<InputEvent> pollEvents() = 0;
    // Returns once input may be waiting or after `seconds`, whichever comes first. Backends
    // without a window return at once: headless runs never wait.
    virtual void waitForEvents(double /*seconds*/) {}
    // Whether input waits to be polled, without waiting for any: for a host that cannot sleep
    // and asks before each display refresh whether to run a frame. Without a window, never.
    virtual bool inputWaiting() { return false; }
    // The display's refresh rate in frames a second; 0 when unknown.
    virtual int refreshRate() const { return 0; }
    // Window mode only; a backend without a window ignores them.
    virtual bool fullscreen() const { return false; }
    virtual void setFullscreen(bool /*on*/) {}
    // The window's place while it is not fullscreen; nothing without a window.
    virtual std::optional<WindowPlace> windowPlace() const { return std::nullopt; }
    // The drawable size in pixels (the window, or the headless surface).
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
};

// 16-bit PCM, interleaved when stereo.
struct PcmClip {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;
    double seconds() const {
        return samples.empty() ? 0.0
                               : double(samples.size()) / double(channels) / double(sampleRate);
    }
};

using VoiceId = int;  // 0 is never a valid voice

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void addClip(const std::string& name, const PcmClip& clip) = 0;
    // A clip that will come later through addClip: a voice started on it before then waits
    // for it (a loop starts when it comes, a one-shot only if it comes soon after).
    virtual void declareClip(const std::string& /*name*/) {}
    // False when nothing is heard whatever plays (no device, a silent run): then no clip is
    // worth making.
    virtual bool audible() const { return true; }
    // Starts a clip from its beginning, over whatever plays, at `gain` (0 silent, 1 as made);
    // 0 when it cannot play.
    virtual VoiceId play(const std::string& name, bool loop, float gain = 1.0f) = 0;
    // Changes the gain of a voice that is playing.
    virtual void setGain(VoiceId /*voice*/, float /*gain*/) {}
    virtual void stop(VoiceId voice) = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;
    // Holds every voice where it is (a minimised game), or lets them go on.
    virtual void pauseAll(bool /*paused*/) {}
};

}  // namespace selva::platform
