/*
 * Turns any capitalisation of a key's name into the one spelling that exact comparisons elsewhere,
 * such as those in InputRouter, depend on.
 */
#include "platform/Keys.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace selva::platform {

namespace {

// The names SDL gives these keys; letters and digits are added below.
constexpr std::array kNamedKeys{
    "Space",        "Return", "Escape", "Tab",      "Shift+Tab", "Backspace", "Delete", "Insert",
    "Home",         "End",    "PageUp", "PageDown", "Left",      "Right",     "Up",     "Down",
    "Keypad Enter", "F1",     "F2",     "F3",       "F4",        "F5",        "F6",     "F7",
    "F8",           "F9",     "F10",    "F11",      "F12",
};

// The size test must come first, since this form of std::equal reads as many characters from b as
// a holds. The casts keep negative char values out of std::tolower, where they are undefined.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::string> keyName(std::string_view spelling) {
    // "a" gives "A" and "7" stays "7"; an empty spelling matches nothing below either.
    if (spelling.size() == 1 && std::isalnum(static_cast<unsigned char>(spelling[0])))
        return std::string(1, char(std::toupper(static_cast<unsigned char>(spelling[0]))));
    for (const char* name : kNamedKeys)
        if (sameIgnoringCase(spelling, name)) return std::string(name);
    return std::nullopt;
}

}  // namespace selva::platform
