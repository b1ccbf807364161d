#include "shell/PrizePictures.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/SlotDefs.h"

namespace selva::shell {

namespace {

struct Tile {
    const char* inner;  // the tile's gradient, centre to edge
    const char* outer;
    std::string glyph;
};

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.ends_with(".0")) s.resize(s.size() - 2);
    return s;
}

std::string circle(double cx, double cy, double r, const char* fill, const char* extra = "") {
    return "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" fill=\"" + fill + "\" " +
           extra + "/>";
}

std::string path(const std::string& d, const char* fill, const char* extra = "") {
    return "<path d=\"" + d + "\" fill=\"" + fill + "\" " + extra + "/>";
}

// Twelve rays around a disc: the sun of the suns game.
std::string sunGlyph() {
    std::string rays;
    for (int i = 0; i < 12; ++i) {
        const double a = i * std::numbers::pi / 6, w = std::numbers::pi / 14;
        auto pt = [](double r, double ang) { return num(50 + r * std::cos(ang)) + " " + num(50 + r * std::sin(ang)); };
        std::string d = "M";  // appended, not "M" + ...: g++ 12 warns falsely on that form
        d += pt(22, a - w);
        d += " L" + pt(38, a) + " L" + pt(22, a + w) + " Z";
        rays += path(d, "#ffb020");
    }
    return rays + circle(50, 50, 22, "#ffd84a", "stroke=\"#e07b10\" stroke-width=\"3\"") +
           circle(43, 46, 3, "#7a3b06") + circle(57, 46, 3, "#7a3b06") +
           path("M41 56 Q50 64 59 56", "none", "stroke=\"#7a3b06\" stroke-width=\"3\"");
}

// Eight red and black sectors: the roulette wheel.
std::string wheelGlyph() {
    std::string s = circle(50, 50, 32, "#6b3a12");
    for (int i = 0; i < 8; ++i) {
        const double a0 = i * std::numbers::pi / 4, a1 = a0 + std::numbers::pi / 4, r = 28;
        std::string d = "M50 50 L";
        d += num(50 + r * std::cos(a0)) + " " + num(50 + r * std::sin(a0));
        d += " A28 28 0 0 1 " + num(50 + r * std::cos(a1)) + " " + num(50 + r * std::sin(a1)) + " Z";
        s += path(d, i % 2 ? "#1d1d1d" : "#c8202a");
    }
    return s + circle(50, 50, 8, "#f2c04a", "stroke=\"#6b3a12\" stroke-width=\"2\"");
}

std::string jaguarGlyph() {
    return circle(30, 30, 10, "#e08a1e") + circle(70, 30, 10, "#e08a1e") + circle(50, 54, 30, "#f0a030") +
           circle(36, 40, 3.5, "#3a2206") + circle(62, 36, 3, "#3a2206") + circle(30, 60, 3, "#3a2206") +
           circle(70, 64, 3.5, "#3a2206") + circle(50, 76, 3, "#3a2206") +
           circle(41, 50, 4.5, "#1a1a1a") + circle(59, 50, 4.5, "#1a1a1a") +
           path("M44 60 L56 60 L50 67 Z", "#5a2a0a") +
           path("M50 67 Q44 73 39 70 M50 67 Q56 73 61 70", "none", "stroke=\"#5a2a0a\" stroke-width=\"2\"");
}

std::string frogGlyph() {
    return path("M18 64 Q18 36 50 36 Q82 36 82 64 Q82 82 50 82 Q18 82 18 64 Z", "#3fae3a") +
           circle(35, 34, 11, "#3fae3a") + circle(65, 34, 11, "#3fae3a") + circle(35, 33, 7, "#ffffff") +
           circle(65, 33, 7, "#ffffff") + circle(36, 34, 3.5, "#111111") + circle(66, 34, 3.5, "#111111") +
           path("M32 60 Q50 74 68 60", "none", "stroke=\"#17501a\" stroke-width=\"4\"");
}

std::string idolGlyph() {
    return path("M20 82 H80 V72 H20 Z M27 72 H73 V60 H27 Z M34 60 H66 V48 H34 Z M41 48 H59 V36 H41 Z", "#e9b93a",
                "stroke=\"#7a5210\" stroke-width=\"2\"") +
           path("M46 36 V24 H54 V36 Z", "#fff1a8", "stroke=\"#7a5210\" stroke-width=\"2\"") +
           circle(50, 20, 5, "#fff6c8");
}

