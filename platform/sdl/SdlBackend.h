#pragma once
// The SDL2 backend: a window (or an in-memory software renderer when headless) that draws the
// runtime's frames, and SDL_mixer sound. No SDL type appears here, so the rest of the game
// never includes SDL.
//
//   SdlRenderOptions video;
//   video.headless = headless;
//   std::string error;
//   auto render = SdlRenderBackend::create(video, error);  // nullptr: report error, exit 1
//   render->setPictureSource(pictures);
//   SdlAudioOptions sound;
//   sound.headless = headless;
//   SdlAudioBackend audio(sound);  // never fails: falls back to dummy, then to silent
//   render->inject({InputKind::KeyDown, 0, 0, "Space"});  // scripted input, window or not

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Backend.h"

namespace selva::platform {

// Where the backend reports its problems (a missing picture, a failed screenshot...).
// Empty means standard error.
using BackendLog = std::function<void(const std::string& line)>;

struct SdlRenderOptions {
    bool headless = false;    // no window: draw into a memory surface of width x height
    bool fullscreen = false;  // start in desktop fullscreen (window mode only)
    int width = 1280;         // window size in points, or the headless surface in pixels
    int height = 720;
    // Where the window was last time: used when that display still exists and the window
    // fits on it, else the window opens centred at width x height.
    std::optional<WindowPlace> place;
    bool vsync = true;  // window mode only
    // Rasters kept for reuse: the screen on show and the one being prepared fit within (the
    // table with a bonus over it and the next one prepared: about 30 MB at 1280 x 720); what a
    // closed screen drew falls out first.
    std::size_t pictureCacheBytes = 32u << 20;
    std::size_t textCacheBytes = 8u << 20;
    BackendLog log;
    BackendLog info;  // what the backend chose and why (the renderer); empty: not said
};

// The renderer a window draws with, as SDL names it, and the OpenGL rasteriser under it.
struct RendererChoice {
    std::string driver;      // "opengl", "software", ...
    std::string glRenderer;  // GL_RENDERER, for a GL-backed driver
    std::string reason;      // one line for the log
};

// Whether a GL_RENDERER string names a rasteriser that runs on the processor: SDL's own
// software renderer draws a 2D game in a fraction of its time.
bool isSoftwareRasteriser(const std::string& glRenderer);

// Counters for tests and tuning; "renders" are cache misses, "hits" are reuses.
struct SdlRenderStats {
    std::uint64_t frames = 0;
    std::uint64_t unchangedFrames = 0;  // window frames not drawn: the picture was the same
    std::uint64_t partialFrames = 0;    // of `frames`, those that redrew only what changed
    // How waitForEvents ended in a window: input was there (or came), or the time ran out.
    std::uint64_t wokenByInput = 0;
    std::uint64_t waitsTimedOut = 0;
    std::uint64_t pictureRasters = 0;
    std::uint64_t rastersAhead = 0;  // made by the rasterising thread, used or not
    std::uint64_t pictureHits = 0;
    std::uint64_t textRenders = 0;
    std::uint64_t textHits = 0;
    std::size_t cachedPictures = 0;
    std::size_t cachedTexts = 0;
    std::size_t cachedBytes = 0;
};

class SdlRenderBackend final : public RenderBackend {
public:
    // Nullptr with a reason in `error` when SDL cannot give a window or a renderer.
    static std::unique_ptr<SdlRenderBackend> create(const SdlRenderOptions& options,
                                                    std::string& error);
    ~SdlRenderBackend() override;
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    void setPictureSource(PictureSource source) override;
    void present(const Frame& frame) override;
    void preparePictures(const std::vector<DrawPicture>& pictures) override;
    void preparePicturesLater(const std::vector<DrawPicture>& pictures) override;
    void prepareTextsLater(const std::vector<DrawText>& texts) override;
    bool preparePending() override;
    bool saveScreenshot(const std::string& path) override;
    // Window events (converted to design pixels) followed by injected ones, in order.
    std::vector<InputEvent> pollEvents() override;
    void waitForEvents(double seconds) override;
    bool inputWaiting() override;
    int refreshRate() const override;
    int screenWidth() const override;
    int screenHeight() const override;

    // Queues an event for the next pollEvents(), as if it came from the player. Pointer
    // coordinates are design pixels. An injected "F11" toggles fullscreen like a real one.
    void inject(InputEvent event);

    bool headless() const;
    bool fullscreen() const override;
    void setFullscreen(bool on) override;
    std::optional<WindowPlace> windowPlace() const override;
    SdlRenderStats stats() const;
    const RendererChoice& rendererChoice() const;

    struct Impl;

private:
    explicit SdlRenderBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct SdlAudioOptions {
    bool headless = false;  // use SDL's dummy driver: no device, sounds still mix in real time
    bool silent = false;    // open no audio at all; plays are still reported
    std::string driver;     // force an SDL audio driver ("disk", "dummy"...); empty = default
    int channels = 32;      // voices that can sound at once
    BackendLog log;
};

enum class AudioMode { Device, Dummy, Silent };

// Only one SdlAudioBackend should exist at a time: SDL_mixer has one global mixer.
class SdlAudioBackend final : public AudioBackend {
public:
    explicit SdlAudioBackend(SdlAudioOptions options = {});
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void addClip(const std::string& name, const PcmClip& clip) override;
    void declareClip(const std::string& name) override;
    bool audible() const override;
    VoiceId play(const std::string& name, bool loop, float gain = 1.0f) override;
    void stop(VoiceId voice) override;
    bool isPlaying(VoiceId voice) const override;
    void setGain(VoiceId voice, float gain) override;
    void pauseAll(bool paused) override;

    void stopAll();
    // Device when a real device opened, Dummy after falling back, Silent without any mixer.
    AudioMode mode() const;
    // The bytes the clips hold, in the device's format.
    std::size_t clipBytes() const;
    // Seconds of sound the mixer has written out since it opened, in its own time (a device,
    // or the dummy driver, takes them in real time); 0 without a mixer.
    double mixedSeconds() const;
    // How long a voice has sounded at the output, counted a mixer buffer (about 23 ms) at a
    // time; 0 without a mixer, or once the voice is stopped or its channel taken.
    double soundedSeconds(VoiceId voice) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace selva::platform
