#pragma once
// The object tree of the running game: the top-level objects (kept ones survive a screen
// switch), the screen built from its scene file, templates built at run time, the components
// waiting to start, the ticks in tree order, and the removal of destroyed objects at the end
// of a frame. Part of the runtime; screens reach it through Runtime.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/SceneError.h"

namespace selva::platform {

class Runtime;
class Template;

class SceneTree {
public:
    explicit SceneTree(Runtime& runtime);
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    void setScenesFolder(std::filesystem::path folder) { scenesDir_ = std::move(folder); }

    // ---- screens
    // Builds the screen from its scene file and puts it in place of the current one (kept
    // objects stay). On error nothing changes: the error is logged and kept as the last one.
    bool switchScreen(const std::string& name);
    // A switch for the end of the frame.
    void requestScreen(const std::string& name) { pendingScreen_ = name; }
    void cancelScreenRequest() { pendingScreen_.reset(); }
    std::optional<std::string> takeScreenRequest();
    bool screenRequested() const { return pendingScreen_.has_value(); }
    const std::string& screenName() const { return screen_; }
    const std::string& previousScreenName() const { return previousScreen_; }
    const std::optional<SceneError>& lastLoadError() const { return lastError_; }
    const std::optional<std::string>& screenRequest() const { return pendingScreen_; }

    // ---- the next screen, built ahead
    // Builds the screen from its scene file without putting it in place: it waits, unseen and
    // not started, until placeNextScreen(). On error nothing changes, as with switchScreen.
    bool buildNextScreen(const std::string& name);
    // The screen built ahead, or null when none waits.
    const std::string* nextScreenName() const;
    const std::vector<std::unique_ptr<Object>>* nextScreenRoots() const;
    // Puts the screen built ahead in place of the current one, as switchScreen does.
    void placeNextScreen();

    // ---- objects
    Object* find(std::string_view nameOrPath) const { return findLive(nameOrPath, nullptr); }
    Object* findOrReport(std::string_view nameOrPath, const Component& asking);
    Object& createObject(std::string name, Object* parent);
    Object* instantiate(const Template& tmpl, Object* parent);
    std::size_t objectCount() const;
    std::string dumpTree() const;
    std::vector<Object*> roots() const;
    // Every top-level object, those being destroyed included, in tree order.
    const std::vector<std::unique_ptr<Object>>& topLevel() const { return roots_; }

    // Calls fn for every object, depth first in tree order, destroyed and inactive ones too.
    template <class Fn>
    void forEachObject(Fn&& fn) const {
        auto walk = [&fn](auto& self, Object& o) -> void {
            fn(o);
            for (std::size_t i = 0; i < o.childCount(); ++i)
                self(self, *o.child(i));
        };
        for (const auto& root : roots_)
            walk(walk, *root);
    }

    // ---- the frame's steps
    void queueStart(Component& component) { pendingStarts_.push_back(&component); }
    void startPending();
    void tickAll(float dt);
    void markDestroyPending() { destroyPending_ = true; }
    bool destroyPending() const { return destroyPending_; }
    void removeDestroyed();
    // Destroys every object, kept ones included: the runtime is closing.
    void clear();

private:
    struct NextScreen;
    std::unique_ptr<NextScreen> buildScreenFile(const std::string& name);
    void place(NextScreen& next);
    Object* findLive(std::string_view nameOrPath, std::string* why) const;

    Runtime& runtime_;
    std::filesystem::path scenesDir_;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<Component*> pendingStarts_;
    std::optional<std::string> pendingScreen_;
    std::string screen_, previousScreen_;
    std::optional<SceneError> lastError_;
    bool destroyPending_ = false;
    std::unique_ptr<NextScreen> next_;
};

}  // namespace selva::platform
