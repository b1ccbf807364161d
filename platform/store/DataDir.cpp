/*
 * Finds the folder for the player's data in two steps: the choice looks only at its arguments, and
 * the preparation then checks and creates on disk. The base travels from one to the other and
 * decides how much may be created. Failures come back as text in the result.
 */
#include "platform/store/DataDir.h"

#include <cstdlib>
#include <system_error>

namespace selva::platform {

namespace fs = std::filesystem;

namespace {

bool usable(const char* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

DataDirResult chooseDataDir(const std::optional<fs::path>& explicitDir, const char* xdgDataHome,
                            const char* home) {
    if (explicitDir) {
        // An empty explicit folder is an error and does not fall back to the environment.
        if (explicitDir->empty()) return {{}, "the data folder given is empty", {}};
        return {*explicitDir, {}, {}};
    }
    // A relative value such as "data" fails this test, so the choice moves on to HOME.
    if (usable(xdgDataHome) && fs::path(xdgDataHome).is_absolute()) {
        return {fs::path(xdgDataHome) / "selva", {}, fs::path(xdgDataHome)};
    }
    // The default data home below an existing HOME is made if missing, as the XDG rules ask.
    if (usable(home)) return {fs::path(home) / ".local" / "share" / "selva", {}, fs::path(home)};
    return {{}, "no data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir DIR)", {}};
}

DataDirResult prepareDataDir(const fs::path& dir, const fs::path& base) {
    std::error_code ec;
    // A bare name such as "saves" has no parent path, so the current folder stands in for it.
    const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
    const fs::path& mustExist = base.empty() ? parent : base;
    if (!fs::is_directory(mustExist, ec)) {
        return {{},
                "no data folder: '" + mustExist.string() + "' does not exist or is not a folder",
                {}};
    }
    if (base.empty()) {
        fs::create_directory(dir, ec);
    } else {
        fs::create_directories(dir, ec);
    }
    if (ec) {
        return {{}, "cannot create the data folder '" + dir.string() + "': " + ec.message(), {}};
    }
    // An existing path need not count as a creation error, so its type is checked separately.
    if (!fs::is_directory(dir, ec)) {
        return {{}, "the data folder '" + dir.string() + "' is not a folder", {}};
    }
    return {dir, {}, {}};
}

DataDirResult resolveDataDir(const std::optional<fs::path>& explicitDir) {
    DataDirResult chosen =
        chooseDataDir(explicitDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!chosen.ok()) return chosen;
    return prepareDataDir(chosen.path, chosen.base);
}

}  // namespace selva::platform
