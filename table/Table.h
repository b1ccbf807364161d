#pragma once
// What the game needs to show the table screen: its components and generated pictures, and
// the unattended simulation run used with --headless --simulator.

#include "platform/Runtime.h"

namespace selva::table {

// Registers Manager, gManager and the overlay stand-in, and the generated pictures.
void registerTableComponents(platform::Runtime& runtime);

// With the engine's simulator switch set: goes from the main menu to the table, presses the
// spin control once and ends the run (Runtime::quit) after the simulation report.
void startSimulatorAutoRun(platform::Runtime& runtime);

}  // namespace selva::table
