// The headless renderer: frames drawn into memory, saved as PNG and read back pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Screenshots.h"
#include "platform/sdl/SdlBackend.h"

namespace selva::platform {
namespace {

using testing::Image;
using testing::Rgb;

class SdlRender : public ::testing::Test {
protected:
    void SetUp() override { backend = make(1280, 720); }

    std::unique_ptr<SdlRenderBackend> make(int width, int height,
                                           std::size_t pictureBytes = 256u << 20,
                                           std::size_t textBytes = 32u << 20) {
        SdlRenderOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.pictureCacheBytes = pictureBytes;
        options.textCacheBytes = textBytes;
        options.log = [this](const std::string& line) { log.push_back(line); };
        std::string error;
        auto made = SdlRenderBackend::create(options, error);
        EXPECT_NE(made, nullptr) << error;
        if (made) made->setPictureSource(testing::testPictures());
        return made;
    }

    Image shoot(const Frame& frame) {
        backend->present(frame);
        const std::string path = dir.file("shot" + std::to_string(shots++) + ".png");
        EXPECT_TRUE(backend->saveScreenshot(path));
        Image image(path);
        EXPECT_TRUE(image.ok()) << path;
        return image;
    }

    // At 1280 x 720 one design pixel is 1.6 real pixels.
    static Rgb pixelAtDesign(const Image& image, float x, float y) {
        return image.at(int(x * 1.6f), int(y * 1.6f));
    }

    int countLogged(const std::string& needle) const {
        return int(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(needle) != std::string::npos;
        }));
    }

    testing::TempDir dir;
    std::vector<std::string> log;
    std::unique_ptr<SdlRenderBackend> backend;
    int shots = 0;
};

const Color kNavy{0.0f, 0.0f, 0.5f, 1.0f};

TEST_F(SdlRender, DrawsRectsAndTintedPicturesWhereTheDesignPutsThem) {
    ASSERT_TRUE(backend);
    Frame frame;
    frame.clear = kNavy;
    frame.commands = {
        DrawRect{{100, 100, 50, 50}, {1, 0, 0, 1}},
        DrawRect{{200, 100, 50, 50}, {1, 1, 1, 0.5f}},
        DrawPicture{"white", {300, 100, 50, 50}, {1, 1, 1, 1}},
        DrawPicture{"white", {400, 100, 50, 50}, {0, 1, 0, 1}},
        DrawPicture{"white", {500, 100, 50, 50}, {1, 1, 1, 0.5f}},
        DrawPicture{"white", {600, 100, 50, 50}, {1, 0.5f, 0, 1}},
    };
    const Image image = shoot(frame);
    ASSERT_EQ(image.width(), 1280);
    ASSERT_EQ(image.height(), 720);

    struct Probe {
        const char* what;
        float x, y;
        Rgb expected;
    };
    const Probe probes[] = {
        {"opaque rect", 125, 125, {255, 0, 0}},
        {"half-transparent rect over navy", 225, 125, {128, 128, 192}},
        {"untinted picture", 325, 125, {255, 255, 255}},
        {"green tint", 425, 125, {0, 255, 0}},
        {"half opacity picture over navy", 525, 125, {128, 128, 192}},
        {"orange tint", 625, 125, {255, 128, 0}},
        {"background", 50, 300, {0, 0, 128}},
        {"just right of the red rect", 152, 125, {0, 0, 128}},
    };
    for (const Probe& p : probes) {
        const Rgb got = pixelAtDesign(image, p.x, p.y);
        EXPECT_TRUE(got.near(p.expected))
            << p.what << ": got " << got << ", expected " << p.expected;
    }
}

