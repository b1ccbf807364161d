#include "platform/Runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/Elements.h"
#include "platform/SceneLoader.h"

namespace selva::platform {

namespace {
// A button that cannot be pressed looks greyed and half transparent.
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

template <class Fn>
void forEachObject(const std::vector<std::unique_ptr<Object>>& roots, Fn&& fn) {
    auto walk = [&fn](auto& self, Object& o) -> void {
        fn(o);
        for (std::size_t i = 0; i < o.childCount(); ++i)
            self(self, *o.child(i));
    };
    for (const auto& root : roots)
        walk(walk, *root);
}
}  // namespace

// One drawable or clickable element where it is drawn, in draw order.
struct Runtime::Placed {
    Object* object;
    RectF rect;
    float rotation;          // degrees clockwise, as the backend wants it
    float opacity;           // from fading animators
    const Picture* picture;  // an animator's frame, drawn instead of the object's own; or null
    int layer;
    int order;
    std::size_t sequence;
    Color look{};        // a button's hover or pressed tint
    bool focus = false;  // draw the focus ring around it
    std::optional<RectF> clip;  // the rectangle of the nearest masking ancestor
};

// Which buttons are drawn hovered, pressed or focused this frame.
struct Runtime::Looks {
    const Object* hovered = nullptr;
    const Object* pressed = nullptr;
    const Object* focused = nullptr;
};

namespace {
constexpr const char* kFocusPicture = "focus_ring";
constexpr float kFocusOutset = 5.0f;  // design pixels around the focused button
constexpr Borders kFocusBorders{14, 14, 14, 14};
}  // namespace

Runtime::Runtime(std::filesystem::path assetsDir) : ads_(std::make_unique<NoAds>()) {
    registerBuiltInComponents(registry_);
    if (!assetsDir.empty()) {
        scenesDir_ = assetsDir / "scenes";
        pictures_.setFolder(assetsDir / "pictures");
    }
    scheduler_.setErrorSink([this](const std::string& line) { log_.error(line); });
}

Runtime::~Runtime() {
    audio_.setBackend(nullptr);
    next_.reset();
    for (auto& root : roots_)
        root->destroy();
    scheduler_.reap();
    pendingStarts_.clear();
    roots_.clear();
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
    if (backend_) backend_->setPictureSource(pictures_.source());
}

// ---- screens

// A screen built from its file and not yet shown.
struct Runtime::NextScreen {
    std::string name;
    BuildResult built;
    double askedAt = 0.0;  // game time when it was built
};

namespace {
// How long the screen before waits, at most, for the next one's pictures and texts.
constexpr double kNextScreenWait = 0.75;
}  // namespace

std::unique_ptr<Runtime::NextScreen> Runtime::buildNextScreen(const std::string& name,
                                                              std::optional<SceneError>& error) {
    auto file = readSceneFile((scenesDir_ / (name + ".json")).string(), error);
    if (!file) return nullptr;
    auto next = std::make_unique<NextScreen>(NextScreen{name, buildScreen(*this, file), clock_.time});
    if (next->built.error) {
        error = next->built.error;
        return nullptr;
    }
    return next;
}

void Runtime::installScreen(NextScreen& next) {
    for (auto& root : roots_)
        if (!root->kept()) root->destroy();
    removeDestroyed();
    for (auto& root : next.built.roots)
        roots_.push_back(std::move(root));
    for (Component* c : next.built.components)
        queueStart(*c);
    previousScreen_ = std::exchange(screen_, next.name);
    screenOpened_ = true;
}

bool Runtime::switchScreen(const std::string& name, std::optional<SceneError>& error) {
    next_.reset();
    std::unique_ptr<NextScreen> next = buildNextScreen(name, error);
    if (!next) return false;
    installScreen(*next);
    return true;
}

// The screen loadScreen asked for: opened now, or, when screens are prepared ahead, built now
// and opened once the backend has its pictures and texts ready (or kNextScreenWait has passed).
void Runtime::openPendingScreen() {
    const std::string name = *pendingScreen_;
    if (!next_ || next_->name != name) {
        std::optional<SceneError> error;
        next_ = buildNextScreen(name, error);
        if (!next_) {
            pendingScreen_.reset();
            log_.error("Cannot load screen \"" + name + "\": " + error->message());
            lastError_ = error;
            return;
        }
        if (prepareScreensAhead_ && backend_) {
            prepareNextScreen();
            return;
        }
    } else if (backend_ && backend_->preparePending() && clock_.time - next_->askedAt < kNextScreenWait) {
        return;
    }
    pendingScreen_.reset();
    const std::unique_ptr<NextScreen> next = std::move(next_);
    installScreen(*next);
}

// Everything the next screen's first frame draws as its file has it (its code may change
// some when it starts), and every picture it can show later, goes to the backend to prepare.
void Runtime::prepareNextScreen() {
    std::vector<DrawPicture> pictures;
    std::vector<DrawText> texts;
    for (DrawCommand& command : frameOf(next_->built.roots, nullptr).commands) {
        if (auto* picture = std::get_if<DrawPicture>(&command)) pictures.push_back(std::move(*picture));
        if (auto* text = std::get_if<DrawText>(&command)) texts.push_back(std::move(*text));
    }
    for (const auto& root : next_->built.roots) {
        // Not the pictures of objects that start hidden (the pay lines, a win's banner): most
        // are never shown, and the table's alone would hold some 35 MB.
        std::vector<DrawPicture> later = picturesUnder(*root, true, true);
        pictures.insert(pictures.end(), later.begin(), later.end());
    }
    backend_->preparePicturesLater(pictures);
    backend_->prepareTextsLater(texts);
}

std::optional<SceneError> Runtime::openScreen(const std::string& name) {
    std::optional<SceneError> error;
    pendingScreen_.reset();
    next_.reset();
    if (!switchScreen(name, error)) {
        log_.error("Cannot load screen \"" + name + "\": " + error->message());
        lastError_ = error;
        return error;
    }
    startPending();
    focusFirstIfKeyboard();
    return std::nullopt;
}

void Runtime::loadScreen(const std::string& name) {
    pendingScreen_ = name;
}

// ---- objects

Object* Runtime::find(std::string_view nameOrPath) const {
    return findLive(nameOrPath, nullptr);
}

Object* Runtime::findOrReport(std::string_view nameOrPath, const Component& asking) {
    std::string why;
    Object* found = findLive(nameOrPath, &why);
    if (!found)
        log_.error(asking.typeName() + " on \"" + asking.object().name() + "\" looked for \"" +
                   std::string(nameOrPath) + "\": " + why);
    return found;
}

Object* Runtime::findLive(std::string_view nameOrPath, std::string* why) const {
    const auto slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    Object* found = nullptr;
    auto walk = [&](auto& self, Object& o) -> void {
        if (found || !o.activeSelf() || o.destroying()) return;
        if (o.name() == first) {
            found = &o;
            return;
        }
        for (std::size_t i = 0; i < o.childCount(); ++i)
            self(self, *o.child(i));
    };
    for (const auto& root : roots_)
        walk(walk, *root);
    if (!found) {
        if (why) *why = "no live object \"" + std::string(first) + "\"";
        return nullptr;
    }
    if (slash == std::string_view::npos) return found;
    Object* target = found->findPath(nameOrPath.substr(slash + 1), why);
    if (target && (!target->activeInHierarchy() || target->destroying())) {
        if (why) *why = "\"" + target->name() + "\" is not active";
        return nullptr;
    }
    return target;
}

Object& Runtime::createObject(std::string name, Object* parent) {
    auto object = std::make_unique<Object>(*this, std::move(name));
    if (parent) return parent->addChild(std::move(object));
    roots_.push_back(std::move(object));
    return *roots_.back();
}

Object* Runtime::instantiate(const Template& tmpl, Object* parent) {
    if (!tmpl.valid()) {
        log_.error("Cannot instantiate an empty template");
        return nullptr;
    }
    BuildResult built = buildTemplate(*this, tmpl, parent);
    if (built.error) {
        log_.error("Cannot instantiate template \"" + tmpl.name() +
                   "\": " + built.error->message());
        return nullptr;
    }
    auto root = std::move(built.roots.front());
    Object* instance = root.get();
    if (parent)
        parent->addChild(std::move(root));
    else
        roots_.push_back(std::move(root));
    for (Component* c : built.components)
        queueStart(*c);
    return instance;
}

std::size_t Runtime::objectCount() const {
    std::size_t n = 0;
    forEachObject(roots_, [&n](Object&) { ++n; });
    return n;
}

std::string Runtime::dumpTree() const {
    auto pair = [](const char* label, Vec2 v) {
        char text[64];
        std::snprintf(text, sizeof text, " %s (%.2f, %.2f)", label, double(v.x), double(v.y));
        return std::string(text);
    };
    std::string out;
    auto walk = [&](auto& self, const Object& o, int depth) -> void {
        out += std::string(std::size_t(2 * depth), ' ') + o.name();
        if (!o.activeSelf()) out += " (inactive)";
        if (o.destroying()) out += " (destroyed)";
        out += pair("at", o.position());
        if (o.size.x != 0.0f || o.size.y != 0.0f) out += pair("size", o.size);
        const char* separator = ": ";
        for (const auto& c : o.components()) {
            out += separator + c->typeName() + (c->enabled() ? "" : " (off)");
            separator = ", ";
        }
        out += '\n';
        for (std::size_t i = 0; i < o.childCount(); ++i)
            self(self, *o.child(i), depth + 1);
    };
    for (const auto& root : roots_)
        walk(walk, *root, 0);
    return out;
}

std::vector<Object*> Runtime::roots() const {
    std::vector<Object*> out;
    for (const auto& root : roots_)
        if (!root->destroying()) out.push_back(root.get());
    return out;
}

// ---- frame loop

void Runtime::queueStart(Component& component) {
    pendingStarts_.push_back(&component);
}

void Runtime::startPending() {
    // Components start in the order they were made; one on an inactive object waits.
    std::vector<Component*> waiting;
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (c->started_ || c->object().destroying()) continue;
        if (!c->object().activeInHierarchy()) {
            waiting.push_back(c);
            continue;
        }
        c->started_ = true;
        c->start();  // may queue more; the index loop picks them up
    }
    pendingStarts_ = std::move(waiting);
}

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
    input_.pressedThisFrame_ = false;
    input_.confirmThisFrame_ = false;
    input_.keys_.clear();

    startPending();
    for (const auto& e : events) {
        if (suspended_ && e.kind != InputKind::Quit && e.kind != InputKind::Resume) continue;
        processEvent(e);
    }

    tickAll(dt);
    scheduler_.resumeDue(clock_.frame, clock_.time);
    endOfFrame();
}

