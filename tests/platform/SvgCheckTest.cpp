// A picture is drawn only when it keeps to the SVG our pictures are written in: the damaged
// pictures that took the rasteriser down, and every way of leaving the subset, are refused
// with a reason and a line; every picture of the game, and the forms it writes, pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Pictures.h"
#include "platform/SvgCheck.h"

namespace selva::platform {
namespace {
namespace fs = std::filesystem;

// Takes the file in binary mode, so the bytes and line breaks reach the check exactly as they lie
// on disk. A file that cannot be opened is not reported here: the result is then an empty string.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A picture 100 x 100 around `body`.
std::string picture(const std::string& body) {
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)svg" +
           body + "</svg>";
}

// Runs the check over the real assets, so a rule made too strict, or a picture drawn outside the
// subset, shows up here. Only files directly in the folder are visited; the iterator does not go
// into subfolders.
TEST(SvgCheck, EveryPictureOfTheGamePasses) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(SELVA_ASSETS_DIR) / "pictures")) {
        if (entry.path().extension() != ".svg") continue;
        // The trace adds the file's name to a failure below, since the reason alone need not say
        // which picture was read.
        SCOPED_TRACE(entry.path().filename().string());
        const std::string svg = read(entry.path());
        std::string why;
        const auto checked = checkSvg(svg, &why);
        // An assertion rather than an expectation, because the comparisons below dereference the
        // result. The first refused picture therefore ends the whole test, and the ones after it
        // are not looked at.
        ASSERT_TRUE(checked) << why;
        const auto header = svgHeaderSize(svg);
        ASSERT_TRUE(header);
        // The size comes from two calls, the full check and the header reader. They must agree, or
        // code that uses one for layout and the other for drawing would work with different sizes.
        EXPECT_EQ(checked->width, header->width);
        EXPECT_EQ(checked->height, header->height);
        ++count;
    }
    // Without this a folder with no pictures would pass, as the loop would have nothing to fail
    // on. Only pictures that got through both assertions are counted, so at least 101 have to
    // pass; lower the bound if the game ever ships fewer.
    EXPECT_GT(count, 100) << "the game's pictures were not found";
}

// Each of these took the rasteriser down (a segfault reading past its gradient table) when
// it was drawn: the game's own pictures with one number damaged.
TEST(SvgCheck, ThePicturesThatCrashedTheRasteriserAreRefusedByName) {
    const fs::path folder = fs::path(SELVA_TEST_PICTURES);
    // Each name is a file in the test folder without its .svg ending, and each reason is only a
    // part of the message, so the wording around it may change freely.
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"emblem-endless-point",
         "path data that is not a path of lines, curves and arcs in range (line 15)"},
        {"reel-blur-endless-gradient", "y2=\"-1e308%\" on <linearGradient>"},
        {"overlay-huge-percentage", "x2=\"-1e38%\" on <linearGradient>"},
        {"rays-endless-centre", "cy=\"-1e308\" on <radialGradient>"},
        {"lilypad-far-arc", "path data"},
    };
    // The pictures go through the catalogue instead of straight to checkSvg, so the test also
    // covers that the catalogue applies the check to files from its folder and passes the reason
    // on.
    PictureCatalogue pictures;
    pictures.setFolder(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound header shows that the refusal below comes from the damaged content and not from
        // the size checks, which run first and would hide it.
        ASSERT_TRUE(svgHeaderSize(read(folder / (std::string(c.name) + ".svg"))))
            << "its header is sound";
        std::string why;
        EXPECT_FALSE(pictures.has(c.name, &why));
        // The message has to name the file as well as the fault: for the last case it must contain
        // "lilypad-far-arc.svg' has ". The quote and the word after it tie the name to the start
        // of the reason.
        EXPECT_NE(why.find(std::string(c.name) + ".svg' has "), std::string::npos) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // Asking for the text directly must fail too, so a caller that never calls has() still
        // gets nothing to draw.
        EXPECT_FALSE(pictures.svg(c.name));
    }
}

