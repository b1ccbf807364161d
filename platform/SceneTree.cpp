/*
 * Keeps the tree of live objects and moves it from screen to screen. A screen is built fully from
 * its scene file before the current one is touched, so a failed load leaves the running objects
 * alone; it is then placed either at once or later from next_. New components from screens and
 * templates go through a start queue, which startPending drains, and tickAll runs only those
 * already started. Destruction has two stages: objects are first marked, then removeDestroyed
 * frees them once the scheduler has let go of its frames.
 */
#include "platform/SceneTree.h"

#include <cstdio>
#include <utility>

#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/SceneLoader.h"

namespace selva::platform {

// A screen built from its scene file, not yet in place.
struct SceneTree::NextScreen {
    std::string name;
    // Owns the new roots until place moves them into roots_; the component pointers refer to
    // objects inside those roots.
    BuildResult built;
};

SceneTree::SceneTree(Runtime& runtime) : runtime_(runtime) {}
// Defined here, where NextScreen is complete, because the unique_ptr holding one needs the full
// type to delete it.
SceneTree::~SceneTree() = default;

// ---- screens

bool SceneTree::switchScreen(const std::string& name) {
    // A screen prepared earlier is dropped even if the load below then fails.
    next_.reset();
    const std::unique_ptr<NextScreen> next = buildScreenFile(name);
    if (!next) return false;
    place(*next);
    return true;
}

std::unique_ptr<SceneTree::NextScreen> SceneTree::buildScreenFile(const std::string& name) {
    std::optional<SceneError> error;
    auto file = readSceneFile((scenesDir_ / (name + ".json")).string(), error);
    std::unique_ptr<NextScreen> next;
    if (file) {
        next = std::make_unique<NextScreen>(NextScreen{name, buildScreen(runtime_, file)});
        error = next->built.error;
    }
    // The error may come from reading the file or from building it; in the second case the partly
    // built screen is freed on return.
    if (!error) return next;
    runtime_.log().error("Cannot load screen \"" + name + "\": " + error->message());
    lastError_ = error;
    return nullptr;
}

// Roots that are not kept are marked and freed before the new ones are added, so the two screens
// share the tree only through kept roots, which stay ahead of the new ones in roots_.
void SceneTree::place(NextScreen& next) {
    for (auto& root : roots_)
        if (!root->kept()) root->destroy();
    removeDestroyed();
    for (auto& root : next.built.roots)
        roots_.push_back(std::move(root));
    for (Component* c : next.built.components)
        queueStart(*c);
    previousScreen_ = std::exchange(screen_, next.name);
}

bool SceneTree::buildNextScreen(const std::string& name) {
    // Replaces whatever was prepared before; after a failure nothing is prepared.
    next_ = buildScreenFile(name);
    return next_ != nullptr;
}

const std::string* SceneTree::nextScreenName() const {
    return next_ ? &next_->name : nullptr;
}

const std::vector<std::unique_ptr<Object>>* SceneTree::nextScreenRoots() const {
    return next_ ? &next_->built.roots : nullptr;
}

void SceneTree::placeNextScreen() {
    // Moving out of next_ first leaves it empty while the screen is placed; with nothing prepared
    // the call does nothing.
    if (const std::unique_ptr<NextScreen> next = std::move(next_)) place(*next);
}

std::optional<std::string> SceneTree::takeScreenRequest() {
    std::optional<std::string> name = std::move(pendingScreen_);
    // A moved-from optional still holds a value, so without this reset the same request would be
    // taken again.
    pendingScreen_.reset();
    return name;
}

// ---- objects

Object* SceneTree::findOrReport(std::string_view nameOrPath, const Component& asking) {
    std::string why;
    Object* found = findLive(nameOrPath, &why);
    if (!found)
        runtime_.log().error(asking.typeName() + " on \"" + asking.object().name() +
                             "\" looked for \"" + std::string(nameOrPath) + "\": " + why);
    return found;
}

// Searches depth first for the first part of the path, skipping inactive or destroyed objects with
// all their children. "Hud/Score/Text" looks for "Hud" anywhere in the tree, then has it resolve
// "Score/Text". Only the first match is tried: if the rest is not under it, a second "Hud" is not
// considered.
Object* SceneTree::findLive(std::string_view nameOrPath, std::string* why) const {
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
    // The walk checked only the first object, so the end of the path needs its own check for being
    // active and not destroyed.
    if (target && (!target->activeInHierarchy() || target->destroying())) {
        if (why) *why = "\"" + target->name() + "\" is not active";
        return nullptr;
    }
    return target;
}

Object& SceneTree::createObject(std::string name, Object* parent) {
    auto object = std::make_unique<Object>(runtime_, std::move(name));
    if (parent) return parent->addChild(std::move(object));
    roots_.push_back(std::move(object));
    // The reference outlives growth of roots_, since the vector moves the owning pointers and not
    // the objects.
    return *roots_.back();
}

Object* SceneTree::instantiate(const Template& tmpl, Object* parent) {
    if (!tmpl.valid()) {
        runtime_.log().error("Cannot instantiate an empty template");
        return nullptr;
    }
    BuildResult built = buildTemplate(runtime_, tmpl, parent);
    if (built.error) {
        runtime_.log().error("Cannot instantiate template \"" + tmpl.name() +
                             "\": " + built.error->message());
        return nullptr;
    }
    auto root = std::move(built.roots.front());
    // Taken before the move, which empties root.
    Object* instance = root.get();
    if (parent)
        parent->addChild(std::move(root));
    else
        roots_.push_back(std::move(root));
    for (Component* c : built.components)
        queueStart(*c);
    return instance;
}

std::size_t SceneTree::objectCount() const {
    std::size_t n = 0;
    forEachObject([&n](Object&) { ++n; });
    return n;
}

// One line per object, indented two spaces per level, such as "Hud at (0.00, 0.00) size (10.00,
// 5.00): A, B (off)"; a zero size is left out.
std::string SceneTree::dumpTree() const {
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

std::vector<Object*> SceneTree::roots() const {
    std::vector<Object*> out;
    for (const auto& root : roots_)
        if (!root->destroying()) out.push_back(root.get());
    return out;
}

// ---- the frame's steps

void SceneTree::startPending() {
    // Components start in the order they were made; one on an inactive object waits.
    std::vector<Component*> waiting;
    // Indexed because start() may append to the list, which would invalidate iterators.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (c->started_ || c->object().destroying()) continue;
        if (!c->object().activeInHierarchy()) {
            waiting.push_back(c);
            continue;
        }
        // Set before the call, so a component queued twice still starts once.
        c->started_ = true;
        c->start();  // may queue more; the index loop picks them up
    }
    // Those still waiting keep their order and are tried again at the next call.
    pendingStarts_ = std::move(waiting);
}

void SceneTree::tickAll(float dt) {
    // Snapshot first: ticks may add objects, which tick from the next frame.
    std::vector<Component*> ticking;
    forEachObject([&ticking](Object& o) {
        for (auto& c : o.components())
            ticking.push_back(c.get());
    });
    // The state is read just before each tick, so a component disabled by an earlier tick in this
    // pass is skipped.
    for (Component* c : ticking)
        if (c->started_ && c->isActiveAndEnabled()) c->tick(dt);
}

void SceneTree::removeDestroyed() {
    destroyPending_ = false;
    runtime_.scheduler().reap();  // frames go before the components they point into
    // Must come before the prune, which frees the objects these pointers lead to.
    std::erase_if(pendingStarts_, [](Component* c) { return c->object().destroying(); });
    auto prune = [](auto& self, std::vector<std::unique_ptr<Object>>& list) -> void {
        // Erasing a destroyed object frees its whole subtree, so the descent visits only the
        // children of survivors.
        std::erase_if(list, [](const std::unique_ptr<Object>& o) { return o->destroying(); });
        for (auto& o : list)
            self(self, o->children_);
    };
    prune(prune, roots_);
}

// Unlike place, this also removes kept roots. They are marked first so that the scheduler can reap
// their frames while the components still exist.
void SceneTree::clear() {
    next_.reset();
    for (auto& root : roots_)
        root->destroy();
    runtime_.scheduler().reap();
    pendingStarts_.clear();
    roots_.clear();
}

}  // namespace selva::platform
