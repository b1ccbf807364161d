#pragma once
// The prize list's symbol pictures, drawn by code from one tile design: "prize_symbol0" to
// "prize_symbol9", and the sena ball "prize_ball".

#include <string>

#include "platform/Pictures.h"

namespace selva::shell {

std::string prizeSymbolName(int symbol);
std::string prizeSymbolSvg(int symbol);
void registerPrizePictures(platform::PictureCatalogue& pictures);

}  // namespace selva::shell
