#pragma once
// Bilingual layout texts: a label holds "English|Português" and keeps only the half that
// matches the device language. Texts the code writes itself do not pass through here.

#include <string>
#include <string_view>

#include "core/Texts.h"
#include "platform/Elements.h"

namespace selva::shell {

using core::translatedText;

class Translate : public platform::Component {
public:
    void start() override { Refresh(); }
    // Takes the label on this object and cuts its text to the device language's half.
    void Refresh();

private:
    void TranslateText(platform::Label* textRef);
    platform::Label* texto = nullptr;
};

}  // namespace selva::shell
