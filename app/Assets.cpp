/*
 * Picks the folder the game loads its assets from by probing candidates in order and stopping at
 * the first that holds the splash scene. The result carries the candidates as well as the folder
 * found, so missingAssetsMessage can name them when the search comes up empty.
 */
#include "app/Assets.h"

#include <cstdlib>

namespace selva::app {
namespace fs = std::filesystem;

namespace {
bool holdsAssets(const fs::path& folder) {
    std::error_code ec;
    // With an error_code a missing or unreadable folder gives false instead of an exception, so
    // the search moves on to the next one.
    return fs::is_regular_file(folder / "scenes" / "Splash.json", ec);
}
}  // namespace

AssetSearch findAssets(const char* selvaAssets, const fs::path& executableDir,
                       const fs::path& workingDir) {
    AssetSearch search;
    if (selvaAssets && *selvaAssets) {
        search.tried = {fs::path(selvaAssets)};
    } else {
        // The build links "assets" beside the executable; an install puts them in share/selva.
        search.tried = {executableDir / "assets",
                        (executableDir.parent_path() / "share" / "selva").lexically_normal(),
                        workingDir / "assets"};
    }
    for (const fs::path& folder : search.tried) {
        if (holdsAssets(folder)) {
            search.found = folder;
            break;
        }
    }
    return search;
}

AssetSearch findOwnAssets() {
    std::error_code ec;
    // If the link cannot be read, exe is empty and the first two candidates become relative paths.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path cwd = fs::current_path(ec);
    return findAssets(std::getenv("SELVA_ASSETS"), exe.parent_path(), cwd);
}

std::string missingAssetsMessage(const AssetSearch& search) {
    std::string where;
    for (const fs::path& folder : search.tried)
        where += (where.empty() ? "" : ", ") + folder.string();
    return "no game assets (scenes/Splash.json) in " + where +
           "; set SELVA_ASSETS to the folder that holds scenes/ and pictures/";
}

}  // namespace selva::app
