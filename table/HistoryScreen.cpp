/*
 * Lets the player page through the recorded games, one at a time. start reads the list from the
 * settings once, the two paging handlers move shown_ within it, and show redraws everything from
 * the game at that index: heading, details, symbols and button states. The text comes from
 * historyDetails, a free function that works from the record alone, so it needs no screen and no
 * engine.
 */
#include "table/HistoryScreen.h"

#include <fmt/format.h>

#include "core/GameManager.h"
#include "core/Lookup.h"
#include "core/Screens.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "table/WinCaptions.h"

namespace selva::table {

namespace {
const char* bonusName(int32_t state, bool pt) {
    switch (state) {
        case 1:
            return pt ? "SÓIS" : "SUNS";
        case 2:
            return pt ? "SAPOS" : "FROGS";
        case 3:
            return pt ? "SAPOS 2ª FASE" : "FROGS STAGE 2";
        case 4:
            return pt ? "CORRIDA DA ONÇA" : "JAGUAR RUN";
        case 5:
            return pt ? "ROLETA" : "ROULETTE";
        case 6:
            return pt ? "DADOS" : "DICE";
        default:
            return "?";
    }
}
}  // namespace

std::string historyDetails(const core::PlayedGame& g, bool pt) {
    std::string text =
        pt ? fmt::format("{} linhas × aposta {} = {}\n", g.lines, g.bet, g.lines * g.bet)
           : fmt::format("{} lines × bet {} = {}\n", g.lines, g.bet, g.lines * g.bet);
    // The record numbers its cells row by row, while SlotGrid is indexed by column and then row.
    // With 5 columns, cell 7 goes to grid[2][1].
    SlotGrid grid{};
    for (int cell = 0; cell < SlotDefs::kCells; ++cell)
        grid[cell % SlotDefs::kColumns][cell / SlotDefs::kColumns] =
            static_cast<std::uint8_t>(g.grid[cell]);
    // The record keeps no amount per line; what each line paid is worked out again from the grid,
    // lines, bet and line mask.
    const std::vector<LinePay> pays = linePays(grid, g.lines, g.bet, g.lineMask);
    for (const LinePay& pay : pays)
        text += linePayText(pay, pt) + "\n";
    // Both must be empty: a game with a prize but no line pay doesn't get this text.
    if (pays.empty() && g.prize == 0) text += pt ? "Sem prêmio nas linhas\n" : "No line prize\n";
    if (g.jackpot1 != 0) text += fmt::format("JACKPOT 1: {}\n", g.jackpot1);
    if (g.jackpot2 != 0) text += fmt::format("JACKPOT 2: {}\n", g.jackpot2);
    if (g.senaBall != 0) {
        text += pt ? fmt::format("Bola da sena: {}", g.senaBall)
                   : fmt::format("Sena ball: {}", g.senaBall);
        text += g.sena != 0 ? fmt::format(" · SENA {}\n", g.sena) : "\n";
    }
    if (g.bonus != 0) {
        text += fmt::format("BONUS: {}", bonusName(g.bonus, pt));
        // Each step stores the bonus total so far, not its own gain, so the gain is the difference
        // from the step before. Totals of 100, 250 and 250 read "+100, +150, +0". After the loop
        // this holds the final total, or 0 if there were no steps.
        uint32_t before = 0;
        std::string steps;
        int32_t stage = g.bonus;
        std::size_t k = 0;
        for (const core::PlayedGame::Step& s : g.steps) {
            // Four to a line: twelve picks of four digits still fit beside the grid.
            if (k > 0) steps += k % 4 == 0 ? ",\n    " : ", ";
            ++k;
            // The values are unsigned; the min makes a total lower than the one before show +0
            // instead of wrapping to a huge number.
            steps += fmt::format("+{}", s.prize - std::min(before, s.prize));
            before = s.prize;
            // A step with state 0 leaves the stage alone, so the last bonus stage reached is still
            // known after the bonus ends.
            if (s.state != 0) stage = s.state;
        }
        // The arrow appears only if the bonus moved to another stage: one that starts at 2 and
        // reaches 3 reads "FROGS → FROGS STAGE 2".
        text +=
            stage != g.bonus && stage != 0 ? fmt::format(" → {}\n", bonusName(stage, pt)) : "\n";
        if (!steps.empty()) text += (pt ? "  Jogadas: " : "  Picks: ") + steps + "\n";
        if (g.lastState() != 0)
            text += pt ? "  Ainda por jogar\n" : "  Still to be played\n";
        else
            text += pt ? fmt::format("  Bônus pagou {}\n", before)
                       : fmt::format("  Bonus paid {}\n", before);
    }
    text += pt ? fmt::format("Crédito depois: {}", g.credit)
               : fmt::format("Credit after: {}", g.credit);
    return text;
}

void HistoryScreen::bind(platform::Binder& b) {
    b.required("Cells", Cells);
    b.required("Symbols", Symbols);
    b.required("Heading", Heading);
    b.required("Details", Details);
    b.field("NewerButton", NewerButton);
    b.field("OlderButton", OlderButton);
    b.handler("OnNewerClick", &HistoryScreen::OnNewerClick);
    b.handler("OnOlderClick", &HistoryScreen::OnOlderClick);
    b.handler("OnBackClick", &HistoryScreen::OnBackClick);
}

// shown_ must be a valid index before show() runs, or the list empty, which show() handles by
// itself.
void HistoryScreen::start() {
    games_ = core::playedGames(runtime().settings());
    shown_ = 0;
    show();
}

void HistoryScreen::OnNewerClick() {
    // shown_ is unsigned, so going below 0 would wrap. Returning here also keeps the click sound
    // for presses that change the game.
    if (shown_ == 0) return;
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    --shown_;
    show();
}

void HistoryScreen::OnOlderClick() {
    // Written as an addition because size() - 1 would wrap on an empty list.
    if (shown_ + 1 >= games_.size()) return;
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    ++shown_;
    show();
}

void HistoryScreen::OnBackClick() {
    core::goToScreen(runtime(), core::findGameManager(*this), core::kTableScreen);
}

void HistoryScreen::show() {
    const bool pt = runtime().device().isPortuguese();
    if (NewerButton) NewerButton->interactable = shown_ > 0;
    if (OlderButton) OlderButton->interactable = shown_ + 1 < games_.size();
    if (games_.empty()) {
        Heading->text = pt ? "Nenhum jogo ainda" : "No games yet";
        Details->text =
            pt ? "Os últimos 100 jogos aparecem aqui." : "The last 100 games show here.";
        Cells->setActive(false);
        // Must leave before games_[shown_] is read, since index 0 doesn't exist in an empty list.
        return;
    }
    const core::PlayedGame& g = games_[shown_];
    Heading->text =
        pt ? fmt::format("Jogo {} · {} de {}, o mais novo primeiro", g.game, shown_ + 1,
                         games_.size())
           : fmt::format("Game {} · {} of {}, newest first", g.game, shown_ + 1, games_.size());
    Details->text = historyDetails(g, pt);
    Cells->setActive(true);
    // Without a winning cell the whole grid stays at full brightness; otherwise the cells outside
    // the mask fade to 0.3.
    const bool won = g.cellMask != 0;
    for (int cell = 0; cell < SlotDefs::kCells; ++cell) {
        platform::Object* o = Cells->child(std::to_string(cell));
        auto* image = o ? o->get<platform::Image>() : nullptr;
        if (!image) continue;
        const int32_t symbol = g.grid[cell];
        // A symbol number outside the picture list clears the cell, so the picture of the game
        // shown before doesn't stay in it.
        image->picture = symbol >= 0 && std::size_t(symbol) < Symbols.size()
                             ? Symbols[std::size_t(symbol)]
                             : platform::Picture{};
        const bool lit = !won || ((g.cellMask >> cell) & 1u);
        image->tint = {1, 1, 1, lit ? 1.0f : 0.3f};
    }
}

}  // namespace selva::table
