// selva: the game.
#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures come and go in blocks of a few hundred kilobytes to a few megabytes. Left to
    // itself, glibc raises its mapping threshold to the largest block freed, so later rasters
    // come from the heap, whose freed holes stay resident; a fixed threshold maps each raster
    // on its own and gives it back when it is dropped (about 17 MB less over a session).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    const selva::app::CommandLine line = selva::app::parseCommandLine(args);
    if (!line.options) {
        std::cerr << "selva: " << line.error << " (try --help)\n";
        return 2;
    }
    return selva::app::runGame(*line.options, std::cout, std::cerr);
}
