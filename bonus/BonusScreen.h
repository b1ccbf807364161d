#pragma once
// What every bonus screen shares: it finds the application object and the table, starts its
// music, writes the credit plate once, and closes at the first press after its game is over.
// Glossary: `app_` is the application object (on "m"), `tableHost_` the table it was opened
// over (the Manager on "Manager", seen as a core::TableHost); core/Lookup.h lists them.
//
// "The first press after" is counted in frames: the press whose click ended the game arrives
// in the same frame as the click (a fast click, a script, a slow frame brings both at once),
// so it must not also close the screen.

#include <cstdint>
#include <vector>

#include "core/GameManager.h"
#include "core/TableHost.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"

namespace selva::bonus {

class BonusScreen : public platform::Component {
public:
    platform::Label* BonusText = nullptr;
    platform::Label* PrizeText = nullptr;
    platform::Label* CreditPlate = nullptr;
    // Shown once the game is over: "tap to continue".
    platform::ObjectRef ContinueHint;
    // Optional: "×N" beside BONUS, what each pick's value is multiplied by while the game is on,
    // and the game's sum, shown in the hint's place once it is over ("BONUS WIN 270 × 3 = 810"),
    // so what the screen shows adds up to the plate.
    platform::Label* Multiplier = nullptr;
    platform::Label* Total = nullptr;

protected:
    using Music = void (core::GameManager::*)();

    // What a game paid, and why: `base` times `times` is `prize`.
    struct Sum {
        uint32_t base = 0, times = 1, prize = 0;
    };
    // By default the prize over the bonus multiplier and the bet, which every pick is paid by.
    virtual Sum sum() const;
    // Whether each pick's value is multiplied by the bonus multiplier and the bet (the wheel and
    // the die multiply by what they show instead).
    virtual bool picksMultiplied() const { return true; }
    uint32_t pickMultiplier() const;

    // The plates and the hint, for the screens' own bind().
    void bindFrame(platform::Binder& b);
    // Finds "m" and "Manager"; false (with the screen disabled and the reason logged) when one
    // is missing.
    bool findTable();
    // findTable(), then starts the music and writes the credit plate.
    bool startFrame(Music music);

    Slot& slot() const { return tableHost_->engine(); }
    const BonusBoard& board() const { return tableHost_->bonusBoard(); }
    // BonusText = the engine's bonus prize.
    void UpdateText();
    // The picture of face n (counted from 1) of a wheel or a die; null for a face it lacks.
    static const platform::Picture* face(const std::vector<platform::Picture>& faces, int32_t n);

    // Goes on at once while the game can be saved; otherwise waits until it can, so no pick is
    // made that the disk would not keep.
    platform::Sequence untilPicksOffered();

    // Marks the game over now: sets the screen's flag, shows the hint to continue and, in place
    // of the hint to play, the game's sum (later, with showSum, when `sumNow` is false: the frogs
    // reveal their prize after the game is over).
    void endGame(bool& gameOverFlag, bool sumNow = true);
    void showSum();
    // A press in this frame (the pointer anywhere, or Return or Space, so the keyboard alone
    // can leave) that came after the frame the game ended in.
    bool closingPress(bool gameOverFlag) const;
    // True once, at that press while `closeGuard` is `open`: the guard then turns 5 (closed),
    // so a second press in a later frame does not close the screen again.
    bool closesNow(bool gameOverFlag, int32_t& closeGuard, int32_t open) const;

    core::TableHost* tableHost_ = nullptr;  // the table this screen was opened over
    core::GameManager* app_ = nullptr;      // the application object, on "m"

private:
    uint64_t gameOverFrame_ = 0;
};

}  // namespace selva::bonus
