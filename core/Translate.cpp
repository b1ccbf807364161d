/*
 * Replaces a label's two-language text with one half, in place. The other half is lost, so a
 * second Refresh() finds no bar and changes nothing, even if the device language has changed.
 */
#include "core/Translate.h"

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace selva::core {

void Translate::Refresh() {
    texto = object().get<platform::Label>();
    TranslateText(texto);
}

void Translate::TranslateText(platform::Label* textRef) {
    if (!textRef) {
        runtime().log().error("Translate on \"" + object().name() + "\" has no label to translate");
        return;
    }
    textRef->text = translatedText(textRef->text, runtime().device().isPortuguese());
}

}  // namespace selva::core
