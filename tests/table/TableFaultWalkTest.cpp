// The table and the store while one write of a session fails, walked over every write. At the
// table: spins, spins that fill the sena card up to its award screen, and a jaguar run; in the
// store: the daily credit and grants. Whichever write fails, what the screen shows once a step
// has settled (the credit plate, both jackpot plates, the sena card; the store's credit and its
// daily offer) is the saved game: before the step when its save failed, after it otherwise, and
// after the game's retry of the save. A refused spin opens no award. The engine's own walk checks
// the engine; this one checks the screens.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "core/GameManager.h"
#include "engine/FastRandom.h"
#include "platform/Device.h"
#include "platform/Settings.h"
#include "shell/StoreScreen.h"
#include "table/TablePictures.h"
#include "tests/engine/FaultSession.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

// The application's stored settings with the game write numbered failAt (from 1) failing, as a
// full disk fails it; counts every game write.
class OneFaultSettings final : public platform::Settings {
public:
    std::optional<int32_t> get(std::string_view key) const override { return inner.get(key); }
    void setInt(std::string_view key, int32_t value) override { inner.setInt(key, value); }
    bool setMany(std::span<const platform::SettingEntry> entries) override {
        ++writes;
        lastError_.clear();
        if (writes != failAt) return inner.setMany(entries);
        lastError_ = "disk I/O error";
        inner.failWrites(lastError_);
        const bool kept = inner.setMany(entries);
        inner.failWrites("");
        return kept;
    }
    std::string lastWriteError() const override { return lastError_; }
    void stageRecord(platform::GameRecord record) override { inner.stageRecord(std::move(record)); }
    std::vector<platform::GameRecord> records() const override { return inner.records(); }

    platform::MemorySettings inner;
    uint64_t writes = 0;
    uint64_t failAt = 0;  // 0: none fails

private:
    std::string lastError_;
};

struct WalkFigures {
    uint64_t writes = 0;  // in the session without a fault
    int refused = 0;      // steps refused and pressed again, over every replay
};

// Plays the session once without a fault, then once per write it made, each time on a fresh
// game whose write of that number fails. enter(n) opens that game (0: no write fails),
// writes() counts the game's writes since, session(trace) plays and returns the steps refused.
WalkFigures walkEveryWrite(const std::function<void(uint64_t)>& enter,
                           const std::function<uint64_t()>& writes,
                           const std::function<int(const std::string&)>& session) {
    WalkFigures figures;
    enter(0);
    session("no fault");
    figures.writes = writes();
    for (uint64_t n = 1; n <= figures.writes; ++n) {
        enter(n);
        figures.refused += session("write " + std::to_string(n) + " fails");
    }
    return figures;
}

class TableFaultWalk : public TableFixture {
protected:
    // Opens the table on an engine of its own whose write numbered failAt (counted from the
    // table's first step) fails.
    void enter(uint64_t failAt) {
        auto nextStore = std::make_unique<selva::test::OneFaultStore>();
        auto nextRandom = std::make_unique<FastRandom>(5);
        auto next = std::make_unique<Slot>(*nextStore, *nextRandom, clock, engineLog);
        // A saved game to start from, with a damage the start repairs: the store holds the whole
        // game before the first step.
        selva::test::seedSavedGame(
            [&](const char* key, int32_t value) { nextStore->inner.set(key, value); });
        ASSERT_EQ(next->init(), 0);
        ASSERT_GT(nextStore->writes, 0u) << "the start repaired the saved game";
        // Four of the card's six numbers covered and saved, so that a few spins reach the award.
        data(*next).senaMask = 0x0f;
        ASSERT_EQ(next->saveGame(), 0);
        enterTable();
        manager().slot = next.get();
        // The last walk's engine goes only now that no screen refers to it.
        own = std::move(next);
        fast = std::move(nextRandom);
        store = std::move(nextStore);
        frames(15);  // the labels are written at 0.2 s
        awards = 0;
        // The table opened on the application's engine: one spin shows this one's game on
        // every plate, the sena card included, before the walk begins.
        ASSERT_TRUE(spin([&] { own->setDebugState(SlotState::BET, false); }));
        expectTableShowsSaved("the spin before the walk");
        store->writes = 0;
        store->failAt = failAt;
    }

    int32_t saved(const std::string& key) { return store->inner.get(key).value_or(INT32_MIN); }

