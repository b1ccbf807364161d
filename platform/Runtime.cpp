#include "platform/Runtime.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/Elements.h"

namespace selva::platform {

Runtime::Runtime(std::filesystem::path assetsDir) : ads_(std::make_unique<NoAds>()) {
    registerBuiltInComponents(registry_);
    if (!assetsDir.empty()) {
        tree_.setScenesFolder(assetsDir / "scenes");
        pictures_.setFolder(assetsDir / "pictures");
    }
    scheduler_.setErrorSink([this](const std::string& line) { log_.error(line); });
}

Runtime::~Runtime() {
    audio_.setBackend(nullptr);
    tree_.clear();
}

void Runtime::setAds(std::unique_ptr<AdProvider> ads) {
    ads_ = ads ? std::move(ads) : std::make_unique<NoAds>();
}
void Runtime::setSettings(Settings* settings) {
    settings_ = settings ? settings : &defaultSettings_;
}

void Runtime::setPreferenceStore(PreferenceStore* store) {
    preferenceStore_ = store ? store : &defaultPreferenceStore_;
    std::vector<std::string> repaired;
    preferences_ = preferencesFrom(preferenceStore_->load(), &repaired);
    for (const std::string& line : repaired) log().error(line);
    applyPreferences();
}

bool Runtime::changePreferences(const Preferences& preferences) {
    preferences_ = preferences;
    applyPreferences();
    return preferenceStore_->save(valuesOf(preferences_));
}

void Runtime::applyPreferences() {
    audio_.setLevels(mixerLevels(preferences_));
    device_.setPreferredLanguage(chosenLanguage(preferences_));
}

void Runtime::setRenderBackend(RenderBackend* backend) {
    backend_ = backend;
    preparer_.setBackend(backend);
    if (backend_) backend_->setPictureSource(pictures_.source());
}

// ---- screens

std::optional<SceneError> Runtime::openScreen(const std::string& name) {
    tree_.cancelScreenRequest();
    if (!tree_.switchScreen(name)) return tree_.lastLoadError();
    router_.screenOpened();
    tree_.startPending();
    router_.focusFirstIfKeyboard();
    return std::nullopt;
}

// ---- frame loop

void Runtime::handleEvent(const InputEvent& event) {
    queuedEvents_.push_back(event);
}

void Runtime::advance(float dt) {
    std::vector<InputEvent> events = std::move(queuedEvents_);
    queuedEvents_.clear();
    if (backend_)
        for (auto& e : backend_->pollEvents())
            events.push_back(std::move(e));
    if (suspended_) {
        if (stayedAway(events)) return;
        dt = 0.0f;  // the time away does not count: a minimised game does not fast-forward
    }
    clock_.time += double(dt);
    ++clock_.frame;
    scheduler_.setNow(clock_.frame, clock_.time);
    router_.beginFrame();

    tree_.startPending();
    for (const auto& e : events) {
        if (suspended_ && e.kind != InputKind::Quit && e.kind != InputKind::Resume) continue;
        processEvent(e);
    }

    tree_.tickAll(dt);
    scheduler_.resumeDue(clock_.frame, clock_.time);
    endOfFrame();
}

void Runtime::endOfFrame() {
    for (const Device::UrlReport& r : device_.takeUrlReports())
        log_.write(r.error ? Log::Level::Error : Log::Level::Info, r.line);
    if (tree_.destroyPending()) tree_.removeDestroyed();
    if (tree_.screenRequested()) openRequestedScreen();
    tree_.startPending();
    router_.focusFirstIfKeyboard();
}

namespace {
// How long the screen before waits, at most, for the next one's pictures and texts.
constexpr double kNextScreenWait = 0.75;
}  // namespace

// The screen loadScreen asked for: put in place now, or, preparing ahead, built now and put in
// place once the backend has its pictures and texts ready (or kNextScreenWait has passed).
void Runtime::openRequestedScreen() {
    const std::string name = *tree_.screenRequest();
    if (!prepareScreensAhead_ || !backend_) {
        tree_.cancelScreenRequest();
        if (tree_.switchScreen(name)) router_.screenOpened();
        return;
    }
    if (const std::string* next = tree_.nextScreenName(); !next || *next != name) {
        if (!tree_.buildNextScreen(name)) {  // logged, and the screen stays
            tree_.cancelScreenRequest();
            return;
        }
        nextScreenAskedAt_ = clock_.time;
        preparer_.prepareScreenLater(*tree_.nextScreenRoots());
        return;
    }
    if (backend_->preparePending() && clock_.time - nextScreenAskedAt_ < kNextScreenWait) return;
    tree_.cancelScreenRequest();
    tree_.placeNextScreen();
    router_.screenOpened();
}

double Runtime::secondsUntilDue() const {
    // Components waiting to start sit on inactive objects: only a change wakes them.
    if (!queuedEvents_.empty() || tree_.screenRequested() || tree_.destroyPending() ||
        preparer_.pending())
        return 0.0;
    const std::optional<double> wake = scheduler_.nextWakeTime();
    if (!wake) return std::numeric_limits<double>::infinity();
    return std::max(0.0, *wake - clock_.time);
}

// ---- input and the away state

void Runtime::processEvent(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::Quit:
            quit_ = true;
            break;
        case InputKind::Suspend:
            setSuspended(true);
            break;
        case InputKind::Resume:
            setSuspended(false);
            break;
        default:
            router_.handle(event, clock_.time);
            break;
    }
}

// Handles the events of a frame that began suspended, up to the Resume, and drops the input
// among them (the player was not looking). True when the game is still away.
bool Runtime::stayedAway(std::vector<InputEvent>& events) {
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
    audio_.setPaused(on);
    log_.info(on ? "The window went away: the game waits" : "The window is back: the game goes on");
}

// ---- view and drawing

int Runtime::screenWidth() const {
    return backend_ ? backend_->screenWidth() : 1280;
}
int Runtime::screenHeight() const {
    return backend_ ? backend_->screenHeight() : 720;
}

void Runtime::present() {
    Frame frame = buildFrame();
    frameChanged_ = !(frame == lastFrame_);
    if (backend_) backend_->present(frame);
    lastFrame_ = std::move(frame);
    preparer_.afterPresent();
}

}  // namespace selva::platform
