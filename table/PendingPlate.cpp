/*
 * Lights or dims a plate by reading its label's own text, so no separate prize value has to be
 * kept in step.
 */
#include "table/PendingPlate.h"

namespace selva::table {

void PendingPlate::bind(platform::Binder& b) {
    b.required("amount", amount);
    b.field("restingOpacity", restingOpacity);
}

void PendingPlate::refresh() {
    // Text is compared, not a number: both an empty label and "0" count as nothing waiting.
    lit_ = !amount->text.empty() && amount->text != "0";
    amount->setEnabled(lit_);
    if (auto* plate = object().get<platform::Image>())
        plate->setOpacity(lit_ ? 1.0f : restingOpacity);
}

}  // namespace selva::table
