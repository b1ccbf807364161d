/*
 * Turns a scene's JSON into objects with components, or into one error naming the file and the
 * place at fault. A file is read and its generated parts are spliced in; a builder then works in
 * passes: objects and components first, fields next, handlers last, so a field or handler may name
 * something that stands later in the file. A screen gets one more pass, which builds and discards
 * the templates it can reach. The passes share one result whose first error stays: later steps
 * look at it and stop, and a failed build hands back no objects.
 */
#include "platform/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/Audio.h"
#include "platform/Binder.h"
#include "platform/Files.h"
#include "platform/Pictures.h"
#include "platform/Runtime.h"
#include "platform/SceneTree.h"

namespace selva::platform {

using nlohmann::json;

namespace {

// A value that stands for a generated one: {"generated": NAME}, and nothing else.
bool isMarker(const json& j) {
    // The size test keeps an object that merely has "generated" among its keys as plain data:
    // {"generated": "a", "x": 1} is left as it stands.
    return j.is_object() && j.size() == 1 && j.contains("generated");
}

// Looks through the document depth first and stops at the first marker. A scene without markers
// can so skip the companion file altogether and needs none on disk.
bool hasMarker(const json& j) {
    if (isMarker(j)) return true;
    if (j.is_structured())
        for (const auto& v : j)
            if (hasMarker(v)) return true;
    return false;
}

// A name as one token of a JSON pointer.
std::string pointerToken(const std::string& name) {
    // The two characters with a meaning of their own in a pointer are escaped, so "a/b~c" becomes
    // "a~1b~0c" and stays one token. Both are replaced in a single pass: done one after the other,
    // the "~" of a fresh "~1" could be escaped a second time.
    std::string token;
    for (char c : name)
        token += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return token;
}

// Puts each marker's generated value in its place, reading the companion only when a marker
// needs it. The generated values are taken as they are: they hold no markers of their own.
bool spliceGenerated(SceneFile& file, std::optional<SceneError>& error) {
    if (!hasMarker(file.doc)) return true;
    const std::string label = generatedFileLabel(file.label);
    const std::string name = std::filesystem::path(label).filename().string();
    // A companion that cannot be read is no error yet. The walk reports it at the first marker it
    // meets, which tells the reader where the part was wanted.
    const FileText text = readRegularFile(label);
    json companion;
    if (text.text) {
        try {
            companion = json::parse(*text.text);
        } catch (const json::exception& ex) {
            // A companion that is there but broken is reported under its own label, not the
            // scene's.
            error = SceneError{label, "", "malformed JSON: " + cutShort(ex.what(), 200)};
            return false;
        }
        // The walk indexes companion["parts"] without looking at its type again, so the shape has
        // to be settled here.
        if (!companion.is_object() || !companion.contains("parts") ||
            !companion["parts"].is_object()) {
            error = SceneError{label, "/parts", "expected an object of generated parts by name"};
            return false;
        }
    }
    // Held in a std::function so that it can call itself. `at` is the pointer of `j` within the
    // scene, longer by one token at each level; false means `error` is set, and the outer calls
    // then stop too.
    std::function<bool(json&, const std::string&)> walk = [&](json& j, const std::string& at) {
        if (isMarker(j)) {
            const json& part = j["generated"];
            if (!part.is_string()) {
                error =
                    SceneError{file.label, at + "/generated", "expected a generated part's name"};
                return false;
            }
            // A copy, because `part` refers into `j`: the assignment further down destroys it,
            // while the name is still needed for the record after that.
            const std::string partName = part.get<std::string>();
            if (!text.text) {
                error =
                    SceneError{file.label, at,
                               "no generated part \"" + partName + "\": cannot read generated/" +
                                   name + " (scripts/scenes.py writes it): " + text.error};
                return false;
            }
            if (!companion["parts"].contains(partName)) {
                error = SceneError{file.label, at,
                                   "no generated part \"" + partName + "\" in generated/" + name +
                                       " (run scripts/scenes.py)"};
                return false;
            }
            // The part replaces the whole marker object, not only its "generated" value. Returning
            // right after the record is made keeps the walk out of the part just put in.
            j = companion["parts"][partName];
            file.spliced.push_back({at, label, "/parts/" + pointerToken(partName)});
            return true;
        }
        if (j.is_object()) {
            // Only values are replaced and no key is added or removed, so the iteration stays
            // valid while the walk writes.
            for (auto& [key, value] : j.items())
                if (!walk(value, at + "/" + pointerToken(key))) return false;
        } else if (j.is_array()) {
            for (std::size_t i = 0; i < j.size(); ++i)
                if (!walk(j[i], at + "/" + std::to_string(i))) return false;
        }
        return true;
    };
    return walk(file.doc, "");
}

}  // namespace

// The companion has the scene's file name, in a "generated" folder beside the scene:
// "scenes/Lobby.json" gives "scenes/generated/Lobby.json".
std::string generatedFileLabel(const std::string& sceneLabel) {
    const std::filesystem::path scene(sceneLabel);
    return (scene.parent_path() / "generated" / scene.filename()).string();
}

// Sends an error inside a spliced part to the companion it came from. With part "wheel" put at
// "/objects/2", the path "/objects/2/size" becomes "/parts/wheel/size" in the companion. The test
// for "/" after the prefix keeps "/objects/20" from being taken for a place inside "/objects/2".
SceneError SceneFile::errorAt(const std::string& path, const std::string& reason) const {
    for (const Spliced& s : spliced)
        if (path.compare(0, s.at.size(), s.at) == 0 &&
            (path.size() == s.at.size() || path[s.at.size()] == '/'))
            return SceneError{s.label, s.pointer + path.substr(s.at.size()), reason};
    return SceneError{label, path, reason};
}

// Null goes with `error` being set. On success `error` is left as it was, so it should be passed
// in empty. The file is shared and constant from here on, since templates hold on to it after the
// build that read it.
std::shared_ptr<const SceneFile> readSceneFile(const std::string& label,
                                               std::optional<SceneError>& error) {
    const FileText text = readRegularFile(label);
    if (!text.text) {
        error = SceneError{label, "", "cannot read the file: " + text.error};
        return nullptr;
    }
    auto file = std::make_shared<SceneFile>();
    file->label = label;
    try {
        file->doc = json::parse(*text.text);
    } catch (const json::exception& ex) {
        error = SceneError{label, "", "malformed JSON: " + cutShort(ex.what(), 200)};
        return nullptr;
    }
    // A list or a bare number is valid JSON too, but the builders look up keys at the top.
    if (!file->doc.is_object()) {
        error = SceneError{label, "", "expected an object at the top"};
        return nullptr;
    }
    if (!spliceGenerated(*file, error)) return nullptr;
    return file;
}

// One build of one file, used once and in this order: buildObject() for each root, the roots moved
// into `result.roots` so that names can be found among them, bindAll(), then resolveHandlers(). It
// holds the file as long as it lives, because the pending binds point into the file's JSON.
class SceneBuilder {
public:
    // Which live top-level objects a name may fall back on. A screen being built sees only the
    // kept ones, so it cannot bind to other objects of the screen still in place; a template
    // instance may name any that is not being destroyed.
    enum class Lookup { KeptOnly, AllLive };

