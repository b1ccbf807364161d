#include "platform/Pictures.h"

#include <fstream>
#include <sstream>

namespace selva::platform {

std::optional<std::filesystem::path> PictureCatalogue::fileFor(const std::string& name) const {
    // Names are plain words, maybe in a subfolder; never a way out of the picture folder.
    if (folder_.empty() || name.empty() || name.find("..") != std::string::npos || name.front() == '/')
        return std::nullopt;
    return folder_ / (name + ".svg");
}

bool PictureCatalogue::has(const std::string& name) const {
    if (registered_.count(name)) return true;
    auto file = fileFor(name);
    std::error_code ec;
    return file && std::filesystem::is_regular_file(*file, ec);
}

std::optional<std::string> PictureCatalogue::svg(const std::string& name) const {
    if (auto it = registered_.find(name); it != registered_.end()) return it->second;
    auto file = fileFor(name);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

PictureSource PictureCatalogue::source() const {
    return [this](const std::string& name) { return svg(name); };
}

}  // namespace selva::platform
