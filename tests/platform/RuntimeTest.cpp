// The object tree, screens, templates, input and drawing, on the test scenes.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "TestSupport.h"
#include "platform/HeadlessBackend.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Pictures.h"

namespace selva::platform::test {
namespace {

class RuntimeTest : public RuntimeFixture {
protected:
    void SetUp() override {
        rt.setRenderBackend(&backend);
        auto error = rt.openScreen("Start");
        ASSERT_FALSE(error) << error->message();
        board = rt.find("Board")->get<Probe>();
    }
    void clickAt(const std::string& path) {
        Object* o = rt.find(path);
        ASSERT_NE(o, nullptr) << path;
        const RectF r = rt.designRect(*o);
        backend.click(r.x + r.w / 2, r.y + r.h / 2);
        rt.advance(1.0f / 60);
    }
    template <class T>
    std::vector<T> commandsOf(const Frame& frame) const {
        std::vector<T> out;
        for (const auto& c : frame.commands)
            if (auto* t = std::get_if<T>(&c)) out.push_back(*t);
        return out;
    }

    HeadlessBackend backend;
    Probe* board = nullptr;
};

TEST_F(RuntimeTest, ComponentsStartInFileOrderAndBindTheirFields) {
    EXPECT_EQ(journalWith("start"), (std::vector<std::string>{"start m", "start board"}));
    EXPECT_EQ(rt.screenName(), "Start");
    EXPECT_EQ(board->count, 3);
    EXPECT_FLOAT_EQ(board->speed, 1.5f);
    EXPECT_TRUE(board->flag);
    EXPECT_EQ(board->picture.name, "leaf");
    EXPECT_EQ(board->pictures, (std::vector<Picture>{{"leaf"}, {"sun"}}));
    EXPECT_EQ(board->clip.name, "beep");
    EXPECT_EQ(board->target.get(), rt.find("Panel/2"));
    EXPECT_EQ(board->label, rt.find("Title")->get<Label>());
    EXPECT_TRUE(board->bonus.valid());
    EXPECT_NEAR(board->color.r, 1.0f, 1e-6);
    EXPECT_NEAR(board->color.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(board->color.a, 128 / 255.0f, 1e-6);
}

TEST_F(RuntimeTest, LookupsByNameIndexAndPath) {
    Object* panel = rt.find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->childCount(), 5u);
    EXPECT_EQ(panel->child("2"), panel->child(2));
    EXPECT_EQ(panel->child(3)->name(), "Hidden");
    // A number is a name like any other; "[n]" is the n-th child.
    EXPECT_EQ(panel->findPath("3"), nullptr);
    EXPECT_EQ(panel->findPath("[3]"), panel->child(3));
    EXPECT_EQ(panel->findPath("[2]"), panel->child(2));
    EXPECT_EQ(panel->child(9), nullptr);
    EXPECT_EQ(panel->child("Nope"), nullptr);
    EXPECT_EQ(rt.find("Panel/Spin"), panel->child(4));
    // Global find sees active objects only; children by name see inactive ones too.
    EXPECT_EQ(rt.find("Hidden"), nullptr);
    EXPECT_EQ(rt.find("Panel/1"), nullptr);
    EXPECT_NE(panel->child("1"), nullptr);
    panel->setActive(false);
    EXPECT_EQ(rt.find("Panel"), nullptr);
    EXPECT_EQ(rt.find("Spin"), nullptr);
}

TEST_F(RuntimeTest, AReportedLookupSaysWhoLookedForWhatAndWhereItBroke) {
    Component& asking = *rt.find("Board")->get<Probe>();
    struct Case {
        const char* path;
        const char* logged;
    };
    for (const Case c :
         {Case{"Nowhere", "Probe on \"Board\" looked for \"Nowhere\": no live object \"Nowhere\""},
          Case{"Panel/Nope", "looked for \"Panel/Nope\": \"Panel\" has no child \"Nope\""},
          Case{"Panel/[7]", "\"Panel\" has no child [7] (it has 5)"},
          Case{"Panel/Hidden", "\"Hidden\" is not active"}}) {
        rt.log().clearCaptured();
        EXPECT_EQ(rt.findOrReport(c.path, asking), nullptr) << c.path;
        ASSERT_EQ(rt.log().captured().size(), 1u) << c.path;
        EXPECT_EQ(rt.log().captured()[0].level, Log::Level::Error);
        EXPECT_NE(rt.log().captured()[0].text.find(c.logged), std::string::npos)
            << rt.log().captured()[0].text;
    }
    rt.log().clearCaptured();
    EXPECT_EQ(rt.findOrReport("Panel/[4]", asking), rt.find("Panel/Spin"));
    EXPECT_TRUE(rt.log().captured().empty());
}

TEST_F(RuntimeTest, RectsInDesignPixelsBecomeWorldUnits) {
    Object* title = rt.find("Title");
    EXPECT_NEAR(title->size.x, 200 / 45.0f, 1e-5);
    EXPECT_NEAR(title->position().x, 0.0f, 1e-5);
    EXPECT_NEAR(title->position().y, (225 - 30) / 45.0f, 1e-5);
    const RectF r = rt.designRect(*title);
    EXPECT_NEAR(r.x, 300, 1e-3);
    EXPECT_NEAR(r.y, 10, 1e-3);
    EXPECT_NEAR(r.w, 200, 1e-3);
    EXPECT_NEAR(r.h, 40, 1e-3);
    // A child keeps its place on the design when its parent moves with it.
    Object* cell = rt.find("Panel/2");
    const Vec2 before = cell->position();
    rt.find("Panel")->localPosition.x += 1.0f;
    EXPECT_NEAR(cell->position().x, before.x + 1.0f, 1e-5);
}

TEST_F(RuntimeTest, InactiveObjectsAreNotDrawnTickedOrHit) {
    Object* hidden = rt.find("Panel")->child("Hidden");
    Object& sleeper = rt.createObject("Sleeper", hidden);
    sleeper.add<Probe>().tag = "sleeper";
    rt.advance(1.0f / 60);
    rt.present();
    EXPECT_EQ(journalWith("tick sleeper").size(), 0u);
    EXPECT_EQ(journalWith("start sleeper").size(), 0u);
    const auto pictures = commandsOf<DrawPicture>(backend.lastFrame());
    EXPECT_EQ(pictures.size(), 1u);  // only Panel/2; Hidden is not drawn

    const RectF r = rt.designRect(*hidden);
    backend.click(r.x + r.w / 2, r.y + r.h / 2);
    rt.advance(1.0f / 60);
    EXPECT_EQ(journalWith("First").size(), 0u);

    hidden->setActive(true);
    rt.advance(1.0f / 60);
    rt.present();
    EXPECT_EQ(commandsOf<DrawPicture>(backend.lastFrame()).size(), 2u);
    EXPECT_EQ(journalWith("start sleeper").size(), 1u);  // it starts once it is active
    EXPECT_EQ(journalWith("tick sleeper").size(), 1u);
}

TEST_F(RuntimeTest, ClickRunsHandlersInBoundOrderAndSetsTheClickedElement) {
    clickAt("Panel/2");
    EXPECT_EQ(journalWith("First").size() + journalWith("Second").size(), 2u);
    std::vector<std::string> clicks;
    for (const auto& l : journal)
        if (l.rfind("First", 0) == 0 || l.rfind("Second", 0) == 0) clicks.push_back(l);
    EXPECT_EQ(clicks, (std::vector<std::string>{"First board", "Second board"}));
    EXPECT_EQ(rt.currentSelected(), rt.find("Panel/2"));
    EXPECT_TRUE(rt.input().pointerPressed());
    rt.advance(1.0f / 60);
    EXPECT_FALSE(rt.input().pointerPressed());  // only in the frame it went down
}

TEST_F(RuntimeTest, ADisabledOrCoveredButtonIsNotClicked) {
    rt.find("Panel/2")->get<Button>()->interactable = false;
    clickAt("Panel/2");
    EXPECT_TRUE(journalWith("First").empty());
    EXPECT_EQ(rt.currentSelected(), nullptr);
    rt.present();
    const auto pictures = commandsOf<DrawPicture>(backend.lastFrame());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_LT(pictures[0].tint.a, 0.75f);  // drawn greyed

    // A press that starts on one button and ends elsewhere clicks nothing.
    rt.find("Panel/2")->get<Button>()->interactable = true;
    const RectF a = rt.designRect(*rt.find("Panel/2"));
    backend.inject({InputKind::PointerDown, a.x + 5, a.y + 5, {}});
    backend.inject({InputKind::PointerUp, a.x + 5, a.y - 50, {}});
    rt.advance(1.0f / 60);
    EXPECT_TRUE(journalWith("First").empty());
}

TEST_F(RuntimeTest, AKeyPressesTheButtonBoundToIt) {
    backend.key("Space");
    rt.advance(1.0f / 60);
    EXPECT_EQ(journalWith("Second"), (std::vector<std::string>{"Second board"}));
    EXPECT_TRUE(rt.input().keyPressed("Space"));
    EXPECT_EQ(rt.currentSelected(), rt.find("Panel/Spin"));
    backend.key("Return");
    rt.advance(1.0f / 60);
    EXPECT_EQ(journalWith("Second").size(), 1u);
}

TEST_F(RuntimeTest, SwitchingScreensKeepsKeptObjectsAndStartsTheNewScreenInFileOrder) {
    Object* m = rt.find("m");
    const ObjectRef boardRef = rt.find("Board")->ref();
    journal.clear();
    rt.loadScreen("Next");
    EXPECT_NE(rt.find("Board"), nullptr);  // not before the frame ends
    rt.advance(1.0f / 60);
    EXPECT_EQ(rt.screenName(), "Next");
    EXPECT_FALSE(boardRef);
    EXPECT_EQ(rt.find("Board"), nullptr);
    EXPECT_EQ(rt.find("m"), m);
    EXPECT_EQ(journalWith("start"),
              (std::vector<std::string>{"start first", "start second", "start third"}));
    EXPECT_EQ(journalWith("start m").size(), 0u);  // a kept object does not start again
    EXPECT_EQ(rt.objectCount(), 4u);
}

TEST_F(RuntimeTest, AScreenThatFailsToLoadLeavesTheCurrentScreen) {
    rt.loadScreen("MissingPicture");
    rt.advance(1.0f / 60);
    EXPECT_EQ(rt.screenName(), "Start");
    EXPECT_NE(rt.find("Board"), nullptr);
    ASSERT_TRUE(rt.lastLoadError());
    EXPECT_EQ(rt.log().captured().back().level, Log::Level::Error);
    EXPECT_NE(rt.log().captured().back().text.find("no picture \"nothing\""), std::string::npos);
}

TEST_F(RuntimeTest, TemplatesInstantiateWithTheirOwnNamesAndAreDestroyedAtTheEndOfTheFrame) {
    Object* a = rt.instantiate(board->bonus);
    Object* b = rt.instantiate(board->bonus);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Each instance's names resolve inside the instance first.
    EXPECT_EQ(a->get<Probe>()->target.get(), a->child("Inner"));
    EXPECT_EQ(b->get<Probe>()->target.get(), b->child("Inner"));
    EXPECT_TRUE(journalWith("start bonus").empty());
    rt.advance(1.0f / 60);
    EXPECT_EQ(journalWith("start bonus").size(), 2u);

    const ObjectRef ref = a->ref();
    a->destroy();
    EXPECT_TRUE(ref);                // still there until the frame ends
    EXPECT_EQ(rt.find("Bonus"), b);  // but no longer found
    rt.advance(1.0f / 60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(rt.find("Bonus"), b);
}

TEST_F(RuntimeTest, AComponentHandleIsEmptyFromTheMomentItsObjectIsDestroyed) {
    Object* bonus = rt.instantiate(board->bonus);
    Probe& inside = *bonus->get<Probe>();
    const ComponentRef<Probe> handle(inside);
    EXPECT_EQ(handle.get(), &inside);
    EXPECT_EQ(handle->tag, "bonus");
    bonus->destroy();
    EXPECT_FALSE(handle);  // at once, though the object is only removed at the end of the frame
    rt.advance(1.0f / 60);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(ComponentRef<Probe>());
}

TEST_F(RuntimeTest, AButtonWhoseHandlersComponentIsGoneCallsNothing) {
    Button& button = *rt.find("Panel/2")->get<Button>();
    ASSERT_TRUE(button.click());
    EXPECT_EQ(journalWith("First board").size(), 1u);
    rt.find("Board")->destroy();
    button.click();  // the same frame: Board is being destroyed
    rt.advance(1.0f / 60);
    button.click();  // Board and its Probe are gone
    EXPECT_EQ(journalWith("First board").size(), 1u);
    EXPECT_EQ(journalWith("Second board").size(), 1u);
}

TEST_F(RuntimeTest, TheTreeDumpShowsNamesActiveFlagsPositionsAndComponents) {
    rt.find("Title")->get<Label>()->setEnabled(false);
    rt.find("Panel/0")->destroy();
    const std::string tree = rt.dumpTree();
    for (const char* line :
         {"Main Camera at (0.00, 0.00): Camera\n", "m at (0.00, 0.00): AudioSource, Probe\n",
          "Title at (0.00, 4.33) size (4.44, 0.89): Label (off)\n",
          "Panel at (0.00, 0.56) size (17.78, 4.44)\n",
          "  0 (destroyed) at (-7.78, 1.67) size (2.22, 2.22)\n",
          "  1 (inactive) at (-5.56, 1.67) size (2.22, 2.22)\n",
          "  Spin at (1.11, 1.67) size (2.22, 2.22): Image, Button\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\nin\n" << tree;
    EXPECT_LT(tree.find("Panel at"), tree.find("  0 (destroyed)"));  // children below their parent
}

TEST_F(RuntimeTest, FrameDrawsLayersOnTopAndAnimatorsMoveWhatIsDrawn) {
    Object* bonus = rt.instantiate(board->bonus);
    rt.advance(1.0f / 60);
    Frame frame = rt.buildFrame();
    auto pictures = commandsOf<DrawPicture>(frame);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures.back().picture, "leaf");  // layer 5 after the screen's layer 0
    EXPECT_NEAR(pictures.back().rect.y, 175, 1e-3);
    const auto labels = commandsOf<DrawText>(frame);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "Selva");
    EXPECT_EQ(labels[0].align, TextAlign::Left);
    EXPECT_TRUE(labels[0].bold);

    Animator* animator = bonus->child("Inner")->get<Animator>();
    animator->setBool("go", true);
    for (int i = 0; i < 15; ++i)
        rt.advance(1.0f / 60);  // a quarter of the bob's period
    pictures = commandsOf<DrawPicture>(rt.buildFrame());
    EXPECT_NEAR(pictures.back().rect.y, 175 - 0.5f * 45, 1.0);     // half a unit up
    EXPECT_NEAR(bonus->child("Inner")->position().y, 0.0f, 1e-5);  // logic position untouched
    animator->setEnabled(false);
    pictures = commandsOf<DrawPicture>(rt.buildFrame());
    EXPECT_NEAR(pictures.back().rect.y, 175, 1e-3);
}

// The button "Panel/2" as drawn in the next frame.
struct DrawnButton {
    RectF rect;
    Color tint;
    bool ring = false;
};

class ButtonLooks : public RuntimeTest {
protected:
    DrawnButton drawn() {
        rt.advance(1.0f / 60);
        DrawnButton out;
        for (const auto& p : commandsOf<DrawPicture>(rt.buildFrame())) {
            if (p.picture == "sun") out.rect = p.rect, out.tint = p.tint;
            if (p.picture == "focus_ring") out.ring = true;
        }
        return out;
    }
    RectF button() const { return rt.designRect(*rt.find("Panel/2")); }
};

TEST_F(ButtonLooks, PointerOverGrowsAndWarmsHeldDownShrinksAndDarkens) {
    rt.pictures().add("focus_ring", kSvg);
    const RectF r = button();
    const DrawnButton idle = drawn();
    EXPECT_EQ(idle.rect, r);
    EXPECT_FALSE(idle.ring);

    backend.inject({InputKind::PointerMove, r.x + 10, r.y + 10, {}});
    const DrawnButton hover = drawn();
    EXPECT_GT(hover.rect.w, r.w);
    EXPECT_NEAR(hover.rect.x + hover.rect.w / 2, r.x + r.w / 2, 1e-3);  // grows about its centre
    EXPECT_LT(hover.tint.b, idle.tint.b);

    backend.inject({InputKind::PointerDown, r.x + 10, r.y + 10, {}});
    const DrawnButton pressed = drawn();
    EXPECT_LT(pressed.rect.w, r.w);
    EXPECT_LT(pressed.tint.r, idle.tint.r);
    EXPECT_FLOAT_EQ(pressed.tint.a, idle.tint.a);  // the layout's opacity stays

    // Dragged off while held: no look; released elsewhere: no click, no look.
    backend.inject({InputKind::PointerMove, r.x - 100, r.y - 50, {}});
    EXPECT_EQ(drawn().rect, r);
    backend.inject({InputKind::PointerUp, r.x - 100, r.y - 50, {}});
    EXPECT_EQ(drawn().rect, r);
    EXPECT_TRUE(journalWith("First").empty());
    // The hit rectangle is the layout's, whatever the look.
    EXPECT_EQ(button(), r);
    // A button that does not ask to grow only changes its tint.
    rt.find("Panel/2")->get<Button>()->hoverScale = 1.0f;
    backend.inject({InputKind::PointerMove, r.x + 10, r.y + 10, {}});
    const DrawnButton still = drawn();
    EXPECT_EQ(still.rect, r);
    EXPECT_LT(still.tint.b, idle.tint.b);
}

TEST_F(ButtonLooks, FocusDrawsTheRingAndADisabledButtonHasNoLook) {
    rt.pictures().add("focus_ring", kSvg);
    rt.setFocus(rt.find("Panel/2"));
    DrawnButton focused = drawn();
    EXPECT_TRUE(focused.ring);
    EXPECT_GT(focused.rect.w, button().w);

    rt.find("Panel/2")->get<Button>()->interactable = false;
    focused = drawn();
    EXPECT_FALSE(focused.ring);
    EXPECT_EQ(focused.rect, button());
    rt.setFocus(nullptr);
    EXPECT_EQ(rt.focused(), nullptr);
}

TEST_F(RuntimeTest, AnImagesBordersReachTheBackend) {
    rt.advance(1.0f / 60);
    const auto pictures = commandsOf<DrawPicture>(rt.buildFrame());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].borders, (Borders{3, 2, 3, 2}));
}

// A window object clips what its children draw; what follows it is drawn unclipped again.
TEST_F(RuntimeTest, AMaskClipsItsChildrenOnly) {
    Object& window = rt.createObject("Window");
    window.size = {4, 2};
    window.add<Mask>();
    Object& inside = rt.createObject("Inside", &window);
    inside.size = {1, 1};
    inside.add<Image>().picture = {"leaf"};
    rt.createObject("After").add<Image>().picture = {"sun"};
    rt.find("After")->size = {1, 1};
    rt.advance(1.0f / 60);
    const Frame frame = rt.buildFrame();
    std::vector<std::string> order;
    for (const auto& c : frame.commands) {
        if (auto* clip = std::get_if<DrawClip>(&c)) {
            order.push_back(clip->on ? "clip" : "unclip");
            if (clip->on) {
                EXPECT_EQ(clip->rect, rt.designRect(window));
            }
        } else if (auto* p = std::get_if<DrawPicture>(&c)) {
            order.push_back(p->picture);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"sun", "clip", "leaf", "unclip", "sun"}));
}