    SceneBuilder(Runtime& runtime, std::shared_ptr<const SceneFile> file, Lookup lookup)
        : rt_(runtime), file_(std::move(file)), lookup_(lookup) {}

    // The first error wins, since later ones often just follow from it. errorAt() moves it to the
    // companion file when the path lies in a spliced part.
    void fail(const std::string& path, const std::string& reason) {
        if (!result.error) result.error = file_->errorAt(path, reason);
    }
    bool failed() const { return result.error.has_value(); }

    std::unique_ptr<Object> buildObject(const json& j, const std::string& path, Object* parent,
                                        Object* scope);
    void bindAll();
    void resolveHandlers();
    void checkTemplates(const std::vector<std::unique_ptr<Object>>* outerRoots);
    // A template this file names: one of its own, or the one in a template file beside it.
    std::optional<Template> findTemplate(const std::string& name, const std::string& path);

    // The object a path names; nullptr with the reason in `why` when there is none.
    Object* resolve(const std::string& path, Object* scope, std::string& why) const;
    const std::shared_ptr<const SceneFile>& file() const { return file_; }
    // A "templates" entry that is not an object counts as having no templates here;
    // checkTemplates() is where its shape becomes an error.
    bool hasTemplate(const std::string& name) const {
        const auto it = file_->doc.find("templates");
        return it != file_->doc.end() && it->is_object() && it->contains(name);
    }

    // A handler slot still to be filled. It is kept as the list's address and an index, so the
    // list must neither move nor shrink between bind() and resolveHandlers(). `self` is the object
    // that owns the component, used when the JSON names no object.
    struct PendingHandler {
        std::vector<Handler>* list;
        std::size_t index;
        std::string object, call, path;
        Object* self;
        Object* scope;
    };
    // A component that is made but has not got its fields yet. `fields` points into the document
    // of file_; `scope` is the object whose tree is searched first for names, or null to go
    // straight to the roots.
    struct PendingBind {
        Component* component;
        const json* fields;
        std::string path;
        Object* scope;
    };

    // `components` are plain pointers to what `roots` own, in the order they were made: an
    // object's own before its children's. After a failed build they can point to destroyed
    // objects, so buildScreen() and buildTemplate() clear them before returning.
    BuildResult result;
    std::vector<PendingBind> binds;
    std::vector<PendingHandler> handlers;
    const std::vector<std::unique_ptr<Object>>* outerRoots = nullptr;  // a screen being checked
    std::vector<Template> templateFiles;  // the template files this build named, to check

private:
    void checkBody(const std::shared_ptr<const SceneFile>& file, const std::string& pointer,
                   const std::vector<std::unique_ptr<Object>>* screenRoots);

    Runtime& rt_;
    std::shared_ptr<const SceneFile> file_;
    Lookup lookup_;
};

namespace {

// Worded to follow "got" in an error. Integers and floating numbers both end in the default, so
// 3.5 given for an int field reads "expected an integer, got a number".
std::string typeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

// Depth first, an object before its children, so with duplicate names the first in tree order
// wins. An object being destroyed is passed over though its children are still looked at, and
// inactive objects are found as well.
Object* findByName(Object& root, const std::string& name) {
    if (root.name() == name && !root.destroying()) return &root;
    for (std::size_t i = 0; i < root.childCount(); ++i)
        if (Object* found = findByName(*root.child(i), name)) return found;
    return nullptr;
}

// The length must match exactly. On false `out` may be partly written: [1, "a"] fills the first
// slot and then fails. Callers therefore read into a buffer of their own and copy from it only on
// success.
bool readFloats(const json& j, std::size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Hex pairs are scaled from 0-255 to 0-1, while the numbers of an array are taken as they are,
// neither scaled nor clamped. Alpha is 1 when left out. "#ff8000" gives 1, 128 / 255 = about
// 0.502, 0 and alpha 1.
std::optional<Color> parseColor(const json& j) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
        float parts[4] = {1, 1, 1, 1};
        // Pair i starts at character 1 + 2i: seven characters give i = 0, 1 and 2, and nine give a
        // fourth pair, the alpha.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const std::string hex = s.substr(1 + i * 2, 2);
            // std::stoi is not strict enough by itself: it reads "1g" as 1, accepts "+1", and
            // throws on "gg".
            if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return std::nullopt;
            parts[i] = float(std::stoi(hex, nullptr, 16)) / 255.0f;
        }
        return Color{parts[0], parts[1], parts[2], parts[3]};
    }
    float v[4] = {1, 1, 1, 1};
    if (j.is_array() && (j.size() == 3 || j.size() == 4) && readFloats(j, j.size(), v))
        return Color{v[0], v[1], v[2], v[3]};
    return std::nullopt;
}