void Runtime::tickAll(float dt) {
    // Snapshot first: ticks may add objects, which tick from the next frame.
    std::vector<Component*> ticking;
    forEachObject(roots_, [&ticking](Object& o) {
        for (auto& c : o.components())
            ticking.push_back(c.get());
    });
    for (Component* c : ticking)
        if (c->started_ && c->isActiveAndEnabled()) c->tick(dt);
}

void Runtime::endOfFrame() {
    for (const Device::UrlReport& r : device_.takeUrlReports())
        log_.write(r.error ? Log::Level::Error : Log::Level::Info, r.line);
    if (destroyPending_) removeDestroyed();
    if (pendingScreen_) openPendingScreen();
    startPending();
    focusFirstIfKeyboard();
}

void Runtime::removeDestroyed() {
    destroyPending_ = false;
    scheduler_.reap();  // frames go before the components they point into
    std::erase_if(pendingStarts_, [](Component* c) { return c->object().destroying(); });
    auto prune = [](auto& self, std::vector<std::unique_ptr<Object>>& list) -> void {
        std::erase_if(list, [](const std::unique_ptr<Object>& o) { return o->destroying(); });
        for (auto& o : list)
            self(self, o->children_);
    };
    prune(prune, roots_);
}

// ---- input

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

double Runtime::secondsUntilDue() const {
    // Components waiting in pendingStarts_ sit on inactive objects: only a change wakes them.
    if (!queuedEvents_.empty() || pendingScreen_ || destroyPending_ || picturesPending_) return 0.0;
    const std::optional<double> wake = scheduler_.nextWakeTime();
    if (!wake) return std::numeric_limits<double>::infinity();
    return std::max(0.0, *wake - clock_.time);
}

