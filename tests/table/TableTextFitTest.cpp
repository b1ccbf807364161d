// Every text of the table, its caption, the big win banner and the out-of-credit message fits
// inside its plate, button or panel, in both languages at both screen sizes.
#include <gtest/gtest.h>

#include "platform/Device.h"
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

// The jackpot and sena plates write an amount with a comma before its last two digits, which a
// player reads as a hundredth of what they pay: each plate carries its "×100", drawn inside it and
// clear of its caption and number.
TEST_P(TableTextFit, TheJackpotAndSenaPlatesShowTheirScale) {
    selva::test::Fonts fonts;
    ASSERT_NE(fonts.get(16, false), nullptr) << "no DejaVu Sans: install fonts-dejavu-core";
    rt.device().overrideLanguage(GetParam());
    enterTableWithScriptedEngine();
    const struct {
        platform::Label* number;
        std::string shown;
    } plates[] = {{table().jack1, jackpotText(slot.getJackpot1())},
                  {table().jack2, jackpotText(slot.getJackpot2())},
                  {table().senaPrize, "200,00"}};
    for (const auto& p : plates) {
        EXPECT_EQ(p.number->text, p.shown);
        const platform::Object* plate = p.number->object().parent();
        ASSERT_NE(plate, nullptr);
        const platform::Label* scale = nullptr;
        for (std::size_t i = 0; i < plate->childCount(); ++i)
            if (auto* l = plate->child(i)->get<platform::Label>(); l && l->text == "×100")
                scale = l;
        ASSERT_NE(scale, nullptr) << plate->name() << " does not say its scale";
        EXPECT_TRUE(scale->object().activeInHierarchy() && scale->enabled()) << plate->name();
        for (float size : {1.0f, 1.6f}) {
            const platform::RectF drawn =
                selva::test::drawnText(fonts, *scale, rt.designRect(scale->object()), size);
            EXPECT_TRUE(selva::test::inside(drawn, rt.designRect(*plate))) << plate->name();
            EXPECT_FALSE(selva::test::overlap(
                drawn,
                selva::test::drawnText(fonts, *p.number, rt.designRect(p.number->object()), size)))
                << plate->name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TableTextFit, ::testing::Values("en", "pt"),
                         [](const auto& each) { return std::string(each.param); });

}  // namespace
}  // namespace selva::table::test
