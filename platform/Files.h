#pragma once
// Reading the game's own input files (config, scripts, scenes) safely: only regular files, up
// to a size limit, never blocking on a FIFO or a device. And values cut short for error lines.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selva::platform {

struct FileText {
    std::optional<std::string> text;  // the whole file, when it could be read
    std::string error;        // why not: "not a regular file", "No such file or directory"...
    bool missing = false;     // there is no such file
    bool notRegular = false;  // a folder, a FIFO, a device: never a file the game reads
};

inline constexpr std::size_t kInputFileLimit = 4 * 1024 * 1024;

FileText readRegularFile(const std::filesystem::path& path, std::size_t limit = kInputFileLimit);

// The text itself when it is short, else its beginning and "..." (an error line must stay one
// readable line, whatever the player's file holds).
std::string cutShort(std::string_view text, std::size_t limit = 60);

}  // namespace selva::platform