namespace {
// The keys that press: the focused button, or a screen that waits for any press.
bool isPressKey(const std::string& key) {
    return key == "Return" || key == "Space" || key == "Keypad Enter";
}
}  // namespace

void Runtime::processEvent(const InputEvent& event) {
    const InputKind kind = event.kind;
    if (kind == InputKind::PointerDown || kind == InputKind::PointerUp || kind == InputKind::PointerMove)
        pointerSeen_ = true;
    if (kind == InputKind::PointerDown || kind == InputKind::PointerUp ||
        kind == InputKind::PointerMove || kind == InputKind::KeyDown)
        lastInputTime_ = clock_.time;
    if (kind == InputKind::PointerDown || kind == InputKind::PointerUp || kind == InputKind::KeyDown)
        keyboardLast_ = kind == InputKind::KeyDown;
    switch (event.kind) {
        case InputKind::PointerDown:
            focused_ = {};  // the player went back to the pointer
            input_.pressedThisFrame_ = true;
            input_.held_ = true;
            input_.position_ = {event.x, event.y};
            pressed_ = {};
            if (Object* hit = hitButton(event.x, event.y)) pressed_ = hit->ref();
            break;
        case InputKind::PointerUp: {
            input_.held_ = false;
            input_.position_ = {event.x, event.y};
            Object* down = pressed_.get();
            pressed_ = {};
            // A click is a press and a release on the same button.
            if (down && hitButton(event.x, event.y) == down) clickButton(*down);
            break;
        }
        case InputKind::PointerMove:
            input_.position_ = {event.x, event.y};
            break;
        case InputKind::KeyDown: {
            const Object* modal = topmostModal();
            if (!modal) input_.keys_.insert(event.key);  // a screen under an overlay hears nothing
            if (isPressKey(event.key)) input_.confirmThisFrame_ = true;
            std::vector<Object*> bound;
            forEachObject(roots_, [&](Object& o) {
                auto* b = o.get<Button>();
                if (b && !b->key.empty() && b->key == event.key && (!modal || o.isWithin(*modal)))
                    bound.push_back(&o);
            });
            for (Object* o : bound)
                clickButton(*o);
            // A key no button is bound to may move the focus or press the focused button.
            if (bound.empty()) focusKey(event.key, modal);
            break;
        }
        case InputKind::Quit:
            quit_ = true;
            break;
        case InputKind::Suspend:
            setSuspended(true);
            break;
        case InputKind::Resume:
            setSuspended(false);
            break;
    }
}

