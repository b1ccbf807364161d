#pragma once
// An exclusive advisory lock on a file (flock), held until the object dies.

#include <filesystem>
#include <string>

namespace selva::platform {

class FileLock {
public:
    // Never blocks: on failure the lock is not held and error() says why.
    // alreadyHeld() tells "someone else has it" apart from other failures.
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    bool alreadyHeld() const { return alreadyHeld_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    bool alreadyHeld_ = false;
    std::string error_;
};

}  // namespace selva::platform
