/*
 * Writes the SVG text of the sena balls, the board numbers and the line pictures, and adds each to
 * the catalogue under a generated name. Numbers are drawn as stroked paths from kDigitGlyphs, so
 * no font is needed. The line pictures take their size from kCellW and kCellH and their course
 * from the engine's payline table, so they follow a change in either. registerTablePictures fixes
 * the ranges the drawing functions are called with.
 */
#include "table/TablePictures.h"

#include <array>
#include <cstdio>

#include <fmt/format.h>

#include "engine/SlotDefs.h"
#include "table/DigitGlyphs.h"

namespace selva::table {

namespace {

// A number centred on (cx, cy), `height` tall, stroked from the game's digit outlines.
std::string numberStrokes(int n, float cx, float cy, float height, const char* colour,
                          float width) {
    // n must not be negative: each character is used as an index into the digit outlines, and a
    // minus sign is no digit.
    const std::string digits = std::to_string(n);
    // The layout treats an outline as 16 units tall and 10 wide, with 12.5 from one digit to the
    // next. For 77 at height 26 the scale is 1.625, the step 20.3 and the total width 36.6, so
    // around cx 50 the first digit starts at x 31.7.
    const float scale = height / 16.0f;
    const float advance = 12.5f * scale;
    const float total = advance * float(digits.size() - 1) + 10.0f * scale;
    std::string svg;
    char buffer[256];
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const float x = cx - total / 2 + advance * float(i), y = cy - height / 2;
        // The transform scales the stroke as well, so the width is divided by the scale first: 4.2
        // at scale 1.625 is written as 2.58 and shows as 4.2 again.
        std::snprintf(
            buffer, sizeof buffer,
            "<path transform=\"translate(%.2f %.2f) scale(%.3f)\" fill=\"none\" stroke=\"%s\" "
            "stroke-width=\"%.2f\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"",
            x, y, scale, colour, width / scale);
        svg += buffer;
        // The outline is appended to the string instead of going through the buffer, so its length
        // is not bound by the 256 bytes.
        svg += kDigitGlyphs[std::size_t(digits[i] - '0')];
        svg += "\"/>";
    }
    return svg;
}

// Ball colours by tens, like a lottery drum: easy to tell 7 from 77 at a glance.
constexpr std::array<const char*, 9> kBallColours = {"#d8342c", "#e8802a", "#e6c12e",
                                                     "#4caf3e", "#2a9d8f", "#2f6fd0",
                                                     "#7b4fc9", "#c8448f", "#8a6a3c"};

// Distinct, bright colours for the 25 lines, readable over the reels.
constexpr std::array<const char*, 25> kLineColours = {
    "#ffd23f", "#ff6b6b", "#4dd6ff", "#9cff57", "#ff9f1c", "#f15bb5", "#00f5d4",
    "#fee440", "#c77dff", "#ff5400", "#72efdd", "#ffbd00", "#80ff72", "#ff8fab",
    "#48cae4", "#e9ff70", "#ff70a6", "#70d6ff", "#ffd670", "#b8f2e6", "#ffffff",
    "#ffe8a3", "#a3ffd6", "#ffc2e2", "#c2e8ff"};

}  // namespace

// The names made here are the catalogue keys, so code that asks for a picture by name has to use
// the same form.
std::string senaBallName(int n) {
    return fmt::format("sena_ball_{}", n);
}
std::string senaBoardName(int n, bool covered) {
    return fmt::format("sena_board_{}{}", n, covered ? "_covered" : "");
}
std::string lineName(int k) {
    return fmt::format("line_{}", k);
}

std::string senaBallSvg(int n) {
    // Taking 1 off first keeps each full ten with the numbers before it: 1 to 10 use entry 0, 77
    // uses entry 7 and 90 uses entry 8, the last. The remainder wraps higher numbers round to the
    // first colour.
    const char* colour = kBallColours[std::size_t((n - 1) / 10) % kBallColours.size()];
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
        "<defs><radialGradient id=\"shine\" cx=\"38%\" cy=\"32%\" r=\"70%\">"
        "<stop offset=\"0%\" stop-color=\"#ffffff\" stop-opacity=\"0.85\"/>"
        "<stop offset=\"35%\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>"
        "<stop offset=\"100%\" stop-color=\"#000000\" "
        "stop-opacity=\"0.35\"/></radialGradient></defs>"
        "<circle cx=\"50\" cy=\"50\" r=\"47\" fill=\"";
    svg += colour;
    svg +=
        "\" stroke=\"#3a2410\" stroke-width=\"3\"/>"
        "<circle cx=\"50\" cy=\"50\" r=\"29\" fill=\"#fff8e6\"/>";
    // Two digits are drawn less tall, which makes them about 37 wide inside the pale disc of 58.
    svg += numberStrokes(n, 50, 51, n < 10 ? 30 : 26, "#2b1a0b", 4.2f);
    // The shine comes last so that it lies over the number as well as the ball.
    svg += "<circle cx=\"50\" cy=\"50\" r=\"47\" fill=\"url(#shine)\"/></svg>";
    return svg;
}