Tile tileOf(int symbol) {
    switch (symbol) {
        case 0:
            return {"#2f6e2a", "#173d14",
                    path("M50 16 C80 30 84 62 50 86 C16 62 20 30 50 16 Z", "#7bd35a",
                         "stroke=\"#2d6b1f\" stroke-width=\"3\"") +
                        path("M50 24 V80", "none", "stroke=\"#2d6b1f\" stroke-width=\"3\"")};
        case 1:
            return {"#2a4f86", "#13284a",
                    path("M50 16 L80 42 L50 86 L20 42 Z", "#5fb4ff", "stroke=\"#bfe4ff\" stroke-width=\"3\"") +
                        path("M20 42 H80 M38 42 L50 86 L62 42", "none", "stroke=\"#bfe4ff\" stroke-width=\"2\"")};
        case 2:
            return {"#7a2430", "#3d0d14",
                    circle(50, 52, 28, "#e0344a", "stroke=\"#ffb3bd\" stroke-width=\"3\"") +
                        path("M36 40 Q44 30 56 32", "none", "stroke=\"#ffd6dc\" stroke-width=\"5\"")};
        case 3:
            return {"#5a2a7a", "#2a1040",
                    path("M50 16 L84 80 L16 80 Z", "#b36ae6", "stroke=\"#ead2ff\" stroke-width=\"3\"") +
                        path("M50 16 L50 80 M33 48 L67 48", "none", "stroke=\"#ead2ff\" stroke-width=\"2\"")};
        case 4:
            return {"#7a5a14", "#3d2a06",
                    circle(50, 50, 30, "#f3c23a", "stroke=\"#fff0a0\" stroke-width=\"3\"") +
                        circle(50, 50, 20, "none", "stroke=\"#a07010\" stroke-width=\"3\"") +
                        path("M50 36 L54 47 L65 47 L56 54 L60 65 L50 58 L40 65 L44 54 L35 47 L46 47 Z", "#a07010")};
        case 5: return {"#6e3c10", "#2e1604", jaguarGlyph()};
        case 6: return {"#1f5a3a", "#0b2a18", frogGlyph()};
        case 7: return {"#8a4a0a", "#3a1c02", sunGlyph()};
        case 8: return {"#3a2a5a", "#150c2a", wheelGlyph()};
        default: return {"#6a1010", "#2a0404", idolGlyph()};
    }
}

}  // namespace

std::string prizeSymbolName(int symbol) { return "prize_symbol" + std::to_string(symbol); }

std::string prizeSymbolSvg(int symbol) {
    const Tile t = tileOf(symbol);
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" height=\"100\">") +
           "<defs><radialGradient id=\"g\" cx=\"50%\" cy=\"45%\" r=\"60%\"><stop offset=\"0%\" stop-color=\"" + t.inner +
           "\"/><stop offset=\"100%\" stop-color=\"" + t.outer + "\"/></radialGradient></defs>" +
           "<rect x=\"3\" y=\"3\" width=\"94\" height=\"94\" rx=\"16\" fill=\"url(#g)\" stroke=\"#d9b45a\" "
           "stroke-width=\"4\"/>" +
           t.glyph + "</svg>";
}

void registerPrizePictures(platform::PictureCatalogue& pictures) {
    for (int symbol = 0; symbol < SlotDefs::kSymbols; ++symbol) pictures.add(prizeSymbolName(symbol), prizeSymbolSvg(symbol));
    pictures.add("prize_ball",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" height=\"100\">"
                 "<circle cx=\"50\" cy=\"50\" r=\"44\" fill=\"#f7f3e6\" stroke=\"#1f5fa8\" stroke-width=\"10\"/>"
                 "<circle cx=\"50\" cy=\"50\" r=\"22\" fill=\"#1f5fa8\"/>"
                 "<circle cx=\"38\" cy=\"34\" r=\"8\" fill=\"#ffffff\" fill-opacity=\"0.7\"/></svg>");
}

}  // namespace selva::shell
