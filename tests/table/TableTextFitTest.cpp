// Every text of the table, its caption, the big win banner and the out-of-credit message fits
// inside its plate, button or panel, in both languages at both screen sizes.
#include <gtest/gtest.h>

#include "table/BigWin.h"
#include "table/NoCreditMessage.h"
#include "table/WinCaptions.h"
#include "tests/support/TextFit.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

class TableTextFit : public TableFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(TableTextFit, EveryTextFitsItsPlate) {
    selva::test::Fonts fonts;
    ASSERT_NE(fonts.get(16, false), nullptr) << "no DejaVu Sans: install fonts-dejavu-core";
    rt.device().overrideLanguage(GetParam());
    enterTableWithScriptedEngine();
    selva::test::expectTextsFit(rt, fonts, std::string("idle ") + GetParam());

    // Four-digit prizes on every column line, named by the caption while the lines show.
    queueSpin(grid("01234 01234 01234"));
    data(slot).bet = 10;
    const double t0 = press("SpinButton");
    advanceTo(t0 + 2.0);
    ASSERT_TRUE(table().winCaption->object().activeSelf());
    table().winCaption->text = linePayText({24, 500}, std::string(GetParam()) == "pt");
    selva::test::expectTextsFit(rt, fonts, std::string("caption ") + GetParam());
    runUntilIdle();

    for (uint32_t paid : {5000u, 12500u, 250000u}) {  // big, huge and mega at bet price 250
        table().bigWin->celebrate(paid, 250, nullptr);
        frames(1);
        table().bigWin->amount->text = std::to_string(paid);
        selva::test::expectTextsFit(rt, fonts, "big win " + table().bigWin->title->text);
        table().bigWin->end();
    }

    table().noCreditMessage->show(240, 25, 10);
    frames(1);
    selva::test::expectTextsFit(rt, fonts, std::string("no credit ") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, TableTextFit, ::testing::Values("en", "pt"),
                         [](const auto& each) { return std::string(each.param); });

}  // namespace
}  // namespace selva::table::test
