#pragma once
// Builds objects from scene files. Internal to the runtime: screens use Runtime::openScreen,
// loadScreen and instantiate.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Binder.h"
#include "platform/Object.h"
#include "platform/SceneError.h"

namespace selva::platform {

struct SceneFile {
    std::string label;  // the file as named in error messages
    nlohmann::json doc;
};

// Reads and parses a scene file; a malformed file gives an error, never an exception.
std::shared_ptr<const SceneFile> readSceneFile(const std::string& label,
                                               std::optional<SceneError>& error);

struct BuildResult {
    std::vector<std::unique_ptr<Object>> roots;  // built, bound, not yet in the runtime
    std::vector<Component*> components;          // in file order, to start
    std::optional<SceneError> error;
};

// A whole screen: its objects, bound, with every template checked.
BuildResult buildScreen(Runtime& runtime, const std::shared_ptr<const SceneFile>& file);
// One template instance, to be put under parent (nullptr: top level).
BuildResult buildTemplate(Runtime& runtime, const Template& tmpl, Object* parent);

// The file a template of this name lives in when its scene file does not hold it:
// "Gameplay.json" and "Bonus1" give "Gameplay.Bonus1.json" beside it.
std::string templateFileLabel(const std::string& sceneLabel, const std::string& name);

}  // namespace selva::platform
