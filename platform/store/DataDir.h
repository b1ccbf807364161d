#pragma once
// The player's data folder: where the saved game, its lock and the log live.

#include <filesystem>
#include <optional>
#include <string>

namespace selva::platform {

struct DataDirResult {
    std::filesystem::path path;  // set when ok
    std::string error;           // why there is no usable folder
    bool ok() const { return error.empty(); }
};

// Picks the folder without touching the disk: an explicit folder (--data-dir) wins, then
// $XDG_DATA_HOME/selva, then $HOME/.local/share/selva. Empty or relative XDG_DATA_HOME is
// ignored, as the XDG base directory rules ask.
DataDirResult chooseDataDir(const std::optional<std::filesystem::path>& explicitDir,
                            const char* xdgDataHome, const char* home);

// Creates the folder and its parents if missing; fails if it is not a folder.
DataDirResult prepareDataDir(const std::filesystem::path& dir);

// chooseDataDir with this process's environment, then prepareDataDir.
DataDirResult resolveDataDir(const std::optional<std::filesystem::path>& explicitDir);

}  // namespace selva::platform
