#pragma once
// Device services: the system language, opening a web address, the wall clock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace selva::platform {

// Local wall time and the offset that turns it into UTC.
struct WallTime {
    int64_t utcSeconds = 0;
    int32_t utcOffsetSeconds = 0;  // local minus UTC
    int64_t localSeconds() const { return utcSeconds + utcOffsetSeconds; }
};

class Device {
public:
    using EnvLookup = std::function<const char*(const char* name)>;
    using UrlOpener = std::function<bool(const std::string& url)>;
    using ClockSource = std::function<WallTime()>;

    // "pt" for any Portuguese locale, else "en"; from LC_ALL, then LC_MESSAGES, then LANG.
    static std::string languageFromEnvironment(const EnvLookup& lookup);
    std::string language() const;
    bool isPortuguese() const { return language() == "pt"; }
    void overrideLanguage(std::optional<std::string> language) { language_ = std::move(language); }

    // Hands the address to the opener; by default xdg-open, started without a shell.
    bool openUrl(const std::string& url) const;
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    static bool openWithXdgOpen(const std::string& url);

    WallTime now() const;
    void setClock(ClockSource clock) { clock_ = std::move(clock); }
    static WallTime systemNow();

private:
    std::optional<std::string> language_;
    UrlOpener opener_;
    ClockSource clock_;
};

}  // namespace selva::platform