TEST_F(SdlRender, RotatesPicturesClockwiseAroundTheirCentre) {
    ASSERT_TRUE(backend);
    const Rgb red{255, 0, 0}, green{0, 255, 0};
    struct Case {
        float degrees;
        Rgb left, right, top, bottom;  // probes 30 design px from the centre
    };
    const Case cases[] = {
        {0, red, green, {}, {}},
        {90, {}, {}, red, green},  // clockwise: the left half goes to the top
        {180, green, red, {}, {}},
        {-90, {}, {}, green, red},
    };
    for (const Case& c : cases) {
        Frame frame;
        frame.commands = {DrawPicture{"halves", {300, 150, 100, 100}, {1, 1, 1, 1}, c.degrees}};
        const Image image = shoot(frame);
        const Rgb left = pixelAtDesign(image, 320, 200), right = pixelAtDesign(image, 380, 200);
        const Rgb top = pixelAtDesign(image, 350, 170), bottom = pixelAtDesign(image, 350, 230);
        if (c.left.brightness()) {
            EXPECT_TRUE(left.near(c.left, 8)) << c.degrees << " deg, left " << left;
            EXPECT_TRUE(right.near(c.right, 8)) << c.degrees << " deg, right " << right;
        } else {
            EXPECT_TRUE(top.near(c.top, 8)) << c.degrees << " deg, top " << top;
            EXPECT_TRUE(bottom.near(c.bottom, 8)) << c.degrees << " deg, bottom " << bottom;
        }
    }
}

TEST_F(SdlRender, PicturesPartlyOffScreenShowTheirVisiblePart) {
    ASSERT_TRUE(backend);
    Frame frame;
    frame.commands = {
        DrawPicture{"halves", {-400, -225, 1600, 900}, {1, 1, 1, 1}},  // twice the screen
        DrawPicture{"halves", {-50, 100, 100, 100}, {1, 1, 1, 0.5f}},  // red half off the left
    };
    const Image image = shoot(frame);
    // The big one is split at the middle of the screen.
    EXPECT_TRUE(pixelAtDesign(image, 350, 400).near({255, 0, 0}, 8))
        << pixelAtDesign(image, 350, 400);
    EXPECT_TRUE(pixelAtDesign(image, 450, 400).near({0, 255, 0}, 8))
        << pixelAtDesign(image, 450, 400);
    // The small one shows its green half, half opaque over the big one's red.
    EXPECT_TRUE(pixelAtDesign(image, 25, 150).near({128, 128, 0}, 8))
        << pixelAtDesign(image, 25, 150);
}

// The lit pixels (any channel above half) of a region, and their bounding box.
struct Ink {
    int count = 0;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    float centreX() const { return float(left + right) * 0.5f; }
    float centreY() const { return float(top + bottom) * 0.5f; }
};

Ink inkIn(const Image& image, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x)
            if (image.at(x, y).brightness() > 128) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// The label box (100, 100, 400, 100) in real pixels at 1.6x.
constexpr int kBoxLeft = 160, kBoxTop = 160, kBoxRight = 800, kBoxBottom = 320;

// Nine-slice: the corners are the same pixels at any size, edges stretch one way only.
TEST_F(SdlRender, SlicedPicturesKeepTheirCornersAtEverySize) {
    ASSERT_TRUE(backend);
    const Borders tens{10, 10, 10, 10};
    auto framedAt = [&](RectF rect) {
        Frame frame;
        frame.clear = kNavy;
        frame.commands = {DrawPicture{"framed", rect, {1, 1, 1, 1}, 0.0f, tens}};
        return shoot(frame);
    };
    const Image small = framedAt({100, 100, 60, 40});
    const Image large = framedAt({100, 100, 400, 250});
    const int x0 = 160, y0 = 160;  // design (100, 100) at 1.6 pixels per design pixel
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            ASSERT_TRUE(small.at(x0 + dx, y0 + dy).near(large.at(x0 + dx, y0 + dy), 0))
                << "corner pixel " << dx << ", " << dy;
    EXPECT_TRUE(large.at(x0 + 6, y0 + 6).near({255, 255, 0}, 10));  // the yellow dot
    // The far corner is the same size too, and the edges and middle fill the rest.
    EXPECT_TRUE(pixelAtDesign(large, 495, 345).near({255, 0, 0}, 10));
    EXPECT_TRUE(pixelAtDesign(large, 485, 335).near({255, 255, 255}, 10));
    EXPECT_TRUE(pixelAtDesign(large, 300, 104).near({0, 0, 255}, 10));  // top edge
    EXPECT_TRUE(pixelAtDesign(large, 104, 220).near({0, 0, 255}, 10));  // left edge
    EXPECT_TRUE(pixelAtDesign(large, 300, 220).near({255, 255, 255}, 10));
    // Stretched as a whole, the same rectangle's corner would be three times wider.
    Frame plain;
    plain.commands = {DrawPicture{"framed", {100, 100, 400, 250}, {1, 1, 1, 1}}};
    EXPECT_TRUE(pixelAtDesign(shoot(plain), 125, 104).near({255, 0, 0}, 10));
    EXPECT_TRUE(pixelAtDesign(large, 125, 104).near({0, 0, 255}, 10));
}

