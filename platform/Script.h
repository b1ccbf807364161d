#pragma once
// Timed input for automation and bug reports, one action a line, AT in seconds of game time:
//   0.5 click MainMenu/Play     press and release at the centre of that live object
//   1   tap                     a press and release where no button is
//   1.2 tap 400 225             a press and release at that point of the 800 x 450 design,
//                               whatever is there
//   1.5 force BONUS1            the game's developer forcing for its next spin (the kinds
//                               are the game's: the parser is given them)
//   2   key Space               any spelling: "space", "SPACE"; an unknown key is an error
//   3   screenshot menu.png
//   3.5 tree                    the live object tree into the log
//   4   quit
// '#' starts a comment; blank lines are fine.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Object.h"

namespace selva::platform {

class Runtime;

struct ScriptAction {
    enum class Kind { Click, Tap, Key, Screenshot, Tree, Quit, Force };
    double at = 0.0;
    Kind kind = Kind::Tap;
    std::string argument;  // object path, key name, file or forcing kind
    int line = 0;
    std::optional<Vec2> point;  // where a tap lands, in design pixels; none: where no button is
};

struct ScriptParse {
    std::vector<ScriptAction> actions;  // sorted by time, file order kept for equal times
    std::optional<std::string> error;   // "line N: why"
};

// `forceKinds` are the words `force` accepts; a script that forces anything else is refused.
ScriptParse parseScript(const std::string& text, const std::vector<std::string>& forceKinds = {});

// Carries out `force KIND`; `where` ("script line N: ") starts any line it logs.
using ScriptForce = std::function<void(const std::string& kind, const std::string& where)>;

class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<ScriptAction> actions, ScriptForce force = {})
        : actions_(std::move(actions)), force_(std::move(force)) {}
    // Runs the actions that are due; call once a frame, after present(). Problems are logged.
    void step(Runtime& runtime);
    bool finished() const { return next_ >= actions_.size(); }
    // The game time of the next action; infinity when none is left.
    double nextAt() const;
    // True when an action due now takes a screenshot, which needs this frame drawn.
    bool screenshotDue(const Runtime& runtime) const;

private:
    void perform(Runtime& runtime, const ScriptAction& action);
    std::vector<ScriptAction> actions_;
    ScriptForce force_;
    std::size_t next_ = 0;
};

}  // namespace selva::platform
