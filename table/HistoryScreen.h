#pragma once
// The game recall: the last games played, newest first, one at a time: its grid with the
// winning cells lit, the lines and bet, what each winning line paid, the jackpot and the sena,
// and a bonus's steps with what it paid. Reached from the table; Back and Escape return to it.

#include <string>
#include <vector>

#include "core/GameHistory.h"
#include "platform/Elements.h"

namespace selva::table {

// The text beside the grid, in the language.
std::string historyDetails(const core::PlayedGame& game, bool portuguese);

class HistoryScreen : public platform::Component {
public:
    platform::ObjectRef Cells;  // children "0" to "14", by cell
    std::vector<platform::Picture> Symbols;
    platform::Label *Heading = nullptr, *Details = nullptr;
    platform::Button *NewerButton = nullptr, *OlderButton = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;

    void OnNewerClick();
    void OnOlderClick();
    void OnBackClick();

    std::size_t shown() const { return shown_; }
    std::size_t count() const { return games_.size(); }

private:
    void show();
    std::vector<core::PlayedGame> games_;
    std::size_t shown_ = 0;  // 0 the newest
};

}  // namespace selva::table
