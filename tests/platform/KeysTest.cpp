// Keys: any spelling of a key name in a script, unknown names refused at load, and no key
// reaching the screen under an advertisement.
#include <gtest/gtest.h>

#include "platform/Ads.h"
#include "platform/Elements.h"
#include "platform/Keys.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/Script.h"

namespace selva::platform {
namespace {

// Checks how key names are read and who gets to hear a key press. Names are tested directly
// through keyName and again through parseScript, which stores the normalised name or fails with a
// line number. The fixture then binds Space and Escape to counting buttons on a plain screen and
// lays an interstitial, a rewarded video or a modal object over it. The counters show whether a
// press leaked through to the screen, and whether the screen hears keys again once the overlay has
// gone.
TEST(KeyNames, AnySpellingGivesTheKeysOwnName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Space", "Space"},
        {"space", "Space"},
        {"SPACE", "Space"},
        {"escape", "Escape"},
        {"f11", "F11"},
        {"a", "A"},
        {"7", "7"},
        {"keypad enter", "Keypad Enter"},
        {"tab", "Tab"},
        {"left", "Left"},
        {"pageup", "PageUp"},
        {"RETURN", "Return"},
        {"shift+tab", "Shift+Tab"},
    };
    for (const auto& [spelling, name] : cases)
        EXPECT_EQ(keyName(spelling), std::optional<std::string>(name)) << spelling;
    // Case is forgiven but nothing else is: a trailing space, a misspelling, two letters together
    // or a modifier outside the known names gives no key at all.
    for (const char* notAKey : {"", "Spcae", "Enter ", "F13", "ab", "Ctrl+S", "é"})
        EXPECT_EQ(keyName(notAKey), std::nullopt) << '"' << notAKey << '"';
}

TEST(KeyNames, AScriptKeepsTheKeysOwnNameAndRefusesUnknownOnes) {
    const ScriptParse good = parseScript("1 key space\n2 key ESCAPE\n3 key f11\n");
    ASSERT_FALSE(good.error) << *good.error;
    ASSERT_EQ(good.actions.size(), 3u);
    EXPECT_EQ(good.actions[0].argument, "Space");
    EXPECT_EQ(good.actions[1].argument, "Escape");
    EXPECT_EQ(good.actions[2].argument, "F11");

    const ScriptParse bad = parseScript("1 key Space\n\n3 key Spcae\n");
    ASSERT_TRUE(bad.error);
    // Blank lines count, so the number matches what an editor shows for the script.
    EXPECT_EQ(*bad.error, "line 3: unknown key \"Spcae\"");
    // The valid first line is dropped too: a script with an error yields no actions to run by
    // halves.
    EXPECT_TRUE(bad.actions.empty());
}

class KeysUnderAnOverlay : public ::testing::Test {
protected:
    KeysUnderAnOverlay() {
        rt.log().setEcho(false);
        auto ads = std::make_unique<LocalAds>(rt);
        // The plain pointer is taken before the move, which hands ownership to the runtime and
        // empties `ads`.
        localAds = ads.get();
        rt.setAds(std::move(ads));
        bindKey("Spin", "Space", spins);
        bindKey("Back", "Escape", backs);
        rt.advance(0.02f);
    }
    // The button keeps a reference to the counter, so the counter must outlive any press.
    void bindKey(const std::string& name, const std::string& key, int& count) {
        Object& o = rt.createObject(name);
        o.size = {1, 1};
        Button& b = o.add<Button>();
        b.key = key;
        b.onClick.push_back([&count] { ++count; });
    }
    void press(const std::string& key) {
        rt.handleEvent({InputKind::KeyDown, 0, 0, key});
        // One frame follows the event, so closing or removing an overlay has taken effect before a
        // test looks.
        rt.advance(0.02f);
    }
    Runtime rt;
    LocalAds* localAds = nullptr;
    int spins = 0, backs = 0;
};

// The interstitial says what closes it, and each of those keys does, without reaching the screen
// under it: a player pressing Space or Return to spin is not left stuck behind it.
TEST_F(KeysUnderAnOverlay, AnInterstitialSaysHowToCloseItAndReturnSpaceAndEscapeDo) {
    for (const char* key : {"Return", "Space", "Escape"}) {
        SCOPED_TRACE(key);
        // The counter carries over between keys, since each pass ends with one real spin; only the
        // difference matters.
        const int spinsBefore = spins;
        auto interstitial = localAds->createInterstitial("unit");
        interstitial->loadAd();
        interstitial->show();
        rt.advance(0.02f);
        const Object* hint = rt.find("AdInterstitial/AdCloseHint");
        // Stops here on a missing hint, because the next line dereferences it.
        ASSERT_NE(hint, nullptr);
        const std::string text = hint->get<Label>()->text;
        EXPECT_NE(text.find("Return"), std::string::npos) << text;
        EXPECT_NE(text.find("Esc"), std::string::npos) << text;
        press(key);
        EXPECT_EQ(rt.find("AdInterstitial"), nullptr) << "the key did not close the advertisement";
        EXPECT_EQ(spins, spinsBefore) << "the key reached the screen under the advertisement";
        EXPECT_EQ(backs, 0);
        press("Space");
        EXPECT_EQ(spins, spinsBefore + 1) << "the screen hears its keys again";
    }
}

TEST_F(KeysUnderAnOverlay, ARewardedVideoTakesEveryKeyUntilItEnds) {
    // Starts at a value the test does not expect, so Finished can only have come from the
    // callback.
    ShowResult result = ShowResult::Failed;
    localAds->showRewarded("rewardedVideo", [&result](ShowResult r) { result = r; });
    for (const char* key : {"Space", "Escape", "Return"})
        press(key);
    EXPECT_EQ(spins + backs, 0);
    // 300 frames of 0.02 s make 6 s, enough for the video to run to its end.
    for (int i = 0; i < 300; ++i)
        rt.advance(0.02f);
    EXPECT_EQ(result, ShowResult::Finished) << "no key skipped the video";
    press("Space");
    EXPECT_EQ(spins, 1);
}

TEST_F(KeysUnderAnOverlay, AModalOverlayOfTheGameKeepsItsOwnKeys) {
    Object& bonus = rt.createObject("Bonus");
    bonus.add<Modal>();
    int picks = 0;
    Object& pick = rt.createObject("Pick", &bonus);
    pick.size = {1, 1};
    Button& b = pick.add<Button>();
    // The same key as the Spin button underneath, so the press has two candidates and the
    // overlay's must win.
    b.key = "Space";
    b.onClick.push_back([&picks] { ++picks; });
    rt.advance(0.02f);
    press("Space");
    // Nothing in the overlay is bound to Escape, yet the Back button below must still not hear it.
    press("Escape");
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(spins + backs, 0);
    bonus.destroy();
    // The destroyed overlay goes away on a frame, and until then it could still hold the keys.
    rt.advance(0.02f);
    press("Space");
    EXPECT_EQ(spins, 1);
}

}  // namespace
}  // namespace selva::platform
