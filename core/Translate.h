#pragma once
// Bilingual layout texts: a label holds "English|Português" and keeps only the half that
// matches the device language. Texts the code writes itself do not pass through here. Every
// screen's scene file uses it (the bonus and award screens too), so it lives beside them all.

#include <string>
#include <string_view>

#include "core/Texts.h"
#include "platform/Elements.h"

namespace selva::core {

class Translate : public platform::Component {
public:
    void start() override { Refresh(); }
    // Takes the label on this object and cuts its text to the device language's half.
    void Refresh();

private:
    void TranslateText(platform::Label* textRef);
    platform::Label* texto = nullptr;
};

}  // namespace selva::core