// Returns nothing, with the reason in `why`, at the first thing it cannot accept. A key left out
// keeps the default of Motion. Picture names are only collected here; JsonBinder::motion() checks
// that they can be drawn.
std::optional<Motion> parseMotion(const json& j, std::string& why) {
    using K = Motion::Kind;
    static const std::pair<const char*, K> kKinds[] = {
        {"pulse", K::Pulse}, {"shake", K::Shake}, {"spin", K::Spin},     {"bob", K::Bob},
        {"fade", K::Fade},   {"tween", K::Tween}, {"frames", K::Frames}, {"settle", K::Settle}};
    static const std::pair<const char*, Motion::Ease> kEases[] = {{"linear", Motion::Ease::Linear},
                                                                  {"in", Motion::Ease::In},
                                                                  {"out", Motion::Ease::Out},
                                                                  {"inOut", Motion::Ease::InOut}};
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
        why = "expected a motion object with a \"kind\"";
        return std::nullopt;
    }
    Motion m;
    bool known = false;
    for (const auto& [name, kind] : kKinds)
        if (j["kind"] == name) m.kind = kind, known = true;
    if (!known) {
        why = "unknown motion kind " + j["kind"].dump();
        return std::nullopt;
    }
    // The kinds fall into three families with keys of their own. `cycle` stands for all but tween
    // and frames, and takes amount, period and duration; a tween takes duration, offset, scale,
    // rotation, opacity, back and ease; frames take fps, loop and pictures. "when" goes with any
    // kind.
    const bool tween = m.kind == K::Tween, frames = m.kind == K::Frames, cycle = !tween && !frames;
    // Each branch tests the family, the type and the range together, so whatever fits none of them
    // falls to the last one. A tween with "duration": -1 and a tween with "fps": 10 are both
    // refused there with the same wording. A new key needs its branch before that last one.
    for (const auto& [key, value] : j.items()) {
        const bool number = value.is_number();
        if (key == "kind") continue;
        if (key == "when" && value.is_string()) {
            m.when = value.get<std::string>();
        } else if (cycle && (key == "amount" || key == "period") && number) {
            (key == "amount" ? m.amount : m.period) = value.get<float>();
        } else if ((cycle || tween) && key == "duration" && number && value.get<float>() >= 0.0f) {
            m.duration = value.get<float>();
        } else if (tween && key == "offset" && value.is_array() && value.size() == 2 &&
                   value[0].is_number() && value[1].is_number()) {
            m.offset = {value[0].get<float>(), value[1].get<float>()};
        } else if (tween && (key == "scale" || key == "rotation" || key == "opacity") && number) {
            (key == "scale"      ? m.scale
             : key == "rotation" ? m.rotation
                                 : m.opacity) = value.get<float>();
        } else if (tween && key == "back" && number && value.get<float>() >= 0.0f) {
            m.back = value.get<float>();
        } else if (tween && key == "ease" && value.is_string()) {
            bool found = false;
            for (const auto& [name, ease] : kEases)
                if (value == name) m.ease = ease, found = true;
            if (!found) {
                why = "unknown ease " + value.dump() + " (linear, in, out, inOut)";
                return std::nullopt;
            }
        } else if (frames && key == "fps" && number && value.get<float>() > 0.0f) {
            m.fps = value.get<float>();
        } else if (frames && key == "loop" && value.is_boolean()) {
            m.loop = value.get<bool>();
        } else if (frames && key == "pictures" && value.is_array() && !value.empty()) {
            for (const auto& name : value) {
                if (!name.is_string()) {
                    why = "expected picture names in \"pictures\"";
                    return std::nullopt;
                }
                m.pictures.push_back({name.get<std::string>()});
            }
        } else {
            why = "unknown or mistyped motion key \"" + key + "\" for a " + j["kind"].dump() +
                  " motion";
            return std::nullopt;
        }
    }
    // An empty list was refused above as mistyped, so this catches the list that is not there at
    // all.
    if (frames && m.pictures.empty()) {
        why = "a frames motion needs a non-empty \"pictures\" list";
        return std::nullopt;
    }
    return m;
}

// Sets the fields a component declares from its JSON object; remembers what it used.
class JsonBinder final : public Binder {
public:
    // `fields` is kept by reference and must outlive the binder. setTarget() has to be called
    // before bind(), as the handler overload asks target() for its object.
    JsonBinder(SceneBuilder& builder, const json& fields, std::string path, Object* scope,
               Runtime& rt)
        : b_(builder), j_(fields), path_(std::move(path)), scope_(scope), rt_(rt) {}

    // Names found in the JSON, whether or not their values were accepted. bindAll() holds the keys
    // of the JSON against this set to catch misspelt fields.
    std::set<std::string> used;

