#pragma once
// The PRIZE plate's look: it lights up, number and all, only while a prize waits to be counted
// into the credit, and rests dim and empty otherwise. So the spin's win is told in one place at
// a time: PRIZE while it is still to be paid, then WIN (what the spin paid) as the count-up
// moves it into the credit.

#include "platform/Elements.h"

namespace selva::table {

class PendingPlate : public platform::Component {
public:
    platform::Label* amount = nullptr;  // the table's prize label, shown only when it is not 0
    float restingOpacity = 0.35f;       // the plate's opacity while nothing waits

    void bind(platform::Binder& b) override;
    void start() override { refresh(); }
    void tick(float) override { refresh(); }
    // Follows the label now: the table calls it as it writes the label, so the frame drawn after
    // a count's last step already rests dim.
    void refresh();
    bool lit() const { return lit_; }

private:
    bool lit_ = false;
};

}  // namespace selva::table
