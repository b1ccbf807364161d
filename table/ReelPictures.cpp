/*
 * Makes a blurred version of each symbol by repeating the body of its SVG in translucent groups
 * shifted up and down, and adds it to the catalogue under a name of its own. The symbols' pictures
 * must be in the catalogue before registerReelPictures runs, because a symbol not found there is
 * skipped.
 */
#include "table/ReelPictures.h"

#include <array>
#include <utility>

#include "engine/SlotDefs.h"

namespace selva::table {

std::string blurredSymbolName(int symbol) {
    return "sym_" + std::to_string(symbol) + "_blur";
}

std::string blurredSymbolSvg(const std::string& symbolSvg) {
    const std::size_t open = symbolSvg.find("<svg");
    const std::size_t openEnd = open == std::string::npos ? open : symbolSvg.find('>', open);
    const std::size_t close = symbolSvg.rfind("</svg>");
    // openEnd is also npos when there is no opening tag, so the first test covers both cases. A
    // root closed in itself, with no end tag, gives an empty result too.
    if (openEnd == std::string::npos || close == std::string::npos || close < openEnd) return {};
    // The root's opening tag is kept whole, so the copies are drawn in the same view box as the
    // symbol. Whatever stands before it, such as an XML declaration, is dropped.
    const std::string head = symbolSvg.substr(open, openEnd + 1 - open);
    const std::string body = symbolSvg.substr(openEnd + 1, close - openEnd - 1);
    // Offsets in the symbols' 100-unit box and how strongly each copy shows; the sharpest in
    // the middle, drawn last.
    constexpr std::array<std::pair<int, float>, 7> kCopies = {{{-24, 0.14f},
                                                               {24, 0.14f},
                                                               {-16, 0.22f},
                                                               {16, 0.22f},
                                                               {-8, 0.32f},
                                                               {8, 0.32f},
                                                               {0, 0.45f}}};
    std::string svg = head;
    // SVG paints in document order, so the order of the table decides which copy lies on top.
    for (const auto& [dy, opacity] : kCopies)
        svg += "<g opacity=\"" + std::to_string(opacity) + "\" transform=\"translate(0 " +
               std::to_string(dy) + ")\">" + body + "</g>";
    return svg + "</svg>";
}

void registerReelPictures(platform::PictureCatalogue& pictures) {
    for (int symbol = 0; symbol < SlotDefs::kSymbols; ++symbol)
        if (auto svg = pictures.svg("sym_" + std::to_string(symbol)))
            pictures.add(blurredSymbolName(symbol), blurredSymbolSvg(*svg));
}

}  // namespace selva::table
