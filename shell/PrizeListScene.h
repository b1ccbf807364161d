#pragma once
// The prize list: every symbol's line and column prizes and the rules of the jackpots, the
// bonus games, the dice and the sena, all written from the engine's tables when the screen
// starts. Any tap goes back to the table.

#include <vector>

#include "platform/Elements.h"

namespace selva::shell {

class PrizeListScene : public platform::Component {
public:
    // Ten cards, one per symbol, each with the children "Icon" (Image) and "Lines": line
    // slots "0", "1", ... whose Label is the caption and whose child "Value" the prize.
    std::vector<platform::ObjectRef> cards;
    // Rule rows, each with "Icon" and "Text": suns, frogs, jaguar, wheel, jackpot, dice, sena.
    std::vector<platform::ObjectRef> rules;

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;
    // The how-to pages (a press on their control or H); that press does not also close the list.
    void OnHowToPlayClick();

private:
    bool howToAsked_ = false;
    void fillCard(platform::Object& card, int symbol, bool portuguese);
    void fillRule(platform::Object& row, const std::string& picture, const std::string& text);
    void setText(platform::Object& parent, const char* child, const std::string& text);
    void setText(platform::Object* o, const std::string& text);
};

// The rule lines below the cards, in the order of PrizeListScene::rules.
std::vector<std::string> prizeRuleTexts(bool portuguese);

}  // namespace selva::shell