TEST_F(RuntimeTest, ASettleDipsOnceWhenSwitchedOnAndComesToRest) {
    Object& cell = rt.createObject("Cell");
    Motion settle;
    settle.kind = Motion::Kind::Settle;
    settle.when = "landed";
    settle.amount = 0.3f;
    settle.period = 0.24f;
    settle.duration = 0.3f;
    Animator& animator = cell.add<Animator>();
    animator.motions = {settle};
    auto after = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            rt.advance(1.0f / 60);
        return animator.pose().offset.y;
    };
    EXPECT_FLOAT_EQ(after(10), 0.0f);  // not switched on
    animator.setBool("landed", true);
    const float dip = after(4);  // a quarter swing in
    EXPECT_LT(dip, -0.15f);
    EXPECT_GT(dip, -0.3f);
    EXPECT_GT(after(6), 0.0f);  // the rebound, smaller than the dip
    EXPECT_LT(animator.pose().offset.y, -dip);
    EXPECT_FLOAT_EQ(after(10), 0.0f);  // at rest, and it stays there
    EXPECT_FLOAT_EQ(after(60), 0.0f);
    animator.setBool("landed", false);
    animator.setBool("landed", true);  // the next landing plays again
    EXPECT_LT(after(4), -0.15f);
}

TEST_F(RuntimeTest, ViewFactsComeFromTheCameraAndTheBackend) {
    EXPECT_FLOAT_EQ(rt.orthographicSize(), 5.0f);
    EXPECT_FLOAT_EQ(rt.pixelsPerUnit(), 45.0f);
    backend.resize(1920, 1080);
    EXPECT_EQ(rt.screenWidth(), 1920);
    EXPECT_EQ(rt.screenHeight(), 1080);
    backend.inject({InputKind::Quit, 0, 0, {}});
    rt.advance(1.0f / 60);
    EXPECT_TRUE(rt.quitRequested());
}

