/*
 * Runs the game frame by frame and gives access to its services, which live in Parts; many methods
 * only pass a call on to one of them. advance() takes the waiting events, moves the clock, handles
 * input, ticks the tree, resumes scheduled work and ends with removals and screen changes.
 * present() then builds a frame from that state for the backend. With screens prepared ahead, a
 * requested screen is built aside, and its first frame is held until the backend is ready or a
 * time limit passes.
 */
#include "platform/Runtime.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>
#include <variant>

#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Binder.h"
#include "platform/Device.h"
#include "platform/Elements.h"
#include "platform/FrameBuilder.h"
#include "platform/InputRouter.h"
#include "platform/Log.h"
#include "platform/PicturePreparer.h"
#include "platform/Pictures.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/SceneTree.h"
#include "platform/Sequence.h"
#include "platform/Settings.h"

namespace selva::platform {

// The order of declaration matters, as members are built from top to bottom: the clock stands
// before the audio that takes it, and tree and pictures before the frames, router and preparer
// that refer to them. The tree and the preparer receive a Runtime whose parts_ is not set yet, so
// their constructors must not call its services.
struct Runtime::Parts {
    explicit Parts(Runtime& runtime)
        : ads(std::make_unique<NoAds>()),
          tree(runtime),
          frames(tree, pictures),
          router(tree, frames),
          preparer(runtime, frames) {}

    Log log;
    Random random;
    Device device;
    PictureCatalogue pictures;
    VirtualClock clock;
    AudioSystem audio{clock};
    ComponentRegistry registry;
    Scheduler scheduler;
    std::unique_ptr<AdProvider> ads;
    MemorySettings defaultSettings;
    MemoryPreferenceStore defaultPreferenceStore;
    // Not owned, like settings below: each points at its built-in default until a setter gives
    // another, and is not null.
    PreferenceStore* preferenceStore = &defaultPreferenceStore;
    Preferences preferences;
    Settings* settings = &defaultSettings;

    SceneTree tree;
    FrameBuilder frames;
    InputRouter router;
    PicturePreparer preparer;