    void field(std::string_view n, bool& v) override {
        scalar(n, v, &json::is_boolean, "a boolean");
    }
    // 2.0 is refused, since JSON parsing keeps it as a floating number. The float overload takes 2
    // as well as 2.0.
    void field(std::string_view n, int& v) override {
        scalar(n, v, &json::is_number_integer, "an integer");
    }
    void field(std::string_view n, float& v) override {
        scalar(n, v, &json::is_number, "a number");
    }
    void field(std::string_view n, std::string& v) override {
        scalar(n, v, &json::is_string, "a string");
    }
    void field(std::string_view n, Color& v) override {
        if (const json* j = take(n)) {
            if (auto c = parseColor(*j))
                v = *c;
            else
                wrong(n, "a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)])", *j);
        }
    }
    void field(std::string_view n, TextAlign& v) override {
        if (const json* j = take(n)) {
            if (*j == "left")
                v = TextAlign::Left;
            else if (*j == "center")
                v = TextAlign::Center;
            else if (*j == "right")
                v = TextAlign::Right;
            else
                wrong(n, "\"left\", \"center\" or \"right\"", *j);
        }
    }
    void field(std::string_view n, Vec2& v) override {
        if (const json* j = take(n)) {
            float xy[2];
            if (readFloats(*j, 2, xy))
                v = {xy[0], xy[1]};
            else
                wrong(n, "[x, y]", *j);
        }
    }
    // These four hand one() a parser for a single value. The list overloads give the same parsers
    // to list(), so a check added to a parser covers both forms.
    void field(std::string_view n, Picture& v) override { one(n, v, &JsonBinder::picture); }
    void field(std::string_view n, Clip& v) override { one(n, v, &JsonBinder::clip); }
    void field(std::string_view n, Template& v) override { one(n, v, &JsonBinder::templ); }
    void field(std::string_view n, ObjectRef& v) override { one(n, v, &JsonBinder::object); }
    void field(std::string_view n, std::vector<int>& v) override {
        list(n, v, &JsonBinder::integer);
    }
    void field(std::string_view n, std::vector<float>& v) override {
        list(n, v, &JsonBinder::number);
    }
    void field(std::string_view n, std::vector<std::string>& v) override {
        list(n, v, &JsonBinder::text);
    }
    void field(std::string_view n, std::vector<Picture>& v) override {
        list(n, v, &JsonBinder::picture);
    }
    void field(std::string_view n, std::vector<Clip>& v) override { list(n, v, &JsonBinder::clip); }
    void field(std::string_view n, std::vector<ObjectRef>& v) override {
        list(n, v, &JsonBinder::object);
    }
    void field(std::string_view n, std::vector<Motion>& v) override {
        list(n, v, &JsonBinder::motion);
    }
    // Makes room only: the slots stay empty until resolveHandlers() fills them, because the
    // component that is called may not be bound yet. Unlike list(), this sizes `v` itself straight
    // away, as the pending entries keep its address.
    void field(std::string_view n, std::vector<Handler>& v) override {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_array()) return wrong(n, "an array", *j);
        v.assign(j->size(), Handler{});
        for (std::size_t i = 0; i < j->size(); ++i) {
            const json& e = (*j)[i];
            const std::string p = at(n) + "/" + std::to_string(i);
            const bool objectOk = !e.contains("object") || e["object"].is_string();
            // The size tests let through "call" alone or "call" with "object", and nothing else. A
            // misspelt "object" is thus an error and not a call that quietly goes to the
            // component's own object.
            if (!e.is_object() || !e.contains("call") || !e["call"].is_string() || !objectOk ||
                e.size() > 2 || (e.size() == 2 && !e.contains("object")))
                return b_.fail(p, "expected {\"object\": PATH, \"call\": \"Component.Handler\"}");
            b_.handlers.push_back({&v, i, e.value("object", ""), e["call"].get<std::string>(), p,
                                   &target()->object(), scope_});
        }
    }

    void reject(std::string_view n, const std::string& reason) override {
        if (!b_.failed()) b_.fail(at(n), reason);
    }

protected:
    // The path names an object, not a component. `assign` is given the object found and tells
    // whether it has a component of the wanted type.
    void componentField(std::string_view n, const std::type_info& type,
                        std::function<bool(Object&)> assign) override {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_string()) return wrong(n, "an object path", *j);
        componentAt(at(n), j->get<std::string>(), type, assign);
    }
    // The list is sized before the loop because `assign` works by index. The loop ends at the
    // first entry that fails, so later slots are then left as resize() made them.
    void componentListField(std::string_view n, const std::type_info& type,
                            std::function<void(std::size_t)> resize,
                            std::function<bool(std::size_t, Object&)> assign) override {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_array()) return wrong(n, "an array of object paths", *j);
        resize(j->size());
        for (std::size_t i = 0; i < j->size() && !b_.failed(); ++i) {
            const std::string p = at(n) + "/" + std::to_string(i);
            if (!(*j)[i].is_string())
                return b_.fail(p, "expected an object path, got " + typeName((*j)[i]));
            componentAt(p, (*j)[i].get<std::string>(), type,
                        [&](Object& o) { return assign(i, o); });
        }
    }

