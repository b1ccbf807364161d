#include "platform/Log.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace selva::platform {

Log::~Log() { closeFile(); }

bool Log::openFile(const std::filesystem::path& path) {
    closeFile();
    // "e": close-on-exec, so a browser the game starts does not inherit the log.
    file_ = std::fopen(path.c_str(), "ae");
    return file_ != nullptr;
}

void Log::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::write(Level level, std::string_view text) {
    if (echo_) {
        std::FILE* out = level == Level::Error ? stderr : stdout;
        if (level == Level::Error) std::fputs(errorPrefix_.c_str(), out);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
        if (level == Level::Error) std::fflush(out);
    }
    if (file_) {
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        std::fprintf(file_, "%s %s %.*s\n", stamp, level == Level::Error ? "ERROR" : "INFO ",
                     int(text.size()), text.data());
        std::fflush(file_);
    }
    if (capture_) captured_.push_back({level, std::string(text)});
}

bool Log::contains(std::string_view text) const {
    return std::any_of(captured_.begin(), captured_.end(), [text](const Line& l) { return l.text == text; });
}

}  // namespace selva::platform
