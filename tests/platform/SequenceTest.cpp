// The rules of timed sequences: when waits end, the order of resumption, nesting, and
// what destruction does to sequences.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "platform/Log.h"

namespace selva::platform::test {
namespace {

// A component whose coroutine methods write lines into a borrowed journal, so a test can compare
// the exact order of ticks and sequence steps. A test calls a coroutine method and hands the
// returned Sequence to startSequence; rt.advance then carries it on from frame to frame. out must
// be set before the first frame, because tick writes through it unchecked, and rt before a
// sequence that reads the time.
class Driver : public Component {
public:
    std::vector<std::string>* out = nullptr;
    std::string tag;
    Runtime* rt = nullptr;

    void tick(float) override { out->push_back("tick " + tag); }

    // The results go through pointers after the wait, so the caller's variables must outlive the
    // sequence. Callers start the frame number at 0 and read that as "not resumed yet".
    Sequence waitOnce(float seconds, double* resumedAt, uint64_t* resumedFrame) {
        co_await wait(seconds);
        *resumedAt = rt->time();
        *resumedFrame = rt->frameCount();
    }
    // The name is taken by value because the coroutine runs on after the caller's temporary is
    // gone. The loop has no end of its own; it stops when the sequence is stopped or its owner
    // destroyed.
    Sequence everyFrame(std::string name) {
        for (;;) {
            co_await nextFrame();
            out->push_back(name);
        }
    }
    Sequence outer() {
        out->push_back("outer 1");
        // Starting inner, unlike awaiting it, makes it a sequence of its own: it runs to its first
        // wait, then outer goes on without waiting for its end.
        startSequence(inner());
        out->push_back("outer 2");
        co_await nextFrame();
        out->push_back("outer 3");
    }
    Sequence inner() {
        out->push_back("inner 1");
        co_await nextFrame();
        out->push_back("inner 2");
    }
    // The victim is kept as a plain pointer across the wait, so it must still exist when the next
    // frame resumes this step.
    Sequence destroyAfterFrame(Object* victim) {
        co_await nextFrame();
        out->push_back("destroying");
        victim->destroy();
    }
    Sequence destroyOwnObjectThenWait() {
        co_await nextFrame();
        // Destroying the owner does not cut off the step that is running: the next line still
        // executes, and the sequence ends at the wait after it.
        object().destroy();
        out->push_back("after own destroy");
        co_await wait(0.1f);
        out->push_back("never");
    }
    Sequence throwsAfterFrame() {
        co_await nextFrame();
        // The throw comes after a wait, so the error arises while a frame is being advanced and
        // not inside startSequence.
        throw std::runtime_error("bad step");
    }
    // Steps that await sub-steps, two levels deep; every line carries the time it ran at.
    void at(const std::string& what) {
        // to_string gives six decimals and the cut keeps four characters, so 0.5 s becomes "0.50".
        // That leaves two decimals for times below 10 s.
        out->push_back(what + " " + std::to_string(rt->time()).substr(0, 4));
    }
    // Expected times: begin at 0, the two columns at 0.5 and 1.0, after reels at 1.0, end at 1.25.
    Sequence presentation() {
        at("begin");
        co_await reels();
        at("after reels");
        co_await wait(0.25f);
        at("end");
    }
    Sequence reels() {
        at("reels start");
        co_await column();
        co_await column();
        at("reels stop");
    }
    Sequence column() {
        co_await wait(0.5f);
        at("column");
    }
    Sequence quickSteps() {
        at("quick");
        // Nothing here suspends, but co_return is what makes the function a coroutine that can be
        // awaited.
        co_return;
    }
    Sequence callsQuickSteps() {
        co_await quickSteps();
        at("after quick");
    }
    Sequence callsFailingSteps() {
        co_await throwsAfterFrame();
        at("never");
    }
    bool released = false;
    Sequence waitsUntilReleased(std::string name) {
        // The condition is a named local, so it lives in the coroutine frame for as long as the
        // wait lasts.
        const auto isReleased = [this] { return released; };
        co_await waitUntil(isReleased, 0.5f);
        at(name);
    }
    // The hand-written equivalent of waitsUntilReleased: test first, then wait half a second
    // between tests. One test runs both side by side to compare their timing.
    Sequence pollsUntilReleased(std::string name) {
        while (!released)
            co_await wait(0.5f);
        at(name);
    }
};

class SequenceTest : public RuntimeFixture {
protected:
    // Creates a named object with a Driver and wires it up before a frame can tick it. The runtime
    // owns the object, so the reference is good only until that object is destroyed. The order of
    // these calls is also the order in which the drivers tick.
    Driver& driver(const std::string& name) {
        Driver& d = rt.createObject(name).add<Driver>();
        d.out = &journal;
        d.tag = name;
        d.rt = &rt;
        return d;
    }
};

struct WaitCase {
    float dt, seconds;
    uint64_t frame;
};

class WaitTiming : public SequenceTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTiming, EndsOnTheFirstFrameThatReachesStartPlusWait) {
    const WaitCase c = GetParam();
    Driver& d = driver("d");
    double at = -1;
    uint64_t frame = 0;
    d.startSequence(d.waitOnce(c.seconds, &at, &frame));
    // The frame number doubles as the stop signal, and the bound of 200 frames turns a wait that
    // does not end into a failed test instead of a hang.
    for (int i = 0; i < 200 && frame == 0; ++i)
        rt.advance(c.dt);
    EXPECT_EQ(frame, c.frame);
    EXPECT_GE(at + 1e-6, c.seconds);
    // One frame earlier would have been too soon. With frames of 0.25 s a wait of 0.6 s ends at
    // 0.75, and 0.75 - 0.25 = 0.5 is still short of 0.6. A zero wait still takes one frame, and
    // passes here through the small slack.
    EXPECT_LT(at - c.dt, c.seconds + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitTiming,
    ::testing::Values(WaitCase{0.25f, 0.5f, 2}, WaitCase{0.25f, 0.6f, 3},
                      WaitCase{1.0f / 60, 0.1f, 6}, WaitCase{1.0f / 60, 1.0f, 60},
                      WaitCase{0.25f, 0.0f, 1}, WaitCase{0.5f, 0.1f, 1}),
    [](const auto& each) {
        // Test names allow no dots, so times are given in whole milliseconds: a frame of 1/60 s
        // becomes "Frame17ms".
        const auto ms = [](float s) { return std::to_string(std::lround(s * 1000)); };
        return "Frame" + ms(each.param.dt) + "ms_Wait" + ms(each.param.seconds) + "ms";
    });

TEST_F(SequenceTest, AWaitStartedInATickIsMeasuredFromThatFrame) {
    Driver& d = driver("d");
    rt.advance(0.25f);
    rt.advance(0.25f);  // time 0.5
    double at = -1;
    uint64_t frame = 0;
    d.startSequence(d.waitOnce(0.5f, &at, &frame));
    while (frame == 0)
        rt.advance(0.25f);
    // Exact comparison works because quarters of a second have exact binary values. Measured from
    // time 0 instead, the wait would already have been over.
    EXPECT_DOUBLE_EQ(at, 1.0);
}

TEST_F(SequenceTest, DueSequencesResumeAfterTicksInStartOrder) {
    Driver& a = driver("a");
    Driver& b = driver("b");
    // The starts alternate between the two components, so an order grouped by owner or by object
    // creation would give a different journal.
    b.startSequence(b.everyFrame("seq 1"));
    a.startSequence(a.everyFrame("seq 2"));
    b.startSequence(b.everyFrame("seq 3"));
    rt.advance(0.1f);
    rt.advance(0.1f);
    const std::vector<std::string> frame = {"tick a", "tick b", "seq 1", "seq 2", "seq 3"};
    std::vector<std::string> expected = frame;
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(journal, expected);
}

TEST_F(SequenceTest, ASequenceStartedInsideAnotherRunsItsFirstStepAtOnce) {
    Driver& d = driver("d");
    d.startSequence(d.outer());
    EXPECT_EQ(journal, (std::vector<std::string>{"outer 1", "inner 1", "outer 2"}));
    journal.clear();
    rt.advance(0.1f);
    // inner reached its wait before outer did, yet outer resumes first: the order follows the
    // starts, not the moments of suspending.
    EXPECT_EQ(journal, (std::vector<std::string>{"tick d", "outer 3", "inner 2"}));
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

TEST_F(SequenceTest, AwaitedSubStepsRunInPlaceAndTheCallerGoesOnWhenTheyEnd) {
    Driver& d = driver("d");
    d.startSequence(d.presentation());
    EXPECT_EQ(journal, (std::vector<std::string>{"begin 0.00", "reels start 0.00"}));
    // Eight frames make 2 s, well past the end at 1.25 s, so a step that ran twice would show up.
    for (int i = 0; i < 8; ++i)
        rt.advance(0.25f);
    EXPECT_EQ(journalWith("tick").size(), 8u);
    EXPECT_EQ(journalWith("column"), (std::vector<std::string>{"column 0.50", "column 1.00"}));
    // The caller's next step runs in the frame the sub-steps end in, not one later.
    EXPECT_EQ(journalWith("reels stop"), std::vector<std::string>{"reels stop 1.00"});
    EXPECT_EQ(journalWith("after reels"), std::vector<std::string>{"after reels 1.00"});
    EXPECT_EQ(journalWith("end"), std::vector<std::string>{"end 1.25"});
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

TEST_F(SequenceTest, SubStepsWithoutAWaitFinishWithinTheCallersStep) {
    Driver& d = driver("d");
    d.startSequence(d.callsQuickSteps());
    EXPECT_EQ(journal, (std::vector<std::string>{"quick 0.00", "after quick 0.00"}));
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

TEST_F(SequenceTest, AnErrorInSubStepsEndsTheirCaller) {
    Driver& d = driver("d");
    d.startSequence(d.callsFailingSteps());
    rt.advance(0.1f);
    rt.advance(0.1f);
    EXPECT_TRUE(rt.log().contains("A timed sequence stopped on an error: bad step"));
    EXPECT_EQ(journalWith("never").size(), 0u);
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

TEST_F(SequenceTest, DestroyingTheOwnerWhileSubStepsWaitEndsTheWholeChain) {
    Driver& d = driver("d");
    d.startSequence(d.presentation());
    // This one frame ends the first column and leaves the second waiting, with reels and
    // presentation suspended above it. The 1 s advanced after the destruction would have covered
    // the remaining 0.75 s.
    rt.advance(0.5f);
    d.object().destroy();
    rt.advance(0.5f);
    rt.advance(0.5f);
    EXPECT_EQ(journalWith("column").size(), 1u);
    EXPECT_EQ(journalWith("end").size(), 0u);
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);  // and the sanitizer build finds no frame leaked
}

TEST_F(SequenceTest, WaitUntilTestsAtItsCadenceExactlyLikeAPollingLoop) {
    Driver& d = driver("d");
    d.startSequence(d.waitsUntilReleased("awaited"));
    d.startSequence(d.pollsUntilReleased("polled"));
    for (int i = 0; i < 7; ++i)
        rt.advance(0.1f);  // 0.7 s
    EXPECT_TRUE(journalWith("awaited").empty());
    d.released = true;
    // Both sequences tested at 0 and 0.5 s, so the release at 0.7 s goes unseen until 1.0 s.
    for (int i = 0; i < 10; ++i)
        rt.advance(0.1f);
    // Released at 0.7 s, both see it at their test at 1.0 s.
    EXPECT_EQ(journalWith("awaited"), std::vector<std::string>{"awaited 1.00"});
    EXPECT_EQ(journalWith("polled"), std::vector<std::string>{"polled 1.00"});
}

TEST_F(SequenceTest, WaitUntilGoesOnAtOnceWhenTheConditionAlreadyHolds) {
    Driver& d = driver("d");
    d.released = true;
    d.startSequence(d.waitsUntilReleased("awaited"));
    // No frame has been advanced: the condition is tested before the first wait.
    EXPECT_EQ(journal, std::vector<std::string>{"awaited 0.00"});
}

TEST_F(SequenceTest, DestroyingAnObjectEndsItsSequencesEvenWhenDueInTheSameFrame) {
    Driver& killer = driver("killer");
    Driver& victim = driver("victim");
    Object& victimChild = rt.createObject("child", &victim.object());
    Driver& childDriver = victimChild.add<Driver>();
    childDriver.out = &journal;
    childDriver.tag = "child";
    // The killer must be started first, since sequences due in the same frame resume in start
    // order.
    killer.startSequence(killer.destroyAfterFrame(&victim.object()));
    victim.startSequence(victim.everyFrame("victim seq"));
    childDriver.startSequence(childDriver.everyFrame("child seq"));
    const ObjectRef handle = victim.object().ref();
    rt.advance(0.1f);
    // The killer runs first; both sequences of the destroyed subtree were due and must not run.
    EXPECT_EQ(journalWith("victim seq").size(), 0u);
    EXPECT_EQ(journalWith("child seq").size(), 0u);
    EXPECT_EQ(journalWith("destroying").size(), 1u);
    EXPECT_FALSE(handle);  // removed at the end of that frame
    EXPECT_EQ(rt.scheduler().runningCount(), 0u);
    rt.advance(0.1f);
    EXPECT_EQ(journalWith("victim seq").size(), 0u);
}

TEST_F(SequenceTest, ASequenceThatDestroysItsOwnObjectFinishesItsStepAndStops) {
    Driver& d = driver("d");
    d.startSequence(d.destroyOwnObjectThenWait());
    for (int i = 0; i < 20; ++i)
        rt.advance(0.1f);
    EXPECT_EQ(journalWith("after own destroy").size(), 1u);
    EXPECT_EQ(journalWith("never").size(), 0u);
    EXPECT_EQ(rt.find("d"), nullptr);
}

TEST_F(SequenceTest, StoppingOneSequenceLeavesTheOthers) {
    Driver& d = driver("d");
    const SequenceId first = d.startSequence(d.everyFrame("one"));
    d.startSequence(d.everyFrame("two"));
    // everyFrame is already suspended at its first wait and has written nothing, so stopping it
    // now leaves no "one" in the journal.
    d.stopSequence(first);
    EXPECT_FALSE(d.isSequenceRunning(first));
    rt.advance(0.1f);
    EXPECT_EQ(journalWith("one").size(), 0u);
    EXPECT_EQ(journalWith("two").size(), 1u);
}

TEST_F(SequenceTest, AnErrorInsideASequenceIsLoggedAndEndsOnlyThatSequence) {
    Driver& d = driver("d");
    // The failing sequence is started first, so "alive" also shows that the rest of the same frame
    // still runs after the error.
    d.startSequence(d.throwsAfterFrame());
    d.startSequence(d.everyFrame("alive"));
    rt.advance(0.1f);
    rt.advance(0.1f);
    EXPECT_TRUE(rt.log().contains("A timed sequence stopped on an error: bad step"));
    EXPECT_EQ(journalWith("alive").size(), 2u);
}

}  // namespace
}  // namespace selva::platform::test
