#pragma once
// One run of the game: the data folder and saved game, the window or headless backend, the
// sounds, the screens and the frame loop.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace selva::platform {
class Runtime;
struct PcmClip;
}  // namespace selva::platform

namespace selva::app {

// Someone outside the game's own thread who makes the sound clips: the browser page's worker.
// Without one the work queue makes them (in a page, in slices between frames).
struct ClipHelper {
    // Told every clip's name, by place; false when there is no helper after all.
    std::function<bool(const std::vector<std::string>& names)> start;
    // Asks for the clip at that place.
    std::function<void(std::size_t index)> request;
    // One finished clip: 1 with its place and samples, 0 while none is ready, -1 once the
    // helper has failed (the clips asked for and not delivered then go to the work queue).
    std::function<int(std::size_t& index, platform::PcmClip& clip)> take;
};

class GameSession {
public:
    GameSession();
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens the saved game, the backends and the first screen. 0 when the game can run, else
    // the exit status, with the reason written to `err`.
    int start(const AppOptions& options, std::ostream& err);
    // Before start(): who makes the clips in a build without threads.
    void setClipHelper(ClipHelper helper);
    // One frame; false once the run is over (quit, SIGINT or SIGTERM, the time given by
    // --seconds, or a failed --screenshot).
    bool frame();
    // For a host that calls frame() once a display refresh (the page's animation callback):
    // false while running it would change nothing on screen, as the window's own loop then
    // sleeps (see FramePacer). Always true for a loop that paces itself or runs headless.
    bool frameDue();
    // Saves the game a last time and gives the exit status: 1, with the reason written to
    // `err`, when the save or the screenshot failed. Runs once; the destructor calls it too.
    int finish(std::ostream* err = nullptr);
    // Saves the game now, as at the end, and goes on: for a page the browser hides and may
    // close without a word. False when the save failed (the log says why).
    bool saveNow();
    platform::Runtime& runtime();

private:
    double secondsUntilDue() const;
    void rememberWindow();
    struct State;
    std::unique_ptr<State> state_;
};

// Returns the process's exit status: 0 after a normal end, 1 when the game cannot start or
// could not save at its end, 2 for a script that is not a file.
int runGame(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace selva::app
