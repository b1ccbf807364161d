// selva in a browser page: the same game, its frame loop the browser's animation callback.
// The page's glue (web/pre.js) has mounted the data folder on the browser's storage and filled
// it before main() runs; here the saved game is handed back to that storage after each save.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/Game.h"
#include "app/WebQuery.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "platform/store/SqliteSettings.h"

namespace {

using selva::app::GameSession;

constexpr const char* kDataDir = "/selva";       // mounted by web/pre.js
constexpr const char* kScriptFile = "/tmp/page-script.txt";

// clang-format off
EM_JS(void, showPageMessage, (const char* text), {
    const line = UTF8ToString(text);
    console.error(line);
    if (window.selvaPage && window.selvaPage.showMessage) window.selvaPage.showMessage(line);
});
EM_JS(void, markReady, (), { window.selvaReady = true; });
EM_JS(void, syncStorage, (), { if (Module.selvaSync) Module.selvaSync(); });
// A new tab; with "noopener" the browser gives no handle back, so there is nothing to check.
EM_JS(void, openInNewTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(char*, pageQuery, (), { return stringToNewUTF8(window.location.search || ""); });
EM_JS(char*, browserLanguage, (), { return stringToNewUTF8(navigator.language || ""); });
// clang-format on

struct Page {
    std::unique_ptr<GameSession> session;
    selva::app::WebQuery query;
    std::string databasePath;
    struct timespec lastSave {};
    off_t lastSize = -1;
    bool ready = false;
};
Page page;

std::string takeString(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// A save changes the database file; its change hands the data folder to the browser's storage.
void syncAfterSave() {
    struct stat st {};
    if (stat(page.databasePath.c_str(), &st) != 0) return;
    if (st.st_mtim.tv_sec == page.lastSave.tv_sec && st.st_mtim.tv_nsec == page.lastSave.tv_nsec &&
        st.st_size == page.lastSize)
        return;
    page.lastSave = st.st_mtim;
    page.lastSize = st.st_size;
    syncStorage();
}

void frame() {
    if (!page.session->frame()) {
        std::ostringstream why;
        page.session->finish(&why);
        syncAfterSave();
        emscripten_cancel_main_loop();
        showPageMessage(why.str().empty() ? "The game has ended. Reload the page to play again."
                                          : why.str().c_str());
        return;
    }
    if (!page.ready) {
        page.ready = true;
        markReady();
    }
    syncAfterSave();
}

void startGame() {
    std::ostringstream err;
    page.session = std::make_unique<GameSession>();
    if (page.session->start(page.query.options, err) != 0) {
        showPageMessage(("The game cannot start: " + err.str()).c_str());
        return;
    }
    page.session->runtime().device().setUrlOpener([](const std::string& url) {
        openInNewTab(url.c_str());
        return true;
    });
    syncAfterSave();
    emscripten_set_main_loop(frame, 0, 0);
}

void writeScript(const std::string& body) {
    std::ofstream out(kScriptFile, std::ios::binary | std::ios::trunc);
    if (!page.query.force.empty()) out << "0 force " << page.query.force << "\n";
    out << body;
    page.query.options.script = kScriptFile;
}

void onScriptLoaded(void*, void* data, int size) {
    writeScript(std::string(static_cast<const char*>(data), std::size_t(size)));
    startGame();
}

void onScriptFailed(void*) {
    showPageMessage(("The script '" + page.query.script +
                     "' named in the address cannot be fetched from this site; the game starts without it.")
                        .c_str());
    page.query.options.script.clear();
    if (!page.query.force.empty()) writeScript("");
    startGame();
}

}  // namespace

extern "C" {
// Called by the page's glue when the page is hidden: the game may never run again.
EMSCRIPTEN_KEEPALIVE void selva_page_hidden() {
    if (!page.session) return;
    page.session->saveNow();
    syncAfterSave();
}
}

int main() {
    page.query = selva::app::parseWebQuery(takeString(pageQuery()));
    if (!page.query.ok()) showPageMessage(page.query.error.c_str());
    selva::app::AppOptions& options = page.query.options;
    options.dataDir = kDataDir;
    options.hostPaced = true;
    options.systemLanguage = selva::app::languageFromBrowser(takeString(browserLanguage()));
    page.databasePath = std::string(kDataDir) + "/" + selva::platform::SqliteSettings::kDatabaseName;
    if (!page.query.script.empty()) {
        emscripten_async_wget_data(page.query.script.c_str(), nullptr, onScriptLoaded, onScriptFailed);
    } else {
        if (!page.query.force.empty()) writeScript("");
        startGame();
    }
    return 0;
}
