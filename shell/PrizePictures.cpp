/*
 * Picture names come straight from a symbol index, so 3 gives "sym_3", while the sena ball joins
 * the catalogue as inline SVG text on a 100 by 100 view box.
 */
#include "shell/PrizePictures.h"

namespace selva::shell {

std::string prizeSymbolName(int symbol) {
    return "sym_" + std::to_string(symbol);
}

void registerPrizePictures(platform::PictureCatalogue& pictures) {
    pictures.add(
        "prize_ball",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" "
        "height=\"100\">"
        "<circle cx=\"50\" cy=\"50\" r=\"44\" fill=\"#f7f3e6\" stroke=\"#1f5fa8\" "
        "stroke-width=\"10\"/>"
        "<circle cx=\"50\" cy=\"50\" r=\"22\" fill=\"#1f5fa8\"/>"
        "<circle cx=\"38\" cy=\"34\" r=\"8\" fill=\"#ffffff\" fill-opacity=\"0.7\"/></svg>");
}

}  // namespace selva::shell
