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
    // A value the generator wrote in the file's generated companion, put in place of its
    // {"generated": NAME} marker: problems inside it name the companion and its own pointer.
    struct Spliced {
        std::string at;       // the marker's place in doc
        std::string label;    // the companion file
        std::string pointer;  // the value's place in the companion
    };
    std::vector<Spliced> spliced;
    // The error for a place in doc, named in the file it was written in.
    SceneError errorAt(const std::string& path, const std::string& reason) const;
};

// The generated companion of a scene file: "scenes/Gameplay.json" gives
// "scenes/generated/Gameplay.json", written by scripts/scenes.py and never edited by hand.
std::string generatedFileLabel(const std::string& sceneLabel);

// Reads and parses a scene file and puts in the generated values its markers name; a
// malformed file gives an error, never an exception.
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
