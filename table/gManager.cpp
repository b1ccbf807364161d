#include "table/gManager.h"

#include <charconv>

#include <fmt/format.h>

#include "core/GameManager.h"
#include "engine/SimulationPass.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Runtime.h"
#include "table/BigWin.h"
#include "table/Manager.h"
#include "table/NoCreditMessage.h"
#include "table/PendingPlate.h"
#include "table/QuickSpin.h"
#include "table/WinCaptions.h"

namespace selva::table {

using platform::wait;

std::string jackpotText(uint32_t payout) {
    return fmt::format("{},{:02}", payout / 100, payout % 100);
}

int32_t countUpStep(int32_t remaining) {
    if (remaining >= 101) return 100;
    if (remaining >= 11) return 10;
    return 1;
}

using platform::labelNumber;

namespace {
// Takes the text by value: assigning a literal straight to the label trips a false g++ 12 warning.
void setText(platform::Label& label, std::string text) {
    label.text = std::move(text);
}
void setNumber(platform::Label& label, int64_t value) {
    setText(label, std::to_string(value));
}
void tint(platform::Image& image, float opacity) {
    image.tint = {1, 1, 1, opacity};
}
void tint(platform::Label& label, float opacity) {
    label.color = {1, 1, 1, opacity};
}
}  // namespace

void gManager::bind(platform::Binder& b) {
    b.required("BackReels", BackReels);
    b.required("ImageParent", ImageParent);
    b.required("LineParent", LineParent);
    b.required("LeafParent", LeafParent);
    b.field("winColor", winColor);
    b.required("BetLinesText", BetLinesText);
    b.required("BetText", BetText);
    b.required("BetAmountText", BetAmountText);
    b.required("CreditPlate", CreditPlate);
    b.required("jack1", jack1);
    b.required("jack2", jack2);
    b.required("paidText", paidText);
    b.required("BetMultiplier", BetMultiplier);
    b.required("prizePlate", prizePlate);
    b.required("senaPrize", senaPrize);
    b.required("senaBall", senaBall);
    b.required("senaValues", senaValues);
    b.required("SpinButton", SpinButton);
    b.required("BetChangeButton", BetChangeButton);
    b.required("LinechangeButton", LinechangeButton);
    b.required("UpperSprites", UpperSprites);
    b.required("MidSprites", MidSprites);
    b.required("DownSprites", DownSprites);
    b.required("UpperSpritesLarge", UpperSpritesLarge);
    b.required("MidSpritesLarge", MidSpritesLarge);
    b.required("DownSpritesLarge", DownSpritesLarge);
    b.required("SenaBall_Images", SenaBall_Images);
    b.required("SenaScoreBoard_Images", SenaScoreBoard_Images);
    b.field("SenaScoreBoard_Blank", SenaScoreBoard_Blank);
    b.field("winCaption", winCaption);
    b.field("bigWin", bigWin);
    b.field("noCreditMessage", noCreditMessage);
    b.field("quickSpin", quickSpin);
    b.handler("OnBetClick", &gManager::OnBetClick);
    b.handler("IncreaseBetLines", &gManager::IncreaseBetLines);
    b.handler("IncreaseBetValue", &gManager::IncreaseBetValue);
    b.handler("OnMaxBetClick", &gManager::OnMaxBetClick);
    b.handler("OnBackClick", &gManager::OnBackClick);
    b.handler("OnPrizeSceneClick", &gManager::OnPrizeSceneClick);
    b.handler("OnHistoryClick", &gManager::OnHistoryClick);
}

void gManager::start() {
    app_ = core::findGameManager(*this);
    spinDriver_ = object().get<Manager>();
    if (!app_ || !spinDriver_ || !spinDriver_->slot) {
        runtime().log().error("the table needs \"m\" and a Manager beside its gManager");
        setEnabled(false);
        return;
    }
    if (platform::Object* o = runtime().find("BetObjects/AutoButton"))
        autoButton_ = o->get<platform::Button>();
    // The PRIZE plate's look follows its label; it is the plate the label sits on.
    if (platform::Object* plate = prizePlate->object().parent())
        pendingPlate_ = plate->get<PendingPlate>();
    const bool resumed = slot().getState() != SlotState::BET;
    // The labels are written 0.2 s after the start; a bonus reopened now may pay before that,
    // so its table writes them at once: the count-up after the bonus then starts from the
    // credit the bonus has not yet added to, and ends on the engine's credit.
    if (resumed)
        UpdateTexts();
    else
        startSequence(Begin());
    app_->HideBanner();
    UpdateSenaText(false);
    ShowStartingIcons();
    // The layout's leaves and jackpot labels are those of a fresh game; a player back with
    // fewer lines or a higher bet must see that bet from the first frame.
    UpdateLeafs();
    // A bonus left unfinished when the player last left the table would block every spin:
    // open its screen now, as the presentation would have.
    if (resumed) {
        fastForward = pace();
        startSequence(hi(true));
    }
}

Slot& gManager::slot() const {
    return *spinDriver_->slot;
}

int32_t gManager::pace() const {
    return quickSpin && quickSpin->on() ? 2 : 1;
}

platform::Image* gManager::cellImage(int cell) const {
    platform::Object* o = ImageParent->child(std::to_string(cell));
    return o ? o->get<platform::Image>() : nullptr;
}

const platform::Picture& gManager::symbolPicture(int cell, int symbol, bool large) const {
    static const platform::Picture none;
    const int row = cell / SlotDefs::kColumns;
    const auto& sprites = row == 0   ? (large ? UpperSpritesLarge : UpperSprites)
                          : row == 1 ? (large ? MidSpritesLarge : MidSprites)
                                     : (large ? DownSpritesLarge : DownSprites);
    return symbol >= 0 && std::size_t(symbol) < sprites.size() ? sprites[std::size_t(symbol)]
                                                               : none;
}

void gManager::setLineImages(uint32_t mask) {
    for (int k = 0; k < SlotDefs::kLines; ++k)
        if (platform::Object* line = LineParent->child(std::to_string(k)))
            line->setActive((mask >> k) & 1u);
}

// The winning lines and the sena ball a spin lights are known as it is played, over a second
// before they show: they are made ready meanwhile, not in the frame they light up in (a line
// is as large as the reels, some 8 ms to rasterise).
void gManager::prepareWhatTheSpinShows() {
    Slot& s = slot();
    const uint32_t won = s.getLinePrizeMask() & SlotDefs::playedLinesMask(s.getLines());
    for (int k = 0; k < SlotDefs::kLines; ++k) {
        platform::Object* line = (won >> k) & 1u ? LineParent->child(std::to_string(k)) : nullptr;
        if (auto* image = line ? line->get<platform::Image>() : nullptr)
            runtime().preparePictures({image->picture}, *line);
    }
    const uint32_t ball = s.getLastSenaNumber();
    platform::Object* first = senaBall->object().child(std::size_t(0));
    if (ball != 0 && ball <= SenaBall_Images.size() && first)
        runtime().preparePictures({SenaBall_Images[ball - 1]}, *first);
}

void gManager::setBackReels(bool active) {
    for (const auto& reel : BackReels)
        if (reel) reel->setActive(active);
}

void gManager::setBetControls(bool enabled) {
    LinechangeButton->interactable = enabled;
    BetChangeButton->interactable = enabled;
}

// While saves fail no spin can be taken: SPIN and AUTO show it and take no press, except a
// press that hurries a presentation already running.
void gManager::tick(float) {
    const bool usable = !app_->savesFailing() || fastForward != 0;
    SpinButton->interactable = usable;
    if (autoButton_) autoButton_->interactable = usable;
}

// ---------------------------------------------------------------- texts

void gManager::UpdateTexts() {
    Slot& s = slot();
    showCredit(s.getCredit());
    setNumber(*BetLinesText, s.getLines());
    setNumber(*BetMultiplier, s.getBet());
    setNumber(*BetAmountText, s.getBetPrice());
    setNumber(*BetText, s.getBet());
    setText(*jack1, jackpotText(s.getJackpot1()));
    setText(*jack2, jackpotText(s.getJackpot2()));
    showPending(0);
    setNumber(*paidText, paidAmount);
}

void gManager::showCredit(int64_t credit) {
    shownCredit_ = credit;
    setNumber(*CreditPlate, credit);
}

void gManager::showPending(int64_t prize) {
    setNumber(*prizePlate, prize);
    if (pendingPlate_) pendingPlate_->refresh();
}

void gManager::UpdateSenaText(bool use) {
    Slot& s = slot();
    setText(*senaPrize, "200,00");
    setNumber(*senaBall, s.getLastSenaNumber());
    const uint32_t ball = s.getLastSenaNumber();
    if (ball != 0 && use) {
        platform::Object* first = senaBall->object().child(std::size_t(0));
        auto* picture = first ? first->get<platform::Image>() : nullptr;
        if (picture && ball <= SenaBall_Images.size()) picture->picture = SenaBall_Images[ball - 1];
        app_->noteSenaCovered(int32_t(ball));
    }
    // The spin that completes the card has already drawn the next: the completed card stays on
    // the board, every number lit, until the award screen has closed (step 8 then shows the new).
    const bool completed = use && s.getSenaPrize() != 0;
    const SenaNumbers& card = completed ? s.getCompletedSena() : s.getSenaNumbers();
    const uint32_t mask = completed ? 0x3fu : s.getSenaMask();
    std::string text;
    for (int i = 0; i < 6; ++i) {
        const int n = card[std::size_t(i)];
        const bool covered = (mask >> i) & 1u;
        platform::Object* place = senaValues->object().child(std::size_t(i));
        if (auto* image = place ? place->get<platform::Image>() : nullptr) {
            // A saved number outside the board's 1..70 has no picture: leave its place blank.
            const std::size_t index = std::size_t(3 * n - (covered ? 2 : 3));
            const bool drawable = n >= 1 && n <= 70 && index < SenaScoreBoard_Images.size();
            image->picture = drawable ? SenaScoreBoard_Images[index] : SenaScoreBoard_Blank;
        }
        text += fmt::format("{} ", n);
    }
    senaValues->text = text;
}

void gManager::ShowStartingIcons() {
    setBackReels(false);
    for (int cell = 0; cell < SlotDefs::kCells; ++cell) {
        const int symbol = runtime().random().range(0, SlotDefs::kSymbols);
        if (platform::Image* image = cellImage(cell))
            image->picture = symbolPicture(cell, symbol, false);
    }
}

platform::Sequence gManager::Begin() {
    co_await wait(0.2f);
    UpdateTexts();
}

// ---------------------------------------------------------------- the presentation

void gManager::playPrizeSound() {
    const uint32_t prize = slot().getSlotPrize(), bet = slot().getBet();
    if (prize == 0) return;
    app_->playPrizeSound(prize >= 150 * bet ? 2 : prize > 10 * bet ? 1 : 0);
}

void gManager::showOutcome(const SpinOutcome& outcome) {
    characters = outcome.characters;
    winners = outcome.winners;
    bonusValues = outcome.bonusValues;
}

void gManager::openOverlay(bool& awarding, const platform::Template& overlay) {
    awarding = true;
    if (!spinDriver_->openOverlay(overlay)) spinDriver_->EndBonus();
}

void gManager::overlayClosed() {
    awardingBonus = false;
    awardingSena = false;
    awardingJackpot = false;
}

bool gManager::openBonusScreen() {
    const platform::Template* screen = spinDriver_->bonusScreen(slot().getState());
    if (!screen) return false;
    spinDriver_->BetObjects->setActive(false);
    openOverlay(awardingBonus, *screen);
    return true;
}

platform::Sequence gManager::hi(bool resumed) {
    setBetControls(false);
    // What the bonus had already paid when the table was left counts no more.
    const uint32_t bonusPaidBefore = resumed ? slot().getBonusPrize() : 0;
    if (!resumed) {
        co_await reelsStart();
        co_await creditAfterBet();
        co_await reelStops();
        co_await reelsStopped();
        co_await prize();
        co_await lines();
        co_await awards();
    }
    co_await bonusGame();
    // WIN shows the spin's prize with the bonus's, as in one run; a reopened bonus's spin prize
    // and what it had paid before are in the credit already and are not counted into it again.
    const Slot& s = slot();
    const auto win = int32_t(s.getSlotPrize() + s.getBonusPrize());
    co_await payment(win, resumed ? int32_t(s.getSlotPrize() + bonusPaidBefore) : 0);
    presentationEnd();
}

// 1. The reels start.
platform::Sequence gManager::reelsStart() {
    if (bigWin) bigWin->end();
    if (captions_) stopSequence(captions_);
    showCaption("");
    setLineImages(0);
    setBackReels(true);
    playFlash = false;
    WinSpr.clear();
    spNormal.clear();
    spLarge.clear();
    setText(*paidText, "");
    showPending(0);
    app_->PlayStartSpinning();
    co_await wait(0.2f);
}

// 2. The credit with the bet taken and this spin's prizes not yet added.
platform::Sequence gManager::creditAfterBet() {
    const Slot& s = slot();
    showCredit(int64_t(s.getCredit()) - s.getSlotPrize() - s.getSenaPrize() - s.getJackpot1Prize() -
               s.getJackpot2Prize());
    co_await wait(0.2f);
}

// 3. The columns stop one by one; a hurried spin stops the rest at once.
platform::Sequence gManager::reelStops() {
    for (int c = 0; c < SlotDefs::kColumns; ++c) {
        for (int cell = c; cell < SlotDefs::kCells; cell += SlotDefs::kColumns) {
            platform::Image* image = cellImage(cell);
            if (!image) continue;
            image->picture = symbolPicture(cell, characters[cell], false);
            image->setEnabled(true);
            if (winners[cell] != 0) {
                WinSpr.push_back(image);
                spLarge.push_back(symbolPicture(cell, characters[cell], true));
                spNormal.push_back(symbolPicture(cell, characters[cell], false));
            }
        }
        app_->PlayStopSpin();
        if (fastForward != 2) co_await wait(0.15f);
    }
}

// 4. The reels have stopped; the winning cells start flashing.
platform::Sequence gManager::reelsStopped() {
    fastForward = pace();
    hasPrize = slot().getSlotPrize() != 0;
    setBackReels(false);
    playFlash = true;
    if (flashing_) stopSequence(flashing_);
    flashing_ = startSequence(PlayFlashing());
    if (hasPrize) co_await wait(0.1f);
}

// 5. The prize.
platform::Sequence gManager::prize() {
    playPrizeSound();
    runtime().log().info("Playing Paid Animation");
    paidAmount = int32_t(slot().getSlotPrize());
    showPending(paidAmount);
    if (hasPrize && fastForward <= 1) co_await wait(0.1f);
}

// 6. The winning lines and the sena ball.
platform::Sequence gManager::lines() {
    runtime().log().info("Playing Lines");
    UpdateSenaText(true);
    setLineImages(slot().getLinePrizeMask() & SlotDefs::playedLinesMask(slot().getLines()));
    captions_ = startSequence(PlayCaptions());
    if (hasPrize && fastForward <= 1) {
        co_await wait(0.5f);
        if (hasPrize && fastForward <= 1) co_await wait(0.1f);
    }
}

// 7. The sena or jackpot award, on an overlay of its own.
platform::Sequence gManager::awards() {
    const Slot& s = slot();
    runtime().log().info("Playing Bonuses");
    if (s.getSenaPrize() != 0) {
        isBonus = true;
        openOverlay(awardingSena, spinDriver_->senaBonus);
        app_->clearSenaCovered();
    } else if (s.getJackpot1Prize() + s.getJackpot2Prize() != 0) {
        isBonus = true;
        openOverlay(awardingJackpot, spinDriver_->JackpotBonus);
    }
    const auto awardClosed = [this] { return !awardingSena && !awardingJackpot; };
    co_await platform::waitUntil(awardClosed, 0.5f);
}

// 8. The bonus game, on its overlay.
platform::Sequence gManager::bonusGame() {
    UpdateSenaText(false);
    isBonus = openBonusScreen();
    const auto bonusClosed = [this] { return !awardingBonus; };
    co_await platform::waitUntil(bonusClosed, 0.5f);
}

// 9. The payment, and 10. its count-up into the credit: WIN ends on `win`, of which `credited`
// is in the credit label already.
platform::Sequence gManager::payment(int32_t win, int32_t credited) {
    runtime().log().info("Paying Bonus Amount");
    fastForward = pace();
    paidAmount = win;
    const int32_t toPay = win - credited;
    if (toPay < 1) co_return;
    showPending(toPay);
    co_await wait(0.5f);
    // 10. The count-up, celebrated when it is big.
    setNumber(*paidText, credited);
    if (bigWin) {
        bigWin->celebrate(uint32_t(paidAmount), slot().getBetPrice(), paidText);
        if (fastForward == 2) bigWin->hurry();  // quick spin hurries it as a press would
    }
    app_->startCoinSound();
    for (int32_t i = 1; i <= toPay;) {
        if (fastForward < 2) co_await wait(0.01f);
        const int32_t step = countUpStep(toPay - i);
        showCredit(shownCredit_ + step);
        setNumber(*paidText, int64_t(labelNumber(*paidText)) + step);
        showPending(int64_t(labelNumber(*prizePlate)) - step);
        i += step;
    }
    app_->stopCoinSound();
}

// 11. The end: the labels from the engine, the controls back, and the interstitial schedule.
void gManager::presentationEnd() {
    UpdateTexts();
    LinechangeButton->interactable = true;
    BetChangeButton->interactable = true;
    SpinButton->interactable = true;
    fastForward = 0;
    const int32_t n = ad;
    if (n % 40 == 20) app_->RequestInterstitial();
    if (n != 0 && n % 40 == 0) app_->ShowInterstial();
    ad = n + 1;
}

void gManager::showCaption(const std::string& text) {
    if (!winCaption) return;
    winCaption->text = text;
    winCaption->object().setActive(!text.empty());
}

platform::Sequence gManager::PlayCaptions() {
    Slot& s = slot();
    const std::vector<LinePay> pays =
        linePays(s.getSlotIcons(), s.getLines(), s.getBet(), s.getLinePrizeMask());
    const bool portuguese = runtime().device().isPortuguese();
    const auto uncovered = [this] { return !awardingBonus; };
    for (std::size_t i = 0; !pays.empty(); i = (i + 1) % pays.size()) {
        co_await platform::waitUntil(uncovered, 0.1f);
        showCaption(linePayText(pays[i], portuguese));
        co_await wait(1.0f);
    }
    showCaption("");
}

// A bonus's board hides the table: the cells and captions hold still under it (nobody would
// see them change, and each change would cost the window a frame) and go on once it closes.
platform::Sequence gManager::PlayFlashing() {
    const auto uncovered = [this] { return !awardingBonus; };
    while (playFlash && !WinSpr.empty()) {
        co_await platform::waitUntil(uncovered, 0.1f);
        for (std::size_t k = 0; k < WinSpr.size(); ++k)
            WinSpr[k]->picture = spLarge[k];
        co_await wait(0.5f);
        for (std::size_t k = 0; k < WinSpr.size(); ++k)
            WinSpr[k]->picture = spNormal[k];
        co_await wait(0.5f);
    }
    co_await wait(0.1f);
}

// ---------------------------------------------------------------- the controls

void gManager::OnBetClick() {
    UpdateLeafs();
    if (slot().simulator) {
        startSequence(simulator());
        return;
    }
    // A press held long enough to switch quick spin does only that.
    if (quickSpin && quickSpin->takeLongPress()) return;
    if (fastForward != 0) {
        fastForward = 2;
        if (bigWin) bigWin->hurry();
        return;
    }
    // While saves fail no spin is taken: a spin the disk cannot keep is lost at the next start.
    const std::optional<SpinOutcome> outcome =
        app_->savesFailing() ? std::nullopt : spinDriver_->performOneSpin();
    if (!outcome) {
        app_->PlayButtonClick();
        // Say why when it is the credit; the refusal itself is the engine's.
        Slot& s = slot();
        if (noCreditMessage && s.getState() == SlotState::BET && s.getCredit() < s.getBetPrice())
            noCreditMessage->show(s.getCredit(), s.getLines(), s.getBet());
        return;
    }
    showOutcome(*outcome);
    prepareWhatTheSpinShows();
    for (int cell = 0; cell < SlotDefs::kCells; ++cell)
        if (platform::Image* image = cellImage(cell)) image->setEnabled(false);
    startSequence(hi(false));
    fastForward = pace();
}

void gManager::IncreaseBetLines() {
    app_->PlayLineIncreased();
    raiseLines();
}

void gManager::raiseLines() {
    Slot& s = slot();
    s.lineUp();
    setNumber(*BetLinesText, s.getLines());
    setNumber(*BetMultiplier, s.getBet());
    setNumber(*BetAmountText, s.getBetPrice());
    setLineImages(SlotDefs::playedLinesMask(s.getLines()));
    lineDisplay = 2.0f;
    if (!lineDisplayDisableBool) startSequence(DisableLines());
    UpdateLeafs();
}

platform::Sequence gManager::DisableLines() {
    lineDisplayDisableBool = true;
    while (lineDisplay > 0.0f) {
        co_await wait(0.1f);
        lineDisplay -= 0.1f;
    }
    setLineImages(0);
    lineDisplayDisableBool = false;
}

void gManager::IncreaseBetValue() {
    app_->PlayBetIncreased();
    raiseBet();
}

void gManager::raiseBet() {
    Slot& s = slot();
    s.betUp();
    setNumber(*BetAmountText, s.getBetPrice());
    setNumber(*BetMultiplier, s.getBet());
    setNumber(*BetText, s.getBet());
    UpdateLeafs();
}

void gManager::OnMaxBetClick() {
    app_->PlayButtonClick();
    Slot& s = slot();
    // Outside the betting state the engine refuses every raise, so the loops below would never
    // reach their targets: the control ends here and lines and bet stay as they are.
    if (s.getState() != SlotState::BET) return;
    // One press, one sound: the steps' own sounds, all in the same instant, summed to a harsh
    // burst at full scale.
    while (s.getLines() < 25)
        raiseLines();
    while (s.getBet() < 10)
        raiseBet();
}

void gManager::OnBackClick() {
    core::goToScreen(runtime(), app_, core::kMainMenuScreen);
}

void gManager::OnPrizeSceneClick() {
    core::goToScreen(runtime(), app_, core::kPrizeListScreen);
}

void gManager::OnHistoryClick() {
    core::goToScreen(runtime(), app_, core::kHistoryScreen);
}

void gManager::UpdateLeafs() {
    const uint32_t lines = slot().getLines();
    for (uint32_t k = 0; k < uint32_t(SlotDefs::kLines); ++k) {
        platform::Object* leaf = LeafParent->child(std::to_string(k));
        if (auto* image = leaf ? leaf->get<platform::Image>() : nullptr)
            tint(*image, k < lines ? 1.0f : 0.2f);
    }
    const float jackpotOpacity = slot().isJackpotOn() ? 1.0f : 0.4f;
    tint(*jack1, jackpotOpacity);
    tint(*jack2, jackpotOpacity);
}

// ---------------------------------------------------------------- simulation mode

platform::Sequence gManager::simulator() {
    auto& log = runtime().log();
    log.info("SIMULATING START. PLEASE WAIT!");
    bool looping = true;
    const int32_t iterations = 100000;
    int32_t loopCount = 0;
    Slot& s = slot();
    prepareSimulationBet(s);
    log.info(fmt::format("LINES {} BET {}", s.getLines(), s.getBet()));
    while (looping) {
        const PassResult pass = simulationPass(s, uint32_t(iterations));
        if (pass == PassResult::Finished) looping = false;
        if (pass == PassResult::PlayFailed) {
            log.info(fmt::format("Fail to play (no credit?) {}", s.getCredit()));
            looping = false;
        }
        ++loopCount;
        if (loopCount % 500 == 0) co_await wait(0.05f);
    }
    s.printStats();
    log.info("SIMULATING END");
    ++simulationsFinished_;
}

}  // namespace selva::table
