/*
 * Reads a whole input file into memory or says why it could not, and shortens long values for
 * error lines. The file is opened first and then checked through its descriptor, so the checks and
 * the read concern the same file.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace selva::platform {

FileText readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    FileText result;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.missing = errno == ENOENT;
        result.notRegular = errno == EISDIR;
        result.error = result.notRegular ? "not a regular file but a folder" : std::strerror(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.notRegular = true;
        result.error =
            S_ISDIR(info.st_mode) ? "not a regular file but a folder" : "not a regular file";
    } else if (std::size_t(info.st_size) > limit) {
        result.error = "larger than " + std::to_string(limit) + " bytes";
    } else {
        std::string text(std::size_t(info.st_size), '\0');
        std::size_t done = 0;
        // A read may return fewer bytes than asked, so each pass goes on from `done`; an
        // interrupted call is retried.
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        // An empty file skips the loop and still gets a text, the empty string.
        if (done == text.size()) {
            result.text = std::move(text);
        } else {
            result.error = done < text.size() && errno ? std::strerror(errno)
                                                       : "the file changed while it was read";
        }
    }
    ::close(fd);
    return result;
}

std::string cutShort(std::string_view text, std::size_t limit) {
    // The dots come on top of the limit: at 60, a text of 61 bytes becomes 63.
    if (text.size() <= limit) return std::string(text);
    return std::string(text.substr(0, limit)) + "...";
}

}  // namespace selva::platform
