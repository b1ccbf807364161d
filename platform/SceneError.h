#pragma once
#include <string>

namespace selva::platform {

// Why a scene file could not be loaded: the file, where in it (a JSON pointer), and why.
struct SceneError {
    std::string file;
    std::string path;
    std::string reason;
    std::string message() const { return file + ": " + (path.empty() ? "" : path + ": ") + reason; }
};

}  // namespace selva::platform
