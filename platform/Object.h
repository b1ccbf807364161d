#pragma once
// Scene objects and the component base class. The runtime owns every object; code that must
// outlive an object holds an ObjectRef, which reads empty once the object is gone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Sequence.h"

namespace selva::platform {

class Binder;
class Object;
class Runtime;

struct Vec2 {
    float x = 0.0f, y = 0.0f;
    bool operator==(const Vec2&) const = default;
};

// Where an object is in the world, composed from the top of the tree down.
struct Transform {
    Vec2 position;
    Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f;  // degrees, counter-clockwise
    // The transform of `child` (at its local values) placed in this one.
    Transform child(const Object& child) const;
};

// A checked handle: empty once its object has been destroyed.
class ObjectRef {
public:
    ObjectRef() = default;
    Object* get() const { return slot_ ? *slot_ : nullptr; }
    Object* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { slot_.reset(); }

private:
    friend class Object;
    explicit ObjectRef(std::shared_ptr<Object*> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<Object*> slot_;
};

struct Picture;
// Receives pictures and the object each will be drawn on.
using PictureSink =
    std::function<void(const std::vector<Picture>& pictures, const Object& drawnOn)>;

class Component {
public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Called once, before the component's first tick, when its object is active.
    virtual void start() {}
    virtual void tick(float /*dt*/) {}
    // Declares the fields a scene file may set and the handlers buttons may call.
    virtual void bind(Binder& /*binder*/) {}
    // The pictures its code puts on objects later (a prize revealed, a row of digits), so they
    // can be drawn ready before they show.
    virtual void picturesShownLater(const PictureSink& /*sink*/) const {}

    Object& object() const { return *object_; }
    Runtime& runtime() const;
    const std::string& typeName() const { return typeName_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Enabled, on an active object that is not being destroyed.
    bool isActiveAndEnabled() const;

    // Runs the sequence's first step at once; the runtime resumes it between frames.
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopSequences();
    bool isSequenceRunning(SequenceId id) const;

    // A handler declared in bind(), or nullptr.
    const std::function<void()>* handler(std::string_view name) const;
    // The names of the handlers declared in bind(), in their order.
    std::vector<std::string> handlerNames() const;

private:
    friend class Binder;
    friend class Object;
    friend class SceneTree;
    Object* object_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool started_ = false;
    std::vector<std::pair<std::string, std::function<void()>>> handlers_;
};

class Object {
public:
    Object(Runtime& runtime, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Runtime& runtime() const { return *runtime_; }
    ObjectRef ref() const { return ObjectRef(slot_); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active) { active_ = active; }

    // Survives screen switches (only meaningful on a top-level object).
    void keep() { kept_ = true; }
    bool kept() const { return kept_; }

    // Removed at the end of the frame; its sequences end at once.
    void destroy();
    bool destroying() const { return destroying_; }

    Object* parent() const { return parent_; }
    // True when `ancestor` is this object or one of its parents.
    bool isWithin(const Object& ancestor) const {
        for (const Object* o = this; o; o = o->parent_)
            if (o == &ancestor) return true;
        return false;
    }
    std::size_t childCount() const { return children_.size(); }
    Object* child(std::size_t index) const;
    Object* child(std::string_view name) const;
    // "Panel/Title/[2]": each segment a child's name, or "[n]" for the n-th child (from 0).
    // A segment that matches nothing ends the search with nullptr; `why` (when given) then
    // says which segment failed and under which object.
    Object* findPath(std::string_view path, std::string* why = nullptr) const;

    // Transform, in world units, y up. Local values are relative to the parent.
    Vec2 localPosition;
    Vec2 localScale{1.0f, 1.0f};
    float rotation = 0.0f;  // degrees, counter-clockwise
    Vec2 size;              // width and height of the object's rectangle at scale 1
    Transform worldTransform() const;
    Vec2 position() const { return worldTransform().position; }
    void setPosition(Vec2 world);
    Vec2 worldScale() const { return worldTransform().scale; }
    float worldRotation() const { return worldTransform().rotation; }

    // Draw layer, inherited by children that set none; higher layers draw on top.
    void setLayer(int layer) { layer_ = layer; }
    int layer() const;

    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        return nullptr;
    }
    template <class T>
    T& add() {
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        addComponent(std::move(owned), "");
        return ref;
    }
    // Code-made components keep their field defaults and start before the next tick.
    Component& addComponent(std::unique_ptr<Component> component, std::string typeName);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* component(std::string_view typeName) const;

    Object& addChild(std::unique_ptr<Object> child);

private:
    friend class SceneTree;
    friend class SceneBuilder;
    friend class ComponentDescriber;
    Component& attach(std::unique_ptr<Component> component, std::string typeName);
    Runtime* runtime_;
    std::string name_;
    bool active_ = true;
    bool kept_ = false;
    bool destroying_ = false;
    std::optional<int> layer_;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<Object*> slot_;
};

// A checked handle to a component, for callbacks that may outlive it: empty from the moment
// its object is destroyed (even before the end of the frame removes it), never dangling.
template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    explicit ComponentRef(T& component)
        : object_(component.object().ref()), component_(&component) {}
    T* get() const {
        const Object* o = object_.get();
        return o && !o->destroying() ? component_ : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    ObjectRef object_;
    T* component_ = nullptr;
};

}  // namespace selva::platform