private:
    std::string at(std::string_view n) const { return path_ + "/" + std::string(n); }

    // The gate each field function goes through. Null means the caller leaves its field alone: the
    // key is absent, or something was reported, here or earlier. Once the build has failed it
    // answers null at once, so a bind() that runs on to its end sets no more fields and adds no
    // errors.
    const json* take(std::string_view n) {
        if (b_.failed()) return nullptr;
        auto it = j_.find(std::string(n));
        if (it == j_.end()) {
            if (isRequired())
                b_.fail(at(n), "required field \"" + std::string(n) + "\" is not set");
            return nullptr;
        }
        used.insert(std::string(n));
        // Only an empty array counts as empty. A required string, picture or clip given as ""
        // passes this test.
        if (isRequired() && it->is_array() && it->empty())
            return b_.fail(at(n), "required field \"" + std::string(n) + "\" is empty"), nullptr;
        return &*it;
    }
    void wrong(std::string_view n, const std::string& expected, const json& got) {
        b_.fail(at(n), "expected " + expected + ", got " + typeName(got));
    }

    // `is` is the JSON type test that fits T. It has to come before get(), which would throw on a
    // string where a number is wanted and would quietly cut 2.7 down to 2 for an int.
    template <class T>
    void scalar(std::string_view n, T& v, bool (json::*is)() const noexcept, const char* expected) {
        if (const json* j = take(n)) {
            if (((*j).*is)())
                v = j->get<T>();
            else
                wrong(n, expected, *j);
        }
    }
    // The parser reports its own failure, so its answer is not looked at. `v` may have changed by
    // then: picture() and clip() set the name before they check it.
    template <class T>
    void one(std::string_view n, T& v,
             bool (JsonBinder::*parse)(const json&, const std::string&, T&)) {
        if (const json* j = take(n)) (this->*parse)(*j, at(n), v);
    }
    // Parses into a list of its own and moves that into `v` at the end, so `v` is untouched when
    // an entry fails. The index goes into the path, so a bad third entry is reported at the
    // field's path plus "/2".
    template <class T>
    void list(std::string_view n, std::vector<T>& v,
              bool (JsonBinder::*parse)(const json&, const std::string&, T&)) {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_array()) return wrong(n, "an array", *j);
        std::vector<T> out(j->size());
        for (std::size_t i = 0; i < j->size(); ++i)
            if (!(this->*parse)((*j)[i], at(n) + "/" + std::to_string(i), out[i])) return;
        v = std::move(out);
    }

    bool expectString(const json& j, const std::string& p, const char* what) {
        if (j.is_string()) return true;
        b_.fail(p, std::string("expected ") + what + ", got " + typeName(j));
        return false;
    }
    bool integer(const json& j, const std::string& p, int& v) {
        if (!j.is_number_integer())
            return b_.fail(p, "expected an integer, got " + typeName(j)), false;
        v = j.get<int>();
        return true;
    }
    bool number(const json& j, const std::string& p, float& v) {
        if (!j.is_number()) return b_.fail(p, "expected a number, got " + typeName(j)), false;
        v = j.get<float>();
        return true;
    }
    bool text(const json& j, const std::string& p, std::string& v) {
        if (!expectString(j, p, "a string")) return false;
        v = j.get<std::string>();
        return true;
    }
    // A picture that is missing, or one that cannot be drawn (and why), is a load error.
    static std::string pictureError(const std::string& name, const std::string& why) {
        return why.empty() ? "no picture \"" + name + "\"" : "picture \"" + name + "\": " + why;
    }
    // An empty name is let through without a lookup, so a field can be set to "" on purpose.
    bool picture(const json& j, const std::string& p, Picture& v) {
        if (!expectString(j, p, "a picture name")) return false;
        v.name = j.get<std::string>();
        std::string why;
        if (!v.name.empty() && !rt_.pictures().has(v.name, &why))
            return b_.fail(p, pictureError(v.name, why)), false;
        return true;
    }
    bool clip(const json& j, const std::string& p, Clip& v) {
        if (!expectString(j, p, "a clip name")) return false;
        v.name = j.get<std::string>();
        if (!v.name.empty() && !rt_.audio().hasClip(v.name))
            return b_.fail(p, "no clip \"" + v.name + "\""), false;
        return true;
    }
    // When findTemplate() returns nothing it has set the error itself. What `v` receives is a
    // handle, a file and a pointer into it; the template's objects are not built here.
    bool templ(const json& j, const std::string& p, Template& v) {
        if (!expectString(j, p, "a template name")) return false;
        const std::string name = j.get<std::string>();
        std::optional<Template> found = b_.findTemplate(name, p);
        if (!found) return false;
        v = std::move(*found);
        return true;
    }
    // Resolved during binding, when the objects of the build exist, so the path may name one that
    // comes later in the file.
    bool object(const json& j, const std::string& p, ObjectRef& v) {
        if (!expectString(j, p, "an object path")) return false;
        std::string why;
        Object* o = b_.resolve(j.get<std::string>(), scope_, why);
        if (!o) return b_.fail(p, why), false;
        v = o->ref();
        return true;
    }
    bool motion(const json& j, const std::string& p, Motion& v) {
        std::string why;
        auto m = parseMotion(j, why);
        if (!m) return b_.fail(p, why), false;
        // The parser has no access to the catalogue, so the names are checked here. Unlike in
        // picture(), an empty name is looked up too.
        for (std::size_t i = 0; i < m->pictures.size(); ++i)
            if (std::string missing; !rt_.pictures().has(m->pictures[i].name, &missing))
                return b_.fail(p + "/pictures/" + std::to_string(i),
                               pictureError(m->pictures[i].name, missing)),
                       false;
        v = *m;
        return true;
    }
    // Two different failures: the path leads to no object, and `why` says where it broke, or the
    // object is there but `assign` found no component of the type on it.
    void componentAt(const std::string& p, const std::string& objectPath,
                     const std::type_info& type, const std::function<bool(Object&)>& assign) {
        std::string why;
        Object* o = b_.resolve(objectPath, scope_, why);
        if (!o) return b_.fail(p, why);
        if (!assign(*o))
            b_.fail(p, "object \"" + objectPath + "\" has no " + rt_.components().nameOf(type));
    }

    SceneBuilder& b_;
    const json& j_;
    std::string path_;
    Object* scope_;
    Runtime& rt_;
};

