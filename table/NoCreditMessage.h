#pragma once
// The message the table shows when the spin control is pressed with less credit than the bet
// price: why nothing happens, whether a lower bet or fewer lines would still play, and a way to
// the store. The engine's refusal itself is unchanged; this only explains it.

#include <cstdint>
#include <string>

#include "platform/Elements.h"

namespace selva::table {

// "This spin costs 250 and your credit is 40." and what would still play, in the language.
std::string noCreditAdvice(uint32_t credit, uint32_t lines, uint32_t bet, bool portuguese);

class NoCreditMessage : public platform::Component {
public:
    platform::Label* message = nullptr;

    void bind(platform::Binder& b) override;
    // Writes the advice and shows the message over the table.
    void show(uint32_t credit, uint32_t lines, uint32_t bet);
    void OnStoreClick();
    void OnCloseClick();
};

}  // namespace selva::table
