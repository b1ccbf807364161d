#pragma once
// The spinning reels' pictures, made by code from the symbols' own: each symbol smeared along
// the reel's travel, as the eye sees it go by fast.

#include <string>

#include "platform/Pictures.h"

namespace selva::table {

std::string blurredSymbolName(int symbol);  // "sym_3_blur"
// The picture `symbolSvg` drawn as a vertical motion blur: fading copies above and below it.
// Empty when the text is no SVG.
std::string blurredSymbolSvg(const std::string& symbolSvg);

// Adds the blurred pictures of the ten symbols found in `pictures`.
void registerReelPictures(platform::PictureCatalogue& pictures);

}  // namespace selva::table