// The keys buildObject() reads. A new one has to be added in both places: missing here it is
// refused as unknown, missing there it is accepted and does nothing.
const std::set<std::string> kObjectKeys = {"name",     "active",     "keep",     "rect",
                                           "position", "scale",      "rotation", "size",
                                           "layer",    "components", "children"};

}  // namespace

// Only the first part of a path is searched for; the rest is followed from there by findPath().
// The search goes from near to far: the scope's tree, the roots of this build, the screen a
// template is checked against, then live objects. The first match is final: if "Panel/Title" meets
// a Panel without a Title the lookup fails, even when a Panel further out has one.
Object* SceneBuilder::resolve(const std::string& path, Object* scope, std::string& why) const {
    if (path.empty()) return why = "an empty object path", nullptr;
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    Object* head = nullptr;
    if (scope) head = findByName(*scope, first);
    for (const auto* roots : {&result.roots, outerRoots}) {
        if (!roots) continue;
        for (auto it = roots->begin(); !head && it != roots->end(); ++it)
            head = findByName(**it, first);
    }
    // Last, so an object of the build hides a live one of the same name.
    const auto& live = rt_.tree().topLevel();
    for (auto it = live.begin(); !head && it != live.end(); ++it) {
        if ((*it)->destroying() || (lookup_ == Lookup::KeptOnly && !(*it)->kept())) continue;
        head = findByName(**it, first);
    }
    if (!head) {
        why = "no object \"" + path + "\"";
        if (!rest.empty()) why += ": nothing is named \"" + first + "\"";
        return nullptr;
    }
    // A path that ends in its only slash, such as "Panel/", leaves nothing to follow and gives
    // Panel itself.
    if (rest.empty()) return head;
    std::string where;
    Object* found = head->findPath(rest, &where);
    if (!found) why = "no object \"" + path + "\": " + where;
    return found;
}

// Makes an object and, by calling itself, its children. Components are only queued in `binds`,
// since their fields may name objects not made yet. On failure it returns null with the error set,
// and the objects made so far are destroyed while `binds` and `result.components` still point into
// them; that is why bindAll() must do nothing after a failure.
std::unique_ptr<Object> SceneBuilder::buildObject(const json& j, const std::string& path,
                                                  Object* parent, Object* scope) {
    if (failed()) return nullptr;
    if (!j.is_object()) return fail(path, "expected an object, got " + typeName(j)), nullptr;
    // Refusing unknown keys makes "postion" an error instead of a setting that is quietly dropped.
    for (const auto& [key, value] : j.items())
        if (!kObjectKeys.count(key)) return fail(path + "/" + key, "unknown object key"), nullptr;
    if (!j.contains("name") || !j["name"].is_string())
        return fail(path + "/name", "expected the object's name as a string"), nullptr;

    auto object = std::make_unique<Object>(rt_, j["name"].get<std::string>());
    Object& o = *object;
    o.parent_ = parent;  // for world positions while building; joined to the parent later
    // An error inside these two lambdas cannot leave buildObject(). They record it and the
    // function reads on, until the failed() test after "rect" returns.
    auto boolean = [&](const char* key, auto apply) {
        if (!j.contains(key)) return;
        if (!j[key].is_boolean())
            return fail(path + "/" + key, "expected a boolean, got " + typeName(j[key]));
        apply(j[key].get<bool>());
    };
    auto pair = [&](const char* key, Vec2& out) {
        if (!j.contains(key)) return;
        float v[2];
        if (!readFloats(j[key], 2, v))
            return fail(path + "/" + key, "expected [x, y], got " + typeName(j[key]));
        out = {v[0], v[1]};
    };
    boolean("active", [&](bool v) { o.active_ = v; });
    boolean("keep", [&](bool v) { o.kept_ = v; });
    pair("position", o.localPosition);
    pair("scale", o.localScale);
    pair("size", o.size);
    if (j.contains("rotation")) {
        if (!j["rotation"].is_number())
            return fail(path + "/rotation", "expected a number"), nullptr;
        o.rotation = j["rotation"].get<float>();
    }
    if (j.contains("layer")) {
        if (!j["layer"].is_number_integer())
            return fail(path + "/layer", "expected an integer"), nullptr;
        o.layer_ = j["layer"].get<int>();
    }
    // Read after "position" and "size" so that a rect given along with them has the last word.
    if (j.contains("rect")) {
        // Design pixels on the 800 x 450 design, top-left origin: centre and size in units.
        float r[4];
        if (!readFloats(j["rect"], 4, r))
            return fail(path + "/rect", "expected [x, y, width, height]"), nullptr;
        // Design y runs down and world y runs up, hence the opposite signs. [100, 50, 200, 100]
        // has its centre at design pixel (200, 100), which is (200 - 400, 225 - 100) = (-200, 125)
        // from the middle of the design; dividing by ppu turns that into units.
        const float ppu = rt_.pixelsPerUnit();
        o.size = {r[2] / ppu, r[3] / ppu};
        o.setPosition({(r[0] + r[2] / 2 - kDesignWidth / 2) / ppu,
                       (kDesignHeight / 2 - r[1] - r[3] / 2) / ppu});
    }
    if (failed()) return nullptr;
    if (!scope) scope = &o;  // the root of a template instance is the scope of its names

    if (j.contains("components")) {
        const json& list = j["components"];
        if (!list.is_array()) return fail(path + "/components", "expected an array"), nullptr;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string p = path + "/components/" + std::to_string(i);
            const json& c = list[i];
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return fail(p, "expected a component object with a \"type\""), nullptr;
            const std::string type = c["type"].get<std::string>();
            auto component = rt_.components().create(type);
            if (!component) return fail(p + "/type", "no component type \"" + type + "\""), nullptr;
            Component& added = o.attach(std::move(component), type);
            // "type" and "enabled" are dealt with here and not by the component's bind(), so
            // bindAll() leaves them out of its search for unknown fields.
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean())
                    return fail(p + "/enabled", "expected a boolean"), nullptr;
                added.setEnabled(c["enabled"].get<bool>());
            }
            binds.push_back({&added, &c, p, scope});
            result.components.push_back(&added);
        }
    }
    if (j.contains("children")) {
        const json& list = j["children"];
        if (!list.is_array()) return fail(path + "/children", "expected an array"), nullptr;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The child gets `o` as its parent before addChild() joins them, so its world position
            // can be worked out while it is built. It shares the scope, so names are looked up
            // from the top of the tree at any depth.
            auto child = buildObject(list[i], path + "/children/" + std::to_string(i), &o, scope);
            if (!child) return nullptr;
            o.addChild(std::move(child));
        }
    }
    return object;
}

