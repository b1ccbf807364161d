// The table while the game cannot be saved: no spin is taken, no bonus pick is offered, and a
// notice in the device's language says why, until a save succeeds again.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

const SlotGrid kJaguarRun = grid("05321 45151 05103");  // bonus 4, no table prize

class SavesFailing : public TableFixture {
protected:
    // The application's saves fail from now on, as on a full disk.
    void breakSaves() {
        store().failWrites("database or disk is full");
        ASSERT_EQ(gameManager().slot().saveGame(), -1);
        frames(1);
    }
    // The disk has room again; the next retry saves the game.
    void mendSaves() {
        store().failWrites("");
        frames(int(core::GameManager::kSaveRetrySeconds / kFrame) + 2);
        ASSERT_FALSE(gameManager().savesFailing());
    }
    platform::MemorySettings& store() {
        return static_cast<platform::MemorySettings&>(rt.settings());
    }
    // The notice's text, or "" while it is hidden.
    std::string notice() {
        platform::Object* text = rt.find("SaveNotice/Panel/Text");
        return text ? text->get<platform::Label>()->text : "";
    }
};

TEST_F(SavesFailing, TheTableTakesNoSpinAndSaysWhyInTheDevicesLanguage) {
    enterTableWithScriptedEngine();
    EXPECT_EQ(notice(), "");
    const auto usable = [this](const char* path) {
        platform::Object* o = rt.find(path);
        return o && o->get<platform::Button>()->interactable;
    };
    ASSERT_TRUE(usable("SpinButton"));
    ASSERT_TRUE(usable("BetObjects/AutoButton"));
    breakSaves();
    EXPECT_EQ(
        notice(),
        "The game cannot be saved: the disk is full.\nPlay goes on as soon as it can be saved.");
    // SPIN and AUTO cannot work while saves fail: they are shown disabled and take no press or key.
    EXPECT_FALSE(usable("SpinButton"));
    EXPECT_FALSE(usable("BetObjects/AutoButton"));
    press("SpinButton");
    backend.key("Space");
    frames(1);
    EXPECT_EQ(clipCount("buttonClick"), 0) << "a disabled SPIN does nothing";
    EXPECT_EQ(slot.hands, 0u);
    EXPECT_EQ(visibleCells(), 15);

    rt.device().overrideLanguage("pt");
    frames(1);
    EXPECT_EQ(
        notice(),
        "O jogo não pode ser salvo: o disco está cheio.\nEle continua assim que puder ser salvo.");

    mendSaves();
    EXPECT_EQ(notice(), "");
    EXPECT_TRUE(usable("SpinButton"));
    EXPECT_TRUE(usable("BetObjects/AutoButton"));
    queueSpin(kLosing, true);
    press("SpinButton");
    EXPECT_EQ(slot.hands, 1u);
}

TEST_F(SavesFailing, ABonusOffersNoPickUntilTheGameCanBeSaved) {
    enterTableWithScriptedEngine();
    queueSpin(kJaguarRun);
    const double t0 = press("SpinButton");
    ASSERT_EQ(slot.getState(), SlotState::BONUS4);
    breakSaves();
    advanceTo(t0 + 1.2);
    ASSERT_TRUE(manager().currentBonus);
    frames(60);
    EXPECT_EQ(slot.getState(), SlotState::BONUS4) << "the jaguar waits: no pick while saves fail";

    random.push(100);  // the jaguar's run
    mendSaves();
    EXPECT_EQ(slot.getState(), SlotState::BET);
    frames(60 * 12);
    press("Bonus4");
    EXPECT_FALSE(manager().currentBonus);
}

// A spin whose save fails did not happen: nothing of it is shown, sounded or logged, the
// credit is as it was, and the same press once saves work draws a new spin.
TEST_F(SavesFailing, ASpinWhoseSaveFailsShowsNothingOfIt) {
    const struct {
        const char* name;
        SlotGrid grid;
        bool losing;
    } cases[] = {{"a loss", kLosing, true},
                 {"a win", selva::test::kColumns, false},
                 {"a jaguar run", kJaguarRun, false}};
    enterTableWithScriptedEngine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t credit = slot.getCredit();
        const std::string plate = text(table().CreditPlate);
        const uint32_t hands = slot.hands;
        rt.log().clearCaptured();
        rt.audio().clearPlays();
        settings.failWrites(true);
        queueSpin(c.grid, c.losing);
        press("SpinButton");
        frames(120);
        EXPECT_EQ(slot.hands, hands);
        EXPECT_EQ(slot.getCredit(), credit);
        EXPECT_EQ(slot.getState(), SlotState::BET);
        EXPECT_EQ(text(table().CreditPlate), plate);
        EXPECT_EQ(visibleCells(), 15) << "the reels did not turn";
        EXPECT_FALSE(manager().currentBonus);
        EXPECT_TRUE(prizeSounds().empty());
        for (const std::string& line : logLines())
            EXPECT_EQ(line.find("HANDS"), std::string::npos) << "no spin trace: " << line;
        settings.failWrites(false);
        ASSERT_EQ(slot.saveGame(), 0);
    }
    queueSpin(kLosing, true);
    press("SpinButton");
    EXPECT_EQ(slot.hands, 1u) << "the same press spins once the game can be saved";
}

}  // namespace
}  // namespace selva::table::test
