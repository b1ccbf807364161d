/*
 * Splits a bilingual text at its first bar: "Play|Jogar" gives "Jogar" in Portuguese and "Play"
 * otherwise; later bars stay in the Portuguese half.
 */
#include "core/Texts.h"

namespace selva::core {

std::string translatedText(std::string_view text, bool portuguese) {
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) return std::string(text);
    return std::string(portuguese ? text.substr(bar + 1) : text.substr(0, bar));
}

}  // namespace selva::core
