/*
 * Pages through a fixed set of bilingual texts, either as an overlay on the table or as a screen
 * of its own. start() decides whether the overlay appears at all; after that page_ is the only
 * state, and the next and previous handlers change it and call show() to redraw everything from
 * it. Closing switches the overlay's object off, while the separate screen moves on to the prize
 * list. tick() matters to the overlay alone.
 */
#include "shell/HowToPlay.h"

#include "core/GameManager.h"
#include "core/Lookup.h"
#include "core/Screens.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Preferences.h"
#include "platform/Runtime.h"

namespace selva::shell {

// Built on the first call and kept for the whole run, so references to it stay valid. text()
// splits at the first bar, so each string needs its bar between the languages and none inside the
// English half.
const std::array<HowToPage, 3>& howToPages() {
    static const std::array<HowToPage, 3> pages = {{
        {"HOW A SPIN PAYS|COMO UM GIRO PAGA",
         "Choose the lines (1 to 25) and the bet per line (1 to 10):\n"
         "a spin costs lines × bet, and SPIN plays it.\n"
         "Every played line showing a combination of the prize list\n"
         "pays its prize times the bet; from 21 lines on, the five\n"
         "columns pay too. The winning lines light up and add up.|"
         "Escolha as linhas (1 a 25) e a aposta por linha (1 a 10):\n"
         "um giro custa linhas × aposta, e GIRAR o joga.\n"
         "Cada linha jogada com uma combinação da lista de prêmios\n"
         "paga o seu prêmio vezes a aposta; a partir de 21 linhas,\n"
         "as cinco colunas pagam também. As linhas premiadas\n"
         "acendem e somam-se."},
        {"THE JACKPOTS|OS JACKPOTS",
         "The two jackpots grow with every spin. Five pyramids in a\n"
         "row on a line win JACKPOT 1, four win JACKPOT 2, but only\n"
         "with all 25 lines played at a bet of 2 or more.\n"
         "While they cannot be won their plates are dimmed:\n"
         "MAX BET plays 25 lines at the highest bet.|"
         "Os dois jackpots crescem a cada giro. Cinco pirâmides\n"
         "seguidas numa linha dão o JACKPOT 1, quatro o JACKPOT 2,\n"
         "mas só com as 25 linhas jogadas e aposta 2 ou mais.\n"
         "Enquanto não podem ser ganhos, as placas ficam apagadas:\n"
         "APOSTA MÁX joga 25 linhas com a maior aposta."},
        {"THE SENA|A SENA",
         "Your sena card shows six numbers at the top of the table.\n"
         "Every spin on all 25 lines draws one ball from 1 to 90;\n"
         "a ball that matches a number of the card covers it.\n"
         "Cover all six to win 20000 credits, and a new card begins.\n"
         "With fewer lines no ball is drawn.|"
         "A sua cartela da sena mostra seis números no alto da mesa.\n"
         "Cada giro com as 25 linhas sorteia uma bola de 1 a 90;\n"
         "uma bola igual a um número da cartela o cobre.\n"
         "Cubra os seis para ganhar 20000 créditos, e começa uma\n"
         "nova cartela. Com menos linhas nenhuma bola é sorteada."},
    }};
    return pages;
}

// show() writes to the four labels untested, so they are required. Picture and PreviousButton are
// plain fields and are tested before each use.
void HowToPlay::bind(platform::Binder& b) {
    b.required("Title", Title);
    b.required("Body", Body);
    b.required("PageNumber", PageNumber);
    b.required("NextText", NextText);
    b.field("Picture", Picture);
    b.field("Pictures", Pictures);
    b.field("PreviousButton", PreviousButton);
    b.field("overlay", overlay);
    b.handler("OnNextClick", &HowToPlay::OnNextClick);
    b.handler("OnPreviousClick", &HowToPlay::OnPreviousClick);
    b.handler("OnCloseClick", &HowToPlay::OnCloseClick);
}

void HowToPlay::start() {
    if (overlay) {
        // An overlay already seen goes away before show() runs, so its labels are not filled.
        if (runtime().preferences().howToPlaySeen) {
            object().setActive(false);
            return;
        }
        // Shown once: a player who puts it away half read is not shown it again.
        platform::Preferences p = runtime().preferences();
        // The change is made on a copy of the whole set, so the other preferences keep their
        // values.
        p.howToPlaySeen = true;
        runtime().changePreferences(p);
    }
    page_ = 0;
    show();
}

void HowToPlay::tick(float) {
    if (!overlay) return;
    // A press anywhere else, or a key, is the player going on to play: the table takes it.
    const platform::Input& input = runtime().input();
    bool away = input.anyKeyPressed() || input.confirmPressed();
    if (input.pointerPressed()) {
        const platform::Vec2 at = input.pointerPosition();
        // Presses inside the overlay's own rectangle are left to its buttons; only one outside it
        // counts as going away.
        away = away || !runtime().designRect(object()).contains(at.x, at.y);
    }
    // This way out plays no click of its own, unlike OnCloseClick().
    if (away) object().setActive(false);
}

// For "PLAY|JOGAR" the bar is at 4: Portuguese takes everything from 5, "JOGAR", and any other
// language the first four characters, "PLAY". A text without a bar is the same in both.
std::string HowToPlay::text(const char* bilingual) const {
    std::string both = bilingual;
    const auto bar = both.find('|');
    if (bar == std::string::npos) return both;
    return runtime().device().isPortuguese() ? both.substr(bar + 1) : both.substr(0, bar);
}

// Indexes the pages with page_ unchecked; the handlers keep it from 0 to 2.
void HowToPlay::show() {
    const HowToPage& p = howToPages()[page_];
    Title->text = text(p.title);
    Body->text = text(p.body);
    PageNumber->text = std::to_string(page_ + 1) + " / " + std::to_string(howToPages().size());
    // With three pages, page_ 2 is the last, and there the next button's caption tells how the
    // help will close.
    const bool last = page_ + 1 == howToPages().size();
    NextText->text = last ? text(overlay ? "PLAY|JOGAR" : "DONE|PRONTO") : text("NEXT ▶|PRÓXIMA ▶");
    if (PreviousButton) PreviousButton->interactable = page_ > 0;
    // With fewer pictures than pages, the later pages keep the picture shown before.
    if (Picture && page_ < Pictures.size()) Picture->picture = Pictures[page_];
}

void HowToPlay::OnNextClick() {
    // On the last page the next button closes instead, which also keeps page_ within the array.
    if (page_ + 1 >= howToPages().size()) {
        OnCloseClick();
        return;
    }
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    ++page_;
    show();
}

void HowToPlay::OnPreviousClick() {
    // page_ is unsigned, so stepping back from 0 would wrap to a huge index. The greyed button is
    // no substitute for this test, because PreviousButton may be absent.
    if (page_ == 0) return;
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    --page_;
    show();
}

void HowToPlay::OnCloseClick() {
    // The overlay stays on the same screen, so it plays the click itself and only hides; the other
    // case hands the manager to goToScreen().
    if (overlay) {
        if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
        object().setActive(false);
        return;
    }
    core::goToScreen(runtime(), core::findGameManager(*this), core::kPrizeListScreen);
}

}  // namespace selva::shell
