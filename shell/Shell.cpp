/*
 * Ties the shell's component classes to their scene names and adds the shell's own picture, which
 * has to happen before a scene that needs them is loaded.
 */
#include "shell/Shell.h"

#include "shell/AboutScree.h"
#include "shell/HowToPlay.h"
#include "shell/MainMenu.h"
#include "shell/PrizeListScene.h"
#include "shell/PrizePictures.h"
#include "shell/ScreenFit.h"
#include "shell/SettingsScreen.h"
#include "shell/StoreScreen.h"

namespace selva::shell {

void registerShellComponents(platform::Runtime& runtime) {
    auto& registry = runtime.components();
    // Scenes refer to these strings, so a renamed class must keep its string or the scene files
    // must change with it.
    registry.add<MainMenu>("MainMenu");
    registry.add<AboutScree>("AboutScree");
    registry.add<PrizeListScene>("PrizeListScene");
    registry.add<StoreScreen>("StoreScreen");
    registry.add<SettingsScreen>("SettingsScreen");
    registry.add<HowToPlay>("HowToPlay");
    registry.add<ScreenRatio>("ScreenRatio");
    registry.add<HeightResize>("HeightResize");
    registry.add<WidthResize>("WidthResize");
    registerPrizePictures(runtime.pictures());
}

}  // namespace selva::shell