TEST_F(SdlRender, ASlicedPictureSmallerThanItsBordersShrinksItsCornersInside) {
    ASSERT_TRUE(backend);
    Frame frame;
    frame.clear = kNavy;
    frame.commands = {
        DrawPicture{"framed", {100, 100, 10, 10}, {1, 1, 1, 1}, 0.0f, {10, 10, 10, 10}},
        DrawPicture{"framed", {300, 100, 50, 50}, {0, 1, 0, 1}, 0.0f, {10, 10, 10, 10}}};
    const Image image = shoot(frame);
    EXPECT_TRUE(pixelAtDesign(image, 97, 105).near({0, 0, 128}, 3));  // nothing spills out
    EXPECT_TRUE(pixelAtDesign(image, 112, 105).near({0, 0, 128}, 3));
    EXPECT_TRUE(pixelAtDesign(image, 102, 102).near({255, 255, 0}, 12));  // corners only, shrunk
    EXPECT_TRUE(pixelAtDesign(image, 345, 145).near({0, 0, 0}, 10));      // tinted: red times green
    EXPECT_TRUE(pixelAtDesign(image, 325, 125).near({0, 255, 0}, 10));
}

TEST_F(SdlRender, AClipKeepsDrawingInsideItsRectangleUntilItIsLifted) {
    ASSERT_TRUE(backend);
    Frame frame;
    frame.clear = kNavy;
    frame.commands = {DrawClip{{100, 100, 50, 50}, true},
                      DrawRect{{80, 80, 100, 100}, {1, 0, 0, 1}}, DrawClip{{}, false},
                      DrawRect{{300, 80, 100, 100}, {0, 1, 0, 1}}};
    const Image image = shoot(frame);
    EXPECT_TRUE(pixelAtDesign(image, 125, 125).near({255, 0, 0}));
    EXPECT_TRUE(pixelAtDesign(image, 90, 90).near({0, 0, 128}));  // cut away
    EXPECT_TRUE(pixelAtDesign(image, 170, 170).near({0, 0, 128}));
    EXPECT_TRUE(pixelAtDesign(image, 305, 85).near({0, 255, 0}));  // unclipped again
    // The next frame starts unclipped.
    frame.commands = {DrawClip{{0, 0, 10, 10}, true}};
    shoot(frame);
    frame.commands = {DrawRect{{80, 80, 100, 100}, {1, 0, 0, 1}}};
    EXPECT_TRUE(pixelAtDesign(shoot(frame), 90, 90).near({255, 0, 0}));
}

