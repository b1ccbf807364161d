#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace selva::platform {

Log::~Log() {
    closeFile();
}

bool Log::openFile(const std::string& path, std::string_view header) {
    closeFile();
    path_ = path;
    if (!reopen()) return false;
    rotateIfFull();
    if (!header.empty() && file_) {
        std::fprintf(file_, "%.*s\n", int(header.size()), header.data());
        std::fflush(file_);
        fileBytes_ += header.size() + 1;
    }
    return file_ != nullptr;
}

bool Log::reopen() {
    // Close-on-exec, so a browser the game starts does not inherit the log; no link followed
    // and no wait on a FIFO or a device, which are refused once open.
    openError_.clear();
    const int fd = ::open(
        path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        // ENXIO: a FIFO nobody reads, refused by the non-blocking open.
        openError_ = errno == ELOOP   ? "it is a symbolic link"
                     : errno == ENXIO ? "it is not a regular file"
                                      : std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        openError_ = "it is not a regular file";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "a");
    if (!file_) {
        openError_ = std::strerror(errno);
        ::close(fd);
        return false;
    }
    fileBytes_ = std::uintmax_t(info.st_size);
    return true;
}

// The previous file is kept as "<name>.1", so a player who reports a problem right after a
// restart still has the run that went wrong.
void Log::rotateIfFull() {
    if (!file_ || fileBytes_ < rotateBytes_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    reopen();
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
        const std::time_t now =
            std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        std::fprintf(file_, "%s %s %.*s\n", stamp, level == Level::Error ? "ERROR" : "INFO ",
                     int(text.size()), text.data());
        std::fflush(file_);
        fileBytes_ += std::strlen(stamp) + 7 + text.size();
        rotateIfFull();
    }
    if (capture_) captured_.push_back({level, std::string(text)});
}

bool Log::contains(std::string_view text) const {
    return std::any_of(captured_.begin(), captured_.end(),
                       [text](const Line& l) { return l.text == text; });
}

}  // namespace selva::platform
