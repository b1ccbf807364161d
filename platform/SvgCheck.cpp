/*
 * Decides whether an SVG text keeps to a small, bounded subset of the format, and gives its size
 * if so. checkSvg() reads the size from the header, then lets Reader walk the whole text once:
 * element() reads a tag, checkElement() tests its attributes and the extent of its shape, and
 * children follow by recursion. A stack of open elements carries the nesting and the combined
 * transforms down. Counts of elements and path segments run over the whole picture, and the first
 * problem found ends the walk with its reason and line.
 */
#include "platform/SvgCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace selva::platform {

namespace {

// Contents
//   Matrix, Numbers: the arithmetic and the one number syntax every value uses.
//   Values: the checks of one attribute value each.
//   PathData: the path's commands, walked point by point.
//   Reader: the XML subset, element by element, with the rules of what goes where.

// ---- Matrix, Numbers ----

struct Point {
    double x = 0, y = 0;
};

// [a c e; b d f; 0 0 1], as SVG writes it.
struct Matrix {
    // The defaults are the identity. With e = 10 and f = 20 the point (1, 2) goes to (11, 22).
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // How much it stretches at most, along either axis.
    double stretch() const {
        // e and f are left out, because moving a shape does not widen its stroke.
        return std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)});
    }
    // Takes in the translation too, so checkElement() can bound both the scaling and the shift
    // that nested transforms build up.
    double largest() const {
        return std::max(
            {std::abs(a), std::abs(b), std::abs(c), std::abs(d), std::abs(e), std::abs(f)});
    }
};

// The right-hand matrix acts first: translate(10 0) times scale(2) takes x = 3 to 6 and then to
// 16. Swapping the operands would give 26.
Matrix operator*(const Matrix& p, const Matrix& t) {
    return {p.a * t.a + p.c * t.b, p.b * t.a + p.d * t.b,       p.a * t.c + p.c * t.d,
            p.b * t.c + p.d * t.d, p.a * t.e + p.c * t.f + p.e, p.b * t.e + p.d * t.f + p.f};
}

constexpr double kPi = 3.14159265358979323846;

