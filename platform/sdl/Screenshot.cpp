// Screenshots: the last frame drawn again, read back and written whole as a PNG file.
#include <fcntl.h>
#include <unistd.h>

#include <SDL_image.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/sdl/RenderImpl.h"

namespace selva::platform {

using namespace sdl;

namespace {

// A write-only RWops that appends to a byte vector, so the PNG is whole before any file is
// touched.
std::size_t appendBytes(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), begin, begin + size * count);
    return count;
}
Sint64 tellBytes(SDL_RWops* rw, Sint64 offset, int whence) {
    const auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    return offset == 0 && whence == RW_SEEK_CUR ? Sint64(bytes->size()) : -1;
}
int closeBytes(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool encodePng(SDL_Surface* surface, std::vector<unsigned char>& png) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->write = appendBytes;
    rw->seek = tellBytes;
    rw->close = closeBytes;
    rw->hidden.unknown.data1 = &png;
    return IMG_SavePNG_RW(surface, rw, 1) == 0;
}

// Every byte written and the file closed without error, or the system's reason: a full disk
// (or /dev/full) fails here even when SDL's buffered writer would not say so.
std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string error = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return error;
        }
        done += std::size_t(n);
    }
    if (::close(fd) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

bool SdlRenderBackend::saveScreenshot(const std::string& path) {
    Impl& d = *impl_;
    if (!d.hasFrame) {
        report(d.options.log, "screenshot '" + path + "': no frame has been presented yet");
        return false;
    }
    // A presented GL buffer is undefined afterwards, so the last frame is drawn again (from the
    // caches) and read back before anything else is presented. A window the software renderer
    // draws in parts keeps its pixels: what it shows is read as it is, unless it was spoilt.
    if (!d.partialRedraw || d.dirty) d.drawFrame(d.lastFrame);
    const SDL_Point size = d.drawableSize();
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 24, SDL_PIXELFORMAT_RGB24));
    bool ok = shot && SDL_RenderReadPixels(d.renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24,
                                           shot->pixels, shot->pitch) == 0;
    std::vector<unsigned char> png;
    ok = ok && encodePng(shot.get(), png);
    if (!ok) {
        report(d.options.log, "screenshot '" + path + "' failed: " + SDL_GetError());
        return false;
    }
    if (const std::string error = writeWholeFile(path, png); !error.empty()) {
        report(d.options.log, "screenshot '" + path + "' failed: " + error);
        return false;
    }
    return true;
}

}  // namespace selva::platform
