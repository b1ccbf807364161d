// The bonus screens' pictures, rasterised the way the game draws them: every set complete,
// every picture drawable, and the numbered sets telling their members apart.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace selva::platform {
namespace {

namespace fs = std::filesystem;

// Turns the bonus SVG pictures into pixel arrays and judges them by their pixels. rasterise()
// loads one picture by name and yields a Raster, which is empty on failure, so callers test for
// emptiness instead of an error code. The parameterised test walks each entry of sets(), checking
// coverage and comparing members pairwise through differingShare(). The remaining tests look for
// particular content: countPips() counts blobs on die faces, a single probed pixel tells resting
// wheel faces from turning ones, and average colours tell the two pond backgrounds apart.
struct Raster {
    int w = 0, h = 0;
    std::vector<uint32_t> rgba;  // 0xAABBGGRR
    uint8_t alpha(int x, int y) const { return uint8_t(rgba[std::size_t(y * w + x)] >> 24); }
    // Channels follow the packing of the word: 0 is red, 1 green, 2 blue and 3 alpha.
    uint8_t channel(int x, int y, int c) const {
        return uint8_t(rgba[std::size_t(y * w + x)] >> (8 * c));
    }
};

Raster rasterise(const std::string& name, int w, int h) {
    Raster out;
    const fs::path path = fs::path(SELVA_ASSETS_DIR) / "pictures" / (name + ".svg");
    SDL_RWops* rw = SDL_RWFromFile(path.string().c_str(), "rb");
    if (!rw) return out;
    SDL_Surface* loaded = IMG_LoadSizedSVG_RW(rw, w, h);
    // The loader leaves the stream open, so it is closed here, before the result is checked, and
    // neither outcome leaks it.
    SDL_RWclose(rw);
    if (!loaded) return out;
    // One known pixel format lets the shifts in alpha() and channel() hold whatever format the
    // loader chose.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // The size is read from the surface, not from the request, because the indexing y * w + x must
    // match the pixels really stored.
    out.w = s->w;
    out.h = s->h;
    for (int y = 0; y < s->h; ++y) {
        // Rows are found by pitch, which counts bytes and may include padding; copying only s->w
        // pixels leaves the padding out and packs the rows tightly.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            y * s->pitch);
        out.rgba.insert(out.rgba.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return out;
}

// The share of pixels in which two rasters of one size clearly differ.
double differingShare(const Raster& a, const Raster& b) {
    // Rasters that cannot be compared score 0, which the caller's lower bound of 0.01 turns into a
    // test failure.
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0.0;
    std::size_t differ = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            // A pixel is judged by its most different channel, alpha included, so a shape that
            // only fades still counts. Differences of 10, 41, 5 and 0 give 41, just over the
            // limit; 40 would not count, which leaves room for slight shading.
            int d = 0;
            for (int c = 0; c < 4; ++c)
                d = std::max(d, std::abs(int(a.channel(x, y, c)) - int(b.channel(x, y, c))));
            if (d > 40) ++differ;
        }
    return double(differ) / double(a.rgba.size());
}

struct PictureSet {
    const char* prefix;
    std::vector<std::string> members;
    int w, h;  // about the size a screen draws them
};

// Both ends are included and nothing is padded: numbered(1, 4) gives "1", "2", "3", "4". These
// strings become the ends of file names.
std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(std::to_string(i));
    return out;
}

const std::vector<PictureSet>& sets() {
    static const std::vector<PictureSet> all = {
        {"bonus_digit_", numbered(0, 9), 64, 88},
        {"bonus_wheel_face_", numbered(1, 24), 260, 260},
        {"bonus_wheel_turn_", numbered(1, 12), 260, 260},
        {"bonus_die_face_", numbered(1, 6), 100, 100},
        {"bonus_die_tumble_", numbered(1, 4), 100, 100},
        {"bonus_jaguar_run_", numbered(1, 6), 184, 100},
        {"bonus_pond_prize_", {"50", "75", "100", "150"}, 100, 100},
        {"bonus_pond3_prize_", {"150", "200", "250", "500", "1000"}, 100, 100},
        {"bonus_sun_", {"hidden", "good", "bad"}, 90, 90},
        {"bonus_frog_", {"sitting", "awake", "jumped"}, 120, 110},
        {"bonus_coin_flip_", numbered(1, 6), 60, 60},
    };
    return all;
}

class BonusArt : public ::testing::TestWithParam<PictureSet> {
protected:
    static void SetUpTestSuite() { IMG_Init(0); }
};

TEST_P(BonusArt, EveryMemberDrawsAndDiffersFromTheOthers) {
    const PictureSet& set = GetParam();
    std::vector<Raster> rasters;
    for (const std::string& m : set.members) {
        rasters.push_back(rasterise(set.prefix + m, set.w, set.h));
        const Raster& r = rasters.back();
        // Stops at the first picture that fails, so the share below never divides by zero and the
        // pairwise loop has a raster for every member.
        ASSERT_FALSE(r.rgba.empty())
            << set.prefix << m << " does not rasterise: " << IMG_GetError();
        std::size_t opaque = 0;
        for (uint32_t px : r.rgba)
            opaque += (px >> 24) > 200;
        // Only pixels with alpha above 200 count as drawn. A raster of 100 by 100 needs more than
        // 1500 of them.
        EXPECT_GT(double(opaque) / double(r.rgba.size()), 0.15)
            << set.prefix << m << " is mostly empty";
    }
    // Neighbours in a set (frames in a row, digits, faces) must not look alike.
    for (std::size_t i = 0; i < rasters.size(); ++i)
        for (std::size_t j = i + 1; j < rasters.size(); ++j)
            EXPECT_GT(differingShare(rasters[i], rasters[j]), 0.01)
                << set.prefix << set.members[i] << " and " << set.members[j] << " look the same";
}

INSTANTIATE_TEST_SUITE_P(Sets, BonusArt, ::testing::ValuesIn(sets()), [](const auto& each) {
    std::string name = each.param.prefix;
    // Test names are kept to letters and digits, so "bonus_die_face_" becomes "bonusdieface".
    // Prefixes must stay distinct once their underscores are gone.
    std::erase(name, '_');
    return name;
});

// Counts the red pips of a die face as separate red blobs of some size.
int countPips(const Raster& r) {
    std::vector<int> seen(r.rgba.size(), 0);
    const auto isPip = [&](int x, int y) {
        // Red must clearly outweigh the others, not just be bright. With green and blue at 80, red
        // 200 passes since it exceeds 180; with green at 95 the bound is 210 and it fails.
        const int red = r.channel(x, y, 0), green = r.channel(x, y, 1), blue = r.channel(x, y, 2);
        return r.alpha(x, y) > 200 && red > 140 && red > 2 * green + 20 && red > 2 * blue + 20;
    };
    int blobs = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            if (seen[std::size_t(y * r.w + x)] || !isPip(x, y)) continue;
            int size = 1;
            // Flood fill with an explicit stack. Pixels are marked when pushed, not when popped,
            // so none is queued or counted twice.
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[std::size_t(y * r.w + x)] = 1;
            while (!todo.empty()) {
                auto [px, py] = todo.back();
                todo.pop_back();
                // Only the four side neighbours join a blob; pixels touching at a corner stay
                // separate.
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx, ny = py + dy;
                    // The bounds check must come first, as the next line indexes with these
                    // coordinates.
                    if (nx < 0 || ny < 0 || nx >= r.w || ny >= r.h) continue;
                    if (seen[std::size_t(ny * r.w + nx)] || !isPip(nx, ny)) continue;
                    seen[std::size_t(ny * r.w + nx)] = 1;
                    todo.push_back({nx, ny});
                    ++size;
                }
            }
            blobs += size >= 12;  // specks on a pip's shaded rim are not pips
        }
    return blobs;
}

