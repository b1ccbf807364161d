#pragma once
// Pictures made by code: the 90 sena balls, the score board for numbers 1 to 70 (covered and
// not), a blank board place, and the 25 line pictures drawn from the payline table.

#include <string>

#include "platform/Pictures.h"

namespace selva::table {

// The reel window the line pictures cover, in design pixels, and one cell's pitch in it.
inline constexpr float kReelX = 145, kReelY = 64, kCellW = 102, kCellH = 88;

std::string senaBallName(int n);                 // "sena_ball_7"
std::string senaBoardName(int n, bool covered);  // "sena_board_7", "sena_board_7_covered"
inline constexpr const char* kSenaBoardBlank = "sena_board_blank";
std::string lineName(int k);  // "line_3"

std::string senaBallSvg(int n);
std::string senaBoardSvg(int n, bool covered);
std::string lineSvg(int k);

void registerTablePictures(platform::PictureCatalogue& pictures);

}  // namespace selva::table