    // What the table shows against the saved game.
    void expectTableShowsSaved(const std::string& where) {
        gManager& t = table();
        EXPECT_EQ(platform::labelNumber(*t.CreditPlate), saved("PCREDIT"))
            << where << ": the credit plate";
        EXPECT_EQ(text(t.jack1), jackpotText(uint32_t(saved("PJACKPOT1")) / 100))
            << where << ": jackpot 1";
        EXPECT_EQ(text(t.jack2), jackpotText(uint32_t(saved("PJACKPOT2")) / 100))
            << where << ": jackpot 2";
        const int32_t mask = saved("SENAMASK");
        std::string numbers;
        for (int i = 0; i < 6; ++i) {
            const int32_t n = saved("SENA" + std::to_string(i + 1));
            numbers += std::to_string(n) + " ";
            const platform::Object* place = t.senaValues->object().child(std::size_t(i));
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->get<platform::Image>()->picture.name,
                      senaBoardName(n, (mask >> i) & 1))
                << where << ": sena place " << i;
        }
        EXPECT_EQ(t.senaValues->text, numbers) << where << ": the sena card";
    }

    // Presses SPIN for one step and lets it settle, a bonus it opens played through; false when
    // the engine refused the step (its save failed).
    bool spin(const std::function<void()>& force) {
        const uint32_t hands = own->hands;
        force();
        press("SpinButton");
        if (own->hands == hands) {
            frames(60);
            return false;
        }
        for (int i = 0; i < 60 * 30 && own->getState() != SlotState::BET; ++i)
            frames(1);
        EXPECT_EQ(own->getState(), SlotState::BET) << "the bonus ran its course";
        if (manager().currentBonus && manager().currentBonus->name() != kSenaAward) {
            frames(60 * 12);
            press("Bonus4");
        }
        // The sena award opens once the reels have stopped and closes by itself after its count.
        bool awardShown = false;
        EXPECT_TRUE(waitUntil(
            [&] {
                awardShown |=
                    manager().currentBonus && manager().currentBonus->name() == kSenaAward;
                return !presenting();
            },
            30))
            << "the presentation ended";
        awards += awardShown ? 1 : 0;
        return true;
    }

    static constexpr const char* kSenaAward = "senaBonus";
    int awards = 0;  // sena award screens shown since the table opened

    std::unique_ptr<selva::test::OneFaultStore> store;
    std::unique_ptr<FastRandom> fast;
    std::unique_ptr<Slot> own;
};

TEST_F(TableFaultWalk, AfterEveryFailedWriteTheTableShowsTheSavedGame) {
    const struct {
        const char* name;
        std::function<void(Slot&)> force;
        bool untilAward = false;  // pressed again until the card is complete and paid
    } steps[] = {
        {"a plain spin", [](Slot& s) { s.setDebugState(SlotState::BET, false); }},
        {"a spin covering a sena number", [](Slot& s) { s.setDebugSena(true); }},
        // How many numbers the plain spins covered depends on their draws, and a pressed-again
        // spin draws anew: the card is filled one spin at a time until the award is shown.
        {"a spin covering a sena number, up to the award", [](Slot& s) { s.setDebugSena(true); },
         true},
        {"a jaguar run", [](Slot& s) { s.setDebugState(SlotState::BONUS4, false); }},
        {"a last plain spin", [](Slot& s) { s.setDebugState(SlotState::BET, false); }},
    };
    // Plays the session; the writes it made and the steps refused.
    const auto session = [&](const std::string& trace) {
        int refused = 0;
        for (const auto& step : steps) {
            // One press, or up to six presses for a step that fills the card.
            for (int tries = 0; tries < (step.untilAward ? 6 : 1); ++tries) {
                if (step.untilAward && awards > 0) break;  // the card was completed and paid
                const std::string where = trace + ", " + step.name +
                                          (step.untilAward ? " #" + std::to_string(tries) : "");
                const int awardsBefore = awards;
                const bool saveFailedBefore = store->writes >= store->failAt;
                const bool done = spin([&] { step.force(*own); });
                const bool faultInStep =
                    store->failAt != 0 && !saveFailedBefore && store->writes >= store->failAt;
                expectTableShowsSaved(where + (done ? "" : " (refused)"));
                if (!done) {
                    EXPECT_EQ(awards, awardsBefore) << where << ": a refused spin awards nothing";
                    EXPECT_TRUE(faultInStep) << where << ": refused without a failed write";
                    ++refused;
                    EXPECT_EQ(own->saveGame(), 0) << where << ": the game's retry";
                    EXPECT_TRUE(spin([&] { step.force(*own); })) << where << ": pressed again";
                    expectTableShowsSaved(where + " (pressed again)");
                }
            }
        }
        EXPECT_EQ(awards, 1) << trace << ": the completed card was awarded once";
        return refused;
    };

    const WalkFigures walked =
        walkEveryWrite([&](uint64_t n) { enter(n); }, [&] { return store->writes; }, session);
    EXPECT_GE(walked.writes, 5u) << "every step saves";
    std::printf(
        "table fault walk: %llu writes, each failed once, %d steps refused and pressed again\n",
        (unsigned long long)walked.writes, walked.refused);
}

