/*
 * Picks one half of an "English|Português" text and, for a Translate component, writes it back
 * into the label on the same object.
 */
#include "shell/Translate.h"

#include "platform/Runtime.h"

namespace selva::shell {

std::string translatedText(std::string_view text, bool portuguese) {
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) return std::string(text);
    return std::string(portuguese ? text.substr(bar + 1) : text.substr(0, bar));
}

void Translate::Refresh() {
    texto = object().get<platform::Label>();
    TranslateText(texto);
}

void Translate::TranslateText(platform::Label* textRef) {
    if (!textRef) {
        runtime().log().error("Translate on \"" + object().name() + "\" has no label to translate");
        return;
    }
    // The label keeps just the chosen half, so a second pass finds no bar and changes nothing;
    // another language needs the layout's text again.
    textRef->text = translatedText(textRef->text, runtime().device().isPortuguese());
}

}  // namespace selva::shell
