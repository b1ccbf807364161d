// The captions of the winning lines: each line's pay comes from the engine's own evaluation,
// and together they make the spin's table prize.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/GridEvaluator.h"
#include "table/WinCaptions.h"
#include "tests/engine/EngineFixture.h"

namespace selva::table::test {
namespace {

using selva::test::grid;

TEST(WinCaptions, LinePaysAddUpToTheSpinsTablePrize) {
    const char* grids[] = {"01237 20112 02112", "51210 03391 30002", "33384 30133 22220",
                           "22220 26120 03007", "44428 04142 44542", "12022 43000 62000",
                           "01234 01234 01234"};
    for (const char* rows : grids) {
        for (uint32_t bet : {1u, 3u}) {
            const SlotGrid g = grid(rows);
            const GridOutcome outcome = evaluateGrid(g, GridRules{25, uint16_t(bet), true});
            const auto pays = linePays(g, 25, bet, outcome.linePrizeMask);
            const uint32_t sum =
                std::accumulate(pays.begin(), pays.end(), 0u,
                                [](uint32_t s, const LinePay& p) { return s + p.credits; });
            EXPECT_EQ(sum, outcome.tablePrize * bet) << rows << " at bet " << bet;
            for (const LinePay& p : pays)
                EXPECT_TRUE((outcome.linePrizeMask >> p.line) & 1u) << rows;
        }
    }
}

TEST(WinCaptions, ColumnsAndLinesAreCountedFromOneInBothLanguages) {
    // The column line of the middle column alone pays 10 a bet.
    const SlotGrid g = grid("12022 43000 62000");
    const GridOutcome outcome = evaluateGrid(g, GridRules{25, 4, true});
    const auto pays = linePays(g, 25, 4, outcome.linePrizeMask);
    ASSERT_EQ(pays, (std::vector<LinePay>{{22, 40}}));
    EXPECT_EQ(linePayText(pays[0], false), "COLUMN 3 PAYS 40");
    EXPECT_EQ(linePayText(pays[0], true), "COLUNA 3 PAGA 40");
    EXPECT_EQ(linePayText({2, 25}, false), "LINE 3 PAYS 25");
    EXPECT_EQ(linePayText({2, 25}, true), "LINHA 3 PAGA 25");
    // Lines beyond those played never pay, whatever the mask says.
    EXPECT_TRUE(linePays(g, 20, 4, outcome.linePrizeMask).empty());
}

}  // namespace
}  // namespace selva::table::test
