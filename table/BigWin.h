#pragma once
// The celebration of a big win over the table: a banner ("BIG WIN" at 20 times the total bet,
// bigger at 50 and 100 times) with the win rising beside the count-up, and coins. It runs beside
// the presentation, never holding it up; a press that hurries the count-up hurries it too, and
// the next spin ends it.

#include <cstdint>
#include <vector>

#include "platform/Elements.h"

namespace selva::table {

// 0 no celebration, 1 big (20 times the bet price or more), 2 huge (50), 3 mega (100).
int bigWinTier(uint32_t paid, uint32_t betPrice);

class BigWin : public platform::Component {
public:
    platform::ObjectRef banner;  // drawn larger for a bigger win
    platform::Label* title = nullptr;
    platform::Label* amount = nullptr;
    // Coins shown by tier: the first third for a big win, two thirds for huge, all for mega.
    std::vector<platform::ObjectRef> coins;
    float lingerSeconds = 2.0f;  // how long it stays once the count-up has reached the win
    // and how long it shows at the least, a hurried count-up included: a banner gone in a second
    // and a half is missed. The next spin ends it whenever it starts.
    float atLeastSeconds = 4.0f;

    void bind(platform::Binder& b) override;
    // Starts the celebration when `paid` is big enough; `counted` is the label the count-up
    // raises to `paid` (the table's win display).
    void celebrate(uint32_t paid, uint32_t betPrice, const platform::Label* counted);
    void hurry() { hurried_ = true; }
    void end();
    bool celebrating() const { return object().activeSelf(); }

private:
    platform::Sequence run(uint32_t paid, const platform::Label* counted);
    platform::SequenceId running_ = 0;
    bool hurried_ = false;
};

}  // namespace selva::table
