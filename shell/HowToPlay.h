#pragma once
// How to play, in three short pages: how a spin pays, what the jackpots need (25 lines and a
// bet of 2 or more) and what the sena needs (25 lines). Shown once over the reels when the table
// first opens (the controls stay free: a press elsewhere puts it away and plays on), and again
// as a screen of its own from the prize list, to which it then returns.

#include <array>
#include <string>

#include "platform/Elements.h"

namespace selva::shell {

struct HowToPage {
    const char* title;  // "English|Português", as the scene files write texts
    const char* body;
};
// The pages, in order.
const std::array<HowToPage, 3>& howToPages();

class HowToPlay : public platform::Component {
public:
    platform::Label *Title = nullptr, *Body = nullptr, *PageNumber = nullptr, *NextText = nullptr;
    platform::Image* Picture = nullptr;
    std::vector<platform::Picture> Pictures;  // one a page
    platform::Button* PreviousButton = nullptr;
    bool overlay = false;  // over the table, for the first game; else a screen of its own

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;

    void OnNextClick();
    void OnPreviousClick();
    void OnCloseClick();

    std::size_t page() const { return page_; }

private:
    void show();
    std::string text(const char* bilingual) const;
    std::size_t page_ = 0;
};

}  // namespace selva::shell
