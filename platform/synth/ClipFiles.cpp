/*
 * Turns a PCM clip into the bytes of a WAV file, or into an RGB picture that can be packed as a
 * PNG. The byte writers append to a growing vector, so fields land in call order. For a picture,
 * drawWaveform makes the pixel rows, then encodePng puts a filter byte before each row, wraps them
 * in a stored zlib stream and frames that in checksummed chunks. Both calls must be given the same
 * width and height.
 */
#include "platform/synth/ClipFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace selva::platform {

namespace {

void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const char* text) {
    for (const char* c = text; *c; ++c)
        out.push_back(uint8_t(*c));
}

// Entry n is what eight single-bit steps make of byte n, so crc32 can take a whole byte per
// lookup. The polynomial is in its bit-reversed form, which is why the shifts go right.
std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBe32(png, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so its start is noted here. It
    // is an index because the insertions may move the buffer.
    const std::size_t typeAt = png.size();
    putText(png, type);
    png.insert(png.end(), data.begin(), data.end());
    putBe32(png, crc32(png.data() + typeAt, png.size() - typeAt));
}

// A zlib stream of stored (uncompressed) deflate blocks: valid, simple, and big enough.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
    constexpr std::size_t kMaxBlock = 65535;
    std::vector<uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    // The body runs once even for empty input, as the stream needs a final block. 70000 bytes
    // become a block of 65535 with flag 0, then one of 4465 with flag 1.
    do {
        const std::size_t n = std::min(kMaxBlock, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        putLe(z, uint32_t(n), 2);
        // The length again with its bits inverted: 4465 is 0x1171, so 0xEE8E follows it.
        putLe(z, uint32_t(~n & 0xFFFF), 2);
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    putBe32(z, adler32(raw.data(), raw.size()));
    return z;
}

// Does no bounds check: x must be below width and y below the picture's height.
void setPixel(std::vector<uint8_t>& rgb, int width, int x, int y, std::array<uint8_t, 3> c) {
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    std::copy(c.begin(), c.end(), rgb.begin() + std::ptrdiff_t(at));
}

}  // namespace

// The inversions on entry and exit cancel between calls, so passing an earlier result as crc
// carries it on over the next piece of data.
uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = makeCrcTable();
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const uint8_t* data, std::size_t size) {
    uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> encodeWav(const PcmClip& clip) {
    const uint32_t dataBytes = uint32_t(clip.samples.size() * 2);
    const uint32_t channels = uint32_t(std::max(1, clip.channels));
    const uint32_t rate = uint32_t(std::max(1, clip.sampleRate));
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putText(out, "RIFF");
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36.
    putLe(out, 36 + dataBytes, 4);
    putText(out, "WAVEfmt ");
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, channels, 2);
    putLe(out, rate, 4);
    putLe(out, rate * channels * 2, 4);
    putLe(out, channels * 2, 2);
    putLe(out, 16, 2);
    putText(out, "data");
    putLe(out, dataBytes, 4);
    for (int16_t s : clip.samples)
        putLe(out, uint32_t(uint16_t(s)), 2);
    return out;
}

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    // The size check also keeps the row copies below from reading past the end of rgb.
    if (width <= 0 || height <= 0 || rgb.size() != std::size_t(width) * std::size_t(height) * 3)
        return {};
    std::vector<uint8_t> raw;
    raw.reserve(std::size_t(height) * (std::size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        const auto row = rgb.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(width) * 3);
        raw.insert(raw.end(), row, row + std::ptrdiff_t(width) * 3);
    }
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBe32(header, uint32_t(width));
    putBe32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> drawWaveform(const PcmClip& clip, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3, 0);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 24;  // a dark jungle green background
        rgb[i + 1] = 32;
        rgb[i + 2] = 26;
    }
    const double mid = (height - 1) / 2.0;
    const auto toY = [&](double v) {
        return std::clamp(int(std::lround(mid - v * mid)), 0, height - 1);
    };
    const std::size_t n = clip.samples.size();
    for (int x = 0; x < width && n > 0; ++x) {
        // Column x covers samples [from, to): 10 samples over 4 columns split as 0-2, 2-5, 5-7 and
        // 7-10. With fewer samples than columns, from + 1 keeps each range non-empty, so
        // neighbours repeat a sample and the RMS never divides by zero.
        const std::size_t from = n * std::size_t(x) / std::size_t(width);
        const std::size_t to = std::max(from + 1, n * std::size_t(x + 1) / std::size_t(width));
        double lo = 1.0, hi = -1.0, energy = 0.0;
        for (std::size_t i = from; i < to && i < n; ++i) {
            const double v = clip.samples[i] / 32768.0;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            energy += v * v;
        }
        const double rms = std::sqrt(energy / double(to - from));
        // Rows count downwards, so the highest sample gives the smallest y and the loop starts
        // there.
        for (int y = toY(hi); y <= toY(lo); ++y)
            setPixel(rgb, width, x, y, {150, 220, 120});
        for (int y = toY(rms); y <= toY(-rms); ++y)
            setPixel(rgb, width, x, y, {40, 130, 60});
    }
    // The guides go on last so the wave cannot hide them. At height 101 they fall on rows 50, 5
    // and 95.
    for (int x = 0; x < width; ++x) {
        setPixel(rgb, width, x, toY(0.0), {200, 190, 120});
        setPixel(rgb, width, x, toY(0.9), {200, 60, 50});
        setPixel(rgb, width, x, toY(-0.9), {200, 60, 50});
    }
    return rgb;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Binary mode matters: newline translation would alter bytes that happen to equal '\n'.
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace selva::platform