// What a screen has drawn ready as it opens: its images and sprites, inactive ones too, and
// the pictures of sequences that wait for a parameter; not those of a sequence always playing.
TEST_F(RuntimeTest, PreparesThePicturesAnObjectCanShowLater) {
    Object& root = rt.createObject("Overlay");
    Object& hidden = rt.createObject("Hidden", &root);
    hidden.size = {2, 1};
    hidden.setActive(false);
    hidden.add<Image>().picture = {"card"};
    Object& sun = rt.createObject("Sun", &root);
    sun.size = {1, 1};
    sun.add<SpriteRenderer>().sprite = {"sun"};
    Motion later, always;
    later.kind = always.kind = Motion::Kind::Frames;
    later.when = "good";
    later.pictures = {{"sun_good"}, {"sun_glow"}};
    always.pictures = {{"sun_turn"}};
    sun.add<Animator>().motions = {later, always};
    rt.preparePictures(root);
    rt.preparePictures({{"face_1"}}, hidden);
    std::vector<std::string> names;
    for (const DrawPicture& p : backend.prepared()) {
        names.push_back(p.picture);
        const RectF r =
            rt.designRect(p.picture == "sun" || p.picture.rfind("sun_", 0) == 0 ? sun : hidden);
        EXPECT_FLOAT_EQ(p.rect.w, r.w) << p.picture;
        EXPECT_FLOAT_EQ(p.rect.h, r.h) << p.picture;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"card", "sun", "sun_good", "sun_glow", "face_1"}));
}

