#include "shell/Shell.h"

#include "shell/GameManager.h"
#include "shell/MainMenu.h"

namespace selva::shell {

void registerShellComponents(platform::Runtime& runtime, const GameConfig& config) {
    auto& registry = runtime.components();
    registry.add("GameManager", typeid(GameManager),
                 [&runtime, config] { return std::make_unique<GameManager>(runtime, config); });
    registry.add<MainMenu>("MainMenu");
}

}  // namespace selva::shell
