/*
 * Picks the language, opens web addresses and reads the wall clock, preferring a value or function
 * set on the Device over the system's own. With xdg-open, openUrl() returns as soon as the process
 * has started, and a detached watcher thread learns how it ended. Both sides leave their reports
 * in a mailbox behind a mutex, and takeUrlReports() empties it. The watcher shares ownership of
 * that mailbox and nothing else of the Device, so it may outlive it.
 */
#include "platform/Device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

namespace selva::platform {

std::string Device::languageFromEnvironment(const EnvLookup& lookup) {
    // The first variable with a value decides, even when it is not Portuguese: LC_ALL=en_US.UTF-8
    // with LANG=pt_BR.UTF-8 gives "en".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(name);
        if (!value || !*value) continue;  // an empty variable does not count as set
        const std::string locale(value);
        return locale.rfind("pt", 0) == 0 ? "pt" : "en";
    }
    return "en";
}

std::string Device::language() const {
    if (language_) return *language_;
    if (preferred_) return *preferred_;
    if (system_) return *system_;
    return languageFromEnvironment([](const char* name) { return std::getenv(name); });
}

// Reports from xdg-open's watcher threads wait here until the main thread takes them.
struct Device::UrlMailbox {
    std::mutex mutex;
    std::vector<UrlReport> reports;
};

// Made here so that report() and the watcher threads can use it without a null test. Copies of a
// Device share one mailbox.
Device::Device() : mailbox_(std::make_shared<UrlMailbox>()) {}

void Device::report(bool error, std::string line) const {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->reports.push_back({error, std::move(line)});
}

std::vector<Device::UrlReport> Device::takeUrlReports() const {
    std::lock_guard lock(mailbox_->mutex);
    // The swap leaves an empty list behind, so each report is handed out once and the lock is held
    // only briefly.
    return std::exchange(mailbox_->reports, {});
}

bool Device::openUrl(const std::string& url) const {
    // Only web addresses: anything else could start an arbitrary handler.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        report(true, "Cannot open \"" + url + "\": not a web address");
        return false;
    }
    report(false, "Opening " + url);
    // True from xdg-open means only that it was started; a custom opener's answer is final and is
    // reported here.
    if (!opener_) return openWithXdgOpen(url);
    const bool opened = opener_(url);
    if (!opened) report(true, "Cannot open " + url + ": the handler refused it");
    return opened;
}

namespace {

// posix_spawn() takes a path and does not search, so the lookup is done here. An empty entry means
// the current directory: "/usr/bin::/opt" tries /usr/bin, then ".", then /opt.
std::optional<std::string> findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Without the npos test, npos + 1 would wrap to 0 and the last entry would be tried
        // forever.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        const std::string candidate =
            (dir.empty() ? std::string(".") : std::string(dir)) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// xdg-open's documented exit statuses.
std::string xdgOpenFailure(int status) {
    switch (status) {
        case 1:
            return "xdg-open did not accept the address (status 1)";
        case 2:
            return "xdg-open found nothing at that address (status 2)";
        case 3:
            return "no program to open web addresses was found (xdg-open status 3)";
        case 4:
            return "the program for web addresses failed to open it (xdg-open status 4)";
        default:
            return "xdg-open ended with status " + std::to_string(status);
    }
}

}  // namespace

bool Device::openWithXdgOpen(const std::string& url) const {
    const std::optional<std::string> program = findOnPath("xdg-open");
    if (!program) {
        report(true,
               "Cannot open " + url + ": xdg-open is not installed (it comes with xdg-utils)");
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
    // argv needs writable strings that live until the spawn returns. The address is a single
    // argument, so no shell splits or expands it.
    std::string programCopy = *program;
    std::string urlCopy = url;
    char* argv[] = {programCopy.data(), urlCopy.data(), nullptr};
    pid_t child = 0;
    // The error number is the return value, not errno, hence strerror(error) below.
    const int error = posix_spawn(&child, program->c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        report(true, "Cannot open " + url + ": xdg-open could not be started (" +
                         std::strerror(error) + ")");
        return false;
    }
    // xdg-open may wait for the browser; its outcome is collected off the main thread.
    std::thread([child, url, mailbox = mailbox_] {
        // Works on copies, never on `this`. Waiting also reaps the child, which would otherwise
        // stay a zombie.
        int status = 0;
        if (waitpid(child, &status, 0) != child) return;
        std::string why;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            why = xdgOpenFailure(WEXITSTATUS(status));
        if (WIFSIGNALED(status))
            why = "xdg-open was stopped by signal " + std::to_string(WTERMSIG(status));
        if (why.empty()) return;
        std::lock_guard lock(mailbox->mutex);
        mailbox->reports.push_back({true, "Cannot open " + url + ": " + why});
    }).detach();
    return true;
}

WallTime Device::now() const {
    return clock_ ? clock_() : systemNow();
}

WallTime Device::systemNow() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff includes daylight saving time; three hours behind UTC is -10800.
    return {int64_t(t), int32_t(local.tm_gmtoff)};
}

}  // namespace selva::platform
