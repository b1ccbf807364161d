#pragma once
// One run of the game: the data folder and saved game, the window or headless backend, the
// sounds, the screens and the frame loop.

#include <iosfwd>
#include <memory>

#include "app/CommandLine.h"

namespace selva::platform {
class Runtime;
}

namespace selva::app {

class GameSession {
public:
    GameSession();
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens the saved game, the backends and the first screen. 0 when the game can run, else
    // the exit status, with the reason written to `err`.
    int start(const AppOptions& options, std::ostream& err);
    // One frame; false once the run is over (quit, SIGINT or SIGTERM, the time given by
    // --seconds, or a failed --screenshot).
    bool frame();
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
