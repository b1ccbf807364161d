#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selva::app {

struct AppOptions {
    bool headless = false;
    std::optional<double> seconds;    // end the run after this much game time
    std::string dataDir;              // empty: the player's data folder
    std::optional<std::string> lang;  // "en" or "pt"
    std::optional<uint64_t> seed;
    bool noAds = false;
    bool fullscreen = false;
    int width = 1280;  // the window, or the headless picture, in pixels
    int height = 720;
    bool sizeGiven = false;  // --size was given: it wins over the remembered window
    std::string screenshot;
    double screenshotAt = 0.0;
    std::string script;
    bool simulator = false;
    bool dumpTree = false;  // print the live object tree when the run ends
    bool help = false;
    bool version = false;
    // Set by a host that owns the frame loop (the browser's page), never by the command line:
    // it calls frame() once per display refresh, so there is no display to find and no pacing
    // sleep, and it knows the system's language.
    bool hostPaced = false;
    std::optional<std::string> systemLanguage;  // "en" or "pt"
    std::string logFile;                        // empty: selva.log in the data folder
};

struct CommandLine {
    std::optional<AppOptions> options;
    std::string error;  // one line, when options is empty
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();
// The game's version, the project's own (the About screen shows the same).
const char* gameVersion();

}  // namespace selva::app
