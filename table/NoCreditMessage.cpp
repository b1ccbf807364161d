/*
 * Builds the text that explains a refused spin and puts it on the screen. The table calls show
 * with the credit, lines and bet of that spin; it writes the advice into the label and then
 * activates its own object. From there one of the two click handlers takes over: closing
 * deactivates the object, while the store button loads another screen.
 */
#include "table/NoCreditMessage.h"

#include <fmt/format.h>

#include "core/Lookup.h"
#include "core/Screens.h"
#include "platform/Device.h"
#include "platform/Runtime.h"

namespace selva::table {

std::string noCreditAdvice(uint32_t credit, uint32_t lines, uint32_t bet, bool portuguese) {
    const uint32_t price = lines * bet;
    std::string text =
        portuguese ? fmt::format("Este giro custa {} e o seu crédito é {}.\n", price, credit)
                   : fmt::format("This spin costs {} and your credit is {}.\n", price, credit);
    if (credit == 0) {
        text += portuguese ? "A loja tem créditos grátis para você."
                           : "The store has free credits for you.";
    } else if (credit >= lines) {
        // Whole division gives the highest bet the credit covers on all the lines, and it is at
        // least 1 because credit >= lines here. With credit 60, 25 lines and bet 10 the price is
        // 250 and the advice is a bet of 2. It relies on lines being at least 1.
        const uint32_t lowerBet = credit / lines;
        text += portuguese
                    ? fmt::format("Com aposta {} as suas {} linhas ainda jogam.", lowerBet, lines)
                    : fmt::format("A bet of {} on your {} lines still plays.", lowerBet, lines);
    } else if (credit == 1) {
        text +=
            portuguese ? "1 linha com aposta 1 ainda joga." : "1 line at a bet of 1 still plays.";
    } else {
        // Here the credit is above 1 but below the line count, and a line at bet 1 costs one
        // credit, so credit 7 on 25 lines advises 7 lines.
        text += portuguese ? fmt::format("{} linhas com aposta 1 ainda jogam.", credit)
                           : fmt::format("{} lines at a bet of 1 still play.", credit);
    }
    return text;
}

void NoCreditMessage::bind(platform::Binder& b) {
    b.field("message", message);
    b.handler("OnStoreClick", &NoCreditMessage::OnStoreClick);
    b.handler("OnCloseClick", &NoCreditMessage::OnCloseClick);
}

void NoCreditMessage::show(uint32_t credit, uint32_t lines, uint32_t bet) {
    // Without a label the object still opens, just with no advice written.
    if (message)
        message->text = noCreditAdvice(credit, lines, bet, runtime().device().isPortuguese());
    object().setActive(true);
}

void NoCreditMessage::OnStoreClick() {
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    runtime().loadScreen(core::kStoreScreen);
}

void NoCreditMessage::OnCloseClick() {
    if (core::GameManager* app = core::findGameManager(*this)) app->PlayButtonClick();
    object().setActive(false);
}

}  // namespace selva::table