    std::vector<InputEvent> queuedEvents;
    Frame lastFrame;
    std::vector<DrawCommand> firstFrameQueued;  // asked of the backend while a first frame waits
    bool firstFramePending = false;             // the backend was still at it at the last look
};

Runtime::Runtime(const std::string& assetsDir) : parts_(std::make_unique<Parts>(*this)) {
    registerBuiltInComponents(parts_->registry);
    if (!assetsDir.empty()) {
        const std::filesystem::path assets = assetsDir;
        parts_->tree.setScenesFolder(assets / "scenes");
        parts_->pictures.setFolder(assets / "pictures");
    }
    parts_->scheduler.setErrorSink([this](const std::string& line) { parts_->log.error(line); });
}

// The audio's backend is taken away and the tree cleared while every part still exists, so
// whatever runs during the clearing can still use the services.
Runtime::~Runtime() {
    parts_->audio.setBackend(nullptr);
    parts_->tree.clear();
}

// ---- the services and the parts

Log& Runtime::log() {
    return parts_->log;
}
Random& Runtime::random() {
    return parts_->random;
}
Device& Runtime::device() {
    return parts_->device;
}
PictureCatalogue& Runtime::pictures() {
    return parts_->pictures;
}
AudioSystem& Runtime::audio() {
    return parts_->audio;
}
ComponentRegistry& Runtime::components() {
    return parts_->registry;
}
Scheduler& Runtime::scheduler() {
    return parts_->scheduler;
}
AdProvider& Runtime::ads() {
    return *parts_->ads;
}
Settings& Runtime::settings() {
    return *parts_->settings;
}
const Preferences& Runtime::preferences() const {
    return parts_->preferences;
}
SceneTree& Runtime::tree() {
    return parts_->tree;
}

void Runtime::setScenesFolder(const std::string& folder) {
    parts_->tree.setScenesFolder(folder);
}
void Runtime::loadScreen(const std::string& name) {
    parts_->tree.requestScreen(name);
}
const std::string& Runtime::screenName() const {
    return parts_->tree.screenName();
}
const std::string& Runtime::previousScreenName() const {
    return parts_->tree.previousScreenName();
}
const std::optional<SceneError>& Runtime::lastLoadError() const {
    return parts_->tree.lastLoadError();
}

Object* Runtime::find(std::string_view nameOrPath) const {
    return parts_->tree.find(nameOrPath);
}
Object* Runtime::findOrReport(std::string_view nameOrPath, const Component& asking) {
    return parts_->tree.findOrReport(nameOrPath, asking);
}
Object& Runtime::createObject(std::string name, Object* parent) {
    return parts_->tree.createObject(std::move(name), parent);
}
Object* Runtime::instantiate(const Template& tmpl, Object* parent) {
    return parts_->tree.instantiate(tmpl, parent);
}
std::size_t Runtime::objectCount() const {
    return parts_->tree.objectCount();
}
std::string Runtime::dumpTree() const {
    return parts_->tree.dumpTree();
}
std::vector<Object*> Runtime::roots() const {
    return parts_->tree.roots();
}

Frame Runtime::buildFrame() const {
    const FrameBuilder::Looks looks = parts_->router.currentLooks();
    return parts_->frames.buildFrame(&looks);
}
double Runtime::time() const {
    return parts_->clock.time;
}
uint64_t Runtime::frameCount() const {
    return parts_->clock.frame;
}
const VirtualClock& Runtime::clock() const {
    return parts_->clock;
}

const Input& Runtime::input() const {
    return parts_->router.input();
}
// Counted on the game's clock, so time spent suspended is not included.
double Runtime::secondsSinceInput() const {
    return parts_->clock.time - parts_->router.lastInputTime();
}
Object* Runtime::currentSelected() const {
    return parts_->router.currentSelected();
}
void Runtime::setFocus(Object* button) {
    parts_->router.setFocus(button);
}
Object* Runtime::focused() const {
    return parts_->router.focused();
}
bool Runtime::buttonCovers(float x, float y) const {
    return parts_->router.buttonCovers(x, y);
}

Camera* Runtime::mainCamera() const {
    return parts_->frames.mainCamera();
}
float Runtime::orthographicSize() const {
    return parts_->frames.orthographicSize();
}
float Runtime::pixelsPerUnit() const {
    return parts_->frames.pixelsPerUnit();
}
RectF Runtime::designRect(const Object& object) const {
    return parts_->frames.designRect(object);
}
Vec2 Runtime::worldToDesign(Vec2 world) const {
    return parts_->frames.worldToDesign(world);
}

void Runtime::preparePictures(const Object& root) {
    parts_->preparer.prepare(root);
}
void Runtime::preparePictures(const std::vector<Picture>& pictures, const Object& drawnOn) {
    parts_->preparer.prepare(pictures, drawnOn);
}
void Runtime::preparePicturesLater(const Template& overlay) {
    parts_->preparer.prepareLater(overlay);
}
bool Runtime::picturesPending() const {
    return parts_->preparer.pending();
}
void Runtime::setPrepareScreensAhead(bool on) {
    prepareScreensAhead_ = on;
    parts_->preparer.setOffTheFrameLoop(on);
}
// Without a backend or preparing ahead there is no wait, and frames show at once. A call during a
// wait starts it over, with a fresh time limit and an empty list of what was asked.
void Runtime::presentWhenPrepared() {
    if (!prepareScreensAhead_ || !backend_) return;
    firstFrameWaits_ = true;
    firstFrameAskedAt_ = parts_->clock.time;
    parts_->firstFrameQueued.clear();
    parts_->firstFramePending = false;
}

// Null puts NoAds back, so ads() can dereference without a check. The provider before is destroyed
// here, and references from ads() end with it.
void Runtime::setAds(std::unique_ptr<AdProvider> ads) {
    parts_->ads = ads ? std::move(ads) : std::make_unique<NoAds>();
}
void Runtime::setSettings(Settings* settings) {
    parts_->settings = settings ? settings : &parts_->defaultSettings;
}

// What the store holds replaces the preferences in force and is applied at once; nothing is
// written back. Problems found in the values are logged and do not stop the load.
void Runtime::setPreferenceStore(PreferenceStore* store) {
    parts_->preferenceStore = store ? store : &parts_->defaultPreferenceStore;
    std::vector<std::string> repaired;
    parts_->preferences = preferencesFrom(parts_->preferenceStore->load(), &repaired);
    for (const std::string& line : repaired)
        log().error(line);
    applyPreferences();
}

// The change holds for this run even when saving fails; the result tells only whether it was
// stored.
bool Runtime::changePreferences(const Preferences& preferences) {
    parts_->preferences = preferences;
    applyPreferences();
    return parts_->preferenceStore->save(valuesOf(parts_->preferences));
}

void Runtime::applyPreferences() {
    parts_->audio.setLevels(mixerLevels(parts_->preferences));
    parts_->device.setPreferredLanguage(chosenLanguage(parts_->preferences));
}

// The source refers to the catalogue inside Parts, so the backend must not ask it for pictures
// once this Runtime is gone. Null is accepted, and frames are then built without being drawn.
void Runtime::setRenderBackend(RenderBackend* backend) {
    backend_ = backend;
    parts_->preparer.setBackend(backend);
    if (backend_) backend_->setPictureSource(parts_->pictures.source());
}

// ---- screens

std::optional<SceneError> Runtime::openScreen(const std::string& name) {
    // An earlier loadScreen request would otherwise replace this screen at the end of a coming
    // frame.
    parts_->tree.cancelScreenRequest();
    if (!parts_->tree.switchScreen(name)) return parts_->tree.lastLoadError();
    parts_->router.screenOpened();
    parts_->tree.startPending();
    parts_->router.focusFirstIfKeyboard();
    return std::nullopt;
}

// ---- frame loop

void Runtime::handleEvent(const InputEvent& event) {
    parts_->queuedEvents.push_back(event);
}

void Runtime::advance(float dt) {
    // Taking the whole queue first means an event added while this frame runs waits for the next
    // one. Events from the backend follow those given to handleEvent().
    std::vector<InputEvent> events = std::move(parts_->queuedEvents);
    parts_->queuedEvents.clear();
    if (backend_)
        for (auto& e : backend_->pollEvents())
            events.push_back(std::move(e));
    if (suspended_) {
        if (stayedAway(events)) return;
        dt = 0.0f;  // the time away does not count: a minimised game does not fast-forward
    }
    // Clock and scheduler move before anything is started, handled or ticked, so the whole frame
    // shares one time and number.
    parts_->clock.time += double(dt);
    ++parts_->clock.frame;
    parts_->scheduler.setNow(parts_->clock.frame, parts_->clock.time);
    parts_->router.beginFrame();

    parts_->tree.startPending();
    for (const auto& e : events) {
        // A Suspend earlier in the same list causes the input after it to be dropped. This frame
        // still runs to its end; from the next one on, advance() returns early until a Resume.
        if (suspended_ && e.kind != InputKind::Quit && e.kind != InputKind::Resume) continue;
        processEvent(e);
    }

    parts_->tree.tickAll(dt);
    parts_->scheduler.resumeDue(parts_->clock.frame, parts_->clock.time);
    endOfFrame();
}

// The order matters: destroyed objects go before a new screen is placed, pending starts come after
// so that a screen placed now starts in this same frame, and focus is chosen last.
void Runtime::endOfFrame() {
    for (const Device::UrlReport& r : parts_->device.takeUrlReports())
        parts_->log.write(r.error ? Log::Level::Error : Log::Level::Info, r.line);
    if (parts_->tree.destroyPending()) parts_->tree.removeDestroyed();
    if (parts_->tree.screenRequested()) openRequestedScreen();
    parts_->tree.startPending();
    parts_->router.focusFirstIfKeyboard();
}

namespace {
// How long the screen before waits, at most, for the next one's pictures and texts.
constexpr double kNextScreenWait = 0.75;
// How long a screen or an overlay that has started waits, at most, to show its first frame.
constexpr double kFirstFrameWait = 0.25;
}  // namespace

// The screen loadScreen asked for: put in place now, or, preparing ahead, built now and put in
// place once the backend has its pictures and texts ready (or kNextScreenWait has passed).
void Runtime::openRequestedScreen() {
    SceneTree& tree = parts_->tree;
    // Copied, because the request is cancelled below before the name is used.
    const std::string name = *tree.screenRequest();
    if (!prepareScreensAhead_ || !backend_) {
        tree.cancelScreenRequest();
        if (tree.switchScreen(name)) parts_->router.screenOpened();
        return;
    }
    // The request stays set while the screen is prepared, so endOfFrame() comes back here each
    // frame. The first visit builds the screen and returns; a request for another name meanwhile
    // builds that one and restarts the wait.
    if (const std::string* next = tree.nextScreenName(); !next || *next != name) {
        if (!tree.buildNextScreen(name)) {  // logged, and the screen stays
            tree.cancelScreenRequest();
            return;
        }
        nextScreenAskedAt_ = parts_->clock.time;
        parts_->preparer.prepareScreenLater(*tree.nextScreenRoots());
        return;
    }
    // Asked for at 10.0 s, the screen goes in at the first later frame where the backend has
    // nothing pending, or at the first frame from 10.75 s on even if it has.
    if (backend_->preparePending() && parts_->clock.time - nextScreenAskedAt_ < kNextScreenWait)
        return;
    tree.cancelScreenRequest();
    tree.placeNextScreen();
    parts_->router.screenOpened();
    presentWhenPrepared();  // what its components set as they start is prepared before it shows
}

// Seconds until queued or scheduled work needs a frame: 0 for work now, infinity when nothing is
// due. With the clock at 12.0, a wake time of 12.5 gives 0.5 and one of 11.9 gives 0.
double Runtime::secondsUntilDue() const {
    // Components waiting to start sit on inactive objects: only a change wakes them.
    if (!parts_->queuedEvents.empty() || parts_->tree.screenRequested() ||
        parts_->tree.destroyPending() || parts_->preparer.pending() || firstFrameWaits_)
        return 0.0;
    const std::optional<double> wake = parts_->scheduler.nextWakeTime();
    if (!wake) return std::numeric_limits<double>::infinity();
    return std::max(0.0, *wake - parts_->clock.time);
}

// ---- input and the away state

void Runtime::processEvent(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::Quit:
            // Only a flag: the frame goes on to its end.
            quit_ = true;
            break;
        case InputKind::Suspend:
            setSuspended(true);
            break;
        case InputKind::Resume:
            setSuspended(false);
            break;
        default:
            parts_->router.handle(event, parts_->clock.time);
            break;
    }
}