// ---- keyboard focus

// The buttons a player can reach with the keyboard, in reading order: top to bottom in rows,
// left to right. Under a modal overlay only its own buttons count.
std::vector<Object*> Runtime::focusable(const Object* modal) const {
    std::vector<Placed> placed;
    collectPlaced(placed);
    struct Spot {
        Object* object;
        RectF rect;
    };
    std::vector<Spot> spots;
    for (const Placed& p : placed) {
        const Button* b = p.object->get<Button>();
        if (!b || !b->interactable || !b->isActiveAndEnabled() || p.object->get<Modal>()) continue;
        if (modal && !p.object->isWithin(*modal)) continue;
        if (p.rect.w <= 0 || p.rect.h <= 0) continue;
        spots.push_back({p.object, p.rect});
    }
    constexpr float kRow = 24.0f;  // design pixels: centres closer than this share a row
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
        const float ay = std::floor((a.rect.y + a.rect.h / 2) / kRow),
                    by = std::floor((b.rect.y + b.rect.h / 2) / kRow);
        return ay != by ? ay < by : a.rect.x < b.rect.x;
    });
    std::stable_partition(spots.begin(), spots.end(),
                          [](const Spot& s) { return s.object->get<Button>()->defaultFocus; });
    std::vector<Object*> out;
    for (const Spot& s : spots)
        out.push_back(s.object);
    return out;
}

