#pragma once
// Pictures by name: SVG text registered by code (generated sets) or read from
// <folder>/<name>.svg. The backend reaches it as a PictureSource.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Backend.h"

namespace selva::platform {

// A picture's own size, in its units, as its root <svg> element declares it.
struct SvgSize {
    double width = 0, height = 0;
};

// The size from the SVG's header alone (width and height, else the viewBox), so no picture
// is rasterised to learn it. Nothing, and `why`, for text that is no SVG or a size that is
// missing, not positive or past kMaxScreenSide: such a picture cannot be drawn.
std::optional<SvgSize> svgHeaderSize(std::string_view svg, std::string* why = nullptr);

// Picture files are small; a larger one is refused like any oversized input.
inline constexpr std::size_t kPictureFileLimit = 1024 * 1024;

class PictureCatalogue {
public:
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    void add(const std::string& name, std::string svg) { registered_[name] = std::move(svg); }
    // The names of the pictures made by code, in order.
    std::vector<std::string> registeredNames() const {
        std::vector<std::string> names;
        for (const auto& entry : registered_)
            names.push_back(entry.first);
        return names;
    }
    // Whether the picture can be drawn: registered, or a regular file within the size limit
    // that passes checkSvg. `why` says what is wrong with one that cannot. A file that passed
    // is not read again while its size and time stay the same: a template is built each time
    // its overlay opens (and once more ahead), and reading and checking its pictures again
    // cost milliseconds a build.
    bool has(const std::string& name, std::string* why = nullptr) const;
    // How many picture files were read and checked so far.
    std::uint64_t filesRead() const { return filesRead_; }
    std::optional<std::string> svg(const std::string& name, std::string* why = nullptr) const;
    // Refers to this catalogue, which must outlive the source.
    PictureSource source() const;

private:
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const FileStamp&) const = default;
    };
    std::string folder_;
    std::map<std::string, std::string> registered_;
    mutable std::map<std::string, FileStamp> passed_;  // files that passed, as they were then
    mutable std::uint64_t filesRead_ = 0;
};

}  // namespace selva::platform
