#pragma once
// A stand-in for the table under the bonus and award screens: the core::TableHost they see, on
// "Manager" as the table's is, with their templates and a credit plate, and a note of what they
// asked of it. The overlays are tested on it without the table or the shell.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TableHost.h"
#include "engine/Slot.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"

namespace selva::bonus::test {

class FakeTable final : public platform::Component, public core::TableHost {
public:
    static constexpr const char* kTypeName = "FakeTable";

    Slot* slot = nullptr;  // the engine the overlays play on; the test's
    platform::Template Bonus1, Bonus2, Bonus4, Bonus5, Bonus6, JackpotBonus, senaBonus;
    platform::Label* CreditPlate = nullptr;
    platform::ObjectRef currentBonus;
    int closed = 0;                     // how many times an overlay asked to close
    std::vector<int64_t> creditsShown;  // each credit an overlay wrote, in order

    void bind(platform::Binder& b) override {
        b.required("Bonus1", Bonus1);
        b.required("Bonus2", Bonus2);
        b.required("Bonus4", Bonus4);
        b.required("Bonus5", Bonus5);
        b.required("Bonus6", Bonus6);
        b.required("JackpotBonus", JackpotBonus);
        b.required("senaBonus", senaBonus);
        b.required("CreditPlate", CreditPlate);
    }

    // The bonus game's template for an engine state; null for BET and the lagoon.
    const platform::Template* bonusScreen(SlotState state) const {
        switch (state) {
            case SlotState::BONUS1:
                return &Bonus1;
            case SlotState::BONUS2:
                return &Bonus2;
            case SlotState::BONUS4:
                return &Bonus4;
            case SlotState::BONUS5:
                return &Bonus5;
            case SlotState::BONUS6:
                return &Bonus6;
            default:
                return nullptr;
        }
    }
    // As the table opens one: at the origin, and holding the keys while it is open.
    platform::Object* openOverlay(const platform::Template& overlay) {
        platform::Object* instance = runtime().instantiate(overlay);
        if (instance && !instance->get<platform::Modal>()) instance->add<platform::Modal>();
        currentBonus = instance ? instance->ref() : platform::ObjectRef{};
        return instance;
    }

    Slot& engine() override { return *slot; }
    platform::Label& creditPlate() override { return *CreditPlate; }
    int64_t shownCredit() const override { return shown_; }
    void showCredit(int64_t credit) override {
        shown_ = credit;
        CreditPlate->text = std::to_string(credit);
        creditsShown.push_back(credit);
    }
    const BonusBoard& bonusBoard() const override { return slot->getBonusValues(); }
    void EndBonus() override {
        ++closed;
        if (platform::Object* open = currentBonus.get()) open->destroy();
        currentBonus.reset();
    }

private:
    int64_t shown_ = 0;
};

// The scenes the overlays are tested in, written into `dir`: the real splash (its "m" carries
// the application object), an empty main menu, the real overlay templates with the generated
// parts they name, and a "Gameplay" that holds nothing but the stand-in table and its credit
// plate.
inline void writeFakeTableScenes(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path real = fs::path(SELVA_ASSETS_DIR) / "scenes";
    fs::copy(real, dir, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "Splash.json" &&
            entry.path().filename().string().rfind("Gameplay.", 0) != 0)
            fs::remove(entry.path());
    std::ofstream(dir / "MainMenu.json") << R"({"objects": []})";
    std::ofstream(dir / "Gameplay.json") << R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera", "background": "#06140b"}]},
  {"name": "CreditPlate", "rect": [616, 373, 178, 28], "components": [{"type": "Label", "text": "0"}]},
  {"name": "Manager", "components": [
    {"type": "FakeTable", "Bonus1": "Bonus1", "Bonus2": "Bonus2", "Bonus4": "Bonus4", "Bonus5": "Bonus5",
     "Bonus6": "Bonus6", "JackpotBonus": "JackpotBonus", "senaBonus": "senaBonus", "CreditPlate": "CreditPlate"}]}
]})";
}

}  // namespace selva::bonus::test
