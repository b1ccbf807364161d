/*
 * Builds and takes down the object tree, and works out where each object stands in it. An object
 * owns its children and components, while parent and object pointers lead back up without owning.
 * A component must be attached before it is bound, because its handlers take a checked reference
 * through its object, and it is queued to start only after that. Destruction has two stages:
 * destroy() marks a whole subtree and stops its sequences while the memory stays valid, and the
 * destructor later empties the handles. World positions, layers and activity are not cached but
 * found by walking the parents on each call.
 */
#include "platform/Object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "platform/Binder.h"
#include "platform/Runtime.h"
#include "platform/SceneTree.h"

namespace selva::platform {

// ---- Component

Component::~Component() {
    // A component that was never attached has no object, and so no scheduler to reach.
    if (object_) object_->runtime().scheduler().stopOwnedBy(this);
}

Runtime& Component::runtime() const {
    return object_->runtime();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && !object_->destroying() && object_->activeInHierarchy();
}

// Returns 0 when nothing was started.
SequenceId Component::startSequence(Sequence sequence) {
    // A sequence started for an object on its way out would only be stopped again.
    if (!object_ || object_->destroying()) return 0;
    return runtime().scheduler().start(this, std::move(sequence));
}

void Component::stopSequence(SequenceId id) {
    runtime().scheduler().stop(id);
}
void Component::stopSequences() {
    runtime().scheduler().stopOwnedBy(this);
}
bool Component::isSequenceRunning(SequenceId id) const {
    return runtime().scheduler().running(id);
}

std::vector<std::string> Component::handlerNames() const {
    std::vector<std::string> out;
    for (const auto& h : handlers_)
        out.push_back(h.first);
    return out;
}

const std::function<void()>* Component::handler(std::string_view name) const {
    for (const auto& [n, fn] : handlers_)
        if (n == name) return &fn;
    return nullptr;
}

// Declaring a name again replaces the function in place, so handlerNames() keeps the order of
// first declaration. The target must already be attached, since the ComponentRef made here reads
// its object.
void Binder::handler(std::string_view name, Handler fn) {
    if (!target_) return;
    // A button elsewhere may call it after this component's object is destroyed: then nothing runs.
    fn = [owner = ComponentRef<Component>(*target_), fn = std::move(fn)] {
        if (owner) fn();
    };
    auto& list = target_->handlers_;
    auto it =
        std::find_if(list.begin(), list.end(), [name](const auto& h) { return h.first == name; });
    if (it != list.end())
        it->second = std::move(fn);
    else
        list.emplace_back(std::string(name), std::move(fn));
}

// ---- Object

Object::Object(Runtime& runtime, std::string name)
    : runtime_(&runtime), name_(std::move(name)), slot_(std::make_shared<Object*>(this)) {}

// The shared slot is cleared first, so every ObjectRef reads empty while children and components
// are torn down. Both lists are emptied here in the body because component destructors still go
// through this object to the runtime.
Object::~Object() {
    *slot_ = nullptr;
    children_.clear();
    components_.clear();
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

// Marks the whole subtree, so a descendant also reads as destroying at once and its ComponentRefs
// turn empty. A second call returns early. The lambda receives itself as a parameter because it
// has no name to recurse by.
void Object::destroy() {
    if (destroying_) return;
    // Sequences end now, so none of them runs again, even later in this frame.
    auto mark = [](auto& self, Object& o) -> void {
        o.destroying_ = true;
        for (auto& c : o.components_)
            c->stopSequences();
        for (auto& child : o.children_)
            self(self, *child);
    };
    mark(mark, *this);
    runtime_->tree().markDestroyPending();
}

Object* Object::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

Object* Object::child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

namespace {
// "[3]" is 3; anything else (a name, "[x]", "[]") is no index.
std::optional<std::size_t> indexSegment(std::string_view segment) {
    // Three characters is the shortest index, "[3]"; this turns away "[]" before any parsing.
    if (segment.size() < 3 || segment.front() != '[' || segment.back() != ']') return std::nullopt;
    std::size_t index = 0;
    const char* first = segment.data() + 1;
    const char* last = segment.data() + segment.size() - 1;
    const auto [end, ec] = std::from_chars(first, last, index);
    // "[3x]" stops before the bracket and a number too large for size_t sets ec; neither counts as
    // an index.
    if (ec != std::errc{} || end != last) return std::nullopt;
    return index;
}
std::string missingChild(const Object& parent, std::string_view segment, bool byIndex) {
    std::string text = "\"";
    text.append(parent.name()).append("\" has no child ");
    if (byIndex)
        return text.append(segment)
            .append(" (it has ")
            .append(std::to_string(parent.childCount()))
            .append(")");
    return text.append("\"").append(segment).append("\"");
}
}  // namespace

// An empty path yields this object. "Panel/[2]" first takes the child named Panel, then its third
// child. A segment that reads as an index is never tried as a name, so a child actually named
// "[2]" can't be found by that name here.
Object* Object::findPath(std::string_view path, std::string* why) const {
    const Object* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // With a trailing slash the rest is empty, so "Panel/" finds the same object as "Panel".
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const std::optional<std::size_t> index = indexSegment(segment);
        const Object* next = index ? current->child(*index) : current->child(segment);
        if (!next) {
            if (why) *why = missingChild(*current, segment, index.has_value());
            return nullptr;
        }
        current = next;
    }
    return const_cast<Object*>(current);
}

namespace {
// Counter-clockwise with y up: (1, 0) turned by 90 degrees becomes (0, 1).
Vec2 rotate(Vec2 v, float degrees) {
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// The order is scale, rotate, then move. With a parent at (10, 0), scale 2 and rotation 90, a
// child at local (3, 0) becomes (6, 0), then (0, 6), and lands at (10, 6).
Transform Transform::child(const Object& o) const {
    const Vec2 v = rotate({o.localPosition.x * scale.x, o.localPosition.y * scale.y}, rotation);
    return {{position.x + v.x, position.y + v.y},
            {scale.x * o.localScale.x, scale.y * o.localScale.y},
            rotation + o.rotation};
}

Transform Object::worldTransform() const {
    return parent_ ? parent_->worldTransform().child(*this) : Transform{}.child(*this);
}

// Undoes Transform::child in reverse order: for the parent above, world (10, 6) becomes (0, 6),
// then (6, 0), then local (3, 0). On an axis the parent scales to zero every local value lands on
// the same spot, so 0 is stored instead of dividing.
void Object::setPosition(Vec2 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    const Transform parent = parent_->worldTransform();
    const Vec2 p = parent.position, s = parent.scale;
    const Vec2 v = rotate({world.x - p.x, world.y - p.y}, -parent.rotation);
    localPosition = {s.x != 0.0f ? v.x / s.x : 0.0f, s.y != 0.0f ? v.y / s.y : 0.0f};
}

// The nearest layer set on the way up wins, and one explicitly set to 0 still hides a parent's.
int Object::layer() const {
    for (const Object* o = this; o; o = o->parent_)
        if (o->layer_) return *o->layer_;
    return 0;
}

Component& Object::addComponent(std::unique_ptr<Component> component, std::string typeName) {
    Component& c = attach(std::move(component), std::move(typeName));
    DefaultsBinder binder;
    binder.setTarget(&c);
    c.bind(binder);
    runtime_->tree().queueStart(c);
    return c;
}

// The component stays at its heap address when ownership moves into the list, so the reference
// remains good. For an empty type name, typeid looks through the reference at the actual derived
// class.
Component& Object::attach(std::unique_ptr<Component> component, std::string typeName) {
    Component& c = *component;
    c.object_ = this;
    c.typeName_ = typeName.empty() ? runtime_->components().nameOf(typeid(c)) : std::move(typeName);
    components_.push_back(std::move(component));
    return c;
}

Component* Object::component(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->typeName_ == typeName) return c.get();
    return nullptr;
}

Object& Object::addChild(std::unique_ptr<Object> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *children_.back();
}

// ---- ComponentRegistry

void ComponentRegistry::add(std::string name, const std::type_info& type, Factory factory) {
    // Names are not checked for duplicates; the lookups below take the first match, so an earlier
    // entry wins.
    entries_.push_back({std::move(name), &type, std::move(factory)});
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return e.factory();
    return nullptr;
}

bool ComponentRegistry::has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [name](const Entry& e) { return e.name == name; });
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        out.push_back(e.name);
    return out;
}

// An unregistered type falls back to the compiler's own name for it, whose form varies between
// compilers.
std::string ComponentRegistry::nameOf(const std::type_info& type) const {
    for (const auto& e : entries_)
        if (*e.type == type) return e.name;
    return type.name();
}

}  // namespace selva::platform