void Runtime::focusKey(const std::string& key, const Object* modal) {
    const bool back = key == "Left" || key == "Up" || key == "Shift+Tab";
    const int step = key == "Tab" || key == "Right" || key == "Down" ? 1 : back ? -1 : 0;
    const bool press = isPressKey(key);
    if (step == 0 && !press) return;
    const std::vector<Object*> reachable = focusable(modal);
    Object* current = focused_.get();
    const auto it = std::find(reachable.begin(), reachable.end(), current);
    if (press) {
        if (it != reachable.end()) clickButton(*current);
        return;
    }
    if (reachable.empty()) return;
    const auto n = std::ptrdiff_t(reachable.size());
    std::ptrdiff_t index =
        it == reachable.end() ? (step > 0 ? 0 : n - 1) : (it - reachable.begin() + step + n) % n;
    focused_ = reachable[std::size_t(index)]->ref();
}

// Once a new screen has started, so that its buttons stand where they will be drawn.
void Runtime::focusFirstIfKeyboard() {
    if (!screenOpened_) return;
    screenOpened_ = false;
    const std::vector<Object*> reachable = focusable(topmostModal());
    if (reachable.empty()) return;
    if (keyboardLast_ || reachable.front()->get<Button>()->defaultFocus)
        focused_ = reachable.front()->ref();
}

const Object* Runtime::topmostModal() const {
    std::vector<Placed> placed;
    collectPlaced(placed);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        if (auto* modal = it->object->get<Modal>(); modal && modal->isActiveAndEnabled())
            return it->object;
    return nullptr;
}

void Runtime::clickButton(Object& object) {
    Button* button = object.get<Button>();
    if (!button || !button->interactable || !button->isActiveAndEnabled()) return;
    selected_ = object.ref();
    button->click();
}

Object* Runtime::hitButton(float x, float y) const {
    std::vector<Placed> placed;
    collectPlaced(placed);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        Button* b = it->object->get<Button>();
        if (!b || !b->isActiveAndEnabled() || !it->rect.contains(x, y)) continue;
        // The topmost button under the pointer takes it, even a disabled one.
        return b->interactable ? it->object : nullptr;
    }
    return nullptr;
}

bool Runtime::buttonCovers(float x, float y) const {
    std::vector<Placed> placed;
    collectPlaced(placed);
    return std::any_of(placed.begin(), placed.end(), [x, y](const Placed& p) {
        const Button* b = p.object->get<Button>();
        return b && b->isActiveAndEnabled() && p.rect.contains(x, y);
    });
}

// ---- view and drawing

Camera* Runtime::mainCamera() const {
    Camera* camera = nullptr;
    forEachObject(roots_, [&camera](Object& o) {
        if (!camera && o.activeInHierarchy() && !o.destroying()) camera = o.get<Camera>();
    });
    return camera;
}

float Runtime::orthographicSize() const {
    const Camera* camera = mainCamera();
    return camera && camera->orthographicSize > 0.0f ? camera->orthographicSize : 5.0f;
}

int Runtime::screenWidth() const {
    return backend_ ? backend_->screenWidth() : 1280;
}
int Runtime::screenHeight() const {
    return backend_ ? backend_->screenHeight() : 720;
}
float Runtime::pixelsPerUnit() const {
    return kDesignHeight / (2.0f * orthographicSize());
}

Vec2 Runtime::worldToDesign(Vec2 world) const {
    const float ppu = pixelsPerUnit();
    return {kDesignWidth / 2 + world.x * ppu, kDesignHeight / 2 - world.y * ppu};
}

RectF Runtime::designRect(const Object& object) const {
    const float ppu = pixelsPerUnit();
    const Vec2 c = worldToDesign(object.position());
    const Vec2 s = object.worldScale();
    const float w = std::abs(object.size.x * s.x) * ppu, h = std::abs(object.size.y * s.y) * ppu;
    return {c.x - w / 2, c.y - h / 2, w, h};
}

Runtime::Looks Runtime::currentLooks() const {
    Looks looks;
    looks.focused = focused_.get();
    if (!pointerSeen_) return looks;
    const Vec2 at = input_.pointerPosition();
    Object* under = hitButton(at.x, at.y);
    if (input_.pointerHeld() && under && under == pressed_.get())
        looks.pressed = under;
    else if (!input_.pointerHeld())
        looks.hovered = under;
    return looks;
}