// An overlay the screen can open is looked through without being made: its pictures are
// prepared over the frames that follow, and the frame loop may sleep again once they are.
TEST_F(RuntimeTest, PreparesAnOverlaysPicturesOverTheNextFramesWithoutOpeningIt) {
    auto step = [&] {
        rt.advance(1.0f / 60);
        rt.present();
    };
    step();  // the screen is drawn and has nothing left to do
    ASSERT_EQ(rt.secondsUntilDue(), std::numeric_limits<double>::infinity());
    const std::size_t objects = rt.objectCount();
    rt.preparePicturesLater(board->bonus);
    EXPECT_TRUE(rt.picturesPending());
    EXPECT_EQ(rt.secondsUntilDue(), 0.0);  // awake until they are drawn
    EXPECT_TRUE(backend.prepared().empty());
    for (int i = 0; i < 10 && rt.picturesPending(); ++i)
        step();
    EXPECT_FALSE(rt.picturesPending());
    EXPECT_EQ(rt.secondsUntilDue(), std::numeric_limits<double>::infinity());
    ASSERT_EQ(backend.prepared().size(), 1u);
    EXPECT_EQ(backend.prepared()[0].picture, "leaf");
    // The copy looked through was never started nor left in the tree.
    EXPECT_EQ(rt.objectCount(), objects);
    EXPECT_TRUE(journalWith("start bonus").empty());
    // Drawn at the size the overlay shows it at when it opens at the origin.
    Object* bonus = rt.instantiate(board->bonus);
    ASSERT_NE(bonus, nullptr);
    const RectF drawn = rt.designRect(*bonus->child("Inner"));
    EXPECT_FLOAT_EQ(backend.prepared()[0].rect.w, drawn.w);
    EXPECT_FLOAT_EQ(backend.prepared()[0].rect.y, drawn.y);
}

