#pragma once
// The shell's screens cut their bilingual texts with core's translatedText; the Translate
// component itself is core's (core/Translate.h), registered with the application object's.

#include "core/Texts.h"
#include "core/Translate.h"

namespace selva::shell {

using core::Translate;
using core::translatedText;

}  // namespace selva::shell