void Runtime::collectPlaced(std::vector<Placed>& out, const Looks* looks,
                            const std::vector<std::unique_ptr<Object>>* roots) const {
    const float ppu = pixelsPerUnit();
    // The object's own transform, moved by the animators of it and its parents as drawn.
    struct Pose : Transform {
        float opacity;
        std::optional<RectF> clip;
    };
    std::size_t sequence = 0;
    auto walk = [&](auto& self, Object& o, const Pose& parent) -> void {
        if (!o.activeSelf() || o.destroying()) return;
        Pose pose{parent.child(o), parent.opacity, parent.clip};
        const Picture* frame = nullptr;
        if (auto* animator = o.get<Animator>(); animator && animator->isActiveAndEnabled()) {
            const Animator::Pose a = animator->pose();
            pose.position.x += a.offset.x;
            pose.position.y += a.offset.y;
            pose.scale = {pose.scale.x * a.scale, pose.scale.y * a.scale};
            pose.rotation += a.rotation;
            pose.opacity *= a.opacity;
            frame = a.picture;
        }
        Color look{};
        bool focus = false;
        if (const Button* button = looks ? o.get<Button>() : nullptr; button && button->interactable) {
            focus = &o == looks->focused;
            float grow = 1.0f;
            if (&o == looks->pressed) {
                look = button->pressedTint, grow = button->pressedScale;
            } else if (&o == looks->hovered || focus) {
                look = button->hoverTint, grow = button->hoverScale;
            }
            pose.scale = {pose.scale.x * grow, pose.scale.y * grow};
        }
        const float w = std::abs(o.size.x * pose.scale.x) * ppu,
                    h = std::abs(o.size.y * pose.scale.y) * ppu;
        const float cx = kDesignWidth / 2 + pose.position.x * ppu,
                    cy = kDesignHeight / 2 - pose.position.y * ppu;
        const auto* sprite = o.get<SpriteRenderer>();
        const RectF rect{cx - w / 2, cy - h / 2, w, h};
        out.push_back({&o, rect, -pose.rotation, pose.opacity, frame, o.layer(),
                       sprite ? sprite->sortingOrder : 0, sequence++, look, focus, pose.clip});
        if (const Mask* mask = o.get<Mask>(); mask && mask->enabled()) pose.clip = rect;
        for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i), pose);
    };
    for (const auto& root : roots ? *roots : roots_)
        walk(walk, *root, Pose{Transform{}, 1.0f, std::nullopt});
    std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
}

std::vector<DrawPicture> Runtime::picturesUnder(const Object& root, bool ahead, bool shownOnly) const {
    std::vector<DrawPicture> pictures;
    auto add = [&](const Picture& p, const RectF& rect) {
        if (!p.empty()) pictures.push_back(DrawPicture{p.name, rect, {}, 0.0f});
    };
    auto walk = [&](auto& self, const Object& o, bool shown) -> void {
        const RectF rect = designRect(o);
        shown = shown && o.activeSelf();
        if (auto* image = o.get<Image>(); image && (shown || !shownOnly)) add(image->picture, rect);
        if (auto* sprite = o.get<SpriteRenderer>(); sprite && (shown || !shownOnly))
            add(sprite->sprite, rect);
        if (auto* animator = o.get<Animator>())
            for (const Motion& m : animator->motions)
                if (ahead || !m.when.empty())
                    for (const Picture& p : m.pictures) add(p, rect);
        if (ahead)  // a screen as it opens asks for what its code shows itself
            for (const auto& c : o.components())
                c->picturesShownLater([&](const std::vector<Picture>& later, const Object& on) {
                    const RectF at = designRect(on);
                    for (const Picture& p : later)
                        add(p, at);
                });
        for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i), shown);
    };
    walk(walk, root, true);
    return pictures;
}

void Runtime::preparePictures(const Object& root) {
    // A sequence that always plays draws its pictures one by one from the start, spread over
    // its first turn; one that waits for a parameter would draw them all at once later.
    if (backend_) backend_->preparePictures(picturesUnder(root, false));
}

