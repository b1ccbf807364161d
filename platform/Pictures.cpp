/*
 * Turns a picture's name into checked SVG text, and reads a picture's own size from its header.
 * Text registered by code wins over a file in the picture folder, and a file's text is handed out
 * only after it passes checkSvg. has() goes through svg() for a file it has not yet passed and
 * remembers the file's size and time, while svg() itself reads and checks the file on each call.
 * svgHeaderSize() stands apart and works on the text alone.
 */
#include "platform/Pictures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/SvgCheck.h"

namespace selva::platform {

namespace {

// The value of attribute `name` inside the tag text, or nothing.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    // Tries each place the name occurs, since it may be the tail of another attribute: in
    // stroke-width="2" width="300" the first hit for width follows a '-', so the search goes on
    // and gives 300.
    for (std::size_t at = tag.find(name); at != std::string_view::npos;
         at = tag.find(name, at + 1)) {
        const bool starts = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' ||
                                       tag[at - 1] == '\t' || tag[at - 1] == '\r');
        std::size_t eq = at + name.size();
        while (eq < tag.size() && tag[eq] == ' ')
            ++eq;
        if (!starts || eq >= tag.size() || tag[eq] != '=') continue;
        std::size_t open = eq + 1;
        while (open < tag.size() && tag[open] == ' ')
            ++open;
        if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) return std::nullopt;
        const std::size_t close = tag.find(tag[open], open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        // A view into the caller's text, valid only as long as that text is.
        return tag.substr(open + 1, close - open - 1);
    }
    return std::nullopt;
}

// Numbers in a list ("0 0 300 150", "0,0,300,150") or one length ("300", "300px"); strtod
// needs a terminated string, so the text is copied first.
std::vector<double> numbers(std::string_view text, bool oneLength) {
    std::string copy(text);
    std::vector<double> out;
    const char* p = copy.c_str();
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (!*p) break;
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        // One unreadable item refuses the whole list, so callers need only check how many numbers
        // came back.
        if (end == p) return {};
        out.push_back(value);
        p = end;
        if (oneLength) {
            // strtod stops at the unit: "300px" leaves "px" and passes, "100%" leaves "%" and
            // gives an empty list.
            if (std::string_view(p) != "" && std::string_view(p) != "px") return {};
            break;
        }
    }
    return out;
}

}  // namespace

std::optional<SvgSize> svgHeaderSize(std::string_view svg, std::string* why) {
    const auto fail = [why](const std::string& reason) -> std::optional<SvgSize> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const std::size_t start = svg.find("<svg");
    if (start == std::string_view::npos) return fail("is no SVG (no <svg> element)");
    const std::size_t end = svg.find('>', start);
    if (end == std::string_view::npos) return fail("has an <svg> element that never ends");
    const std::string_view tag = svg.substr(start + 4, end - start - 4);
    SvgSize size;
    const auto width = attribute(tag, "width"), height = attribute(tag, "height");
    // Both must be present to count; with only one of them the viewBox decides. A pair that is
    // present but no length, such as 100%, fails and does not fall back to the viewBox.
    if (width && height) {
        const std::vector<double> w = numbers(*width, true), h = numbers(*height, true);
        if (w.size() != 1 || h.size() != 1)
            return fail("has a width or height that is not a length in pixels");
        size = {w[0], h[0]};
    } else if (const auto box = attribute(tag, "viewBox")) {
        const std::vector<double> v = numbers(*box, false);
        if (v.size() != 4) return fail("has a viewBox that is not four numbers");
        // The first two numbers are the corner: "0 0 300 150" gives 300 x 150.
        size = {v[2], v[3]};
    } else {
        return fail("declares no size (neither width and height nor a viewBox)");
    }
    // strtod also reads "inf" and "nan", and a nan would slip past the comparisons, which are all
    // false for it.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 ||
        size.height <= 0 || size.width > kMaxScreenSide || size.height > kMaxScreenSide) {
        char text[96];
        std::snprintf(text, sizeof text, "declares a size of %.6g x %.6g, not within 1 to %d",
                      size.width, size.height, kMaxScreenSide);
        return fail(text);
    }
    return size;
}

namespace {
// A leading '/' is refused because joining an absolute path would drop the folder altogether.
std::optional<std::filesystem::path> fileFor(const std::string& folder, const std::string& name) {
    // Names are plain words, maybe in a subfolder; never a way out of the picture folder.
    if (folder.empty() || name.empty() || name.find("..") != std::string::npos ||
        name.front() == '/')
        return std::nullopt;
    return std::filesystem::path(folder) / (name + ".svg");
}

// Built by appending: g++ 12 misreads the same chain of operator+ as an overlapping copy
// (-Wrestrict) once it is inlined here.
std::string namedProblem(const std::filesystem::path& file, const std::string& problem) {
    std::string line = "'";
    line += file.string();
    line += "'";
    line += problem;
    return line;
}
}  // namespace

std::optional<std::string> PictureCatalogue::svg(const std::string& name, std::string* why) const {
    if (auto it = registered_.find(name); it != registered_.end()) return it->second;
    auto file = fileFor(folder_, name);
    if (!file) return std::nullopt;
    // Read like every other input file: a regular file, within its limit, and then read
    // strictly, since the rasteriser would take a damaged picture down with it.
    ++filesRead_;
    FileText text = readRegularFile(*file, kPictureFileLimit);
    if (!text.text) {
        // A missing file leaves `why` as it was, so a caller can tell it from a file that is there
        // but unusable.
        if (why && !text.missing) *why = namedProblem(*file, ": " + text.error);
        return std::nullopt;
    }
    std::string problem;
    if (!checkSvg(*text.text, &problem)) {
        if (why) *why = namedProblem(*file, " " + problem);
        return std::nullopt;
    }
    return std::move(text.text);
}

bool PictureCatalogue::has(const std::string& name, std::string* why) const {
    if (registered_.count(name)) return true;
    const std::optional<std::filesystem::path> file = fileFor(folder_, name);
    if (!file) return false;
    // Its stamp before reading: a file rewritten meanwhile is read again next time.
    std::optional<FileStamp> stamp;
    // Passing an error_code keeps these calls from throwing. If the size or time cannot be had,
    // there is no stamp, and the file is read and checked on each call.
    std::error_code error;
    if (std::filesystem::is_regular_file(*file, error)) {
        FileStamp now{std::filesystem::file_size(*file, error), {}};
        if (!error) now.written = std::filesystem::last_write_time(*file, error);
        if (!error) stamp = now;
    }
    if (stamp) {
        if (auto it = passed_.find(name); it != passed_.end() && it->second == *stamp) return true;
    }
    // Forgotten before the new check, so a file that now fails leaves no old pass behind.
    passed_.erase(name);
    if (!svg(name, why)) return false;
    if (stamp) passed_[name] = *stamp;
    return true;
}

PictureSource PictureCatalogue::source() const {
    return [this](const std::string& name) { return svg(name); };
}

}  // namespace selva::platform
