#pragma once
// The player's data folder: where the saved game, its lock and the log live.

#include <filesystem>
#include <optional>
#include <string>

namespace selva::platform {

struct DataDirResult {
    std::filesystem::path path;  // set when ok
    std::string error;           // why there is no usable folder
    // The folder that must already be there: only what lies below it is created. A HOME or a
    // data home that does not exist is a mistake to report, not a tree to make.
    std::filesystem::path base;
    bool ok() const { return error.empty(); }
};

// Picks the folder without touching the disk: an explicit folder (--data-dir) wins, then
// $XDG_DATA_HOME/selva, then $HOME/.local/share/selva. Empty or relative XDG_DATA_HOME is
// ignored, as the XDG base directory rules ask.
DataDirResult chooseDataDir(const std::optional<std::filesystem::path>& explicitDir,
                            const char* xdgDataHome, const char* home);

// Creates the folder if missing, and the folders between it and `base`; fails naming the
// folder when `base` does not exist or something in the way is not a folder. Without a base
// only the folder itself is created, in a parent that exists.
DataDirResult prepareDataDir(const std::filesystem::path& dir,
                             const std::filesystem::path& base = {});

// chooseDataDir with this process's environment, then prepareDataDir.
DataDirResult resolveDataDir(const std::optional<std::filesystem::path>& explicitDir);

}  // namespace selva::platform
