#pragma once
// A fresh folder per test, removed afterwards, so tests can run in parallel.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace selva::platform::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "selva-store-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A small tmpfs of its own, for a disk that fills up or turns read-only. Mounting needs root
// (CI runs as root); elsewhere skipReason() says why the test cannot run. Unmounted on exit.
class TinyDisk {
public:
    explicit TinyDisk(const std::string& size = "64k") {
        if (::geteuid() != 0) {
            skip_ = "mounting a small tmpfs needs root";
        } else if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            skip_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        } else {
            mounted_ = true;
        }
    }
    ~TinyDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    const std::string& skipReason() const { return skip_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    // Writes a filler file until the disk is full.
    void fill() {
        std::ofstream filler(path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) filler.flush();
    }
    void freeSpace() { std::filesystem::remove(path() / "filler"); }
    bool remountReadOnly() {
        return ::mount("tmpfs", path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string skip_;
};

// PRAGMA integrity_check through a connection of our own, not the store's.
inline std::string integrityOf(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

}  // namespace selva::platform::testing
