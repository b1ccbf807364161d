/*
 * Turns the text of a timed script into actions and plays them against a running game.
 * parseScript() takes one line after another and stops at the first bad one, so a caller gets
 * either a complete list sorted by time or an error with no actions. ScriptRunner walks that list
 * with one index, next_, which moves forward: step() performs what is due by the runtime's clock,
 * and screenshotDue() looks ahead from the same index without moving it. Problems met while
 * playing go to the log, and the script goes on with its next action.
 */
#include "platform/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "common/Numbers.h"
#include "platform/Elements.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace selva::platform {

namespace {
// Counts '\r' as space too, since getline() leaves it at the end of a line when the file has CRLF
// endings.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::optional<double> parseNumber(const std::string& text) {
    double value = 0.0;
    const auto [end, ec] = parseDouble(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up, so "12x" fails on its end pointer; infinities and NaN fail
    // the last test.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "X Y" inside the design; nothing when the words are not such a point.
std::optional<Vec2> parsePoint(const std::string& text) {
    std::istringstream words(text);
    std::string xText, yText, extra;
    words >> xText >> yText >> extra;
    const auto x = parseNumber(xText), y = parseNumber(yText);
    // A third word is refused through extra; a missing one leaves an empty text, which
    // parseNumber() turns down. The design's edges count as inside.
    if (!x || !y || !extra.empty() || *x < 0 || *x > kDesignWidth || *y < 0 || *y > kDesignHeight)
        return std::nullopt;
    return Vec2{float(*x), float(*y)};
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text.empty() ? "(nothing: this game forces nothing)" : text;
}
}  // namespace

ScriptParse parseScript(const std::string& text, const std::vector<std::string>& forceKinds) {
    ScriptParse result;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        result.actions.clear();
    };
    while (!result.error && std::getline(in, raw)) {
        ++lineNo;
        // The comment is cut before the words are split, so no argument can hold a '#'. Without
        // one, find() gives npos and substr() keeps the whole line.
        const std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string atText, verb;
        words >> atText >> verb;
        double at = 0.0;
        const auto [end, ec] = parseDouble(atText.data(), atText.data() + atText.size(), at);
        if (ec != std::errc{} || end != atText.data() + atText.size() || !std::isfinite(at) ||
            at < 0)
            return fail("expected a time in seconds, got \"" + cutShort(atText) + "\""), result;
        std::string rest;
        std::getline(words, rest);
        rest = trim(rest);
        ScriptAction action{at, ScriptAction::Kind::Tap, rest, lineNo, std::nullopt};
        const bool needsArgument =
            verb == "click" || verb == "key" || verb == "screenshot" || verb == "force";
        if (verb == "tap" && !rest.empty()) {
            action.point = parsePoint(rest);
            action.argument.clear();
            if (!action.point)
                return fail(
                           "\"tap\" takes nothing or a point \"X Y\" of the 800 x 450 design, got "
                           "\"" +
                           rest + "\""),
                       result;
            // Emptied so that the check for unwanted arguments further down lets a tap with a
            // point pass.
            rest.clear();
        }
        if (verb == "force" &&
            std::find(forceKinds.begin(), forceKinds.end(), rest) == forceKinds.end())
            return fail("\"force\" takes one of " + joined(forceKinds) + ", got \"" + rest + "\""),
                   result;
        if (verb == "click")
            action.kind = ScriptAction::Kind::Click;
        else if (verb == "tap")
            action.kind = ScriptAction::Kind::Tap;
        else if (verb == "key")
            action.kind = ScriptAction::Kind::Key;
        else if (verb == "screenshot")
            action.kind = ScriptAction::Kind::Screenshot;
        else if (verb == "quit")
            action.kind = ScriptAction::Kind::Quit;
        else if (verb == "tree")
            action.kind = ScriptAction::Kind::Tree;
        else if (verb == "force")
            action.kind = ScriptAction::Kind::Force;
        else
            return fail("unknown action \"" + cutShort(verb) + "\""), result;
        if (needsArgument && rest.empty())
            return fail("\"" + verb + "\" needs an argument"), result;
        if (action.kind == ScriptAction::Kind::Key) {
            const std::optional<std::string> key = keyName(rest);
            if (!key) return fail("unknown key \"" + rest + "\""), result;
            action.argument = *key;
        }
        if (!needsArgument && !rest.empty())
            return fail("\"" + verb + "\" takes no argument"), result;
        result.actions.push_back(action);
    }
    // Lines may come in any time order: "2 quit", "1 tap", "1 tree" become tap, tree, quit. The
    // sort has to be stable to keep tap ahead of tree.
    std::stable_sort(result.actions.begin(), result.actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
    if (result.error) result.actions.clear();
    return result;
}

double ScriptRunner::nextAt() const {
    return finished() ? std::numeric_limits<double>::infinity() : actions_[next_].at;
}

void ScriptRunner::step(Runtime& runtime) {
    // next_ moves on before the action runs, so one that fails is logged and not tried again. The
    // tolerance absorbs rounding in the clock: an action at 0.5 is due at 0.4999995.
    while (next_ < actions_.size() && actions_[next_].at <= runtime.time() + 1e-6)
        perform(runtime, actions_[next_++]);
}

bool ScriptRunner::screenshotDue(const Runtime& runtime) const {
    // The due test must stay the same as in step(), or a screenshot could be taken in a frame that
    // was not drawn for it.
    for (std::size_t i = next_; i < actions_.size() && actions_[i].at <= runtime.time() + 1e-6;
         ++i) {
        if (actions_[i].kind == ScriptAction::Kind::Screenshot) return true;
    }
    return false;
}

void ScriptRunner::perform(Runtime& rt, const ScriptAction& a) {
    const std::string where = "script line " + std::to_string(a.line) + ": ";
    switch (a.kind) {
        case ScriptAction::Kind::Click: {
            // Looked up when the click is due, not at parsing, so the object may have been made by
            // an earlier action.
            Object* o = rt.find(a.argument);
            if (!o)
                return rt.log().error(where + "no live object \"" + cutShort(a.argument) + "\"");
            const RectF r = rt.designRect(*o);
            // An object at (100, 50) of size 40 x 20 is pressed at (120, 60).
            const float x = r.x + r.w / 2, y = r.y + r.h / 2;
            rt.handleEvent({InputKind::PointerDown, x, y, {}});
            rt.handleEvent({InputKind::PointerUp, x, y, {}});
            break;
        }
        case ScriptAction::Kind::Tap: {
            // At the point given; else the first point of a coarse grid that no button covers,
            // or the corner.
            float x = 1, y = 1;
            bool found = false;
            if (a.point) x = a.point->x, y = a.point->y, found = true;
            // Goes row by row from the top in steps of 20: x from 5 to 785 and y from 5 to 445 in
            // the 800 x 450 design. A point from the script has set found, which skips the search.
            for (float gy = 5; gy < kDesignHeight && !found; gy += 20)
                for (float gx = 5; gx < kDesignWidth && !found; gx += 20)
                    if (!rt.buttonCovers(gx, gy)) x = gx, y = gy, found = true;
            rt.handleEvent({InputKind::PointerDown, x, y, {}});
            rt.handleEvent({InputKind::PointerUp, x, y, {}});
            break;
        }
        case ScriptAction::Kind::Key:
            rt.handleEvent({InputKind::KeyDown, 0, 0, a.argument});
            break;
        case ScriptAction::Kind::Screenshot:
            if (!rt.renderBackend() || !rt.renderBackend()->saveScreenshot(a.argument))
                rt.log().error(where + "cannot save the screenshot \"" + cutShort(a.argument) +
                               "\"");
            break;
        case ScriptAction::Kind::Tree: {
            std::istringstream tree(rt.dumpTree());
            rt.log().info("object tree of \"" + rt.screenName() + "\":");
            for (std::string line; std::getline(tree, line);)
                rt.log().info("  " + line);
            break;
        }
        case ScriptAction::Kind::Quit:
            rt.quit();
            break;
        case ScriptAction::Kind::Force:
            // Calling an empty std::function would throw, so a runner built without a force
            // handler logs the action instead.
            if (!force_)
                return rt.log().error(where + "nothing here can force \"" + a.argument + "\"");
            force_(a.argument, where);
            break;
    }
}

}  // namespace selva::platform
