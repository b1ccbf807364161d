// selva: the game.
#include <iostream>

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const selva::app::CommandLine line = selva::app::parseCommandLine(args);
    if (!line.options) {
        std::cerr << "selva: " << line.error << " (try --help)\n";
        return 2;
    }
    return selva::app::runGame(*line.options, std::cout, std::cerr);
}
