#include "platform/FieldReference.h"

#include <algorithm>

#include "platform/Binder.h"
#include "platform/Runtime.h"

namespace selva::platform {

namespace {

// Writes down each field as bind() declares it and sets nothing.
class DescribingBinder final : public Binder {
public:
    explicit DescribingBinder(const ComponentRegistry& registry) : registry_(registry) {}
    std::vector<FieldEntry> fields;

    void field(std::string_view n, bool&) override { note(n, "bool"); }
    void field(std::string_view n, int&) override { note(n, "integer"); }
    void field(std::string_view n, float&) override { note(n, "number"); }
    void field(std::string_view n, std::string&) override { note(n, "text"); }
    void field(std::string_view n, Color&) override { note(n, "colour"); }
    void field(std::string_view n, TextAlign&) override { note(n, "alignment"); }
    void field(std::string_view n, Vec2&) override { note(n, "[x, y]"); }
    void field(std::string_view n, Picture&) override { note(n, "picture"); }
    void field(std::string_view n, Clip&) override { note(n, "clip"); }
    void field(std::string_view n, Template&) override { note(n, "template"); }
    void field(std::string_view n, ObjectRef&) override { note(n, "object path"); }
    void field(std::string_view n, std::vector<int>&) override { note(n, "list of integers"); }
    void field(std::string_view n, std::vector<float>&) override { note(n, "list of numbers"); }
    void field(std::string_view n, std::vector<std::string>&) override { note(n, "list of texts"); }
    void field(std::string_view n, std::vector<Picture>&) override { note(n, "list of pictures"); }
    void field(std::string_view n, std::vector<Clip>&) override { note(n, "list of clips"); }
    void field(std::string_view n, std::vector<ObjectRef>&) override {
        note(n, "list of object paths");
    }
    void field(std::string_view n, std::vector<Motion>&) override { note(n, "list of motions"); }
    void field(std::string_view n, std::vector<Handler>&) override { note(n, "list of handlers"); }

protected:
    void componentField(std::string_view n, const std::type_info& type,
                        std::function<bool(Object&)>) override {
        note(n, "path of an object with a " + registry_.nameOf(type));
    }
    void componentListField(std::string_view n, const std::type_info& type,
                            std::function<void(std::size_t)>,
                            std::function<bool(std::size_t, Object&)>) override {
        note(n, "list of paths of objects with a " + registry_.nameOf(type));
    }

private:
    void note(std::string_view n, std::string kind) {
        fields.push_back({std::string(n), std::move(kind), isRequired()});
    }
    const ComponentRegistry& registry_;
};

}  // namespace

// Makes a component on an object of its own that never joins the tree and never starts:
// bind() may look at its object.
class ComponentDescriber {
public:
    static ComponentEntry describe(Runtime& runtime, const std::string& name) {
        Object scratch(runtime, "FieldReference");
        Component& component = scratch.attach(runtime.components().create(name), name);
        DescribingBinder binder(runtime.components());
        binder.setTarget(&component);
        component.bind(binder);
        return {name, std::move(binder.fields), component.handlerNames()};
    }
};

std::vector<ComponentEntry> describeComponents(Runtime& runtime) {
    std::vector<std::string> names = runtime.components().names();
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<ComponentEntry> out;
    for (const std::string& name : names)
        out.push_back(ComponentDescriber::describe(runtime, name));
    return out;
}

std::string fieldReferenceMarkdown(const std::vector<ComponentEntry>& components) {
    std::string md =
        "# Component fields\n"
        "\n"
        "Every component a scene file can name, with the fields its `bind()` declares and the\n"
        "handlers a button's `onClick` may call (`\"call\": \"Type.Handler\"`). Written by\n"
        "`selva-fields` from the component registry: do not edit it, run\n"
        "`build/tools/fields/selva-fields > docs/component-fields.md` (a test checks that it is\n"
        "current). How each kind is written in JSON is in `platform/SCENES.md`; every component\n"
        "also takes `type` and `enabled`. A required field left out, or a required list left\n"
        "empty, stops the screen's load.\n"
        "\n";
    for (const ComponentEntry& c : components) {
        md += "## " + c.type + "\n\n";
        if (c.fields.empty()) {
            md += "No fields.\n";
        } else {
            md += "| field | kind | required |\n|---|---|---|\n";
            for (const FieldEntry& f : c.fields)
                md += "| `" + f.name + "` | " + f.kind + " | " + (f.required ? "yes" : "") + " |\n";
        }
        if (!c.handlers.empty()) {
            md += "\nHandlers:";
            for (std::size_t i = 0; i < c.handlers.size(); ++i)
                md += std::string(i ? ", " : " ") + "`" + c.handlers[i] + "`";
            md += ".\n";
        }
        md += "\n";
    }
    md.pop_back();  // one newline at the end
    return md;
}

}  // namespace selva::platform
