#pragma once
// Pictures by name: SVG text registered by code (generated sets) or read from
// <folder>/<name>.svg. The backend reaches it as a PictureSource.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/Backend.h"

namespace selva::platform {

class PictureCatalogue {
public:
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    void add(const std::string& name, std::string svg) { registered_[name] = std::move(svg); }
    bool has(const std::string& name) const;
    std::optional<std::string> svg(const std::string& name) const;
    // Refers to this catalogue, which must outlive the source.
    PictureSource source() const;

private:
    std::optional<std::filesystem::path> fileFor(const std::string& name) const;
    std::filesystem::path folder_;
    std::map<std::string, std::string> registered_;
};

}  // namespace selva::platform
