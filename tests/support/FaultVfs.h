#pragma once
// A SQLite file system for tests that wraps the default one and, by a counter, makes one of its
// I/O points go wrong: the Nth write, sync or lock fails, or the Nth write is torn (only the
// first half of the buffer reaches the file) and then either fails or "crashes": from then on
// nothing more reaches the file, as if the process had died there.
//
// Installed as the default file system, so the code under test opens its database as usual;
// tests read the file back through the real one by name (FaultVfs::realName()).

#include <sqlite3.h>

#include <cstdint>
#include <cstring>

namespace selva::test {

enum class Fault { Write, Sync, Lock, TornWrite, TornWriteThenCrash };

inline const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::Write:
            return "failed write";
        case Fault::Sync:
            return "failed sync";
        case Fault::Lock:
            return "failed lock";
        case Fault::TornWrite:
            return "torn write";
        case Fault::TornWriteThenCrash:
            return "torn write, then a crash";
    }
    return "?";
}

class FaultVfs {
public:
    // Counts the points of `fault`'s kind and makes the one numbered failAt (from 1) go wrong;
    // failAt 0 only counts.
    FaultVfs(Fault fault, uint64_t failAt) : fault_(fault), failAt_(failAt) {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_.iVersion = 1;
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.mxPathname = real_->mxPathname;
        vfs_.zName = "selva-faults";
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultVfs::open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int syncDir) {
            FaultVfs& self = of(v);
            if (self.crashed_) return SQLITE_IOERR_DELETE;
            return self.real_->xDelete(self.real_, name, syncDir);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return of(v).real_->xAccess(of(v).real_, name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
            return of(v).real_->xFullPathname(of(v).real_, name, n, out);
        };
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* name) {
            return of(v).real_->xDlOpen(of(v).real_, name);
        };
        vfs_.xDlError = [](sqlite3_vfs* v, int n, char* out) {
            of(v).real_->xDlError(of(v).real_, n, out);
        };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* sym) {
            return of(v).real_->xDlSym(of(v).real_, h, sym);
        };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { of(v).real_->xDlClose(of(v).real_, h); };
        vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
            return of(v).real_->xRandomness(of(v).real_, n, out);
        };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return of(v).real_->xSleep(of(v).real_, us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
            return of(v).real_->xCurrentTime(of(v).real_, out);
        };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
            return of(v).real_->xGetLastError(of(v).real_, n, out);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultVfs() { sqlite3_vfs_unregister(&vfs_); }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // The file system this one wraps, by name, for reading files back as a fresh start would.
    const char* realName() const { return real_->zName; }
    // How many points of the chosen kind were met so far.
    uint64_t count() const { return count_; }
    // Whether the chosen point was met and went wrong.
    bool injected() const { return injected_; }
    // Whether the process is taken to have died at a torn write.
    bool crashed() const { return crashed_; }

private:
    struct File {
        sqlite3_file base;  // must come first: SQLite sees this
        FaultVfs* vfs;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static FaultVfs& of(sqlite3_vfs* v) { return *static_cast<FaultVfs*>(v->pAppData); }
    static File& of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return of(f).real(); }

    // Counts a point of `kind`; true when it is the one to go wrong.
    bool hit(Fault kind) {
        const bool sameKind =
            kind == fault_ || (kind == Fault::Write &&
                               (fault_ == Fault::TornWrite || fault_ == Fault::TornWriteThenCrash));
        if (!sameKind) return false;
        ++count_;
        if (count_ != failAt_) return false;
        injected_ = true;
        return true;
    }

    static int open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags,
                    int* outFlags) {
        FaultVfs& self = of(v);
        File& file = of(f);
        file.base.pMethods = nullptr;
        file.vfs = &self;
        const int rc = self.real_->xOpen(self.real_, name, file.real(), flags, outFlags);
        if (file.real()->pMethods == nullptr) return rc;
        self.methods_.iVersion = file.real()->pMethods->iVersion >= 2 ? 2 : 1;
        file.base.pMethods = &self.methods_;
        return rc;
    }

    static sqlite3_io_methods makeMethods() {
        sqlite3_io_methods m{};
        m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        m.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), out, n, at);
        };
        m.xWrite = [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
            FaultVfs& self = *of(f).vfs;
            if (self.crashed_) return SQLITE_IOERR_WRITE;
            if (!self.hit(Fault::Write)) return real(f)->pMethods->xWrite(real(f), data, n, at);
            if (self.fault_ != Fault::Write && n > 1)
                real(f)->pMethods->xWrite(real(f), data, n / 2, at);
            if (self.fault_ == Fault::TornWriteThenCrash) self.crashed_ = true;
            return SQLITE_IOERR_WRITE;
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            if (of(f).vfs->crashed_) return SQLITE_IOERR_TRUNCATE;
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) {
            FaultVfs& self = *of(f).vfs;
            if (self.crashed_ || self.hit(Fault::Sync)) return SQLITE_IOERR_FSYNC;
            return real(f)->pMethods->xSync(real(f), flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* out) {
            return real(f)->pMethods->xFileSize(real(f), out);
        };
        m.xLock = [](sqlite3_file* f, int level) {
            if (of(f).vfs->hit(Fault::Lock)) return SQLITE_IOERR_LOCK;
            return real(f)->pMethods->xLock(real(f), level);
        };
        m.xUnlock = [](sqlite3_file* f, int level) {
            return real(f)->pMethods->xUnlock(real(f), level);
        };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        // The write-ahead log's shared index and its locks.
        m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            if ((flags & SQLITE_SHM_LOCK) && of(f).vfs->hit(Fault::Lock))
                return SQLITE_IOERR_SHMLOCK;
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
        };
        return m;
    }

    Fault fault_;
    uint64_t failAt_;
    uint64_t count_ = 0;
    bool injected_ = false;
    bool crashed_ = false;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_ = makeMethods();
};

}  // namespace selva::test
