#pragma once
// The prize list's pictures: the symbols are the reels' own pictures ("sym_0" to "sym_9"), so
// both screens always show the same art; the sena ball "prize_ball" is drawn by code.

#include <string>

#include "platform/Pictures.h"

namespace selva::shell {

std::string prizeSymbolName(int symbol);
void registerPrizePictures(platform::PictureCatalogue& pictures);

}  // namespace selva::shell
