#pragma once
// What a component may expose to scene files, declared in its bind() function:
//
//   void bind(Binder& b) override {
//       b.field("CreditPlate", CreditPlate);          // a Label* on some object
//       b.field("buttonClick", buttonClick);          // a Clip
//       b.required("SpinButton", SpinButton);         // the screen cannot work without it
//       b.handler("OnPlayButtonClick", &MainMenu::OnPlayButtonClick);
//   }
//
// The scene loader resolves every name when the screen loads and stops with the file, the
// JSON path and the reason for anything missing or mistyped, or for a required field left
// unset (or, for a list, empty). A component that declares a field required may rely on it.

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/Backend.h"
#include "platform/Object.h"

namespace selva::platform {

struct Picture {
    std::string name;  // empty: no picture
    bool empty() const { return name.empty(); }
    bool operator==(const Picture&) const = default;
};

struct Clip {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Clip&) const = default;
};

struct SceneFile;

// A subtree declared in a scene file, under "templates" or as the "template" of a template
// file of its own; Runtime::instantiate() builds a live copy.
class Template {
public:
    Template() = default;
    // `pointer`: where its object is in the file, "/templates/Bonus1" or "/template".
    Template(std::shared_ptr<const SceneFile> file, std::string name, std::string pointer)
        : file_(std::move(file)), name_(std::move(name)), pointer_(std::move(pointer)) {}
    bool valid() const { return file_ != nullptr; }
    const std::string& name() const { return name_; }
    const std::string& pointer() const { return pointer_; }
    const std::shared_ptr<const SceneFile>& file() const { return file_; }

private:
    std::shared_ptr<const SceneFile> file_;
    std::string name_;
    std::string pointer_;
};

using Handler = std::function<void()>;

// A motion an Animator plays while its condition holds.
struct Motion {
    // Tween: goes once to its end pose while the condition holds, stays there, and goes back
    // when it clears. Frames: shows a list of pictures at a rate instead of the object's own.
    // Settle: once, when its condition comes on, dips down by `amount` units and rebounds.
    enum class Kind { Pulse, Shake, Spin, Bob, Fade, Tween, Frames, Settle };
    enum class Ease { Linear, In, Out, InOut };
    Kind kind = Kind::Pulse;
    std::string when;       // boolean parameter; empty: whenever the animator is enabled
    float amount = 0.1f;    // pulse: scale change; shake, bob: units; fade: lowest opacity
    float period = 0.5f;    // seconds per cycle (spin: per turn)
    float duration = 0.0f;  // fade: seconds from opaque to `amount`; 0 for an endless cycle.
                            // tween: seconds to the end pose; settle: seconds until at rest
    // Tween: the end pose, relative to the object's own, and the way back.
    Vec2 offset;            // units
    float scale = 1.0f;     // factor
    float rotation = 0.0f;  // degrees, counter-clockwise
    float opacity = 1.0f;   // factor
    float back = -1.0f;     // seconds back to the start; below 0: the same as `duration`
    Ease ease = Ease::Out;
    // Frames: the pictures in order, how many a second, and whether they repeat.
    std::vector<Picture> pictures;
    float fps = 12.0f;
    bool loop = true;
};

class Binder {
public:
    virtual ~Binder() = default;

