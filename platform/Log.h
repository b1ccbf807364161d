#pragma once
// Single text lines at information and error level: to the terminal (errors to stderr),
// optionally to a file with a time stamp, and captured for tests to read back.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace selva::platform {

class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view text) { write(Level::Info, text); }
    void error(std::string_view text) { write(Level::Error, text); }
    void write(Level level, std::string_view text);

    void setEcho(bool on) { echo_ = on; }  // to stdout / stderr
    // Put before every error line on the terminal, such as the program's name: "selva: ".
    void setErrorEchoPrefix(std::string prefix) { errorPrefix_ = std::move(prefix); }
    // Appends to the file, after `header` on a line of its own; false when it cannot be
    // opened. A file past the rotation size is first moved to "<path>.1" (replacing it), at
    // opening and whenever a run's lines grow it past that size.
    // Only a regular file is written: a link is not followed, and a FIFO or a device is refused
    // without waiting on it (openError() says which).
    bool openFile(const std::string& path, std::string_view header = {});
    const std::string& openError() const { return openError_; }
    void closeFile();
    static constexpr std::uintmax_t kDefaultRotateBytes = 4u << 20;
    void setRotateBytes(std::uintmax_t bytes) { rotateBytes_ = bytes; }

    void setCapture(bool on) { capture_ = on; }
    const std::vector<Line>& captured() const { return captured_; }
    void clearCaptured() { captured_.clear(); }
    bool contains(std::string_view text) const;

private:
    bool echo_ = true;
    std::string errorPrefix_;
    bool capture_ = false;
    bool reopen();
    void rotateIfFull();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string openError_;
    std::uintmax_t fileBytes_ = 0;
    std::uintmax_t rotateBytes_ = kDefaultRotateBytes;
    std::vector<Line> captured_;
};

}  // namespace selva::platform
