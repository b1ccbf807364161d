// The WAV and PNG writers of the sound-rendering tool.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/synth/ClipFiles.h"

namespace selva::platform {
namespace {

// Checks the encoders by decoding their bytes again with small readers written here, so a value is
// compared with what the format stores rather than with the encoder's own view of it. WAV fields
// and deflate block lengths go through the little-endian reader, PNG fields and the zlib trailer
// through the big-endian one. The PNG reader relies on the checksum functions, which are
// themselves tested against fixed values. The waveform test looks at pixels directly, without
// encoding them.
uint32_t le(const std::vector<uint8_t>& b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + std::size_t(i)];
    return v;
}

uint32_t be32(const std::vector<uint8_t>& b, std::size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

std::string text(const std::vector<uint8_t>& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
}

TEST(Checksums, MatchTheirPublishedCheckValues) {
    const std::string digits = "123456789";
    const auto* d = reinterpret_cast<const uint8_t*>(digits.data());
    EXPECT_EQ(crc32(d, digits.size()), 0xCBF43926u);
    // The CRC of the first four bytes is passed in as the start value for the other five, so a
    // checksum can be built up piece by piece.
    EXPECT_EQ(crc32(d + 4, 5, crc32(d, 4)), 0xCBF43926u) << "chained in two parts";
    const std::string wiki = "Wikipedia";
    EXPECT_EQ(adler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
}

TEST(EncodeWav, WritesAPcmHeaderAndLittleEndianSamples) {
    PcmClip clip;
    clip.samples = {0, 1, -1, 32767, -32768};
    const std::vector<uint8_t> wav = encodeWav(clip);
    // A 44-byte header plus five samples of two bytes each. Stopping here on a wrong size keeps
    // the fixed offsets below within the buffer.
    ASSERT_EQ(wav.size(), 44u + 10u);
    EXPECT_EQ(text(wav, 0, 4), "RIFF");
    // The RIFF size leaves out the first eight bytes, the tag and this field: 54 - 8 = 46.
    EXPECT_EQ(le(wav, 4, 4), 36u + 10u);
    EXPECT_EQ(text(wav, 8, 8), "WAVEfmt ");
    EXPECT_EQ(le(wav, 20, 2), 1u);      // PCM
    EXPECT_EQ(le(wav, 22, 2), 1u);      // mono
    EXPECT_EQ(le(wav, 24, 4), 44100u);  // sample rate
    EXPECT_EQ(le(wav, 28, 4), 88200u);  // bytes per second
    EXPECT_EQ(le(wav, 34, 2), 16u);     // bits
    EXPECT_EQ(text(wav, 36, 4), "data");
    EXPECT_EQ(le(wav, 40, 4), 10u);
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        EXPECT_EQ(int16_t(le(wav, 44 + 2 * i, 2)), clip.samples[i]) << i;
}

// Reads a PNG back far enough to prove it is well formed: every chunk's CRC, the header, and
// the stored deflate blocks joined into the filtered rows.
struct ReadPng {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> raw;
    std::vector<std::string> chunks;
};

ReadPng readPng(const std::vector<uint8_t>& png) {
    ReadPng out;
    EXPECT_EQ(text(png, 1, 3), "PNG");
    std::vector<uint8_t> z;
    std::size_t at = 8;
    // Twelve bytes frame each chunk: length, type and CRC, four each. An empty chunk such as IEND
    // is exactly that long.
    while (at + 12 <= png.size()) {
        const uint32_t len = be32(png, at);
        const std::string type = text(png, at + 4, 4);
        out.chunks.push_back(type);
        // The CRC covers the type and the data but not the length field, hence the start at +4 and
        // the extra four bytes.
        EXPECT_EQ(crc32(png.data() + at + 4, len + 4), be32(png, at + 8 + len)) << type;
        if (type == "IHDR") {
            out.width = be32(png, at + 8);
            out.height = be32(png, at + 12);
        }
        if (type == "IDAT")
            z.insert(z.end(), png.begin() + std::ptrdiff_t(at + 8),
                     png.begin() + std::ptrdiff_t(at + 8 + len));
        at += 12 + len;
    }
    EXPECT_EQ(at, png.size());
    std::size_t p = 2;  // after the zlib header
    bool last = false;
    // Each stored block has a five-byte header: a byte whose lowest bit marks the last block, then
    // the length and its complement. The loop leaves p on the Adler-32 trailer, which covers the
    // joined, uncompressed rows.
    while (!last && p + 5 <= z.size()) {
        last = z[p] & 1;
        const uint32_t n = le(z, p + 1, 2);
        EXPECT_EQ(le(z, p + 3, 2), (~n) & 0xFFFFu);
        out.raw.insert(out.raw.end(), z.begin() + std::ptrdiff_t(p + 5),
                       z.begin() + std::ptrdiff_t(p + 5 + n));
        p += 5 + n;
    }
    EXPECT_TRUE(last);
    EXPECT_EQ(be32(z, p), adler32(out.raw.data(), out.raw.size()));
    return out;
}

TEST(EncodePng, RoundTripsPixelsThroughSeveralDeflateBlocks) {
    // With a filter byte per row the data is 200 * 451 = 90200 bytes, while a stored block holds
    // at most 65535.
    const int w = 150, h = 200;  // 90 kB of pixels: more than one stored block
    std::vector<uint8_t> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7 + i / 300);
    const ReadPng png = readPng(encodePng(w, h, rgb));
    EXPECT_EQ(png.width, uint32_t(w));
    EXPECT_EQ(png.height, uint32_t(h));
    EXPECT_EQ(png.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    ASSERT_EQ(png.raw.size(), std::size_t(h) * (w * 3 + 1));
    for (int y = 0; y < h; ++y) {
        const std::size_t row = std::size_t(y) * (w * 3 + 1);
        ASSERT_EQ(png.raw[row], 0) << "row " << y << " filter";
        ASSERT_EQ(0,
                  std::memcmp(&png.raw[row + 1], &rgb[std::size_t(y) * w * 3], std::size_t(w) * 3))
            << "row " << y;
    }
}

TEST(EncodePng, RefusesPixelsThatDoNotFitTheSize) {
    // 4 x 4 pixels need 48 bytes, so 47 is one short. In the next case the empty buffer does match
    // 0 x 4, so the zero width itself must be refused.
    EXPECT_TRUE(encodePng(4, 4, std::vector<uint8_t>(47)).empty());
    EXPECT_TRUE(encodePng(0, 4, {}).empty());
    EXPECT_TRUE(encodePng(-1, 1, std::vector<uint8_t>(3)).empty());
}

TEST(DrawWaveform, ShowsSoundOnlyWhereThereIsSound) {
    PcmClip clip;
    clip.samples.assign(1000, 0);
    // Alternating signs make the loud half swing both ways, so it shows near the top and the
    // bottom. At ten samples per column, x = 20 falls in the silence and x = 80 in the sound.
    for (std::size_t i = 500; i < 1000; ++i)
        clip.samples[i] = (i % 2) ? 30000 : -30000;
    const int w = 100, h = 50;
    const std::vector<uint8_t> rgb = drawWaveform(clip, w, h);
    ASSERT_EQ(rgb.size(), std::size_t(w) * h * 3);
    const auto greenish = [&](int x, int y) {
        const std::size_t at = (std::size_t(y) * w + std::size_t(x)) * 3;
        return rgb[at + 1] > 100 && rgb[at] < 160 && rgb[at + 2] < 130;
    };
    const int nearTop = 3;  // 30000 of 32767 reaches this row
    EXPECT_FALSE(greenish(20, nearTop)) << "silent half";
    EXPECT_TRUE(greenish(80, nearTop)) << "loud half";
    EXPECT_TRUE(greenish(80, h - 1 - nearTop));
}

}  // namespace
}  // namespace selva::platform
