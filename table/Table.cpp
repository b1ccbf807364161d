/*
 * Registers the table's components and generated pictures with the runtime, and can start a driver
 * that takes the game through one simulation without a player. The driver's tick moves by screen
 * name and two flags: it loads the table from the main menu, presses the spin control until a
 * click is accepted, and quits when the table counts a finished simulation.
 */
#include "table/Table.h"

#include "core/Screens.h"
#include "platform/Log.h"
#include "table/Autoplay.h"
#include "table/BigWin.h"
#include "table/HistoryScreen.h"
#include "table/Manager.h"
#include "table/NoCreditMessage.h"
#include "table/PendingPlate.h"
#include "table/QuickSpin.h"
#include "table/ReelPictures.h"
#include "table/ReelStrip.h"
#include "table/TablePictures.h"
#include "table/gManager.h"

namespace selva::table {

namespace {

// Drives the game like a developer would: table, one press of the spin control, and quit
// once the run has written its report.
class SimulatorAutoRun : public platform::Component {
public:
    void tick(float) override {
        platform::Runtime& rt = runtime();
        if (rt.screenName() == core::kMainMenuScreen && !entered_) {
            // Set before the load, so the table is requested once even if the menu is still the
            // current screen on the next tick.
            entered_ = true;
            rt.loadScreen(core::kTableScreen);
            return;
        }
        if (rt.screenName() != core::kTableScreen) return;
        platform::Object* table = rt.find("Manager");
        gManager* screen = table ? table->get<gManager>() : nullptr;
        // A table or button that is not there yet is no error: the next tick looks again.
        if (!screen || !screen->SpinButton) return;
        if (!pressed_) {
            // pressed_ takes the result of the click, so a refused press is logged and tried again
            // on the next tick.
            pressed_ = screen->SpinButton->click();
            if (!pressed_) rt.log().error("the simulation run could not press the spin control");
            return;
        }
        // The table raises this count after it has printed its statistics, so quitting here does
        // not cut the report short.
        if (screen->simulationsFinished() > 0) rt.quit();
    }

private:
    bool entered_ = false;
    bool pressed_ = false;
};

}  // namespace

void registerTableComponents(platform::Runtime& runtime) {
    // The strings are the names the components are registered under, so renaming a class leaves
    // its registered name as it was.
    auto& registry = runtime.components();
    registry.add<Manager>("Manager");
    registry.add<gManager>("gManager");
    registry.add<ReelStrip>("ReelStrip");
    registry.add<BigWin>("BigWin");
    registry.add<NoCreditMessage>("NoCreditMessage");
    registry.add<PendingPlate>("PendingPlate");
    registry.add<QuickSpin>("QuickSpin");
    registry.add<Autoplay>("Autoplay");
    registry.add<HistoryScreen>("HistoryScreen");
    registerTablePictures(runtime.pictures());
    registerReelPictures(runtime.pictures());
}

void startSimulatorAutoRun(platform::Runtime& runtime) {
    platform::Object& driver = runtime.createObject("SimulatorAutoRun");
    // The same driver has to tick on the main menu and then on the table, so it must outlive the
    // change of screen.
    driver.keep();
    driver.addComponent(std::make_unique<SimulatorAutoRun>(), "SimulatorAutoRun");
}

}  // namespace selva::table