// covered changes the face, the border and the digit colour, and adds the leaf; the shape and the
// place of the number stay the same.
std::string senaBoardSvg(int n, bool covered) {
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
        "<defs><linearGradient id=\"face\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\">";
    svg += covered ? "<stop offset=\"0%\" stop-color=\"#ffe27a\"/><stop offset=\"100%\" "
                     "stop-color=\"#d08a12\"/>"
                   : "<stop offset=\"0%\" stop-color=\"#5b4a36\"/><stop offset=\"100%\" "
                     "stop-color=\"#2e241a\"/>";
    svg +=
        "</linearGradient></defs>"
        "<rect x=\"4\" y=\"4\" width=\"92\" height=\"92\" rx=\"16\" fill=\"url(#face)\" stroke=\"";
    svg += covered ? "#fff3c4" : "#a08356";
    svg += "\" stroke-width=\"5\"/>";
    // 0 stands for a place without a number: the face and border are drawn and the digits left
    // out.
    if (n >= 1) svg += numberStrokes(n, 50, 50, 46, covered ? "#3b2205" : "#f4e6c4", 7.0f);
    if (covered)  // a leaf in the corner marks a covered number
        svg +=
            "<path d=\"M66 92C66 76 78 66 94 66C94 82 82 92 66 92Z\" fill=\"#2f9d4a\" "
            "stroke=\"#14461f\" "
            "stroke-width=\"2\"/>";
    svg += "</svg>";
    return svg;
}

// k must be from 0 to 24, since it indexes the colours directly. The view box spans the whole
// window of 5 by 3 cells, 510 by 264, so every line picture can be laid over the reels at the same
// position and size.
std::string lineSvg(int k) {
    const float w = kCellW * 5, h = kCellH * 3;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %.0f %.0f\">", w, h);
    std::string svg = buffer;
    const char* colour = kLineColours[std::size_t(k)];
    if (k >= SlotDefs::kPaylines) {
        // A column line frames its column.
        const float x = kCellW * float(k - SlotDefs::kPaylines);
        // The dark pass is drawn first and wider, 10 against 5, so 2.5 units of it show on both
        // sides of the colour as an outline.
        for (int pass = 0; pass < 2; ++pass) {
            std::snprintf(
                buffer, sizeof buffer,
                "<rect x=\"%.1f\" y=\"4\" width=\"%.1f\" height=\"%.1f\" rx=\"12\" fill=\"none\" "
                "stroke=\"%s\" stroke-width=\"%d\"/>",
                x + 4, kCellW - 8, h - 8, pass == 0 ? "#1a0f05" : colour, pass == 0 ? 10 : 5);
            svg += buffer;
        }
    } else {
        std::string points;
        // One row number for each of the five columns, counted from the top: row 1 puts the point
        // at y 132, the middle of the second cell.
        const auto& rows = SlotDefs::line[std::size_t(k)];
        // Each point is appended to points at once, because the same buffer is written again by
        // the next point and by the passes below.
        auto point = [&](float x, int row) {
            std::snprintf(buffer, sizeof buffer, "%.1f,%.1f ", x, kCellH * (float(row) + 0.5f));
            points += buffer;
        };
        // The extra points at both ends repeat the row of the nearest column, so the line runs
        // level from the edge of the window to the first cell centre and from the last one out.
        point(2, rows[0]);
        for (int c = 0; c < 5; ++c)
            point(kCellW * (float(c) + 0.5f), rows[std::size_t(c)]);
        point(w - 2, rows[4]);
        for (int pass = 0; pass < 2; ++pass) {
            // points holds seven short pairs, fewer than 100 characters, so the whole element fits
            // in the buffer.
            std::snprintf(buffer, sizeof buffer,
                          "<polyline points=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"%d\" "
                          "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>",
                          points.c_str(), pass == 0 ? "#1a0f05" : colour, pass == 0 ? 11 : 6);
            svg += buffer;
        }
    }
    return svg + "</svg>";
}

void registerTablePictures(platform::PictureCatalogue& pictures) {
    for (int n = 1; n <= 90; ++n)
        pictures.add(senaBallName(n), senaBallSvg(n));
    for (int n = 1; n <= 70; ++n) {
        pictures.add(senaBoardName(n, false), senaBoardSvg(n, false));
        pictures.add(senaBoardName(n, true), senaBoardSvg(n, true));
    }
    // The blank has a name of its own, outside the numbered scheme.
    pictures.add(kSenaBoardBlank, senaBoardSvg(0, false));
    // The count has to agree with the 25 entries of kLineColours, which lineSvg reads without a
    // range check.
    for (int k = 0; k < 25; ++k)
        pictures.add(lineName(k), lineSvg(k));
}

}  // namespace selva::table