    virtual void field(std::string_view name, bool& value) = 0;
    virtual void field(std::string_view name, int& value) = 0;
    virtual void field(std::string_view name, float& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
    virtual void field(std::string_view name, Color& value) = 0;
    virtual void field(std::string_view name, TextAlign& value) = 0;
    virtual void field(std::string_view name, Vec2& value) = 0;
    virtual void field(std::string_view name, Picture& value) = 0;
    virtual void field(std::string_view name, Clip& value) = 0;
    virtual void field(std::string_view name, Template& value) = 0;
    virtual void field(std::string_view name, ObjectRef& value) = 0;
    virtual void field(std::string_view name, std::vector<int>& values) = 0;
    virtual void field(std::string_view name, std::vector<float>& values) = 0;
    virtual void field(std::string_view name, std::vector<std::string>& values) = 0;
    virtual void field(std::string_view name, std::vector<Picture>& values) = 0;
    virtual void field(std::string_view name, std::vector<Clip>& values) = 0;
    virtual void field(std::string_view name, std::vector<ObjectRef>& values) = 0;
    virtual void field(std::string_view name, std::vector<Motion>& values) = 0;
    // A list of handlers of other components: [{"object": "Manager", "call":
    // "gManager.OnBetClick"}].
    virtual void field(std::string_view name, std::vector<Handler>& handlers) = 0;

    // A component on the object a path names.
    template <class T>
    requires std::derived_from<T, Component>
    void field(std::string_view name, T*& value) {
        componentField(name, typeid(T), [&value](Object& o) {
            value = o.get<T>();
            return value != nullptr;
        });
    }
    template <class T>
    requires std::derived_from<T, Component>
    void field(std::string_view name, std::vector<T*>& values) {
        componentListField(
            name, typeid(T), [&values](std::size_t n) { values.assign(n, nullptr); },
            [&values](std::size_t i, Object& o) {
                values[i] = o.get<T>();
                return values[i] != nullptr;
            });
    }

    // field(), and the scene file must set it.
    template <class T>
    void required(std::string_view name, T& value) {
        required_ = true;
        field(name, value);
        required_ = false;
    }

    // A value that was read but makes no sense to the component: the load stops with it.
    virtual void reject(std::string_view name, const std::string& reason) {
        (void)name;
        (void)reason;
    }

    // Buttons of other objects keep the handler: it runs only while its component lives.
    void handler(std::string_view name, Handler fn);
    template <class C>
    void handler(std::string_view name, void (C::*fn)()) {
        C* self = dynamic_cast<C*>(target_);
        if (self) handler(name, [self, fn] { (self->*fn)(); });
    }

    Component* target() const { return target_; }
    void setTarget(Component* target) { target_ = target; }

protected:
    // Whether the field being declared now is required.
    bool isRequired() const { return required_; }
    virtual void componentField(std::string_view name, const std::type_info& type,
                                std::function<bool(Object&)> assign) = 0;
    virtual void componentListField(std::string_view name, const std::type_info& type,
                                    std::function<void(std::size_t)> resize,
                                    std::function<bool(std::size_t, Object&)> assign) = 0;

private:
    Component* target_ = nullptr;
    bool required_ = false;
};

// Keeps every field at its default and only collects handlers: used for components made by code.
class DefaultsBinder final : public Binder {
public:
    void field(std::string_view, bool&) override {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Color&) override {}
    void field(std::string_view, TextAlign&) override {}
    void field(std::string_view, Vec2&) override {}
    void field(std::string_view, Picture&) override {}
    void field(std::string_view, Clip&) override {}
    void field(std::string_view, Template&) override {}
    void field(std::string_view, ObjectRef&) override {}
    void field(std::string_view, std::vector<int>&) override {}
    void field(std::string_view, std::vector<float>&) override {}
    void field(std::string_view, std::vector<std::string>&) override {}
    void field(std::string_view, std::vector<Picture>&) override {}
    void field(std::string_view, std::vector<Clip>&) override {}
    void field(std::string_view, std::vector<ObjectRef>&) override {}
    void field(std::string_view, std::vector<Motion>&) override {}
    void field(std::string_view, std::vector<Handler>&) override {}

protected:
    void componentField(std::string_view, const std::type_info&,
                        std::function<bool(Object&)>) override {}
    void componentListField(std::string_view, const std::type_info&,
                            std::function<void(std::size_t)>,
                            std::function<bool(std::size_t, Object&)>) override {}
};

// Component types by the names scene files use.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    template <class T>
    void add(std::string name) {
        add(std::move(name), typeid(T), [] { return std::make_unique<T>(); });
    }
    void add(std::string name, const std::type_info& type, Factory factory);
    std::unique_ptr<Component> create(std::string_view name) const;
    bool has(std::string_view name) const;
    // The registered name of a type, or its compiler name when unregistered.
    std::string nameOf(const std::type_info& type) const;
    // Every registered name, in the order they were added.
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name;
        const std::type_info* type;
        Factory factory;
    };
    std::vector<Entry> entries_;
};

}  // namespace selva::platform
