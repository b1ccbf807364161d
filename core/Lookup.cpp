/*
 * Finds the shared scene objects by name and returns the component wanted from them, or null once
 * the failure is logged, so callers must test the result. The finders differ only in name, type
 * and whether an asker is known; one template does the work. Registration supplies the factories
 * from which scene objects get these components.
 */
#include "core/Lookup.h"

#include "core/SaveNotice.h"
#include "core/Translate.h"
#include "platform/Log.h"

namespace selva::core {

namespace {
// Two failures are told apart: no such object, and an object without the component. With an asker,
// findOrReport() covers the first, so the message for a missing object is logged here only when
// nobody is named.
template <class T>
T* findOn(platform::Runtime& runtime, const char* name, const platform::Component* asking,
          const char* what) {
    platform::Object* o = asking ? runtime.findOrReport(name, *asking) : runtime.find(name);
    T* found = o ? o->get<T>() : nullptr;
    if (o && !found) runtime.log().error(std::string("\"") + name + "\" carries no " + what);
    if (!o && !asking)
        runtime.log().error(std::string("the ") + what + " \"" + name + "\" is missing");
    return found;
}
}  // namespace

GameManager* findGameManager(const platform::Component& asking) {
    return findOn<GameManager>(asking.runtime(), kApplicationObject, &asking, "application object");
}

GameManager* findGameManager(platform::Runtime& runtime) {
    return findOn<GameManager>(runtime, kApplicationObject, nullptr, "application object");
}

TableHost* findTableHost(const platform::Component& asking) {
    return findOn<TableHost>(asking.runtime(), kTableObject, &asking, "table");
}

void goToScreen(platform::Runtime& runtime, GameManager* app, const char* screen) {
    if (app) app->PlayButtonClick();
    runtime.loadScreen(screen);
}

void registerCoreComponents(platform::Runtime& runtime, const GameConfig& config) {
    // The factory runs later, so it keeps its own copy of config; the runtime is held by reference
    // and must outlive the registration.
    runtime.components().add("GameManager", typeid(GameManager), [&runtime, config] {
        return std::make_unique<GameManager>(runtime, config);
    });
    runtime.components().add<SaveNotice>("SaveNotice");
    runtime.components().add<Translate>("Translate");
}

}  // namespace selva::core
