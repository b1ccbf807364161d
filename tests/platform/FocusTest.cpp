// Keyboard focus: arrow keys and Tab move it between a screen's buttons in reading order,
// Return and Space press it, a button bound to a key keeps that key, and it is drawn.
#include <gtest/gtest.h>

#include "platform/Elements.h"
#include "platform/Log.h"
#include "platform/Pictures.h"
#include "platform/Runtime.h"

namespace selva::platform {
namespace {

// The buttons are created as C, B, A, so a focus that followed creation order instead of position
// would fail these tests. A larger y is higher on the screen.
class FocusTest : public ::testing::Test {
protected:
    FocusTest() {
        rt.log().setEcho(false);
        rt.pictures().add("focus_ring",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
        // Two rows: A B on top, C below; D is disabled and never takes the focus.
        button("C", 0, -2);
        button("B", 3, 2);
        button("A", -3, 2);
        button("D", 0, -4).get<Button>()->interactable = false;
        frame();
    }
    Object& button(const std::string& name, float x, float y, Object* parent = nullptr) {
        Object& o = rt.createObject(name, parent);
        o.size = {2, 1};
        o.setPosition({x, y});
        Button& b = o.add<Button>();
        // The name is captured by value because the callback outlives the parameter it comes from.
        b.onClick.push_back([this, name] { pressed.push_back(name); });
        return o;
    }
    // After this, frameChanged tells whether the picture just presented differs from the one
    // before it.
    void frame() {
        rt.advance(0.02f);
        rt.present();
    }
    void press(const std::string& key) {
        rt.handleEvent({InputKind::KeyDown, 0, 0, key});
        frame();
    }
    std::string focused() {
        Object* o = rt.focused();
        return o ? o->name() : "none";
    }
    Runtime rt;
    std::vector<std::string> pressed;
};

// The arrows follow the same single sequence A, B, C as Tab and do not look for a neighbour in
// their direction: Right goes from B to C in the row below. Down from C wraps to A, and Left from
// A wraps back to C.
TEST_F(FocusTest, MovesInReadingOrderAndWraps) {
    EXPECT_EQ(focused(), "none") << "no focus is shown until the keyboard is used";
    const std::pair<const char*, const char*> steps[] = {
        {"Tab", "A"},  {"Tab", "B"}, {"Right", "C"},     {"Down", "A"},
        {"Left", "C"}, {"Up", "B"},  {"Shift+Tab", "A"},
    };
    for (const auto& [key, expected] : steps) {
        press(key);
        EXPECT_EQ(focused(), expected) << "after " << key;
    }
    EXPECT_TRUE(pressed.empty());
}

TEST_F(FocusTest, ReturnAndSpacePressTheFocusedButtonOnly) {
    press("Return");
    EXPECT_TRUE(pressed.empty()) << "nothing is focused yet";
    press("Tab");
    press("Return");
    press("Right");
    press("Space");
    EXPECT_EQ(pressed, (std::vector<std::string>{"A", "B"}));
}

// The new button sits in a row below A and B, so the first Tab still reaches A. Space then goes to
// Spin alone, while Return, which no button has claimed, presses A.
TEST_F(FocusTest, AButtonBoundToAKeyKeepsIt) {
    button("Spin", 0, 0).get<Button>()->key = "Space";
    frame();
    press("Tab");
    ASSERT_EQ(focused(), "A");
    press("Space");
    EXPECT_EQ(pressed, (std::vector<std::string>{"Spin"}));
    press("Return");
    EXPECT_EQ(pressed, (std::vector<std::string>{"Spin", "A"}));
}

TEST_F(FocusTest, UnderAModalOverlayOnlyItsButtonsTakeTheFocus) {
    // The focus is on A before the overlay opens, so the next Tab also has to leave a button that
    // is now covered.
    press("Tab");
    Object& overlay = rt.createObject("Overlay");
    overlay.setLayer(10);
    overlay.add<Modal>();
    overlay.add<Button>();  // swallows clicks; not a place for the focus
    button("Close", 0, 0, &overlay);
    frame();
    // Close is the only candidate, so each further Tab wraps round to it.
    for (int i = 0; i < 3; ++i) {
        press("Tab");
        EXPECT_EQ(focused(), "Close");
    }
    press("Return");
    EXPECT_EQ(pressed, (std::vector<std::string>{"Close"}));
}

TEST_F(FocusTest, IsFramedOnScreenUntilThePointerIsUsed) {
    // The number of draw commands without a focus is taken first, to show later that the frame is
    // gone completely.
    const std::size_t plain = rt.buildFrame().commands.size();
    press("Tab");
    EXPECT_TRUE(rt.frameChanged()) << "showing the focus changes the picture";
    // press has already presented the picture with the focus. This second frame alters nothing, so
    // the change is no longer reported.
    frame();
    EXPECT_FALSE(rt.frameChanged());
    // Using the pointer drops the focus, which changes the picture once more.
    rt.handleEvent({InputKind::PointerDown, 1, 1, {}});
    rt.handleEvent({InputKind::PointerUp, 1, 1, {}});
    frame();
    EXPECT_EQ(focused(), "none");
    EXPECT_TRUE(rt.frameChanged());
    EXPECT_EQ(rt.buildFrame().commands.size(), plain);
    press("Tab");
    EXPECT_EQ(focused(), "A") << "the focus starts again from the first button";
}

}  // namespace
}  // namespace selva::platform