bool isSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}
bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
bool isLetter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// A cursor over one value's text.
struct Text {
    // The view does not own its characters, so the text has to outlive the cursor.
    std::string_view s;
    std::size_t at = 0;
    bool done() const { return at >= s.size(); }
    // Gives '\0' at the end, which matches no character the checks look for, so callers can test
    // peek() without a bounds check.
    char peek() const { return done() ? '\0' : s[at]; }
    void skipSpace() {
        while (!done() && isSpace(s[at]))
            ++at;
    }
    // Spaces with at most one comma among them, as between two numbers of a list.
    void skipSeparator() {
        skipSpace();
        if (peek() == ',') {
            ++at;
            skipSpace();
        }
    }
    // Only a hint from the first character: "-x" passes here and is refused by readNumber().
    bool startsNumber() const {
        const char ch = peek();
        return isDigit(ch) || ch == '.' || ch == '-' || ch == '+';
    }
    // Moves the cursor only on a match, so a failed take() can be followed by another test at the
    // same place.
    bool take(std::string_view word) {
        if (s.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
};

// One number in SVG's own syntax (no "inf", "nan" or hexadecimal, which strtod would take),
// finite and within kSvgMaxNumber. Nothing for anything else.
std::optional<double> readNumber(Text& t) {
    // Reads as far as the number goes and leaves the rest to the caller: "1.5.5" gives 1.5 and
    // then .5, as in packed path data. After a failure the cursor may already have moved, so
    // callers give up on the value instead of trying again from there.
    const std::size_t start = t.at;
    if (t.peek() == '+' || t.peek() == '-') ++t.at;
    std::size_t digits = 0;
    while (isDigit(t.peek()))
        ++t.at, ++digits;
    if (t.peek() == '.') {
        ++t.at;
        while (isDigit(t.peek()))
            ++t.at, ++digits;
    }
    // Counts digits on both sides of the point, so ".5" passes while "." or a lone sign does not.
    if (digits == 0) return std::nullopt;
    if (t.peek() == 'e' || t.peek() == 'E') {
        std::size_t exp = t.at + 1;
        if (exp < t.s.size() && (t.s[exp] == '+' || t.s[exp] == '-')) ++exp;
        // An 'e' has to lead to digits. "1em" is therefore no number at all, rather than a 1 with
        // something after it.
        if (exp >= t.s.size() || !isDigit(t.s[exp])) return std::nullopt;
        while (exp < t.s.size() && isDigit(t.s[exp]))
            ++exp;
        t.at = exp;
    }
    char copy[48];
    const std::size_t length = t.at - start;
    // The view has no terminating zero, which strtod needs, hence the copy. With room for the
    // zero, a number may be at most 47 characters long; a longer one is refused rather than cut.
    if (length >= sizeof copy) return std::nullopt;
    t.s.copy(copy, length, start);
    copy[length] = '\0';
    const double value = std::strtod(copy, nullptr);
    // An exponent too large for a double, as in "1e999", comes back from strtod as infinity and is
    // refused here.
    if (!std::isfinite(value) || std::abs(value) > kSvgMaxNumber) return std::nullopt;
    return value;
}

// ---- Values ----

// The whole value is one number, optionally followed by `unit`, within [low, high].
std::optional<double> number(std::string_view value, double low, double high,
                             std::string_view unit = "") {
    Text t{value};
    const auto v = readNumber(t);
    if (!v) return std::nullopt;
    // The result is not needed, as the unit may be missing. With "px", both "12" and "12px" pass;
    // "12 px" and "12em" do not, since something is left over or the number itself fails.
    if (!unit.empty()) t.take(unit);
    if (!t.done() || *v < low || *v > high) return std::nullopt;
    return v;
}

bool isHex(char ch) {
    return isDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool isId(std::string_view id) {
    // At most 64 plain characters. Brackets, quotes and spaces are out, so an id fits inside
    // "url(#...)" without escaping.
    if (id.empty() || id.size() > 64 || !(isLetter(id[0]) || id[0] == '_')) return false;
    return std::all_of(id.begin(), id.end(), [](char ch) {
        return isLetter(ch) || isDigit(ch) || ch == '_' || ch == '-';
    });
}

// "#rgb" or "#rrggbb".
bool isHexColour(std::string_view value) {
    // The length is tested first, which keeps value[0] and begin() + 1 inside the text.
    return (value.size() == 4 || value.size() == 7) && value[0] == '#' &&
           std::all_of(value.begin() + 1, value.end(), isHex);
}

// The list of numbers of a transform's function, e.g. "10 20" of translate(10 20).
std::optional<std::vector<double>> arguments(Text& t) {
    t.skipSpace();
    if (!t.take("(")) return std::nullopt;
    std::vector<double> out;
    t.skipSpace();
    // At the end of the text peek() gives '\0' and readNumber() then fails, so a list without its
    // ')' cannot loop for ever.
    while (t.peek() != ')') {
        // Six is the most a function takes, for matrix; a seventh number ends the reading. An
        // empty "()" comes back as an empty list, which transform() refuses.
        if (out.size() == 6) return std::nullopt;
        const auto v = readNumber(t);
        if (!v) return std::nullopt;
        out.push_back(*v);
        t.skipSeparator();
    }
    ++t.at;
    return out;
}

// A transform list, as one matrix. Skews stop short of a right angle, where they are endless.
std::optional<Matrix> transform(std::string_view value) {
    Text t{value};
    // Starts as the identity, which is also the result for an empty value.
    Matrix m;
    t.skipSpace();
    while (!t.done()) {
        std::size_t nameEnd = t.at;
        while (nameEnd < value.size() && isLetter(value[nameEnd]))
            ++nameEnd;
        const std::string_view name = value.substr(t.at, nameEnd - t.at);
        t.at = nameEnd;
        const auto args = arguments(t);
        if (!args) return std::nullopt;
        const std::vector<double>& v = *args;
        const std::size_t n = v.size();
        // Also starts as the identity, so the cases below fill in just the terms they change.
        Matrix step;
        if (name == "matrix" && n == 6) {
            step = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (name == "translate" && (n == 1 || n == 2)) {
            step.e = v[0];
            step.f = n == 2 ? v[1] : 0;
        } else if (name == "scale" && (n == 1 || n == 2)) {
            step.a = v[0];
            // One factor scales both axes: scale(2) is the same as scale(2 2).
            step.d = n == 2 ? v[1] : v[0];
        } else if (name == "rotate" && (n == 1 || n == 3)) {
            const double r = v[0] * kPi / 180, cx = n == 3 ? v[1] : 0, cy = n == 3 ? v[2] : 0;
            const Matrix around{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            // Moves the centre to the origin, turns, and moves it back. For rotate(90 10 20) the
            // point (10, 20) stays where it is and (11, 20) goes to (10, 21).
            step = Matrix{1, 0, 0, 1, cx, cy} * around * Matrix{1, 0, 0, 1, -cx, -cy};
        } else if ((name == "skewX" || name == "skewY") && n == 1 && std::abs(v[0]) <= 80) {
            (name == "skewX" ? step.c : step.b) = std::tan(v[0] * kPi / 180);
        } else {
            // An unknown name, a wrong count of numbers and a skew beyond 80 degrees all end here.
            return std::nullopt;
        }
        // New steps go on the right, so the last function of the list is applied to a point first,
        // as SVG defines it.
        m = m * step;
        t.skipSeparator();
    }
    return m;
}

// ---- PathData ----

// The path's commands, each with the right count of numbers; every point it reaches (end
// points, control points, an arc's bulge) is handed to `point` in the path's own units.
template <class Visit>
bool walkPath(std::string_view d, std::size_t& segments, Visit point) {
    // Returns false for path data that is malformed or too long. Whether the points lie near
    // enough to the picture is left to the visitor, which cannot stop the walk.
    Text t{d};
    char command = 0;
    Point at, start, control;  // control: the last control point, for S and T
    char previous = 0;
    t.skipSpace();
    if (t.done()) return true;  // an empty path draws nothing
    while (!t.done()) {
        if (isLetter(t.peek())) {
            command = t.peek();
            ++t.at;
            if (std::string_view("MmLlHhVvCcSsQqTtAaZz").find(command) == std::string_view::npos)
                return false;
            // previous stays 0 until one command is complete, so a path has to begin with a move;
            // a later command would have no current point.
            if (previous == 0 && command != 'M' && command != 'm') return false;
        } else if (command == 0 || command == 'Z' || command == 'z' || !t.startsNumber()) {
            return false;  // numbers with no command to take them
        }
        // The caller passes one counter for the whole picture, so many short paths reach the limit
        // just as one long path does.
        if (++segments > kSvgMaxElements * 4) return false;
        const bool relative = command >= 'a' && command <= 'z';
        const char kind = relative ? char(command - 'a' + 'A') : command;
        // Relative commands count from the current point, absolute ones from the origin, so the
        // cases below can use the same sums for both.
        const Point base = relative ? at : Point{};
        std::array<double, 7> v{};
        // In the order of the letters below: C is at index 4 and takes six numbers, A at index 8
        // takes seven, and Z takes none. The two lists must be changed together, and v has to hold
        // the largest count.
        const std::size_t counts[] = {2, 2, 1, 1, 6, 4, 4, 2, 7, 0};
        const std::size_t count = counts[std::string_view("MLHVCSQTAZ").find(kind)];
        for (std::size_t i = 0; i < count; ++i) {
            t.skipSeparator();
            // Flags may be written without a space after them: in "A5 5 0 0110 10" the flags are 0
            // and 1 and the end point is (10, 10). readNumber() would take "0110" as one number.
            if (kind == 'A' && (i == 3 || i == 4)) {  // the two flags: one digit each
                if (t.peek() != '0' && t.peek() != '1') return false;
                v[i] = t.peek() - '0';
                ++t.at;
                continue;
            }
            const auto n = readNumber(t);
            if (!n) return false;
            v[i] = *n;
        }
        const auto rel = [&](double x, double y) { return Point{base.x + x, base.y + y}; };
        // Begins at the current point, so H and V can change one coordinate and keep the other.
        Point next = at, newControl{};
        bool curve = false;
        switch (kind) {
            case 'M':
                // start is kept for Z, which returns to the beginning of the current subpath.
                next = start = rel(v[0], v[1]);
                // "M0 0 10 10" thus moves to (0, 0) and draws a line to (10, 10). The letter keeps
                // its case, so pairs after "m" stay relative.
                command = relative ? 'l' : 'L';  // further pairs are lines
                break;
            case 'L':
                next = rel(v[0], v[1]);
                break;
            case 'H':
                next.x = relative ? at.x + v[0] : v[0];
                break;
            case 'V':
                next.y = relative ? at.y + v[0] : v[0];
                break;
            case 'C':
                // The first control point is only visited; the second is kept as newControl, since
                // a following S mirrors that one.
                point(rel(v[0], v[1]));
                newControl = rel(v[2], v[3]);
                next = rel(v[4], v[5]);
                curve = true;
                break;
            case 'S':
            case 'T': {
                // The mirroring applies after a curve of the same family only. After anything else
                // the control point is the current point itself.
                const bool smooth = (kind == 'S' && (previous == 'C' || previous == 'S')) ||
                                    (kind == 'T' && (previous == 'Q' || previous == 'T'));
                // With the current point at (10, 10) and the last control point at (8, 6), the
                // mirrored one is (12, 14).
                const Point mirrored =
                    smooth ? Point{2 * at.x - control.x, 2 * at.y - control.y} : at;
                point(mirrored);
                // T has no control point of its own in the text, so the mirrored one is kept, and
                // a further T mirrors that in turn.
                newControl = kind == 'S' ? rel(v[0], v[1]) : mirrored;
                next = kind == 'S' ? rel(v[2], v[3]) : rel(v[0], v[1]);
                curve = true;
                break;
            }
            case 'Q':
                newControl = rel(v[0], v[1]);
                next = rel(v[2], v[3]);
                curve = true;
                break;
            case 'A': {
                // The arc stays within its radii of the end points, whatever the flags say.
                next = rel(v[5], v[6]);
                const double r = std::abs(v[0]) + std::abs(v[1]);
                for (const Point& p : {at, next})
                    for (const Point& corner : {Point{p.x - r, p.y - r}, Point{p.x + r, p.y + r},
                                                Point{p.x - r, p.y + r}, Point{p.x + r, p.y - r}})
                        point(corner);
                break;
            }
            case 'Z':
                // The current point goes back to the start, so a relative command after Z counts
                // from there.
                next = start;
                break;
            default:
                return false;
        }
        // A Bezier curve lies within the hull of its end and control points, so visiting those is
        // enough to bound it without computing the curve.
        if (curve) point(newControl);
        point(next);
        control = curve ? newControl : next;
        at = next;
        // Stored in upper case, so the test for a smooth join needs no second set of letters.
        previous = kind;
        t.skipSpace();
        if (t.peek() == ',') {  // between two sets of numbers, never before a command
            ++t.at;
            t.skipSpace();
            // "L1 2,3 4" goes on with a second pair; "L1 2,Z" and a comma at the very end are
            // refused.
            if (!t.startsNumber()) return false;
        }
    }
    return true;
}

// ---- Reader ----

struct Attribute {
    std::string_view name, value;
};

enum class Kind { Svg, Group, Defs, Path, Polyline, Rect, Circle, Ellipse, Linear, Radial, Stop };

struct ElementRule {
    std::string_view name;
    Kind kind;
};
// An element has to be listed here to be accepted, and names are compared with their case. A new
// kind also needs its place in mayHold() and its attributes in checkAttribute().
constexpr ElementRule kElements[] = {
    {"svg", Kind::Svg},
    {"g", Kind::Group},
    {"defs", Kind::Defs},
    {"path", Kind::Path},
    {"polyline", Kind::Polyline},
    {"rect", Kind::Rect},
    {"circle", Kind::Circle},
    {"ellipse", Kind::Ellipse},
    {"linearGradient", Kind::Linear},
    {"radialGradient", Kind::Radial},
    {"stop", Kind::Stop},
};

bool isShape(Kind k) {
    return k == Kind::Path || k == Kind::Polyline || k == Kind::Rect || k == Kind::Circle ||
           k == Kind::Ellipse;
}
bool isGradient(Kind k) {
    return k == Kind::Linear || k == Kind::Radial;
}

// Which element may hold which.
bool mayHold(Kind parent, Kind child) {
    // Svg is a child of nothing, so a picture has one root. Shapes and stops hold no elements, and
    // gradients live inside <defs>.
    switch (parent) {
        case Kind::Svg:
        case Kind::Group:
            return child == Kind::Group || child == Kind::Defs || isShape(child);
        case Kind::Defs:
            return isGradient(child);
        case Kind::Linear:
        case Kind::Radial:
            return child == Kind::Stop;
        default:
            return false;
    }
}

struct Open {
    std::string_view name;
    Kind kind;
    Matrix transform;  // from this element's units to the view's
    // Counted up by the stops as they are checked and read when the gradient closes.
    std::size_t stops = 0;
};

// Made for one read() over one text. at_ is both the reading position and the place a problem is
// reported at, so the code sets it back to a tag's start before checking that tag. Names, ids and
// values are views into the text, which must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    bool read() {
        // Looks through the whole text first, comments included, so the later steps need not think
        // of a zero byte or other control characters. Tabs and line ends pass.
        for (std::size_t i = 0; i < s_.size(); ++i) {
            const auto ch = static_cast<unsigned char>(s_[i]);
            if ((ch < 0x20 && !isSpace(char(ch))) || ch == 0x7f) {
                at_ = i;
                return fail("holds a control character");
            }
        }
        // Looked for at the very first character only. Later on, skipMisc() refuses whatever
        // begins with "<?".
        if (s_.substr(0, 5) == "<?xml") {
            const std::size_t end = s_.find("?>");
            if (end == std::string_view::npos)
                return fail("has an XML declaration that never ends");
            at_ = end + 2;
        }
        if (!skipMisc()) return false;
        if (at_ >= s_.size() || s_[at_] != '<') return fail("has no <svg> element");
        if (!element()) return false;
        if (!skipMisc()) return false;
        if (at_ < s_.size()) return fail("goes on after its <svg> element ends");
        // Has to wait for the end of the picture, because a gradient may be defined after the
        // shape that uses it. at_ goes back to that element, so the line reported is the one with
        // the paint.
        for (const auto& [id, where] : painted_) {
            if (!gradients_.count(id)) {
                at_ = where;
                return fail("paints with \"url(#" + std::string(id) +
                            ")\", which names no gradient");
            }
        }
        return true;
    }

    // Where the root element starts.
    std::size_t root() const { return root_; }

    std::string problem() const {
        // The line is one more than the count of line breaks before at_; the position is held to
        // the text's length so that the range stays valid.
        const auto line =
            1 + std::count(s_.begin(), s_.begin() + std::ptrdiff_t(std::min(at_, s_.size())), '\n');
        return problem_ + " (line " + std::to_string(line) + ")";
    }

private:
    bool fail(std::string reason) {
        // Keeps the first reason given. The false result lets callers report and leave in one
        // statement.
        if (problem_.empty()) problem_ = std::move(reason);
        return false;
    }
    bool more() const { return at_ < s_.size(); }
    // at_ may equal the text's length, where substr() gives an empty view, but must not go past
    // it, or substr() throws.
    bool ahead(std::string_view word) const { return s_.substr(at_, word.size()) == word; }

    // Spaces and comments; anything else of XML (declarations, entities, CDATA, processing
    // instructions, text) has no place in a picture of ours.
    bool skipMisc() {
        for (;;) {
            while (more() && isSpace(s_[at_]))
                ++at_;
            if (!ahead("<!--")) break;
            // XML forbids "--" inside a comment, so the first one found after the opening has to
            // be part of "-->".
            const std::size_t end = s_.find("--", at_ + 4);
            if (end == std::string_view::npos) return fail("has a comment that never ends");
            at_ = end;
            if (!ahead("-->")) return fail("has \"--\" inside a comment");
            at_ += 3;
        }
        // Comments are already behind, so what still starts with "<!" is a DOCTYPE, a CDATA
        // section or the like.
        if (ahead("<!") || ahead("<?"))
            return fail("has a declaration or instruction pictures may not hold");
        if (more() && s_[at_] != '<') return fail("has text outside its elements");
        return true;
    }

    std::string_view name() {
        const std::size_t start = at_;
        if (more() && (isLetter(s_[at_]) || s_[at_] == '_')) ++at_;
        // Colons are taken as part of a name, so "xlink:href" is read whole and then refused as an
        // unknown attribute.
        while (more() && (isLetter(s_[at_]) || isDigit(s_[at_]) || s_[at_] == '-' ||
                          s_[at_] == ':' || s_[at_] == '_' || s_[at_] == '.'))
            ++at_;
        return s_.substr(start, at_ - start);
    }

    // One element from its '<', its children and its end tag included. Depth is bounded, so
    // the recursion is too.
    bool element() {
        const std::size_t tagAt = at_;
        ++at_;
        const std::string_view tag = name();
        if (tag.empty()) return fail("has a '<' that starts no element");
        const ElementRule* rule = nullptr;
        for (const ElementRule& r : kElements)
            if (r.name == tag) rule = &r;
        // Back to the '<', so that the problems below are reported at the line where the tag
        // starts.
        at_ = tagAt;
        if (!rule)
            return fail("has an element <" + std::string(tag) + "> that pictures may not hold");
        if (++elements_ > kSvgMaxElements) return fail("holds more elements than a picture may");
        // With nothing open this has to be the root; otherwise the innermost open element decides.
        if (open_.empty() ? rule->kind != Kind::Svg : !mayHold(open_.back().kind, rule->kind))
            return fail(open_.empty() ? "does not start with an <svg> element"
                                      : "has <" + std::string(tag) + "> inside <" +
                                            std::string(open_.back().name) + ">");
        // open_ holds the ancestors here, not yet this element, so the recursion goes at most
        // kSvgMaxDepth elements deep.
        if (int(open_.size()) >= kSvgMaxDepth)
            return fail("nests its elements deeper than a picture may");
        at_ += 1 + tag.size();

        std::vector<Attribute> attributes;
        bool empty = false;
        for (;;) {
            const std::size_t before = at_;
            while (more() && isSpace(s_[at_]))
                ++at_;
            if (ahead("/>")) {
                at_ += 2;
                empty = true;
                break;
            }
            if (ahead(">")) {
                ++at_;
                break;
            }
            // Reaching this point without having passed a space means two parts touch, as in
            // x="1"y="2", which XML does not allow.
            if (at_ == before) return fail("has an element whose attributes are not apart");
            const std::string_view attribute = name();
            if (attribute.empty())
                return fail("has a malformed attribute in <" + std::string(tag) + ">");
            while (more() && isSpace(s_[at_]))
                ++at_;
            if (!ahead("=")) return fail("has an attribute without a value");
            ++at_;
            while (more() && isSpace(s_[at_]))
                ++at_;
            if (!more() || (s_[at_] != '"' && s_[at_] != '\''))
                return fail("has a value without quotes");
            // Searches for the same quote that opened the value, so the other kind may appear
            // inside it.
            const std::size_t end = s_.find(s_[at_], at_ + 1);
            if (end == std::string_view::npos) return fail("has a value that never ends");
            const std::string_view value = s_.substr(at_ + 1, end - at_ - 1);
            // Without '&' there are no references to decode, so the checks can compare the value
            // just as it stands in the text.
            for (const char ch : value)
                if (ch == '<' || ch == '&' || static_cast<unsigned char>(ch) >= 0x80 ||
                    ch == '\t' || ch == '\n' || ch == '\r')
                    return fail(
                        "has a value with '<', '&', a line break or a character past ASCII");
            for (const Attribute& a : attributes)
                if (a.name == attribute)
                    return fail("has the attribute " + std::string(attribute) + " twice");
            attributes.push_back({attribute, value});
            at_ = end + 1;
        }

        // The position after the tag is put aside while checkElement() runs, since problems, paint
        // references and root_ all take the tag's start from at_.
        const std::size_t afterTag = at_;
        at_ = tagAt;
        if (!checkElement(rule->kind, tag, attributes)) return false;
        at_ = afterTag;
        // checkElement() has put the element on open_, so this way out has to call closed() just
        // as the one through an end tag does.
        if (empty) return closed();

        for (;;) {
            if (!skipMisc()) return false;
            if (!more()) return fail("has <" + std::string(tag) + "> that never ends");
            if (ahead("</")) {
                at_ += 2;
                if (name() != tag)
                    return fail("ends <" + std::string(tag) + "> with another element's end tag");
                while (more() && isSpace(s_[at_]))
                    ++at_;
                if (!ahead(">")) return fail("has a malformed end tag");
                ++at_;
                return closed();
            }
            // What is left after spaces, comments and end tags is a '<' that opens a child, as
            // skipMisc() has refused text.
            if (!element()) return false;
        }
    }

    bool closed() {
        const Open done = open_.back();
        open_.pop_back();
        if (isGradient(done.kind) && done.stops == 0) return fail("has a gradient without stops");
        return true;
    }

    // The element's attributes, each known to it and well formed; its shape within reach.
    bool checkElement(Kind kind, std::string_view tag, const std::vector<Attribute>& attributes) {
        // Begins with the parent's combined transform, or the identity for the root.
        Open self{tag, kind, open_.empty() ? Matrix{} : open_.back().transform};
        // This element is not on open_ yet, so back() is its parent; mayHold() has made sure that
        // it is a gradient.
        if (kind == Kind::Stop) ++open_.back().stops;
        std::string_view id;
        // Transforms are taken in a pass of their own, because the stroke-width check needs the
        // finished matrix wherever the attribute stands in the tag.
        for (const Attribute& a : attributes)
            if (a.name == "transform") {
                const auto m = transform(a.value);
                if (!m || (!isShape(kind) && kind != Kind::Group))
                    return fail("has a transform \"" + std::string(a.value) +
                                "\" pictures may not use");
                // The parent's matrix goes on the left, so a point passes through the element's
                // own transform first and then outwards to the view.
                self.transform = self.transform * *m;
                // Tested at each level, so a chain of nested scales stops here before its product
                // can grow far.
                if (!std::isfinite(self.transform.largest()) ||
                    self.transform.largest() > kSvgMaxNumber * 10)
                    return fail("transforms its shapes out of all proportion");
            }
        // Attributes that are missing leave their slot at 0, so a <rect> without a width is
        // measured as having none.
        double geometry[4] = {0, 0, 0, 0};  // x y w h, cx cy r, cx cy rx ry
        for (const Attribute& a : attributes) {
            if (a.name == "transform") continue;
            const char* problem = checkAttribute(kind, a, self.transform, geometry, id);
            if (problem)
                return fail("has " + std::string(a.name) + "=\"" +
                            std::string(a.value).substr(0, 40) + "\" on <" + std::string(tag) +
                            ">: " + problem);
        }
        // The same id twice is harmless (the first one paints): the reels' motion-blurred
        // symbols repeat a symbol's gradients with each copy of it.
        if (!id.empty()) gradients_.insert(id);
        if (kind == Kind::Svg) {
            // The view every shape is measured against; the header check has the same size.
            if (hasBox_)
                std::copy(box_.begin(), box_.end(), view_);
            else
                view_[2] = width_, view_[3] = height_;
            if (view_[2] <= 0 || view_[3] <= 0) return fail("declares no size");
            // The allowed margin grows with the longer side: for a view of 100 x 50 it is
            // kSvgReach times 100 on all four sides. The root sets it before any shape or stroke
            // is measured.
            reach_ = kSvgReach * std::max(view_[2], view_[3]);
            root_ = at_;
        }
        // Pushed before the shape is measured. The failures below leave it on the stack, which
        // does no harm because a failure ends the whole reading.
        open_.push_back(self);

        const auto reach = [&](Point p) {
            // Compared in the view's units, after the transforms: a shape at x = 5 under
            // translate(100 0) is judged at 105.
            const Point q = self.transform.apply(p);
            return q.x >= view_[0] - reach_ && q.x <= view_[0] + view_[2] + reach_ &&
                   q.y >= view_[1] - reach_ && q.y <= view_[1] + view_[3] + reach_;
        };
        bool within = true;
        // All four corners are needed, as a rotation or skew can carry any of them furthest out.
        // If they are within the margin, so is the whole box.
        const auto box = [&](double x0, double y0, double x1, double y1) {
            for (const Point& p : {Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}})
                within = within && reach(p);
        };
        const double* g = geometry;
        switch (kind) {
            case Kind::Rect:
                box(g[0], g[1], g[0] + g[2], g[1] + g[3]);
                break;
            case Kind::Circle:
                // A circle at (50, 50) with radius 10 is measured as the box from (40, 40) to (60,
                // 60).
                box(g[0] - g[2], g[1] - g[2], g[0] + g[2], g[1] + g[2]);
                break;
            case Kind::Ellipse:
                box(g[0] - g[2], g[1] - g[3], g[0] + g[2], g[1] + g[3]);
                break;
            case Kind::Path:
                for (const Attribute& a : attributes)
                    if (a.name == "d" && !walkPath(a.value, segments_,
                                                   [&](Point p) { within = within && reach(p); }))
                        return fail(
                            "has path data that is not a path of lines, curves and arcs in range");
                break;
            case Kind::Polyline:
                for (const Attribute& a : attributes)
                    if (a.name == "points") {
                        Text t{a.value};
                        std::vector<double> xy;
                        for (t.skipSpace(); !t.done(); t.skipSeparator()) {
                            const auto n = readNumber(t);
                            // The count is tested while reading, so an overlong list is given up
                            // before it fills memory.
                            if (!n || xy.size() > kSvgMaxElements * 2)
                                return fail("has points that are not pairs of numbers in range");
                            xy.push_back(*n);
                        }
                        if (xy.size() % 2 != 0)
                            return fail("has points that are not pairs of numbers in range");
                        // A polyline adds its points to the same count as the path segments; the
                        // limit is tested after the switch.
                        segments_ += xy.size() / 2;
                        for (std::size_t i = 0; i < xy.size(); i += 2)
                            within = within && reach({xy[i], xy[i + 1]});
                    }
                break;
            default:
                break;
        }
        if (segments_ > kSvgMaxElements * 4)
            return fail("has more path segments than a picture may");
        // Reported last, so malformed path data or points get their own message first.
        if (!within) return fail("has <" + std::string(tag) + "> reaching far outside the picture");
        return true;
    }

    // Nothing when the value is good for the attribute on this element; the problem otherwise.
    // Geometry (and an id) are kept for the element's own checks.
    const char* checkAttribute(Kind kind, const Attribute& a, const Matrix& transform,
                               double* geometry, std::string_view& id) {
        // A break out of the switch means that the element has no rule of its own for this name.
        // The paint attributes shared by groups and shapes are tried next, and a name found
        // nowhere is refused.
        const std::string_view n = a.name, v = a.value;
        const auto set = [&](int slot, double low) -> const char* {
            // The limits include both ends. low also picks the message: 0 stands for a length, a
            // negative value for a coordinate.
            const auto value = number(v, low, kSvgMaxNumber, "px");
            if (!value)
                return low == 0 ? "not a length of 0 or more within range"
                                : "not a number within range";
            geometry[slot] = *value;
            return nullptr;
        };
        const auto fraction = [&]() -> const char* {
            return number(v, 0, 1) ? nullptr : "not a number from 0 to 1";
        };
        const bool painted = kind == Kind::Group || isShape(kind);
        switch (kind) {
            case Kind::Svg:
                if (n == "xmlns")
                    return v == "http://www.w3.org/2000/svg" ? nullptr : "not the SVG namespace";
                if (n == "width" || n == "height") {
                    const auto side = number(v, 0, kMaxScreenSide, "px");
                    // number() lets 0 through, so a side of zero needs this extra test.
                    if (!side || *side <= 0) return "not a size the game can draw";
                    (n == "width" ? width_ : height_) = *side;
                    return nullptr;
                }
                if (n == "viewBox") {
                    Text t{v};
                    for (double& b : box_) {
                        t.skipSeparator();
                        const auto value = readNumber(t);
                        if (!value) return "not four numbers";
                        b = *value;
                    }
                    t.skipSpace();
                    // The first two numbers, the view's corner, may be negative; the sizes run
                    // from 1 to kMaxScreenSide. Anything after the fourth number is refused.
                    if (!t.done() || box_[2] < 1 || box_[3] < 1 || box_[2] > kMaxScreenSide ||
                        box_[3] > kMaxScreenSide)
                        return "not four numbers with a size the game can draw";
                    // Tells checkElement() to use this box as the view instead of width and
                    // height.
                    hasBox_ = true;
                    return nullptr;
                }
                break;
            case Kind::Rect:
                if (n == "x") return set(0, -kSvgMaxNumber);
                if (n == "y") return set(1, -kSvgMaxNumber);
                if (n == "width") return set(2, 0);
                if (n == "height") return set(3, 0);
                // Checked but not kept, since rounded corners do not make a rectangle larger.
                if (n == "rx" || n == "ry")
                    return number(v, 0, kSvgMaxNumber, "px") ? nullptr : "not a radius";
                break;
            case Kind::Circle:
            case Kind::Ellipse:
                if (n == "cx") return set(0, -kSvgMaxNumber);
                if (n == "cy") return set(1, -kSvgMaxNumber);
                if (kind == Kind::Circle && n == "r") return set(2, 0);
                if (kind == Kind::Ellipse && n == "rx") return set(2, 0);
                if (kind == Kind::Ellipse && n == "ry") return set(3, 0);
                break;
            case Kind::Path:
                if (n == "d") return nullptr;  // walked with the element's transform
                break;
            case Kind::Polyline:
                if (n == "points") return nullptr;  // likewise
                break;
            case Kind::Linear:
            case Kind::Radial: {
                if (n == "id") {
                    if (!isId(v)) return "not a plain name";
                    id = v;
                    return nullptr;
                }
                if (n == "gradientUnits")
                    return v == "userSpaceOnUse" || v == "objectBoundingBox"
                               ? nullptr
                               : "not a unit of gradients";
                const bool coordinate = kind == Kind::Linear
                                            ? n == "x1" || n == "y1" || n == "x2" || n == "y2"
                                            : n == "cx" || n == "cy" || n == "r";
                if (coordinate) {
                    const double low = n == "r" ? 0 : -kSvgMaxNumber;
                    // A percentage gets limits a hundred times smaller, because the limits there
                    // are still in percent units of the same slot; a radius keeps 0 as its lower
                    // end in both forms.
                    return number(v, low, kSvgMaxNumber) ||
                                   number(v, low / 100, kSvgMaxNumber / 100, "%")
                               ? nullptr
                               : "not a coordinate or percentage within range";
                }
                break;
            }
            case Kind::Stop:
                if (n == "offset")
                    return number(v, 0, 1) || number(v, 0, 100, "%")
                               ? nullptr
                               : "not an offset from 0 to 100%";
                if (n == "stop-color")
                    return isHexColour(v) ? nullptr : "not a colour \"#rgb\" or \"#rrggbb\"";
                if (n == "stop-opacity") return fraction();
                break;
            default:
                break;
        }
        if (painted) {
            if (n == "fill" || n == "stroke") {
                if (v == "none" || isHexColour(v)) return nullptr;
                // Five characters before the name and one after it: "url(#a)" has seven, so the
                // name is one character long.
                if (v.size() > 6 && v.substr(0, 5) == "url(#" && v.back() == ')' &&
                    isId(v.substr(5, v.size() - 6))) {
                    // The gradient may not have been read yet, so the name is noted with the
                    // element's place and looked up at the end of read().
                    painted_.emplace(v.substr(5, v.size() - 6), at_);
                    return nullptr;
                }
                return "not \"none\", a colour \"#rgb\" or \"#rrggbb\", or \"url(#gradient)\"";
            }
            if (n == "fill-opacity" || n == "stroke-opacity" || n == "opacity") return fraction();
            if (n == "stroke-width") {
                const auto w = number(v, 0, kSvgMaxNumber, "px");
                // Measured in the view's units: a width of 3 under scale(2 4) counts as 12.
                return w && *w * transform.stretch() <= reach_ ? nullptr
                                                               : "not a width within the picture";
            }
            if (n == "stroke-linecap")
                return v == "butt" || v == "round" || v == "square" ? nullptr : "not a cap";
            if (n == "stroke-linejoin")
                return v == "miter" || v == "round" || v == "bevel" ? nullptr : "not a join";
            if (n == "stroke-dasharray") {
                if (v == "none") return nullptr;
                Text t{v};
                int count = 0;
                double sum = 0;
                while (!t.done()) {
                    const auto dash = readNumber(t);
                    if (!dash || *dash < 0 || ++count > 8)
                        return "not up to eight lengths of 0 or more";
                    sum += *dash;
                    t.skipSeparator();
                }
                // A pattern of zeros alone is refused along with an empty value, so an accepted
                // pattern has some length to advance by.
                return count > 0 && sum > 0 ? nullptr : "not up to eight lengths of 0 or more";
            }
        }
        // A name without a rule ends here, so "style", "class" or "href" are refused, and so is an
        // id on anything but a gradient.
        return "not an attribute pictures may use there";
    }

    std::string_view s_;
    std::size_t at_ = 0;
    std::string problem_;
    std::vector<Open> open_;
    // Both run over the whole picture and are not reset between elements.
    std::size_t elements_ = 0, segments_ = 0;
    std::set<std::string_view> gradients_;
    // Pairs of a gradient's name and the place of the element using it, ordered by name; with
    // several names missing, the first in that order is reported.
    std::set<std::pair<std::string_view, std::size_t>> painted_;
    double view_[4] = {0, 0, 1, 1};  // the view every shape is measured against
    double reach_ = 1;
    std::array<double, 4> box_{};
    bool hasBox_ = false;
    std::size_t root_ = 0;
    double width_ = 0, height_ = 0;
};

}  // namespace

std::optional<SvgSize> checkSvg(std::string_view svg, std::string* why) {
    const auto fail = [why](std::string reason) -> std::optional<SvgSize> {
        // why may be null when the caller wants no reason.
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string problem;
    const auto size = svgHeaderSize(svg, &problem);
    if (!size) return fail(problem);
    Reader reader(svg);
    if (!reader.read()) return fail(reader.problem());
    // The header is read where the text first says "<svg": that must be the root itself.
    if (svg.find("<svg") != reader.root()) return fail("has \"<svg\" before its root element");
    // The size comes from the header reading; the reader's own width and height serve its checks
    // alone.
    return size;
}

}  // namespace selva::platform
