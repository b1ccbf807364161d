// Stored values: a saved game of any 31 values (repaired or kept, then played), the
// preferences' text values and the recall's game records, as an edited database holds them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/GameHistory.h"
#include "engine/FastRandom.h"
#include "engine/Services.h"
#include "engine/SimulationPass.h"
#include "engine/Slot.h"
#include "platform/Preferences.h"

namespace {
constexpr const char* kKeys[] = {
    "PFLAGS",  "PCREDIT",    "PLASTDAILY", "PJACKPOT1", "PJACKPOT2", "SENA1",   "SENA2",
    "SENA3",   "SENA4",      "SENA5",      "SENA6",     "SENAMASK",  "BADLUCK", "BSTATE",
    "BVALUE1", "BVALUE2",    "BVALUE3",    "BVALUE4",   "BVALUE5",   "BVALUE6", "BVALUE7",
    "BVALUE8", "BVALUE9",    "BVALUE10",   "BVALUE11",  "BVALUE12",  "BMULT",   "BBET",
    "BLINES",  "BSLOTPRIZE", "BPRIZE"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace selva;
    MemorySettingsStore settings;
    std::size_t at = 0;
    for (const char* key : kKeys) {
        if (at + 5 > size) break;
        int32_t value = 0;
        std::memcpy(&value, data + at + 1, 4);
        if (data[at] & 1) settings.set(key, value);  // a key missing or stored
        at += 5;
    }
    FastRandom random(7);
    FixedWallClock clock;
    NullLog log;
    Slot slot(settings, random, clock, log);
    slot.init();
    // Whatever was read, the game plays on by its rules: a pending bonus to its end, a spin.
    for (int step = 0; step < 16; ++step) {
        if (slot.getState() == SlotState::BET)
            slot.play();
        else
            bonusPass(slot);
    }
    // The rest of the input as the text values of the other two stores.
    const std::string rest(reinterpret_cast<const char*>(data) + at, size - at);
    const std::size_t cut = rest.find('\n');
    std::vector<std::string> repaired;
    platform::preferencesFrom(
        {{"window", rest.substr(0, cut)}, {"volume", rest}, {"language", rest}}, &repaired);
    core::parseRecord(1, cut == std::string::npos ? rest : rest.substr(cut + 1));
    return 0;
}
