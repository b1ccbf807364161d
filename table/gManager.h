#pragma once
// The table screen "Gameplay": the reels, lines, leaves and number labels, the controls, the
// presentation that follows each spin, and the developer simulation run.
// Glossary: it lives on the scene object "Manager" beside Manager, the spin driver, which it
// holds as `spinDriver_`; `app_` is the application object GameManager on "m". Scene files call
// its handlers as "gManager.OnBetClick" and so on. core/Lookup.h has the whole list.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Slot.h"
#include "platform/Elements.h"
#include "table/Manager.h"

namespace selva::core {
class GameManager;
}

namespace selva::table {

class BigWin;
class NoCreditMessage;
class QuickSpin;

// "1000,00": the payout with a comma before its last two digits.
std::string jackpotText(uint32_t payout);
// The step of the credit count-up when `remaining` credits are still to be counted.
int32_t countUpStep(int32_t remaining);
using platform::labelNumber;

class PendingPlate;

class gManager : public platform::Component {
public:
    std::vector<platform::ObjectRef> BackReels;
    std::array<int32_t, SlotDefs::kCells> characters{};
    std::array<int32_t, SlotDefs::kCells> winners{};
    // The engine's own bonus board after the first spin; a board of zeros until then.
    const BonusBoard* bonusValues = &noBonusValues_;
    platform::ObjectRef ImageParent, LineParent, LeafParent;
    platform::Color winColor;
    platform::Label *BetLinesText = nullptr, *BetText = nullptr, *BetAmountText = nullptr,
                    *CreditPlate = nullptr, *jack1 = nullptr, *jack2 = nullptr, *paidText = nullptr,
                    *BetMultiplier = nullptr, *prizePlate = nullptr, *senaPrize = nullptr,
                    *senaBall = nullptr, *senaValues = nullptr;
    platform::Button *SpinButton = nullptr, *BetChangeButton = nullptr, *LinechangeButton = nullptr;
    platform::Button* autoButton_ = nullptr;
    std::vector<platform::Picture> UpperSprites, MidSprites, DownSprites;
    std::vector<platform::Picture> UpperSpritesLarge, MidSpritesLarge, DownSpritesLarge;
    std::vector<platform::Image*> WinSpr;
    std::vector<platform::Picture> spLarge, spNormal;
    std::vector<platform::Picture> SenaBall_Images;
    std::vector<platform::Picture> SenaScoreBoard_Images;
    // Shown in a score-board place whose saved number has no picture (outside 1..70).
    platform::Picture SenaScoreBoard_Blank;

    // Our own additions to the layout: the caption naming each winning line, the big win
    // celebration, and the message shown when the credit does not cover the bet.
    platform::Label* winCaption = nullptr;
    BigWin* bigWin = nullptr;
    NoCreditMessage* noCreditMessage = nullptr;
    QuickSpin* quickSpin = nullptr;

    bool playFlash = false;
    bool isBonus = false;
    // While one is set the presentation waits for its overlay; only overlayClosed() clears them.
    bool awardingSena = false;
    bool awardingJackpot = false;
    bool awardingBonus = false;
    int32_t paidAmount = 0;
    // 0 idle, 1 a presentation runs, 2 the player asked to hurry it.
    int32_t fastForward = 0;

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;

    void UpdateTexts();
    void OnBetClick();
    void IncreaseBetLines();
    void IncreaseBetValue();
    void OnMaxBetClick();
    void OnBackClick();
    void OnPrizeSceneClick();
    void OnHistoryClick();

    // The credit label, through the number kept beside it (counts add to the number).
    int64_t shownCredit() const { return shownCredit_; }
    void showCredit(int64_t credit);

    // The one way the table is released when its open overlay closes (Manager.EndBonus).
    void overlayClosed();

    // For tests and tools: presentations finished since the screen loaded, simulation runs
    // finished, and whether the line countdown runs.
    int32_t presentationsFinished() const { return ad; }
    int32_t simulationsFinished() const { return simulationsFinished_; }
    bool lineCountdownRunning() const { return lineDisplayDisableBool; }

private:
    Slot& slot() const;
    // What a phase of the presentation starts at: 1, or 2 (hurried) while quick spin is on.
    int32_t pace() const;
    platform::Image* cellImage(int cell) const;
    const platform::Picture& symbolPicture(int cell, int symbol, bool large) const;
    void setLineImages(uint32_t mask);
    void setBetControls(bool enabled);
    void UpdateSenaText(bool use);
    void ShowStartingIcons();
    void UpdateLeafs();
    void playPrizeSound();
    void setBackReels(bool active);
    void showOutcome(const SpinOutcome& outcome);
    void prepareWhatTheSpinShows();
    // Sets the flag the presentation waits on and opens the overlay; one that cannot be built
    // releases the table at once rather than leave it waiting.
    void openOverlay(bool& awarding, const platform::Template& overlay);
    bool openBonusScreen();

    platform::Sequence Begin();
    // The presentation of a spin; `resumed` presents only the bonus the engine was left in.
    platform::Sequence hi(bool resumed);
    // Its numbered steps.
    platform::Sequence reelsStart();
    platform::Sequence creditAfterBet();
    platform::Sequence reelStops();
    platform::Sequence reelsStopped();
    platform::Sequence prize();
    platform::Sequence lines();
    platform::Sequence awards();
    platform::Sequence bonusGame();
    platform::Sequence payment(int32_t win, int32_t credited);
    void presentationEnd();
    platform::Sequence PlayFlashing();
    // Names the paying lines one at a time, in step with the flashing, until the next spin.
    platform::Sequence PlayCaptions();
    void showCaption(const std::string& text);
    platform::Sequence DisableLines();
    // One step of the lines or bet control, without its sound.
    void raiseLines();
    void raiseBet();
    platform::Sequence simulator();

    Manager* spinDriver_ = nullptr;     // the spin driver beside this component
    core::GameManager* app_ = nullptr;  // the application object, on "m"
    float lineDisplay = 0.0f;
    bool lineDisplayDisableBool = false;
    int32_t ad = 0;
    bool hasPrize = false;  // the spin has a line or column prize; set when the reels stop
    BonusBoard noBonusValues_{};
    platform::SequenceId flashing_ = 0;
    platform::SequenceId captions_ = 0;
    int64_t shownCredit_ = 0;
    // Writes the PRIZE plate and at once its look, so no frame shows a lit "0".
    void showPending(int64_t prize);
    PendingPlate* pendingPlate_ = nullptr;
    int32_t simulationsFinished_ = 0;
};

}  // namespace selva::table