// In a window the next screen is built as soon as it is asked for and waits, unseen and not
// started, while the backend prepares what its first frame draws (not what starts hidden);
// the screen before it goes on meanwhile, and the new one opens once all is ready.
TEST_F(RuntimeTest, TheNextScreenOpensOnceWhatItFirstDrawsIsPrepared) {
    rt.setPrepareScreensAhead(true);
    journal.clear();
    rt.loadScreen("Ready");
    rt.advance(1.0f / 60);
    EXPECT_EQ(rt.screenName(), "Start");
    EXPECT_NE(rt.find("Board"), nullptr);
    EXPECT_EQ(rt.find("Sign"), nullptr) << "built, but not in the tree yet";
    EXPECT_TRUE(journalWith("start").empty());
    EXPECT_EQ(rt.secondsUntilDue(), 0.0);  // awake while it waits
    for (int i = 0; i < 10 && rt.screenName() != "Ready"; ++i)
        rt.advance(1.0f / 60);
    ASSERT_EQ(rt.screenName(), "Ready");
    EXPECT_EQ(journalWith("start"), (std::vector<std::string>{"start ready"}));
    std::vector<std::string> pictures, texts;
    for (const DrawPicture& p : backend.prepared())
        pictures.push_back(p.picture);
    for (const DrawText& t : backend.preparedTexts())
        texts.push_back(t.text);
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), "leaf"), pictures.end());
    EXPECT_EQ(std::find(pictures.begin(), pictures.end(), "sun"), pictures.end())
        << "the sun starts hidden";
    EXPECT_EQ(texts, (std::vector<std::string>{"Welcome"}));
    // Prepared at the size its first frame draws it.
    const auto drawn = commandsOf<DrawPicture>(rt.buildFrame());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().rect, backend.prepared().front().rect);
}