// Expects the objects to be built and placed in `result.roots`. It gives each component a binder
// of its own, so the names in `used` are those of one component only.
void SceneBuilder::bindAll() {
    for (const auto& pending : binds) {
        if (failed()) return;
        JsonBinder binder(*this, *pending.fields, pending.path, pending.scope, rt_);
        binder.setTarget(pending.component);
        pending.component->bind(binder);
        if (failed()) return;
        // Possible only after bind(), which is what tells the binder the fields the component has.
        // Skipped on failure, when fields that do exist were not taken and would be reported as
        // unknown.
        for (const auto& [key, value] : pending.fields->items())
            if (key != "type" && key != "enabled" && !binder.used.count(key))
                return fail(pending.path + "/" + key,
                            "no field \"" + key + "\" on " + pending.component->typeName());
    }
}

// Must come after bindAll(), which fills `handlers`. "Wheel.Spin" is cut at the first dot: the
// component "Wheel" is looked up on the target, then its handler "Spin", and that handler is
// copied into the slot made for it. A call without a dot is an error.
void SceneBuilder::resolveHandlers() {
    for (const auto& h : handlers) {
        if (failed()) return;
        std::string why;
        // With no object named the call goes to the component's own object. That is never null, so
        // the error below is for a path that did not resolve.
        Object* target = h.object.empty() ? h.self : resolve(h.object, h.scope, why);
        if (!target) return fail(h.path + "/object", why);
        const auto dot = h.call.find('.');
        if (dot == std::string::npos)
            return fail(h.path + "/call", "expected \"Component.Handler\"");
        const std::string type = h.call.substr(0, dot), name = h.call.substr(dot + 1);
        Component* c = target->component(type);
        if (!c) return fail(h.path + "/call", "object \"" + target->name() + "\" has no " + type);
        const Handler* fn = c->handler(name);
        if (!fn) return fail(h.path + "/call", "no handler \"" + name + "\" on " + type);
        (*h.list)[h.index] = *fn;
    }
}

// The template's name goes between the scene's stem and ".json": "scenes/Lobby.json" and "Coin"
// give "scenes/Lobby.Coin.json". Names build up when a template file names another one: "Spark"
// named in that file is looked for in "scenes/Lobby.Coin.Spark.json".
std::string templateFileLabel(const std::string& sceneLabel, const std::string& name) {
    const std::filesystem::path scene(sceneLabel);
    return (scene.parent_path() / (scene.stem().string() + "." + name + ".json")).string();
}

// A template in this file's own "templates" hides a file of the same name beside it. A template
// file is read afresh each time it is named, so two fields naming the same one get separate copies
// of its document. Only the file's outer shape is looked at; the body is checked by building it.
std::optional<Template> SceneBuilder::findTemplate(const std::string& name,
                                                   const std::string& path) {
    if (hasTemplate(name)) return Template(file_, name, "/templates/" + pointerToken(name));
    const std::string label = templateFileLabel(file_->label, name);
    // With an error code this overload answers false on trouble with the path instead of throwing,
    // and the template is then reported as not found.
    std::error_code ec;
    if (!std::filesystem::exists(label, ec)) {
        fail(path, "no template \"" + name + "\" (neither under \"templates\" nor in " +
                       std::filesystem::path(label).filename().string() + ")");
        return std::nullopt;
    }
    std::optional<SceneError> error;
    auto file = readSceneFile(label, error);
    if (file) {
        // When a file has both an unknown key and no "template" object, the second test overwrites
        // the first and the missing object is what gets reported.
        for (const auto& [key, value] : file->doc.items())
            if (key != "template" && key != "templates")
                error = SceneError{label, "/" + key, "unknown key"};
        if (!file->doc.contains("template") || !file->doc["template"].is_object())
            error = SceneError{label, "/template", "expected the template's object"};
    }
    if (error) {
        // Stored directly because it already names the template's file. fail() would put it under
        // the label of the file that asked.
        if (!result.error) result.error = error;
        return std::nullopt;
    }
    Template found(file, name, "/template");
    // Noted so that checkTemplates() goes on to check this file as well.
    templateFiles.push_back(found);
    return found;
}

