#pragma once
// Clips out to files for listening and looking: WAV for the ears, a waveform PNG for the eyes.
// The PNG encoder is deliberately tiny (uncompressed deflate blocks); the files are for
// checking sounds by hand, not for shipping.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace selva::platform {

// A RIFF/WAVE file of 16-bit PCM.
std::vector<uint8_t> encodeWav(const PcmClip& clip);

// An 8-bit RGB PNG; `rgb` holds width * height * 3 bytes, rows top to bottom.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgb);

// A picture of the clip: per column the min-max span in light green, the RMS in deep green,
// the centre line, and red guides at 90% of full scale that no peak should reach.
std::vector<uint8_t> drawWaveform(const PcmClip& clip, int width, int height);

// The checksums the PNG format is built on, exposed so they can be checked on their own.
uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, std::size_t size);

// Writes bytes to a file; false when it cannot be written.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace selva::platform
