#pragma once
// The runtime the screens live in, and the one front they use: the frame loop on a virtual
// clock, the away state, the services and the player's preferences. The rest is done by its
// parts, each in its own file: the object tree, screens and templates (SceneTree), input, hit
// testing, modal overlays and focus (InputRouter), the Frame and the view (FrameBuilder), and
// pictures rasterised before they are drawn (PicturePreparer).
//
// A frame (advance(dt)): the clock moves on, components waiting to start start, input is
// handled (clicks run their handlers), components tick in tree order, due sequences resume
// in start order, then destroyed objects are removed and a requested screen switch happens.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SceneError.h"

namespace selva::platform {

class AdProvider;
class AudioSystem;
class Camera;
class Component;
class ComponentRegistry;
class Device;
class Input;
class Log;
class Object;
class PictureCatalogue;
class PreferenceStore;
class Random;
class RenderBackend;
class Scheduler;
class SceneTree;
class Settings;
class Template;
struct Frame;
struct InputEvent;
struct Picture;
struct Preferences;
struct RectF;
struct Vec2;
struct VirtualClock;

class Runtime {
public:
    // Scenes are read from <assets>/scenes, pictures from <assets>/pictures.
    explicit Runtime(const std::string& assetsDir = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- services
    Log& log();
    Random& random();
    Device& device();
    PictureCatalogue& pictures();
    AudioSystem& audio();
    ComponentRegistry& components();
    Scheduler& scheduler();
    AdProvider& ads();
    void setAds(std::unique_ptr<AdProvider> ads);
    // Borrowed; MemorySettings until the app sets its store.
    Settings& settings();
    void setSettings(Settings* settings);
    // The player's preferences, read from the store when it is set (borrowed; a memory store
    // until then) and applied to the mixer and the language at once.
    const Preferences& preferences() const;
    void setPreferenceStore(PreferenceStore* store);
    // Applies the new preferences and stores them; false when the store refused them.
    bool changePreferences(const Preferences& preferences);
    void setScenesFolder(const std::string& folder);
    // Borrowed: polled for input each frame and given each built frame by present().
    void setRenderBackend(RenderBackend* backend);
    RenderBackend* renderBackend() const { return backend_; }

    // ---- screens
    // Builds a screen now (the first screen; not inside a frame). On error nothing changes.
    std::optional<SceneError> openScreen(const std::string& name);
    // Switches at the end of the frame; an error is logged and the current screen stays.
    void loadScreen(const std::string& name);
    const std::string& screenName() const;
    // The screen shown before this one ("" at the first).
    const std::string& previousScreenName() const;
    const std::optional<SceneError>& lastLoadError() const;

    // ---- objects
    // Live, active objects only; "Panel/Title" and "Panel/[3]" paths continue through children.
    Object* find(std::string_view nameOrPath) const;
    // find() for a component that cannot work without the object: when nothing is found it logs
    // an error saying who looked, for what, and where the path broke.
    Object* findOrReport(std::string_view nameOrPath, const Component& asking);
    // A new top-level object (or a child of parent) of the current screen.
    Object& createObject(std::string name, Object* parent = nullptr);
    // Builds a template at its own position; nullptr, with an error logged, on failure.
    Object* instantiate(const Template& tmpl, Object* parent = nullptr);
    std::size_t objectCount() const;
    // The live object tree, one object a line, indented by depth, for bug reports:
    //   BetObjects (inactive) at (0.00, 0.00)
    //     SpinButton at (4.22, -3.67) size (2.89, 1.69): Image, Button
    // Names, active flags (an object being destroyed says so), world positions in units, sizes
    // when set, and the components by type ("(off)" when disabled).
    std::string dumpTree() const;
    // The top-level objects, kept ones included, in tree order.
    std::vector<Object*> roots() const;

    // ---- frame loop
    void advance(float dt);
    void handleEvent(const InputEvent& event);  // queued for the next frame
    Frame buildFrame() const;
    void present();
    // Whether the last present() drew anything different from the frame before it.
    bool frameChanged() const { return frameChanged_; }
    // Virtual seconds until the game has something to do without input: 0 when the next
    // frame has work, infinity when only input can change anything.
    double secondsUntilDue() const;
    // While the window is away (a Suspend event until a Resume) nothing moves: the clock, ticks
    // and sequences hold, sound is paused, and input other than quitting is dropped.
    bool suspended() const { return suspended_; }
    double time() const;
    uint64_t frameCount() const;
    const VirtualClock& clock() const;
    bool quitRequested() const { return quit_; }
    void quit() { quit_ = true; }

    const Input& input() const;
    // Game seconds since the player last pointed, clicked or pressed a key.
    double secondsSinceInput() const;
    // The object of the button that received the current click.
    Object* currentSelected() const;
    // The button the keyboard works on: drawn with its hover look and the "focus_ring"
    // picture around it. Arrow keys, Tab and Shift+Tab move it between the reachable buttons
    // in reading order, Return and Space press it (unless a button is bound to that key), and
    // a pointer press takes it away. A screen opened while the player is on the keyboard (the
    // last input was a key) starts with its first button in reading order focused.
    void setFocus(Object* button);
    Object* focused() const;

    // ---- view
    // The first live camera in tree order: the one the screen is seen through; or nullptr.
    Camera* mainCamera() const;
    float orthographicSize() const;
    int screenWidth() const;
    int screenHeight() const;
    float pixelsPerUnit() const;  // design pixels per world unit
    // The rectangle an object covers on the 800 x 450 design, without animation.
    RectF designRect(const Object& object) const;
    Vec2 worldToDesign(Vec2 world) const;
    // Has the backend rasterise, at the size each is drawn, the pictures the objects under
    // `root` can show: their images and sprites, and the picture sequences their animators
    // play when a parameter turns on. A screen calls it as it opens, so no first draw stalls
    // its animations later.
    void preparePictures(const Object& root);
    // The same for pictures code will put on `drawnOn` later (a wheel's faces, a die's).
    void preparePictures(const std::vector<Picture>& pictures, const Object& drawnOn);
    // Has the backend prepare, over the frames that follow and without slowing them, every
    // picture an overlay made from `overlay` at the origin would draw (sequences that always
    // play and what its code shows later included), so the overlay opens without a stall. One
    // overlay is looked through a frame. The screen that can open it calls this as it starts.
    void preparePicturesLater(const Template& overlay);
    // Whether pictures queued by preparePicturesLater are still waiting: the frame loop stays
    // awake until they are drawn.
    bool picturesPending() const;
    // In a window: a screen asked for with loadScreen is built at once but stays unseen, the
    // screen before it going on, while the backend prepares its pictures and texts (for at most
    // three quarters of a second); then it opens with almost nothing left to rasterise in its
    // first frame. Off (the default, and headless) a screen opens at the end of the frame that
    // asked for it, so scripted runs keep their timing.
    // A screen put in place this way starts at once but shows its first frame only once the
    // backend has what it draws ready (the texts and pictures its components set as they
    // start), for at most a quarter of a second: the window keeps the frame before meanwhile.
    // Pictures asked for with preparePictures are then rasterised off the frame loop too.
    void setPrepareScreensAhead(bool on);
    // The same wait for an overlay opening over the screen (a bonus, an award), called as it
    // is made: its first frame rasterises and renders nothing that was not prepared. Nothing
    // waits when screens are not prepared ahead (headless, scripted runs).
    void presentWhenPrepared();
    // How many screens and overlays have shown the first frame they waited for so far.
    std::uint64_t firstFramesShown() const { return firstFramesShown_; }
    // Whether an active button's rectangle covers a design pixel.
    bool buttonCovers(float x, float y) const;

private:
    friend class Object;
    friend class Component;
    friend class SceneBuilder;
    struct Parts;

    SceneTree& tree();
    void processEvent(const InputEvent& event);
    void setSuspended(bool on);
    void applyPreferences();
    bool stayedAway(std::vector<InputEvent>& events);
    void endOfFrame();
    void openRequestedScreen();
    bool readyToShow(const Frame& frame);

    std::unique_ptr<Parts> parts_;  // the services and the parts, in the order they are made
    RenderBackend* backend_ = nullptr;
    bool quit_ = false;
    bool suspended_ = false;
    bool frameChanged_ = true;
    bool prepareScreensAhead_ = false;
    double nextScreenAskedAt_ = 0.0;
    bool firstFrameWaits_ = false;  // the next frame is shown once what it draws is ready
    double firstFrameAskedAt_ = 0.0;
    std::uint64_t firstFramesShown_ = 0;
};

}  // namespace selva::platform
