#pragma once
// Bilingual texts, "English|Português", as every screen writes them.

#include <string>
#include <string_view>

namespace selva::core {

// The half of an "E|P" text for the language: after the first bar in Portuguese, before it
// otherwise; a text without a bar is returned whole.
std::string translatedText(std::string_view text, bool portuguese);

}  // namespace selva::core