TEST(SvgCheck, TheFormsOurPicturesAreWrittenInPass) {
    // Bodies for picture(), without a root of their own. The raw strings need the svg delimiter
    // because values like "url(#late)" contain a bracket followed by a quote, which would end a
    // plain raw string. Two of the compact paths need care: in "A5 5 0 0110 60" the run 0110 is
    // the flags 0 and 1 and then x = 10, and "M.5.5l1e1 1E1" reads as a move to 0.5, 0.5 and a
    // relative line by 10, 10.
    const char* cases[] = {
        // path data: compact and spaced, relative commands, implicit repeats, arc flags run on
        R"svg(<path d="M10 10 L20 20 30 10 Z m5,5 l5-5 h10 v10 H10 V5 z"/>)svg",
        R"svg(<path d="M0 0C10 10 20 10 30 0S50-10 60 0Q70 10 80 0T90 0"/>)svg",
        R"svg(<path d="M10 50a20 20 0 1 1 40 0 20 20 0 0 0-40 0A5 5 0 0110 60"/>)svg",
        R"svg(<path d="M.5.5l1e1 1E1 -.5-.5+2 2"/>)svg",
        R"svg(<path d="M 10,10, 20,20 L 30,30, 40,40"/>)svg",
        R"svg(<path d=""/>)svg",
        R"svg(<polyline points="2.0,44.0 51.0,44.0 153.0,132.0 " fill="none" stroke="#fff"/>)svg",
        // shapes, groups, transforms, paint
        R"svg(<g transform="translate(50 50) rotate(30) scale(0.5)" fill="none" stroke="#fff" stroke-width="2"
            stroke-linecap="round" stroke-linejoin="round"><circle r="20"/><ellipse rx="10" ry="5"/></g>)svg",
        R"svg(<g transform="matrix(1,0,0,1,5,5) skewX(20) rotate(45 50 50)"><rect width="10" height="10" rx="2"/></g>)svg",
        R"svg(<rect x="-10" y="-10" width="120" height="120" fill="#0a0" opacity="0.5" fill-opacity="0.25"/>)svg",
        R"svg(<circle cx="50" cy="50" r="40" fill="none" stroke="#123456" stroke-dasharray="6 6"
            stroke-opacity="1"/>)svg",
        // gradients, referred to before and after they are declared
        R"svg(<rect width="10" height="10" fill="url(#late)"/><defs><linearGradient id="late" x1="0%" y1="0%"
            x2="0%" y2="100%"><stop offset="0%" stop-color="#fff"/><stop offset="100%" stop-color="#000"
            stop-opacity="0.5"/></linearGradient></defs>)svg",
        R"svg(<defs><radialGradient id="g-1" cx="50" cy="50" r="40" gradientUnits="userSpaceOnUse"><stop
            offset="0.5" stop-color="#abcdef"/></radialGradient></defs><circle cx="50" cy="50" r="40"
            fill="url(#g-1)" stroke="url(#g-1)"/>)svg",
        // comments, single quotes, spaces around '='
        "<!-- a comment, with \xc3\x97 in it --><rect width = '5' height='5'/>",
    };
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        std::string why;
        EXPECT_TRUE(checkSvg(picture(body), &why)) << why;
    }
    std::string why;
    // An XML declaration is accepted ahead of the root, although other "<?" forms inside a picture
    // are refused in the next test. The picture here is empty, which is allowed as well.
    EXPECT_TRUE(checkSvg("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + picture(""), &why))
        << why;
    // The smallest root that passes: it closes itself and has neither a namespace nor a width and
    // height, only a viewBox.
    EXPECT_TRUE(checkSvg(R"svg(<svg viewBox="0 0 10 10"/>)svg", &why)) << why;
}

TEST(SvgCheck, EveryWayOutOfTheSubsetIsRefusedWithItsReason) {
    // The picture is a std::string, not a C string, because one case holds a zero byte that would
    // otherwise cut it short, and others are built at run time. Apart from its one fault a case
    // should be sound, or another rule may refuse it first with a different reason.
    const struct {
        std::string svg;
        const char* why;  // part of the reason
    } cases[] = {
        // not well formed
        {R"svg(<svg width="10" height="10"><g><rect/>)svg", "that never ends"},
        {picture("<g></rect>"), "another element's end tag"},
        {picture("<rect width=5/>"), "without quotes"},
        {picture("<rect width=\"5\"height=\"5\"/>"), "not apart"},
        {picture("<rect width=\"5\" width=\"6\"/>"), "width twice"},
        {picture("<rect width=\"5/>"), "never ends"},
        {picture("<!-- a -- b -->"), "inside a comment"},
        {picture("<!-- open"), "comment that never ends"},
        {picture("") + "<rect/>", "goes on after"},
        {picture("hello"), "text outside"},
        {picture("<rect/>\x01"), "control character"},
        {picture(std::string("<rect") + '\0' + "/>"), "control character"},
        {"\xef\xbb\xbf" + picture(""), "text outside"},
        // what XML has and our pictures never use
        {"<!DOCTYPE svg [<!ENTITY a \"aaaa\">]>" + picture("&a;"), "declaration"},
        {picture("<![CDATA[ x ]]>"), "declaration"},
        {picture("<?php ?>"), "declaration"},
        {picture("<rect fill=\"&#x23;fff\"/>"), "'&'"},
        {picture("<text>hi</text>"), "<text> that pictures may not hold"},
        {picture("<use href=\"#a\"/>"), "<use>"},
        {picture("<style>rect{fill:red}</style>"), "<style>"},
        {picture("<rect style=\"fill:red\"/>"), "style="},
        {picture("<rect class=\"a\"/>"), "class="},
        {R"svg(<svg width="10" height="10" onload="x()"/>)svg", "onload="},
        {R"svg(<svg xmlns="http://example.com/svg" width="10" height="10"/>)svg", "namespace"},
        // where elements go
        {"<g><svg width=\"10\" height=\"10\"/></g>", "does not start with an <svg>"},
        {picture("<svg width=\"10\" height=\"10\"/>"), "<svg> inside <svg>"},
        {picture("<rect><circle/></rect>"), "<circle> inside <rect>"},
        {picture("<stop offset=\"0\"/>"), "<stop> inside <svg>"},
        {picture("<linearGradient id=\"a\"/>"), "<linearGradient> inside <svg>"},
        {picture("<defs><rect/></defs>"), "<rect> inside <defs>"},
        {picture("<defs><linearGradient id=\"a\"/></defs>"), "without stops"},
        {picture(std::string(40, ' ') +
                 [] {
                     std::string deep;
                     // Forty groups one inside the other, closed by just as many end tags below,
                     // so the text stays well formed and depth is the only thing to object to.
                     for (int i = 0; i < 40; ++i)
                         deep += "<g>";
                     for (int i = 0; i < 40; ++i)
                         deep += "</g>";
                     return deep;
                 }()),
         "deeper"},
        {picture([] {
             std::string many;
             // The <= makes one element more than the limit, even before the root is counted. They
             // are siblings and not nested, so the depth rule cannot be the one that refuses them.
             for (std::size_t i = 0; i <= kSvgMaxElements; ++i)
                 many += "<g/>";
             return many;
         }()),
         "more elements"},
        // numbers: only SVG's own syntax, finite and in range
        {picture("<rect width=\"inf\" height=\"5\"/>"), "width=\"inf\""},
        {picture("<rect width=\"nan\" height=\"5\"/>"), "width=\"nan\""},
        {picture("<rect width=\"0x10\" height=\"5\"/>"), "width=\"0x10\""},
        {picture("<rect width=\"1e38\" height=\"5\"/>"), "width=\"1e38\""},
        {picture("<rect width=\"-5\" height=\"5\"/>"), "a length of 0 or more"},
        {picture("<rect width=\"5em\" height=\"5\"/>"), "width=\"5em\""},
        {picture("<rect width=\"5\" height=\"5\" opacity=\"1.5\"/>"), "from 0 to 1"},
        {picture("<rect width=\"1" + std::string(60, '0') + "\"/>"), "not a length"},
        {R"svg(<svg width="10" height="10" viewBox="0 0 0.001 0.001"/>)svg",
         "size the game can draw"},
        {R"svg(<svg width="10" height="10" viewBox="0 0 10"/>)svg", "four numbers"},
        // paint
        {picture("<rect fill=\"red\"/>"), "fill=\"red\""},
        {picture("<rect fill=\"#ffff\"/>"), "fill=\"#ffff\""},
        {picture("<rect fill=\"rgb(1e38,0,0)\"/>"), "fill=\"rgb(1e38,0,0)\""},
        {picture("<rect fill=\"url(#nowhere)\"/>"), "names no gradient"},
        {picture("<rect fill=\"url(#a b)\"/>"), "url(#gradient)"},
        {picture("<defs><linearGradient id=\"a\" xlink:href=\"#a\"><stop "
                 "offset=\"0\"/></linearGradient></defs>"),
         "xlink:href="},
        {picture("<defs><linearGradient id=\"a\" x2=\"1e308%\"><stop "
                 "offset=\"0\"/></linearGradient></defs>"),
         "coordinate or percentage"},
        {picture("<defs><radialGradient id=\"a\" r=\"-1\"><stop "
                 "offset=\"0\"/></radialGradient></defs>"),
         "coordinate or percentage"},
        {picture("<defs><linearGradient id=\"a\"><stop offset=\"150%\"/></linearGradient></defs>"),
         "offset"},
        {picture("<rect stroke-dasharray=\"0 0\"/>"), "eight lengths"},
        {picture("<rect stroke-dasharray=\"1 1 1 1 1 1 1 1 1\"/>"), "eight lengths"},
        {picture("<rect stroke-width=\"5000\"/>"), "width within the picture"},
        // transforms
        {picture("<g transform=\"scale(1e9)\"/>"), "transform"},
        {picture("<g transform=\"skewX(90)\"/>"), "transform"},
        {picture("<g transform=\"rotate(1 2)\"/>"), "transform"},
        {picture("<g transform=\"translate(1 2\"/>"), "transform"},
        {picture("<g transform=\"perspective(2)\"/>"), "transform"},
        {picture("<g transform=\"scale(2000)\"><g transform=\"scale(2000)\"/></g>"),
         "out of all proportion"},
        {picture("<g transform=\"scale(100)\"><rect width=\"10\" height=\"10\"/></g>"),
         "far outside"},
        {picture("<g transform=\"translate(90000 0)\"><rect width=\"1\" height=\"1\"/></g>"),
         "far outside"},
        // path data
        {picture("<path d=\"L10 10\"/>"), "path data"},
        {picture("<path d=\"M10\"/>"), "path data"},
        {picture("<path d=\"M0 0 X 5 5\"/>"), "path data"},
        {picture("<path d=\"M0 0 Z 5 5\"/>"), "path data"},
        {picture("<path d=\"M0 0 L5 5,\"/>"), "path data"},
        {picture("<path d=\"M0 0 L5 5 Zinf\"/>"), "path data"},
        {picture("<path d=\"M0 0 A5 5 0 2 1 10 10\"/>"), "path data"},
        {picture("<path d=\"M0 0 L 1e30 1e30\"/>"), "path data"},
        {picture("<path d=\"M0 0 L 900 0\"/>"), "far outside"},
        {picture("<path d=\"M0 0 A 90000 1 0 1 1 10 10\"/>"), "far outside"},
        {picture("<path d=\"M0 0 C 0 0 0 -900 10 10\"/>"), "far outside"},
        {picture("<path d=\"M0 0 Q 50 50 60 60 T 90 90 T 100 100\" />"), ""},  // in reach: passes
        {picture("<path d=\"M450 0 C 0 0 -350 0 450 0 S 450 0 450 0\"/>"),
         "far outside"},  // mirrored
        {picture("<polyline points=\"1,2 3\"/>"), "pairs of numbers"},
        {picture("<polyline points=\"1,2 3,inf\"/>"), "pairs of numbers"},
        {picture("<polyline points=\"1,2 3,900\"/>"), "far outside"},
        // the header's own checks come first
        {R"svg(<svg width="60000" height="60000"/>)svg", "declares a size of 60000 x 60000"},
        {"", "no SVG"},
        {R"svg(<!-- <svg width="10" height="10"> --><svg width="20000" height="10"/>)svg",
         "size the game can draw"},
        {R"svg(<!-- <svg width="10" height="10"> --><svg width="20" height="10"/>)svg",
         "before its root"},
    };
    for (const auto& c : cases) {
        // Cuts the trace to 300 characters, since the case with too many elements would flood the
        // output. Shorter pictures are shown whole.
        SCOPED_TRACE(c.svg.substr(0, 300));
        // Fresh for each case, so a reason left by the previous picture cannot satisfy the search
        // below.
        std::string why;
        const bool passed = checkSvg(c.svg, &why).has_value();
        // An empty reason marks a case that must pass. The one here checks mirrored control
        // points: Q 50 50 60 60 puts the first T's at 2 * 60 - 50 = 70 and the second's at 2 * 90
        // - 70 = 110, still near the picture. Its counterpart mirrors -350 about 450 to 1250 and
        // is refused.
        if (std::string(c.why).empty()) {
            EXPECT_TRUE(passed) << why;
            continue;
        }
        EXPECT_FALSE(passed);
        // Being refused is not enough: finding the expected part shows that the intended rule did
        // it, and not another that happened to object.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(SvgCheck, TheReasonSaysWhichLine) {
    std::string why;
    EXPECT_FALSE(checkSvg("<svg width=\"10\" height=\"10\">\n<g>\n\n<text/>\n</g>\n</svg>", &why));
    EXPECT_NE(why.find("<text> that pictures may not hold (line 4)"), std::string::npos) << why;
}

}  // namespace
}  // namespace selva::platform
