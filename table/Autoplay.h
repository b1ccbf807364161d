#pragma once
// Autoplay: the table presses its own spin control for a number of spins the player chose (10,
// 25, 50 or 100), each spin played, traced and saved exactly as a pressed one. It stops on any
// press, on a bonus or an award (or waits for it to be played and goes on, if the player chose
// that), on a single win above a chosen amount, when the credit falls below a chosen amount,
// when a spin is refused and when saves fail. The spin control counts the spins left.

#include <array>
#include <cstdint>
#include <string>

#include "platform/Elements.h"

namespace selva::table {

class gManager;

// Why autoplay stopped, for the log and the tests.
enum class AutoplayStop { None, Finished, Press, Bonus, BigWin, LowCredit, Refused, SavesFailing };
const char* autoplayStopName(AutoplayStop stop);

struct AutoplayChoice {
    int32_t spins = 0;
    uint32_t winAbove = 0;     // 0: no limit
    uint32_t creditBelow = 0;  // 0: no limit
    bool resumeAfterBonus = false;
};

// The choices the panel cycles through; the first is "no limit".
inline constexpr std::array<uint32_t, 5> kAutoplayWinLimits{0, 250, 1000, 5000, 20000};
inline constexpr std::array<uint32_t, 5> kAutoplayCreditLimits{0, 500, 2000, 5000, 10000};

// What autoplay decides before a spin: None to play it, otherwise why it stops.
AutoplayStop autoplayBeforeSpin(const AutoplayChoice& choice, int32_t remaining, bool savesFailing,
                                uint32_t credit);
// What it decides when a spin's presentation has ended: None to go on.
AutoplayStop autoplayAfterSpin(const AutoplayChoice& choice, bool hadBonusOrAward, uint32_t win);

class Autoplay : public platform::Component {
public:
    platform::ObjectRef panel;               // the choices, over the table
    platform::Label* spinCaption = nullptr;  // the spin control's caption: the spins left
    platform::Label *winValue = nullptr, *creditValue = nullptr, *bonusValue = nullptr,
                    *quickValue = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;

    void OnAutoClick();
    void OnCloseClick();
    void OnWinLimitClick();
    void OnCreditLimitClick();
    void OnBonusClick();
    void OnQuickClick();
    void OnCount10() { begin(10); }
    void OnCount25() { begin(25); }
    void OnCount50() { begin(50); }
    void OnCount100() { begin(100); }

    // Starts `spins` spins with the panel's choices.
    void begin(int32_t spins);
    void stop(AutoplayStop why);

    bool running() const { return running_; }
    int32_t remaining() const { return remaining_; }
    AutoplayStop lastStop() const { return lastStop_; }
    const AutoplayChoice& choice() const { return choice_; }

private:
    gManager* table() const;
    bool overlayOpen(const gManager& table) const;
    void showChoices();
    void showRemaining();
    std::string text(const char* english, const char* portuguese) const;

    AutoplayChoice choice_;
    std::size_t winIndex_ = 0, creditIndex_ = 0;
    bool running_ = false;
    int32_t remaining_ = 0;
    bool spinning_ = false;       // a spin it started is being presented
    bool sawOverlay_ = false;     // that spin opened a bonus or an award
    bool overlayBefore_ = false;  // an overlay was open in the last frame
    bool ignoreInput_ = false;    // the press that started it is still this frame's
    std::string caption_;         // the spin control's own caption, given back at the end
    AutoplayStop lastStop_ = AutoplayStop::None;
};

}  // namespace selva::table