// Handles the events of a frame that began suspended, up to the Resume, and drops the input
// among them (the player was not looking). True when the game is still away.
bool Runtime::stayedAway(std::vector<InputEvent>& events) {
    // The loop stops just past the Resume, since that clears suspended_. With an input, a Resume
    // and a second input in the list, two are erased and the second input is left for advance() to
    // handle.
    std::size_t used = 0;
    while (used < events.size() && suspended_) {
        const InputKind kind = events[used++].kind;
        if (kind == InputKind::Quit) quit_ = true;
        if (kind == InputKind::Resume) setSuspended(false);
    }
    events.erase(events.begin(), events.begin() + std::ptrdiff_t(used));
    return suspended_;
}

void Runtime::setSuspended(bool on) {
    if (suspended_ == on) return;
    suspended_ = on;
    parts_->audio.setPaused(on);
    parts_->log.info(on ? "The window went away: the game waits"
                        : "The window is back: the game goes on");
}

// ---- view and drawing

int Runtime::screenWidth() const {
    return backend_ ? backend_->screenWidth() : 1280;
}
int Runtime::screenHeight() const {
    return backend_ ? backend_->screenHeight() : 720;
}

// While a first frame waits: asks the backend for what this frame draws that it was not asked
// for yet, and tells whether the frame may be shown (all is ready, or the wait is over).
bool Runtime::readyToShow(const Frame& frame) {
    std::vector<DrawPicture> pictures;
    std::vector<DrawText> texts;
    std::vector<DrawCommand>& queued = parts_->firstFrameQueued;
    // The frame that asks for all of it waits in any case, and so does the frame in which the
    // backend finished: it did its last slice of the work in it. The frame shown only draws.
    const bool firstAsked = queued.empty();
    for (const DrawCommand& command : frame.commands) {
        const auto* picture = std::get_if<DrawPicture>(&command);
        const auto* text = std::get_if<DrawText>(&command);
        if ((!picture && !text) || std::find(queued.begin(), queued.end(), command) != queued.end())
            continue;
        // Remembered across the frames of the wait, so equal commands are asked for once, while
        // things that first appear during the wait are still added.
        queued.push_back(command);
        if (picture) pictures.push_back(*picture);
        if (text) texts.push_back(*text);
    }
    backend_->preparePicturesLater(pictures);
    backend_->prepareTextsLater(texts);
    const bool wasPending = parts_->firstFramePending;
    parts_->firstFramePending = backend_->preparePending();
    // With the wait begun at 5.00, the frame that asks is held, frames at 5.02 and 5.04 are held
    // while work is pending, one at 5.06 that finds it done is held once more, and the next is
    // shown. From 5.25 on a frame is shown whatever is pending.
    if ((parts_->firstFramePending || wasPending || firstAsked) &&
        parts_->clock.time - firstFrameAskedAt_ < kFirstFrameWait)
        return false;
    firstFrameWaits_ = false;
    queued.clear();
    ++firstFramesShown_;
    return true;
}

void Runtime::present() {
    Frame frame = buildFrame();
    // A held frame leaves lastFrame and frameChanged_ alone, so the one shown later is compared
    // with what was really presented last.
    if (firstFrameWaits_ && backend_ && !readyToShow(frame)) {
        parts_->preparer.afterPresent();  // the window keeps the frame before meanwhile
        return;
    }
    frameChanged_ = !(frame == parts_->lastFrame);
    if (backend_) backend_->present(frame);
    parts_->lastFrame = std::move(frame);
    parts_->preparer.afterPresent();
}

}  // namespace selva::platform
