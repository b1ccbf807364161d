/*
 * Writes the cards and rule rows once in start(), then waits in tick() for the press that leaves
 * the screen. Numbers and combinations come from the engine's constants and lookups, so a changed
 * prize shows up here without editing the texts. Rule texts, their pictures and the layout's rows
 * are matched by index alone, so the three orders must be kept in step. Once the how-to pages have
 * been asked for, howToAsked_ makes tick() ignore further input.
 */
#include "shell/PrizeListScene.h"

#include "core/Lookup.h"
#include "core/Screens.h"
#include "engine/Slot.h"
#include "engine/SlotDefs.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "shell/PrizePictures.h"
#include "shell/PrizeTable.h"
#include "shell/Translate.h"

namespace selva::shell {

namespace {

// The rules the engine applies outside its tables.
constexpr int kJackpotLines = SlotDefs::kJackpotLines;
constexpr int kJackpotMinBet = SlotDefs::kJackpotMinBet;
constexpr int kDiceSymbol = SlotDefs::kDiceSymbol;
constexpr int kDiceMinSymbols = SlotDefs::kDiceMinSymbols;
constexpr int kDicePrizeTimesBet = SlotDefs::kDicePrizeTimesBet;
constexpr int kSenaLines = SlotDefs::kSenaLines;
constexpr int kSenaBalls = SlotDefs::kSenaBalls;

// Both prizeRuleTexts() and start() walk this array, so its order sets the first four rule rows
// and their pictures together.
constexpr SlotState kBonusRules[] = {SlotState::BONUS1, SlotState::BONUS2, SlotState::BONUS4,
                                     SlotState::BONUS5};

// The symbol whose combinations start a bonus game.
int symbolOfBonus(SlotState bonus) {
    // The kind is tested before the bonus, so a symbol that starts no bonus cannot match by what
    // its bonus field happens to hold. The lowest matching symbol wins.
    for (int symbol = 0; symbol < SlotDefs::kSymbols; ++symbol) {
        const Outcome o = columnOutcome(symbol);
        if (o.kind == Outcome::Kind::Bonus && o.bonus == bonus) return symbol;
    }
    // Without a match the first symbol stands in, so callers always get a usable symbol number.
    return 0;
}

std::string str(int v) {
    return std::to_string(v);
}

}  // namespace

// Gives seven texts: the four bonuses, then jackpots, dice and sena. Both languages are put
// together around a bar and translatedText() picks one, so no inserted value may contain a bar.
std::vector<std::string> prizeRuleTexts(bool portuguese) {
    std::vector<std::string> texts;
    for (SlotState bonus : kBonusRules)
        texts.push_back(bonusRuleText(bonus, portuguese));
    const std::string j1 = str(jackpotSymbolCount(1)), j2 = str(jackpotSymbolCount(2));
    const std::string lines = str(kJackpotLines), bet = str(kJackpotMinBet);
    // The plates show an amount with a comma before its last two digits, so "×100" stands
    // beside them; the list says what that means, with the first jackpot's starting pot.
    const uint32_t pot = SlotDefs::JACKPOT1_MIN / 100;
    // The amount is split into hundreds and a two-digit rest: a pot of 1205 reads "12,05 ×100".
    // Without the added zero it would read "12,5".
    const std::string plate =
        str(int(pot / 100)) + "," + (pot % 100 < 10 ? "0" : "") + str(int(pot % 100)) + " ×100";
    texts.push_back(translatedText("JACKPOT 1: " + j1 + " in a row, JACKPOT 2: " + j2 + " (" +
                                       lines + " lines, bet " + bet + "+);\non the plate, " +
                                       plate + " pays " + str(int(pot)) + "|JACKPOT 1: " + j1 +
                                       " seguidos, 2: " + j2 + " (" + lines + " linhas, aposta " +
                                       bet + "+);\nna placa, " + plate + " paga " + str(int(pot)),
                                   portuguese));
    const std::string dice = str(kDiceMinSymbols), times = str(kDicePrizeTimesBet);
    texts.push_back(translatedText(
        "DICE: " + dice + " or more anywhere on the reels when the\nprizes before the bet reach " +
            times + " x bet|DADOS: " + dice +
            " ou mais em qualquer lugar quando os\nprêmios antes da aposta chegam a " + times +
            " x aposta",
        portuguese));
    const std::string sena = str(int(Slot::kSenaValue)), balls = str(kSenaBalls),
                      senaLines = str(kSenaLines);
    // The same split as for the jackpot plate: a value of 20000 would read "200,00 ×100".
    const std::string senaPlate = str(int(Slot::kSenaValue / 100)) + "," +
                                  (Slot::kSenaValue % 100 < 10 ? "0" : "") +
                                  str(int(Slot::kSenaValue % 100)) + " ×100";
    texts.push_back(translatedText(
        "SENA: on " + senaLines + " lines every spin draws a ball 1-" + balls +
            ";\ncover all six to win " + sena + " (plate: " + senaPlate + ")|SENA: com " +
            senaLines + " linhas cada giro sorteia uma bola 1-" + balls +
            ";\ncomplete os seis e ganhe " + sena + " (placa: " + senaPlate + ")",
        portuguese));
    return texts;
}

void PrizeListScene::bind(platform::Binder& b) {
    b.field("cards", cards);
    b.field("rules", rules);
    b.handler("OnHowToPlayClick", &PrizeListScene::OnHowToPlayClick);
}

void PrizeListScene::start() {
    const bool pt = runtime().device().isPortuguese();
    // A card's place in the list is its symbol number. Surplus cards are left as the layout made
    // them, and empty references are skipped.
    for (std::size_t i = 0; i < cards.size() && i < std::size_t(SlotDefs::kSymbols); ++i)
        if (platform::Object* card = cards[i].get()) fillCard(*card, int(i), pt);

    const std::vector<std::string> texts = prizeRuleTexts(pt);
    // Must end up as long as the texts, since the loop below checks the index against rules and
    // texts but not against this list. Four bonus pictures and three more make the seven; a new
    // rule needs an entry in both.
    std::vector<std::string> pictures;
    for (SlotState bonus : kBonusRules)
        pictures.push_back(prizeSymbolName(symbolOfBonus(bonus)));
    pictures.push_back(prizeSymbolName(jackpotSymbol()));
    pictures.push_back(prizeSymbolName(kDiceSymbol));
    pictures.push_back("prize_ball");
    for (std::size_t i = 0; i < rules.size() && i < texts.size(); ++i)
        if (platform::Object* row = rules[i].get()) fillRule(*row, pictures[i], texts[i]);
}

void PrizeListScene::fillCard(platform::Object& card, int symbol, bool portuguese) {
    if (platform::Object* icon = card.child("Icon"))
        if (auto* image = icon->get<platform::Image>()) image->picture = {prizeSymbolName(symbol)};
    platform::Object* slots = card.child("Lines");
    const std::vector<CardLine> lines = cardLines(symbol);
    // The room is checked before any line is written, so a card that is too small keeps its layout
    // texts rather than showing only part of its prizes. A card without "Lines" ends here too,
    // with the same message.
    if (!slots || slots->childCount() < lines.size()) {
        runtime().log().error("prize list: card \"" + card.name() + "\" has room for fewer than " +
                              std::to_string(lines.size()) + " lines");
        return;
    }
    // Runs over the slots, not the lines, to blank the ones left over: with five slots and three
    // lines, slots 3 and 4 get empty texts in place of whatever the layout held.
    for (std::size_t i = 0; i < slots->childCount(); ++i) {
        platform::Object* slot = slots->child(i);
        const bool used = i < lines.size();
        setText(slot, used ? translatedText(lines[i].caption, portuguese) : "");
        setText(slot->child("Value"), used ? translatedText(lines[i].value, portuguese) : "");
    }
}

// A missing icon is passed over in silence, while a missing "Text" label is logged by setText().
void PrizeListScene::fillRule(platform::Object& row, const std::string& picture,
                              const std::string& text) {
    if (platform::Object* icon = row.child("Icon"))
        if (auto* image = icon->get<platform::Image>()) image->picture = {picture};
    setText(row, "Text", text);
}

// Looks the child up by name first, so that the log can say which label is missing and where; the
// overload below does the writing.
void PrizeListScene::setText(platform::Object& parent, const char* child, const std::string& text) {
    platform::Object* o = parent.child(child);
    if (!o) {
        runtime().log().error("prize list: \"" + parent.name() + "\" has no label \"" + child +
                              "\"");
        return;
    }
    setText(o, text);
}

// Accepts null, so fillCard() can pass the result of child("Value") straight in. A missing object
// and one without a label are both logged, and the rest of the card is still filled.
void PrizeListScene::setText(platform::Object* o, const std::string& text) {
    auto* label = o ? o->get<platform::Label>() : nullptr;
    if (!label) {
        runtime().log().error("prize list: a card line has no label");
        return;
    }
    label->text = text;
}

// A press anywhere goes back to the table, on the frame it began only.
void PrizeListScene::tick(float) {
    // Any tap closes the list, and Return or Space as a press from the keyboard; Escape too, as
    // "back" does on every screen.
    const platform::Input& input = runtime().input();
    // Should another tick come before the screen changes, a further press must not also load the
    // table.
    if (howToAsked_) return;
    // The how-to control is pressed by the pointer or H; it takes no keyboard focus, so Return
    // and Space keep closing the list as every tap does.
    bool howTo = input.keyPressed("H");
    // A control that is missing or hidden claims no press, so a tap at its place closes the list
    // like any other.
    if (input.pointerPressed()) {
        platform::Object* control = runtime().find("HowToPlayButton");
        if (control && control->activeInHierarchy()) {
            const platform::Vec2 at = input.pointerPosition();
            howTo = howTo || runtime().designRect(*control).contains(at.x, at.y);
        }
    }
    // Handled before the closing test, because the press on the control is also a pointer press
    // and would otherwise lead to the table.
    if (howTo) {
        OnHowToPlayClick();
        return;
    }
    if (input.pointerPressed() || input.confirmPressed() || input.keyPressed("Escape"))
        runtime().loadScreen(core::kTableScreen);
}

void PrizeListScene::OnHowToPlayClick() {
    // Set before the change of screen and not cleared here, so after a call from the bound handler
    // tick() stays quiet as well.
    howToAsked_ = true;
    core::goToScreen(runtime(), core::findGameManager(*this), core::kHowToPlayScreen);
}

}  // namespace selva::shell
