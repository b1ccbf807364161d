#include "platform/Device.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace selva::platform {

std::string Device::languageFromEnvironment(const EnvLookup& lookup) {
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
    return languageFromEnvironment([](const char* name) { return std::getenv(name); });
}

bool Device::openUrl(const std::string& url) const {
    // Only web addresses: anything else could start an arbitrary handler.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    return opener_ ? opener_(url) : openWithXdgOpen(url);
}

bool Device::openWithXdgOpen(const std::string& url) {
    // Double fork so the browser is not our child and leaves no zombie; argv, never a shell.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (fork() == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            char program[] = "xdg-open";
            char* argv[] = {program, const_cast<char*>(url.c_str()), nullptr};
            execvp(program, argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

WallTime Device::now() const { return clock_ ? clock_() : systemNow(); }

WallTime Device::systemNow() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    return {int64_t(t), int32_t(local.tm_gmtoff)};
}

}  // namespace selva::platform
