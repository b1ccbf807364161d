#pragma once
// The browser page's developer options, from its address's query string, and the page's
// language from the browser's. Plain text in, plain values out: tested without a browser.

#include <optional>
#include <string>
#include <string_view>

#include "app/CommandLine.h"

namespace selva::app {

struct WebQuery {
    AppOptions options;  // the defaults when the query string is wrong
    std::string force;   // a forcing kind for the first spin, or empty
    std::string script;  // a script's address on the page's own site, or empty
    std::string error;   // one line for the page when the query string is wrong
    bool ok() const { return error.empty(); }
};

// "?no-ads&seed=7&lang=pt&force=BONUS1&script=tests/spin.txt", with or without the "?".
// A wrong query string gives the defaults and the reason.
WebQuery parseWebQuery(std::string_view query);

// "pt" for every Portuguese tag (pt, pt-BR, pt-PT, PT_br...), else "en".
std::string languageFromBrowser(std::string_view tag);

}  // namespace selva::app