// A backend that is slow to prepare holds the old screen back for three quarters of a
// second at most; and without preparing ahead a screen opens at the end of the frame that
// asked for it.
TEST_F(RuntimeTest, TheNextScreenWaitsForItsPicturesOnlySoLong) {
    rt.setPrepareScreensAhead(true);
    backend.preparePicturesLater(
        std::vector<DrawPicture>(500, DrawPicture{"leaf", {0, 0, 10, 10}, {}, 0.0f}));
    rt.loadScreen("Ready");
    const double askedAt = rt.time();
    while (rt.screenName() != "Ready" && rt.time() < 5)
        rt.advance(1.0f / 60);
    EXPECT_GE(rt.time() - askedAt, 0.75 - 1e-6);
    EXPECT_LT(rt.time() - askedAt, 0.75 + 2.5 / 60);

    rt.setPrepareScreensAhead(false);
    rt.loadScreen("Next");
    rt.advance(1.0f / 60);
    EXPECT_EQ(rt.screenName(), "Next");
}

// In a window what a screen asks to have ready as it starts is rasterised off the frame loop
// (the frame it opens in would wait for it), and an overlay that opens shows its first frame
// once what it draws is ready, a quarter of a second at most, the frame loop awake meanwhile.
// Off, both happen at once, as headless runs need.
TEST_F(RuntimeTest, InAWindowAFirstFrameWaitsForWhatItDrawsSoLongOnly) {
    Object& overlay = rt.createObject("Overlay");
    overlay.size = {2, 1};
    overlay.add<Image>().picture = {"card"};
    overlay.add<Label>().text = "Welcome";
    auto step = [&] {
        rt.advance(1.0f / 60);
        rt.present();
    };
    rt.preparePictures(overlay);
    EXPECT_EQ(backend.prepared().size(), 1u) << "off: at once";
    rt.presentWhenPrepared();
    const int shown = backend.presentedCount();
    step();
    EXPECT_EQ(backend.presentedCount(), shown + 1) << "off: shown at once";

    rt.setPrepareScreensAhead(true);
    rt.preparePictures(overlay);
    EXPECT_EQ(backend.prepared().size(), 1u) << "asked of the frame loop";
    EXPECT_TRUE(rt.picturesPending());
    rt.presentWhenPrepared();
    EXPECT_EQ(rt.secondsUntilDue(), 0.0);
    step();
    EXPECT_EQ(backend.presentedCount(), shown + 1) << "shown before it was ready";
    for (int i = 0; i < 10 && backend.presentedCount() == shown + 1; ++i)
        step();
    ASSERT_EQ(backend.presentedCount(), shown + 2);
    EXPECT_EQ(rt.firstFramesShown(), 1u);
    ASSERT_FALSE(backend.preparedTexts().empty());
    EXPECT_EQ(backend.preparedTexts().back().text, "Welcome");
    EXPECT_GE(backend.prepared().size(), 2u);

    // A backend that cannot keep up: the frame is shown after a quarter of a second anyway.
    backend.preparePicturesLater(
        std::vector<DrawPicture>(500, DrawPicture{"leaf", {0, 0, 10, 10}, {}, 0.0f}));
    rt.presentWhenPrepared();
    const double askedAt = rt.time();
    while (backend.presentedCount() == shown + 2 && rt.time() < 5)
        step();
    EXPECT_GE(rt.time() - askedAt, 0.25 - 1e-6);
    EXPECT_LT(rt.time() - askedAt, 0.25 + 2.5 / 60);
    EXPECT_EQ(rt.firstFramesShown(), 2u);
}

}  // namespace
}  // namespace selva::platform::test
