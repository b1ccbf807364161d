#pragma once
// The names of the keys the game knows, as the backend reports them ("Space", "Return",
// "Escape", "F11", "A", "Left", ...).

#include <optional>
#include <string>
#include <string_view>

namespace selva::platform {

// The key's proper name for any spelling of it ("space", "ESCAPE", "f11"); nothing for a name
// that is not a key.
std::optional<std::string> keyName(std::string_view spelling);

}  // namespace selva::platform
