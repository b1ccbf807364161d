#pragma once
// A small disk for tests of full and read-only disks.

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace selva::test {

// A small tmpfs of its own, for a disk that fills up or turns read-only. Mounting needs root
// (CI runs as root); elsewhere skipReason() says why the test cannot run. Unmounted on exit.
class TinyDisk {
public:
    explicit TinyDisk(const std::string& size = "64k") {
        std::string pattern = (std::filesystem::temp_directory_path() / "selva-disk-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            skip_ = std::string("cannot make a folder: ") + std::strerror(errno);
            return;
        }
        dir_ = pattern;
        if (::geteuid() != 0) {
            skip_ = "mounting a small tmpfs needs root";
        } else if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            skip_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        } else {
            mounted_ = true;
        }
    }
    ~TinyDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    const std::string& skipReason() const { return skip_; }
    const std::filesystem::path& path() const { return dir_; }
    // Writes a filler file until the disk is full.
    void fill() {
        std::ofstream filler(path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    void freeSpace() { std::filesystem::remove(path() / "filler"); }
    bool remountReadOnly() {
        return ::mount("tmpfs", path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string skip_;
};

}  // namespace selva::test