// `pointer` must exist in the file, because at() throws otherwise: findTemplate() has checked
// "/template", and the other pointers are made from keys just read. Templates the body names
// become handles and are not built in turn, so a template that names itself does not recurse.
void SceneBuilder::checkBody(const std::shared_ptr<const SceneFile>& file,
                             const std::string& pointer,
                             const std::vector<std::unique_ptr<Object>>* screenRoots) {
    // Built once and thrown away, so a broken template is found when the screen loads.
    SceneBuilder check(rt_, file, lookup_);
    check.outerRoots = screenRoots;
    auto root =
        check.buildObject(file->doc.at(json::json_pointer(pointer)), pointer, nullptr, nullptr);
    if (root) {
        // Moved in before binding, so the body's names can be resolved among the roots. The tree
        // is destroyed together with `check`.
        check.result.roots.push_back(std::move(root));
        check.bindAll();
        check.resolveHandlers();
    }
    // Copied as it is: the other builder has already given the error its file and place.
    if (check.failed() && !result.error) result.error = check.result.error;
    // Handed up so that files named only inside this body are visited too.
    templateFiles.insert(templateFiles.end(), check.templateFiles.begin(),
                         check.templateFiles.end());
}

// Walks a list that grows as it goes. If Lobby names the file template Coin and Coin names Spark,
// `files` becomes Lobby, Coin, Spark over the rounds, and the loop ends when a round adds no new
// file.
void SceneBuilder::checkTemplates(const std::vector<std::unique_ptr<Object>>* screenRoots) {
    // The file's own templates, then every template file named on the way, each file once.
    std::vector<std::shared_ptr<const SceneFile>> files = {file_};
    // Goes by label and not by pointer, since a file that was read twice is two SceneFile objects.
    // This also ends the walk when templates are named over and over.
    std::set<std::string> seen = {file_->label};
    for (std::size_t f = 0; f < files.size() && !failed(); ++f) {
        const auto& file = files[f];
        // The first file is the screen itself: buildScreen() has built its objects already and it
        // has no "/template".
        if (f > 0) checkBody(file, "/template", screenRoots);
        const auto it = file->doc.find("templates");
        if (it != file->doc.end()) {
            if (!it->is_object()) {
                result.error = SceneError{file->label, "/templates",
                                          "expected an object of templates by name"};
                return;
            }
            for (const auto& [name, body] : it->items())
                if (!failed()) checkBody(file, "/templates/" + pointerToken(name), screenRoots);
        }
        // `file` refers into `files`, and push_back may move the elements, so it must not be used
        // from here to the end of the round.
        for (const Template& t : templateFiles)
            if (seen.insert(t.file()->label).second) files.push_back(t.file());
    }
}

// The result holds either the finished roots or an error and no objects. The roots are not put
// into the live tree here; that is left to the caller.
BuildResult buildScreen(Runtime& runtime, const std::shared_ptr<const SceneFile>& file) {
    SceneBuilder b(runtime, file, SceneBuilder::Lookup::KeptOnly);
    const json& doc = file->doc;
    for (const auto& [key, value] : doc.items())
        if (key != "objects" && key != "templates") b.fail("/" + key, "unknown key");
    const auto objects = doc.find("objects");
    // Has to come before the loop: the failed() test in the loop's condition is what keeps it from
    // reading through `objects` when the key is missing.
    if (!b.failed() && (objects == doc.end() || !objects->is_array()))
        b.fail("/objects", "expected an array of objects");
    for (std::size_t i = 0; !b.failed() && i < objects->size(); ++i) {
        auto root = b.buildObject((*objects)[i], "/objects/" + std::to_string(i), nullptr, nullptr);
        if (root) b.result.roots.push_back(std::move(root));
    }
    // Top-level objects resolve names across the whole screen, not within themselves only.
    for (auto& pending : b.binds)
        pending.scope = nullptr;
    for (auto& pending : b.handlers)
        pending.scope = nullptr;
    if (!b.failed()) b.bindAll();
    for (auto& pending : b.handlers)
        pending.scope = nullptr;  // bind() added some
    // Comes after the whole screen is bound, so a handler may belong to a component of another
    // root, even a later one.
    if (!b.failed()) b.resolveHandlers();
    // The roots go along so that a template's body may name objects of this screen. This happens
    // before the caller gets the screen, so a broken template makes the whole load fail.
    if (!b.failed()) b.checkTemplates(&b.result.roots);
    if (b.failed()) {
        b.result.components.clear();
        b.result.roots.clear();
    }
    // `result` is a member, which a return does not move by itself, and its roots are owned
    // through unique pointers that cannot be copied.
    return std::move(b.result);
}

// Builds one instance. `parent` serves for world positions during the build; joining the root to
// it is left to the caller. Templates that the body names are not checked again here, but those
// kept in files of their own are read from disk while binding, which adds to the cost of an
// instance.
BuildResult buildTemplate(Runtime& runtime, const Template& tmpl, Object* parent) {
    SceneBuilder b(runtime, tmpl.file(), SceneBuilder::Lookup::AllLive);
    const json::json_pointer pointer(tmpl.pointer());
    // at() throws on a place that is not there, so the pointer is tested first and its absence
    // becomes an ordinary error.
    if (!tmpl.file()->doc.contains(pointer)) {
        b.fail(tmpl.pointer(), "no template \"" + tmpl.name() + "\"");
        return std::move(b.result);
    }
    auto root = b.buildObject(tmpl.file()->doc.at(pointer), tmpl.pointer(), parent, nullptr);
    if (root) {
        b.result.roots.push_back(std::move(root));
        b.bindAll();
        b.resolveHandlers();
    }
    // A failure while binding or resolving handlers leaves a whole tree standing with part of its
    // fields set. It is dropped here, so the caller gets a complete instance or none.
    if (b.failed()) {
        b.result.components.clear();
        b.result.roots.clear();
    }
    return std::move(b.result);
}

}  // namespace selva::platform