TEST(BonusDie, EachFaceShowsItsNumberOfPips) {
    // A face that fails to load has no pixels and counts 0 pips, so it fails here too.
    for (int face = 1; face <= 6; ++face)
        EXPECT_EQ(countPips(rasterise("bonus_die_face_" + std::to_string(face), 100, 100)), face)
            << "face " << face;
}

TEST(BonusWheel, EachRestingFaceLightsTheSectorUnderThePointer) {
    // The face the wheel rests on glows gold at the top, where the pointer stands; turning
    // frames have no lit sector there.
    const auto litAtTop = [](const Raster& r) {
        // On a 260 by 260 raster this is the pixel at 130, 65.
        const int x = r.w / 2, y = r.h / 4;  // between the number and the hub
        return r.channel(x, y, 0) > 170 && r.channel(x, y, 1) > 130 && r.channel(x, y, 2) < 100;
    };
    for (int m = 1; m <= 24; ++m)
        EXPECT_TRUE(litAtTop(rasterise("bonus_wheel_face_" + std::to_string(m), 260, 260)))
            << "face " << m;
    for (int k = 1; k <= 12; ++k)
        EXPECT_FALSE(litAtTop(rasterise("bonus_wheel_turn_" + std::to_string(k), 260, 260)))
            << "turn " << k;
}

TEST(BonusPictures, SingleScreensPicturesAllDraw) {
    for (const char* name :
         {"bonus_overlay", "bonus_plate", "bonus_caption", "bonus_lilypad", "bonus_pond_background",
          "bonus_pond3_background", "bonus_pond_next", "bonus_jaguar_track", "bonus_wheel_pointer",
          "bonus_jackpot_overlay", "bonus_sena_overlay", "bonus_coin"}) {
        const Raster r = rasterise(name, 200, 200);
        EXPECT_FALSE(r.rgba.empty()) << name;
    }
    // The second pond round must look different at a glance: compare the average colours.
    const auto mean = [](const Raster& r) {
        double c[3] = {0, 0, 0};
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                for (int k = 0; k < 3; ++k)
                    c[k] += r.channel(x, y, k);
        const double n = double(r.w) * r.h;
        return std::vector<double>{c[0] / n, c[1] / n, c[2] / n};
    };
    const auto a = mean(rasterise("bonus_pond_background", 160, 90));
    const auto b = mean(rasterise("bonus_pond3_background", 160, 90));
    // The three channel differences are summed: 40 + 30 + 25 makes 95 and passes, an average shift
    // of just over 30 per channel.
    EXPECT_GT(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]), 90.0);
}

}  // namespace
}  // namespace selva::platform
