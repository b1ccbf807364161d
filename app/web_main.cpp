// selva in a browser page: the same game, its frame loop the browser's animation callback.
// The page's glue (web/pre.js) has mounted the data folder on the browser's storage and filled
// it before main() runs; here the saved game is handed back to that storage after each save.
#include <emscripten.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "app/Game.h"
#include "app/WebQuery.h"
#include "platform/Backend.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "platform/store/SqliteSettings.h"

namespace {

using selva::app::GameSession;

constexpr const char* kDataDir = "/selva";  // mounted by web/pre.js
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
// The sound worker: asked for one clip at a time, as the game first wants each; the clips it
// has made wait in a list until the game takes them.
EM_JS(int, startClipWorker, (), {
    try {
        const clips = { made: [], failed: false };
        clips.worker = new Worker("selva-synth.js");
        clips.worker.onmessage = (event) => clips.made.push(event.data);
        clips.worker.onerror = (event) => {
            console.error("The sound worker failed (" + (event.message || "no reason given") +
                          "): the sounds are made between frames");
            clips.failed = true;
        };
        Module.selvaClips = clips;
        return 1;
    } catch (e) {
        console.error("No sound worker (" + e + "): the sounds are made between frames");
        return 0;
    }
});
EM_JS(void, requestClip, (int index), { Module.selvaClips.worker.postMessage({ clips: [index] }); });
// 1 and the clip's place, rate, channels and sample count, 0 when none is ready, -1 on failure.
EM_JS(int, nextClip, (int* header), {
    const clips = Module.selvaClips;
    if (!clips) return -1;
    if (clips.made.length === 0) return clips.failed ? -1 : 0;
    const clip = clips.made[0];
    HEAP32[header >> 2] = clip.index;
    HEAP32[(header >> 2) + 1] = clip.rate;
    HEAP32[(header >> 2) + 2] = clip.channels;
    HEAP32[(header >> 2) + 3] = clip.samples.length;
    return 1;
});
EM_JS(void, takeClipSamples, (int16_t* into), {
    const clip = Module.selvaClips.made.shift();
    HEAP16.set(clip.samples, into >> 1);
});
// clang-format on

selva::app::ClipHelper workerClips() {
    selva::app::ClipHelper helper;
    helper.start = [](const std::vector<std::string>&) { return startClipWorker() == 1; };
    helper.request = [](std::size_t index) { requestClip(int(index)); };
    helper.take = [](std::size_t& index, selva::platform::PcmClip& clip) {
        int header[4] = {};
        const int got = nextClip(header);
        if (got != 1) return got;
        index = std::size_t(header[0]);
        clip.sampleRate = header[1];
        clip.channels = header[2];
        clip.samples.resize(std::size_t(header[3]));
        takeClipSamples(clip.samples.data());
        return 1;
    };
    return helper;
}

struct Page {
    std::unique_ptr<GameSession> session;
    selva::app::WebQuery query;
    std::string databasePath;
    struct timespec lastSave {};
    off_t lastSize = -1;
    bool ready = false;
    unsigned framesRun = 0;  // the game's frames, of the animation callbacks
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
    if (!page.session->frameDue()) return;
    ++page.framesRun;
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

// The files a damaged saved game was moved aside as (the store never deletes one).
std::set<std::string> brokenSaves() {
    std::set<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".broken-") != std::string::npos) found.insert(name);
    }
    return found;
}

void startGame() {
    const std::set<std::string> brokenBefore = brokenSaves();
    std::ostringstream err;
    page.session = std::make_unique<GameSession>();
    page.session->setClipHelper(workerClips());
    if (page.session->start(page.query.options, err) != 0) {
        showPageMessage(("The game cannot start: " + err.str()).c_str());
        return;
    }
    page.session->runtime().device().setUrlOpener([](const std::string& url) {
        openInNewTab(url.c_str());
        return true;
    });
    for (const std::string& name : brokenSaves()) {
        if (brokenBefore.count(name)) continue;
        showPageMessage(("The saved game in this browser could not be read: it is kept aside as " +
                         name + " and a new game starts.")
                            .c_str());
    }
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
    showPageMessage(
        ("The script '" + page.query.script +
         "' named in the address cannot be fetched from this site; the game starts without it.")
            .c_str());
    page.query.options.script.clear();
    if (!page.query.force.empty()) writeScript("");
    startGame();
}

}  // namespace

extern "C" {
// For measuring from outside (the browser benchmark): the bytes the allocator has handed out and
// not had back, and the bytes it has taken from the memory in all. The memory itself only grows.
EMSCRIPTEN_KEEPALIVE unsigned selva_heap_in_use() {
    return unsigned(mallinfo().uordblks);
}
EMSCRIPTEN_KEEPALIVE unsigned selva_heap_taken() {
    return unsigned(mallinfo().arena);
}
// The game's frames run so far: at rest, far fewer than the page's animation callbacks.
EMSCRIPTEN_KEEPALIVE unsigned selva_frames_run() {
    return page.framesRun;
}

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
    // The log stays out of the browser's storage, which would copy all of it after every save;
    // its lines are on the console.
    options.logFile = "/tmp/selva.log";
    options.hostPaced = true;
    options.systemLanguage = selva::app::languageFromBrowser(takeString(browserLanguage()));
    page.databasePath =
        std::string(kDataDir) + "/" + selva::platform::SqliteSettings::kDatabaseName;
    if (!page.query.script.empty()) {
        emscripten_async_wget_data(page.query.script.c_str(), nullptr, onScriptLoaded,
                                   onScriptFailed);
    } else {
        if (!page.query.force.empty()) writeScript("");
        startGame();
    }
    return 0;
}
