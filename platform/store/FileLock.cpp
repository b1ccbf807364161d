#include "platform/store/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace selva::platform {

FileLock::FileLock(const std::filesystem::path& path) {
    // CLOEXEC: a web browser started by the game must not keep the lock after we quit.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A file we may not write can still be locked; writing it fails later with its own reason.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "cannot open '" + path.string() + "': " + std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        alreadyHeld_ = (err == EWOULDBLOCK);
        error_ = "cannot lock '" + path.string() + "': " + std::strerror(err);
        ::close(fd);
        return;
    }
    fd_ = fd;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace selva::platform