TEST_F(SdlRender, AlignsTextInsideItsBoxAndCentresItVertically) {
    ASSERT_TRUE(backend);
    struct Case {
        TextAlign align;
        const char* text;
    };
    const Case cases[] = {{TextAlign::Left, "SELVA"},
                          {TextAlign::Center, "SELVA"},
                          {TextAlign::Right, "SELVA"},
                          {TextAlign::Center, "SELVA\nSLOTS"}};
    int singleLineHeight = 0;
    for (const Case& c : cases) {
        Frame frame;
        frame.commands = {DrawText{c.text, 30, false, {1, 1, 1, 1}, {100, 100, 400, 100}, c.align}};
        const Image image = shoot(frame);
        const Ink inside = inkIn(image, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
        const Ink everywhere = inkIn(image, 0, 0, image.width(), image.height());
        ASSERT_GT(inside.count, 200) << c.text;
        EXPECT_EQ(inside.count, everywhere.count) << "text leaked out of its box: " << c.text;
        EXPECT_NEAR(inside.centreY(), (kBoxTop + kBoxBottom) / 2.0f, 6.0f) << c.text;
        if (c.align == TextAlign::Left) {
            EXPECT_LT(inside.left - kBoxLeft, 8);
        } else if (c.align == TextAlign::Right) {
            EXPECT_LT(kBoxRight - inside.right, 8);
        } else {
            EXPECT_NEAR(inside.centreX(), (kBoxLeft + kBoxRight) / 2.0f, 4.0f) << c.text;
        }
        const int height = inside.bottom - inside.top;
        if (std::string(c.text).find('\n') == std::string::npos) {
            singleLineHeight = height;
        } else {
            EXPECT_GT(height, singleLineHeight * 2) << "two lines stand one under the other";
        }
    }
}

TEST_F(SdlRender, TextTakesItsColourAndBoldIsHeavier) {
    ASSERT_TRUE(backend);
    auto label = [](bool bold, Color color) {
        Frame frame;
        frame.commands = {DrawText{"SELVA", 30, bold, color, {100, 100, 400, 100}}};
        return frame;
    };
    const Image red = shoot(label(false, {1, 0, 0, 1}));
    const Ink redInk = inkIn(red, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
    ASSERT_GT(redInk.count, 200);
    for (int y = redInk.top; y <= redInk.bottom; ++y)
        for (int x = redInk.left; x <= redInk.right; ++x)
            ASSERT_LE(std::max(red.at(x, y).g, red.at(x, y).b), 2)
                << "red text at " << x << "," << y;

    const Ink regular = inkIn(shoot(label(false, {1, 1, 1, 1})), 0, 0, 1280, 720);
    const Ink bold = inkIn(shoot(label(true, {1, 1, 1, 1})), 0, 0, 1280, 720);
    EXPECT_GT(bold.count, regular.count * 1.2) << "bold face not used";
}

TEST_F(SdlRender, LetterboxesASquareScreenWithBlackBars) {
    backend = make(1000, 1000);
    ASSERT_TRUE(backend);
    Frame frame;
    frame.clear = {0, 1, 0, 1};
    frame.commands = {
        DrawRect{{0, 0, 10, 10}, {1, 0, 0, 1}},
        DrawRect{{0, -100, 800, 100}, {1, 1, 1, 1}},  // above the design: must stay in the bar
    };
    const Image image = shoot(frame);
    ASSERT_EQ(image.width(), 1000);
    ASSERT_EQ(image.height(), 1000);
    EXPECT_TRUE(image.at(500, 100).near({0, 0, 0})) << image.at(500, 100);
    EXPECT_TRUE(image.at(500, 900).near({0, 0, 0})) << image.at(500, 900);
    EXPECT_TRUE(image.at(500, 500).near({0, 255, 0})) << image.at(500, 500);
    // Design (5, 5) is at 1.25x below a 218.75 px bar.
    EXPECT_TRUE(image.at(6, 225).near({255, 0, 0})) << image.at(6, 225);
    EXPECT_TRUE(image.at(6, 215).near({0, 0, 0})) << image.at(6, 215);
}

TEST_F(SdlRender, MissingOrBrokenPictureDrawsNothingAndIsReportedOnce) {
    ASSERT_TRUE(backend);
    for (const char* name : {"nowhere", "broken"}) {
        Frame frame;
        frame.clear = kNavy;
        frame.commands = {DrawPicture{name, {100, 100, 200, 200}, {1, 1, 1, 1}},
                          DrawRect{{400, 100, 50, 50}, {1, 0, 0, 1}}};
        shoot(frame);
        const Image second = shoot(frame);
        EXPECT_TRUE(pixelAtDesign(second, 200, 200).near({0, 0, 128})) << name;
        EXPECT_TRUE(pixelAtDesign(second, 425, 125).near({255, 0, 0})) << "the frame goes on";
        EXPECT_EQ(countLogged(std::string("'") + name + "'"), 1) << name;
    }
}

// Damaged copies of the game's pictures that crashed the rasteriser inside SDL_image: each is
// now reported by name and drawn as nothing, and the frame goes on.
TEST_F(SdlRender, APictureThatCrashedTheRasteriserIsReportedAndNotDrawn) {
    ASSERT_TRUE(backend);
    const std::filesystem::path folder = SELVA_TEST_PICTURES;
    backend->setPictureSource([folder](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(folder / (name + ".svg"), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    });
    for (const char* name : {"emblem-endless-point", "reel-blur-endless-gradient",
                             "overlay-huge-percentage", "rays-endless-centre", "lilypad-far-arc"}) {
        Frame frame;
        frame.clear = kNavy;
        frame.commands = {DrawPicture{name, {100, 100, 200, 200}, {1, 1, 1, 1}},
                          DrawPicture{name, {0, 0, 800, 450}, {1, 0.5f, 0.5f, 1}},
                          DrawRect{{400, 100, 50, 50}, {1, 0, 0, 1}}};
        shoot(frame);
        const Image second = shoot(frame);
        EXPECT_TRUE(pixelAtDesign(second, 200, 200).near({0, 0, 128})) << name;
        EXPECT_TRUE(pixelAtDesign(second, 425, 125).near({255, 0, 0})) << "the frame goes on";
        EXPECT_EQ(
            countLogged(std::string("picture '") + name + "' could not be drawn: the picture has "),
            1)
            << name;
    }
}

TEST_F(SdlRender, CachesRastersAndTextUntilTheyChange) {
    ASSERT_TRUE(backend);
    DrawText label{"WIN 250", 24, true, {1, 1, 1, 1}, {100, 300, 300, 60}};
    DrawPicture picture{"white", {100, 100, 100, 100}, {1, 1, 1, 1}};
    auto frameOf = [&] { return Frame{kNavy, {picture, label}}; };

    backend->present(frameOf());
    backend->present(frameOf());
    SdlRenderStats s = backend->stats();
    EXPECT_EQ(s.pictureRasters, 1u);
    EXPECT_EQ(s.pictureHits, 1u);
    EXPECT_EQ(s.textRenders, 1u);
    EXPECT_EQ(s.textHits, 1u);

    // The first tint of a picture rasterises it once more, for the pixels tints are baked from.
    picture.tint = {1, 0, 0, 0.5f};
    label.color.a = 0.5f;  // a fading label keeps its texture
    backend->present(frameOf());
    picture.tint = {1, 0, 0, 0.25f};  // later tints and moves reuse those pixels
    picture.rect.x = 150;
    backend->present(frameOf());
    s = backend->stats();
    EXPECT_EQ(s.pictureRasters, 2u);
    EXPECT_EQ(s.textRenders, 1u);

    label.color = {1, 0, 0, 1};  // a new colour is rendered afresh, and shows
    const Image recoloured = shoot(frameOf());
    EXPECT_EQ(backend->stats().textRenders, 2u);
    const Ink ink = inkIn(recoloured, 160, 480, 640, 576);
    ASSERT_GT(ink.count, 50);
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x)
            ASSERT_LE(recoloured.at(x, y).g, 2)
                << "the label kept its old colour at " << x << "," << y;

    picture.rect.w = 120;    // a new size is rasterised afresh
    label.text = "WIN 500";  // and new text is rendered afresh
    backend->present(frameOf());
    s = backend->stats();
    EXPECT_EQ(s.pictureRasters, 3u);
    EXPECT_EQ(s.textRenders, 3u);
}

// Pictures queued ahead are rasterised away from the frames, at the size they will be drawn,
// and texts are rendered ahead a few a frame: their first draw then makes nothing, and looks
// the same as one drawn without them.
TEST_F(SdlRender, PreparesQueuedPicturesAndTextsAheadAndDrawsThemTheSame) {
    ASSERT_TRUE(backend);
    const DrawPicture white{"white", {100, 100, 100, 100}, {1, 1, 1, 1}};
    const DrawPicture halves{"halves", {300, 100, 40, 30}, {1, 1, 1, 1}};
    // A nine-slice is rasterised at its own size, whatever the rectangle it fills.
    const DrawPicture sliced{"halves", {500, 100, 200, 60}, {1, 1, 1, 1}, 0.0f, {2, 2, 2, 2}};
    // A tinted one: its baked copy is made ahead as well.
    const DrawPicture dimmed{"white", {100, 220, 60, 40}, {0.5f, 0.5f, 1, 0.8f}};
    const DrawText title{"SELVA", 30, true, {1, 1, 0, 1}, {100, 300, 400, 100}};
    const Frame empty{kNavy, {}}, drawn{kNavy, {white, halves, sliced, dimmed, title}};
    backend->preparePicturesLater({white, halves, sliced, dimmed});
    backend->prepareTextsLater({title});
    EXPECT_TRUE(backend->preparePending());  // before any frame there is no size to go by
    EXPECT_EQ(backend->stats().pictureRasters, 0u);
    backend->present(empty);
    bool pending = true;
    for (int i = 0; i < 5000 && pending; ++i) {
        pending = backend->preparePending();
        if (pending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(pending) << "the queued pictures were never ready";
    // Four rasters and the pixels the tint is baked from.
    EXPECT_EQ(backend->stats().pictureRasters, 5u);
    EXPECT_EQ(backend->stats().textRenders, 1u);
    const std::size_t cached = backend->stats().cachedPictures;
    const Image ahead = shoot(drawn);
    EXPECT_EQ(backend->stats().pictureRasters, 5u);  // all drawn from the cache
    EXPECT_EQ(backend->stats().cachedPictures, cached) << "a tinted copy was made as it was drawn";
    EXPECT_EQ(backend->stats().textRenders, 1u);

    backend = make(1280, 720);  // the same frame, rasterised as it is drawn
    ASSERT_TRUE(backend);
    backend->present(empty);
    const Image plain = shoot(drawn);
    for (int y = 0; y < 720; y += 3)
        for (int x = 0; x < 1280; x += 3)
            ASSERT_TRUE(ahead.at(x, y).near(plain.at(x, y), 0)) << x << "," << y;
}

// A picture asked for twice is rasterised once: twice in one batch, again while the first
// is still on the rasterising thread, or once it is cached; and the same for a nine-slice
// asked for at two rectangles, which share one raster.
TEST_F(SdlRender, APictureQueuedTwiceIsRasterisedOnce) {
    ASSERT_TRUE(backend);
    backend->present(Frame{kNavy, {}});
    auto drain = [&] {
        bool pending = true;
        for (int i = 0; i < 5000 && pending; ++i) {
            pending = backend->preparePending();
            if (pending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !pending;
    };
    // Large enough that the thread is still at it when it is asked for again.
    const DrawPicture big{"halves", {0, 0, 800, 450}, {1, 1, 1, 1}};
    const DrawPicture small{"white", {10, 10, 50, 50}, {1, 1, 1, 1}};
    const DrawPicture slicedWide{"white", {0, 0, 300, 60}, {1, 1, 1, 1}, 0.0f, {2, 2, 2, 2}};
    const DrawPicture slicedTall{"white", {0, 0, 60, 300}, {1, 1, 1, 1}, 0.0f, {2, 2, 2, 2}};
    const struct {
        const char* what;
        std::vector<std::vector<DrawPicture>> batches;  // a preparePending() after each
        std::uint64_t rasters;
    } cases[] = {
        {"twice in one batch", {{big, big}}, 1},
        {"again while on its way", {{big}, {big}, {big}}, 1},
        {"two pictures, one of them twice", {{small, big}, {big, small}}, 2},
        {"one nine-slice at two rectangles", {{slicedWide}, {slicedTall}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend = make(1280, 720);
        ASSERT_TRUE(backend);
        backend->present(Frame{kNavy, {}});
        for (const auto& batch : c.batches) {
            backend->preparePicturesLater(batch);
            backend->preparePending();
        }
        ASSERT_TRUE(drain());
        EXPECT_EQ(backend->stats().rastersAhead, c.rasters);
        EXPECT_EQ(backend->stats().pictureRasters, c.rasters);
        backend->preparePicturesLater(c.batches.front());  // cached now: nothing to do
        ASSERT_TRUE(drain());
        EXPECT_EQ(backend->stats().rastersAhead, c.rasters);
    }
}

// Pictures made ahead, a few frames apart, for a frame that needs more than the cache's budget
// (a bonus's pictures and the spin's lines beside the table's): none is let go before that frame
// draws it, and once drawn they are ordinary entries again, trimmed back to the budget.
TEST_F(SdlRender, APicturePreparedAheadIsKeptUntilItsFirstDraw) {
    constexpr std::size_t kRaster = 160 * 160 * 4;  // 100 design pixels at 1280 x 720
    constexpr std::size_t kBudget = 3 * kRaster;
    backend = make(1280, 720, kBudget);
    ASSERT_TRUE(backend);
    const DrawPicture shown{"board", {0, 0, 100, 100}, {1, 1, 1, 1}};
    std::vector<DrawPicture> ahead;
    for (float x : {200.0f, 400.0f})  // side by side: none hides another
        for (float y : {100.0f, 160.0f})
            ahead.push_back(
                DrawPicture{x < 300 ? "white" : "halves", {x, y * 1.5f, 100, y}, {1, 1, 1, 1}});
    backend->present(Frame{kNavy, {shown}});
    for (const DrawPicture& picture : ahead) {  // each comes back in a frame of its own
        backend->preparePicturesLater({picture});
        bool pending = true;
        for (int i = 0; i < 5000 && pending; ++i) {
            pending = backend->preparePending();
            if (pending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(pending) << "a queued picture was never ready";
        backend->present(Frame{kNavy, {shown}});
    }
    const std::uint64_t rasters = backend->stats().pictureRasters;
    EXPECT_EQ(rasters, 1 + ahead.size());
    EXPECT_GT(backend->stats().cachedBytes, kBudget);
    backend->present(Frame{kNavy, {ahead.begin(), ahead.end()}});
    EXPECT_EQ(backend->stats().pictureRasters, rasters) << "a picture made ahead was let go";

    backend->present(Frame{kNavy, {DrawPicture{"white", {0, 0, 60, 60}, {1, 1, 1, 1}}}});
    EXPECT_LE(backend->stats().cachedBytes, kBudget) << "drawn pictures are still held";
}

// A picture keeps only its texture; its pixels are kept beside it once it is drawn tinted,
// since the software renderer bakes each tint into a copy of its own.
TEST_F(SdlRender, APictureKeepsItsPixelsOnlyOnceItIsDrawnTinted) {
    ASSERT_TRUE(backend);
    constexpr std::size_t kRaster = 160 * 160 * 4;  // 100 design pixels at 1280 x 720
    DrawPicture picture{"white", {100, 100, 100, 100}, {1, 1, 1, 1}};
    backend->present(Frame{kNavy, {picture}});
    EXPECT_EQ(backend->stats().cachedBytes, kRaster);
    picture.tint = {1, 1, 1, 0.5f};
    backend->present(Frame{kNavy, {picture}});
    EXPECT_EQ(backend->stats().cachedBytes, 3 * kRaster) << "texture, pixels and the tinted copy";
    picture.tint = {1, 1, 1, 0.25f};
    backend->present(Frame{kNavy, {picture}});
    EXPECT_EQ(backend->stats().cachedBytes, 4 * kRaster);
    EXPECT_EQ(backend->stats().pictureRasters, 2u);
}

// Leaving out what an opaque board hides changes no pixel of the picture.
TEST_F(SdlRender, WhatAnOpaqueBoardHidesIsLeftOutWithTheSamePicture) {
    ASSERT_TRUE(backend);
    const DrawPicture board{"board", {0, 0, 800, 450}, {1, 1, 1, 1}};
    const DrawPicture hidden{"halves", {300, 150, 100, 100}, {1, 1, 1, 1}};
    const DrawPicture underRim{"white", {4, 150, 40, 40}, {1, 1, 1, 1}};
    backend->present(Frame{kNavy, {board}});  // the board's raster, and its opacity, are known
    const auto rastersBefore = backend->stats().pictureRasters;
    const Image without = shoot(Frame{kNavy, {underRim, board}});
    const Image with = shoot(Frame{kNavy, {hidden, underRim, board}});
    EXPECT_EQ(backend->stats().pictureRasters, rastersBefore + 1) << "the hidden one was drawn";
    for (int y = 0; y < 720; y += 2)
        for (int x = 0; x < 1280; x += 2)
            ASSERT_TRUE(with.at(x, y).near(without.at(x, y), 0)) << x << "," << y;
    const Image bare = shoot(Frame{kNavy, {board}});
    EXPECT_FALSE(
        bare.at(int(24 * 1.6), int(170 * 1.6)).near(with.at(int(24 * 1.6), int(170 * 1.6)), 20))
        << "the picture under the rim must show";
}

TEST_F(SdlRender, CachesStayWithinTheirBudget) {
    constexpr std::size_t kBudget = 200 * 1024;
    backend = make(1280, 720, kBudget, kBudget);
    ASSERT_TRUE(backend);
    for (int i = 0; i < 60; ++i) {
        // A counting label and a growing picture: a new text and a new size every frame.
        Frame frame{
            kNavy,
            {DrawText{"Credits " + std::to_string(i), 20, false, {1, 1, 1, 1}, {0, 0, 400, 40}},
             DrawPicture{"white", {0, 100, 50.0f + float(i), 50}, {1, 1, 1, 1}}}};
        backend->present(frame);
    }
    const SdlRenderStats s = backend->stats();
    EXPECT_EQ(s.textRenders, 60u);
    EXPECT_EQ(s.pictureRasters, 60u);
    EXPECT_LT(s.cachedTexts + s.cachedPictures, 60u);
    EXPECT_LE(s.cachedBytes, 2 * kBudget);
}

TEST_F(SdlRender, ScreenshotFailuresAreReportedNotFatal) {
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->saveScreenshot(dir.file("early.png")));
    EXPECT_EQ(countLogged("no frame"), 1);
    backend->present(Frame{});
    EXPECT_FALSE(backend->saveScreenshot(dir.file("no/such/folder/shot.png")));
    EXPECT_EQ(countLogged("shot.png"), 1);
}

TEST_F(SdlRender, BadInputIsSkipped) {
    ASSERT_TRUE(backend);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Frame frame{kNavy,
                {DrawRect{{nan, 0, 10, 10}, {1, 0, 0, 1}},
                 DrawPicture{"white", {0, 0, -50, 50}, {1, 1, 1, 1}},
                 DrawPicture{"white", {0, 0, 1e9f, 1e9f}, {1, 1, 1, 1}},
                 DrawText{"huge", 1e9f, false, {1, 1, 1, 1}, {0, 0, 800, 450}},
                 DrawText{"\n\n", 20, false, {1, 1, 1, 1}, {0, 0, 800, 450}},
                 DrawRect{{700, 400, 50, 30}, {1, 0, 0, 1}}}};
    const Image image = shoot(frame);
    EXPECT_TRUE(pixelAtDesign(image, 725, 415).near({255, 0, 0})) << "later commands still draw";
}

TEST_F(SdlRender, HeadlessInputComesOnlyFromInjection) {
    ASSERT_TRUE(backend);
    EXPECT_TRUE(backend->headless());
    EXPECT_TRUE(backend->pollEvents().empty());
    backend->inject({InputKind::PointerDown, 400, 225, {}});
    backend->inject({InputKind::KeyDown, 0, 0, "Space"});
    backend->inject({InputKind::KeyDown, 0, 0, "F11"});  // no window: nothing to toggle
    const std::vector<InputEvent> events = backend->pollEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputKind::PointerDown);
    EXPECT_EQ(events[0].x, 400);
    EXPECT_EQ(events[1].key, "Space");
    EXPECT_EQ(events[2].key, "F11");
    EXPECT_FALSE(backend->fullscreen());
    EXPECT_TRUE(backend->pollEvents().empty());
    EXPECT_EQ(backend->screenWidth(), 1280);
    EXPECT_EQ(backend->screenHeight(), 720);
}

TEST(SdlRenderCreate, RejectsAnImpossibleSize) {
    std::string error;
    SdlRenderOptions options;
    options.headless = true;
    options.width = 0;
    EXPECT_EQ(SdlRenderBackend::create(options, error), nullptr);
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

// The GL rasterisers that run on the processor are told from real graphics hardware by the
// name GL gives itself.
TEST(RendererChoiceTest, ARasteriserOnTheProcessorIsToldFromHardware) {
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& [name, cpu] : cases)
        EXPECT_EQ(isSoftwareRasteriser(name), cpu) << name;
}

}  // namespace
}  // namespace selva::platform
