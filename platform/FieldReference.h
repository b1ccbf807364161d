#pragma once
// The reference of what scene files may set on each component: every registered component type
// with the fields its bind() declares (name, kind, required) and the handlers buttons may call.
// Printed from the registry itself, so it cannot leave a field out.

#include <string>
#include <vector>

namespace selva::platform {

class Runtime;

struct FieldEntry {
    std::string name;
    std::string kind;  // how a scene file writes it: "number", "picture", "path of a Label", ...
    bool required = false;
};

struct ComponentEntry {
    std::string type;
    std::vector<FieldEntry> fields;     // in bind() order
    std::vector<std::string> handlers;  // in bind() order
};

// Every component type registered on the runtime, sorted by name: each is made on a scratch
// object and asked to bind().
std::vector<ComponentEntry> describeComponents(Runtime& runtime);

// The same as a Markdown page.
std::string fieldReferenceMarkdown(const std::vector<ComponentEntry>& components);

}  // namespace selva::platform
