#pragma once
// Device services: the system language, opening a web address, the wall clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selva::platform {

// Local wall time and the offset that turns it into UTC.
struct WallTime {
    int64_t utcSeconds = 0;
    int32_t utcOffsetSeconds = 0;  // local minus UTC
    int64_t localSeconds() const { return utcSeconds + utcOffsetSeconds; }
};

class Device {
public:
    Device();
    using EnvLookup = std::function<const char*(const char* name)>;
    using UrlOpener = std::function<bool(const std::string& url)>;
    using ClockSource = std::function<WallTime()>;

    // "pt" for any Portuguese locale, else "en"; from LC_ALL, then LC_MESSAGES, then LANG.
    static std::string languageFromEnvironment(const EnvLookup& lookup);
    std::string language() const;
    bool isPortuguese() const { return language() == "pt"; }
    // --lang: wins over everything for this run.
    void overrideLanguage(std::optional<std::string> language) { language_ = std::move(language); }
    // The player's choice in the settings: wins over the system's language.
    void setPreferredLanguage(std::optional<std::string> language) {
        preferred_ = std::move(language);
    }
    // The system's language where the host knows it rather than the environment (a browser's
    // page): used in place of the locale variables.
    void setSystemLanguage(std::optional<std::string> language) { system_ = std::move(language); }

    // Hands a web address to the opener; by default xdg-open, started without a shell. False
    // when it could not even be started. What was tried, and why it failed, is reported
    // through takeUrlReports(): at once, or once xdg-open has ended.
    bool openUrl(const std::string& url) const;
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

    struct UrlReport {
        bool error = false;
        std::string line;
    };
    // The reports since the last call, oldest first; the runtime logs them every frame.
    std::vector<UrlReport> takeUrlReports() const;

    WallTime now() const;
    void setClock(ClockSource clock) { clock_ = std::move(clock); }
    static WallTime systemNow();

    struct UrlMailbox;

private:
    bool openWithXdgOpen(const std::string& url) const;
    void report(bool error, std::string line) const;

    std::shared_ptr<UrlMailbox> mailbox_;
    std::optional<std::string> language_;
    std::optional<std::string> preferred_;
    std::optional<std::string> system_;
    UrlOpener opener_;
    ClockSource clock_;
};

}  // namespace selva::platform