// The store on the application's own engine, whose saved game sits in settings of the test's.
class StoreFaultWalk : public TableFaultWalk {
protected:
    static constexpr int64_t kEpoch = 1'800'000'000;  // the wall clock at virtual time 0
    // The daily credit was last collected two periods before the clock starts: it is due.
    static constexpr int32_t kLastDaily = int32_t(kEpoch - 2 * int64_t(Slot::kDailyPeriod));

    StoreFaultWalk() {
        rt.device().overrideLanguage("en");  // the store's own texts, in English
        rt.device().setClock([this] { return platform::WallTime{kEpoch + int64_t(rt.time()), 0}; });
    }

    // Opens the store on a saved game of its own whose game write numbered failAt fails.
    void enterStore(uint64_t failAt) {
        auto next = std::make_unique<OneFaultSettings>();
        selva::test::seedSavedGame(
            [&](const char* key, int32_t value) { next->inner.setInt(key, value); });
        next->inner.setInt("PLASTDAILY", kLastDaily);
        rt.setSettings(next.get());
        appSettings = std::move(next);
        ASSERT_EQ(gameManager().slot().init(), 0);
        ASSERT_GT(appSettings->writes, 0u) << "the start repaired the saved game";
        rt.loadScreen("Store");
        frames(2);
        ASSERT_EQ(rt.screenName(), "Store")
            << (rt.lastLoadError() ? rt.lastLoadError()->message() : "");
        expectStoreShowsSaved("the store opened");
        appSettings->writes = 0;
        appSettings->failAt = failAt;
    }

    int32_t savedApp(const char* key) { return appSettings->inner.get(key).value_or(INT32_MIN); }

    // What the store shows against the saved game: the credit, and the daily offer exactly
    // while the saved game has not recorded the daily credit as collected.
    void expectStoreShowsSaved(const std::string& where) {
        const shell::StoreScreen& s = *rt.find("Store")->get<shell::StoreScreen>();
        EXPECT_EQ(s.CreditPlate->text, std::to_string(savedApp("PCREDIT")))
            << where << ": the store's credit";
        EXPECT_EQ(gameManager().slot().getCredit(), uint32_t(savedApp("PCREDIT")))
            << where << ": the engine's credit";
        const bool offered = s.dailyRewardPlate->text == shell::StoreScreen::kEnglish.offer;
        EXPECT_EQ(offered, savedApp("PLASTDAILY") == kLastDaily) << where << ": the daily offer";
    }

    // Presses a store button and lets the credit count; false when the step was refused (its
    // save failed, and the game now retries saving).
    bool pressStore(const std::string& path) {
        press(path);
        frames(40);  // the plate counts for half a second
        return !gameManager().savesFailing();
    }

    std::unique_ptr<OneFaultSettings> appSettings;
};

TEST_F(StoreFaultWalk, AfterEveryFailedWriteTheStoreShowsTheSavedGame) {
    const struct {
        const char* name;
        const char* button;
    } steps[] = {
        {"the daily credit", "DailyRewardButton"},
        {"a grant", "Grant1Button"},
        {"another grant", "Grant4Button"},
    };
    const auto session = [&](const std::string& trace) {
        int refused = 0;
        for (const auto& step : steps) {
            const std::string where = trace + ", " + step.name;
            const bool saveFailedBefore = appSettings->writes >= appSettings->failAt;
            const bool done = pressStore(step.button);
            const bool faultInStep = appSettings->failAt != 0 && !saveFailedBefore &&
                                     appSettings->writes >= appSettings->failAt;
            expectStoreShowsSaved(where + (done ? "" : " (refused)"));
            if (!done) {
                EXPECT_TRUE(faultInStep) << where << ": refused without a failed write";
                ++refused;
                // The game retries the save by itself; what it saves is the game before the step.
                EXPECT_TRUE(waitUntil([&] { return !gameManager().savesFailing(); },
                                      core::GameManager::kSaveRetrySeconds + 1))
                    << where << ": the game's retry";
                expectStoreShowsSaved(where + " (after the retry)");
                EXPECT_TRUE(pressStore(step.button)) << where << ": pressed again";
                expectStoreShowsSaved(where + " (pressed again)");
            }
        }
        EXPECT_EQ(savedApp("PCREDIT"), 50000 + 2000 + 50000 + 300000)
            << trace << ": each credit was given once";
        return refused;
    };

    const WalkFigures walked = walkEveryWrite([&](uint64_t n) { enterStore(n); },
                                              [&] { return appSettings->writes; }, session);
    EXPECT_EQ(walked.writes, 3u) << "every step saves once";
    EXPECT_EQ(walked.refused, 3) << "each failed write refused its step";
    std::printf(
        "store fault walk: %llu writes, each failed once, %d steps refused and pressed again\n",
        (unsigned long long)walked.writes, walked.refused);
}

}  // namespace
}  // namespace selva::table::test
