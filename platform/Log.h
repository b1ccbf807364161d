#pragma once
// Single text lines at information and error level: to the terminal (errors to stderr),
// optionally to a file with a time stamp, and captured for tests to read back.

#include <cstdio>
#include <filesystem>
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
    // Appends to the file; false when it cannot be opened.
    bool openFile(const std::filesystem::path& path);
    void closeFile();

    void setCapture(bool on) { capture_ = on; }
    const std::vector<Line>& captured() const { return captured_; }
    void clearCaptured() { captured_.clear(); }
    bool contains(std::string_view text) const;

private:
    bool echo_ = true;
    std::string errorPrefix_;
    bool capture_ = false;
    std::FILE* file_ = nullptr;
    std::vector<Line> captured_;
};

}  // namespace selva::platform