void Runtime::preparePicturesLater(const Template& overlay) {
    if (!backend_ || !overlay.valid()) return;
    overlaysToPrepare_.push_back(overlay);
    picturesPending_ = true;
}

bool Runtime::prepareSomePictures() {
    if (!backend_) return false;
    if (backend_->preparePending()) return true;
    if (overlaysToPrepare_.empty()) return false;
    // One overlay a frame, built as a copy that is never started or shown: only its pictures
    // and their sizes are wanted.
    const Template overlay = std::move(overlaysToPrepare_.front());
    overlaysToPrepare_.erase(overlaysToPrepare_.begin());
    BuildResult built = buildTemplate(*this, overlay, nullptr);
    if (!built.error && !built.roots.empty())
        backend_->preparePicturesLater(picturesUnder(*built.roots.front(), true));
    return true;
}

void Runtime::preparePictures(const std::vector<Picture>& pictures, const Object& drawnOn) {
    if (!backend_) return;
    std::vector<DrawPicture> draws;
    const RectF rect = designRect(drawnOn);
    for (const Picture& p : pictures)
        if (!p.empty()) draws.push_back(DrawPicture{p.name, rect, {}, 0.0f});
    backend_->preparePictures(draws);
}

Frame Runtime::buildFrame() const {
    const Looks looks = currentLooks();
    return frameOf(roots_, &looks);
}

Frame Runtime::frameOf(const std::vector<std::unique_ptr<Object>>& roots, const Looks* looks) const {
    Frame frame;
    if (const Camera* camera = mainCamera()) frame.clear = camera->background;
    std::vector<Placed> placed;
    collectPlaced(placed, looks, &roots);
    const bool hasFocusRing = pictures_.has(kFocusPicture);
    std::optional<RectF> clip;
    for (const Placed& p : placed) {
        Object& o = *p.object;
        if (p.clip != clip) {
            clip = p.clip;
            frame.commands.push_back(DrawClip{clip.value_or(RectF{}), clip.has_value()});
        }
        const Button* button = o.get<Button>();
        const Color disabled = button && !button->interactable ? kDisabledTint : p.look;
        Color fade{1, 1, 1, p.opacity};
        if (auto* sprite = o.get<SpriteRenderer>(); sprite && sprite->enabled()) {
            const Picture& shown = p.picture ? *p.picture : sprite->sprite;
            if (!shown.empty())
                frame.commands.push_back(
                    DrawPicture{shown.name, p.rect, multiply(sprite->color, fade), p.rotation});
        }
        if (auto* image = o.get<Image>(); image && image->enabled()) {
            const Color tint = multiply(multiply(image->tint, disabled), fade);
            const Picture& shown = p.picture ? *p.picture : image->picture;
            if (shown.empty())
                frame.commands.push_back(DrawRect{p.rect, tint});
            else
                frame.commands.push_back(
                    DrawPicture{shown.name, p.rect, tint, p.rotation, image->borders()});
        }
        if (auto* label = o.get<Label>(); label && label->enabled() && !label->text.empty()) {
            const float scale =
                p.rect.h > 0 && o.size.y > 0 ? p.rect.h / (o.size.y * pixelsPerUnit()) : 1.0f;
            frame.commands.push_back(DrawText{label->text, label->fontSize * scale, label->bold,
                                              multiply(label->color, fade), p.rect, label->align});
        }
        if (p.focus && hasFocusRing) {
            const RectF& r = p.rect;
            frame.commands.push_back(DrawPicture{kFocusPicture,
                                                 {r.x - kFocusOutset, r.y - kFocusOutset, r.w + 2 * kFocusOutset,
                                                  r.h + 2 * kFocusOutset},
                                                 Color{},
                                                 0.0f,
                                                 kFocusBorders});
        }
    }
    return frame;
}

void Runtime::present() {
    Frame frame = buildFrame();
    frameChanged_ = !(frame == lastFrame_);
    if (backend_) backend_->present(frame);
    lastFrame_ = std::move(frame);
    if (picturesPending_) picturesPending_ = prepareSomePictures();
}

}  // namespace selva::platform
