#pragma once
// Timed sequences: C++20 coroutines that read like a screen's numbered steps.
//
//   Sequence hi() { label->text = "1"; co_await wait(0.2f); co_await reelsStop(); }
//
// A component starts them with startSequence(); the first step runs at once, later steps
// run between frames, after the frame's ticks, in the order the sequences were started.
// A sequence may co_await another sequence: the sub-steps run at once, in the same frame, up
// to their first wait, and the caller goes on when they end (an error in them is the caller's).
// Awaitables have user-declared constructors: g++ 12 double-frees aggregate awaitables.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "common/Coroutine.h"

namespace selva::platform {

class Component;
class Scheduler;
using SequenceId = uint64_t;  // 0 is never a sequence

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // At the end of awaited sub-steps, the caller goes on at once.
    class FinalAwaiter {
    public:
        FinalAwaiter() {}
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Scheduler* scheduler = nullptr;
        double wakeTime = 0.0;      // virtual time the sequence waits for
        uint64_t suspendFrame = 0;  // never resumed in the frame it suspended in
        std::exception_ptr error;
        Handle caller;  // the sequence that awaits this one, if any
        Handle root;    // the started sequence at the bottom of the chain
        Handle active;  // on the root: the innermost sequence, the one that waits

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    // co_await subSteps(): runs them now; the awaiting sequence owns them until they end.
    class Awaiter {
    public:
        explicit Awaiter(Handle steps) : steps_(steps) {}
        Awaiter(Awaiter&& other) noexcept : steps_(other.steps_) { other.steps_ = {}; }
        Awaiter(const Awaiter&) = delete;
        Awaiter& operator=(const Awaiter&) = delete;
        ~Awaiter();
        bool await_ready() const noexcept { return !steps_; }
        std::coroutine_handle<> await_suspend(Handle caller) noexcept;
        void await_resume() const;

    private:
        Handle steps_;
    };
    Awaiter operator co_await() && { return Awaiter(release()); }

    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

// co_await wait(seconds): ends on the first later frame whose time reached start + seconds.
class WaitSeconds {
public:
    explicit WaitSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}

private:
    float seconds_;
};

// co_await waitUntil(done, seconds): goes on at once when done() holds, otherwise tests it
// again every `seconds` until it does; the same timing as `while (!done()) co_await wait(s)`.
// Name the condition before the co_await (a lambda written inside it trips g++ 12).
Sequence waitUntil(std::function<bool()> done, float seconds);

// co_await nextFrame(): resumes in the next frame.
class NextFrame {
public:
    NextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) {
    return WaitSeconds(seconds);
}
inline NextFrame nextFrame() {
    return NextFrame();
}

// Owns started sequences and resumes the due ones. Stopped sequences are only marked; their
// frames are freed by reap(), never while one of them is running.
class Scheduler {
public:
    using ErrorSink = std::function<void(const std::string&)>;
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void setErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }
    SequenceId start(const Component* owner, Sequence sequence);
    void stop(SequenceId id);
    void stopOwnedBy(const Component* owner);
    bool running(SequenceId id) const;
    std::size_t runningCount() const;
    // The earliest virtual time a running sequence waits for; the current time when one waits
    // for the next frame; nothing when none runs.
    std::optional<double> nextWakeTime() const;

    // One pass over the sequences that existed when it began, at the given frame and time.
    void resumeDue(uint64_t frame, double time);
    void reap();

    // The frame and time that waits started now are measured from.
    void setNow(uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }
    double now() const { return time_; }
    uint64_t frame() const { return frame_; }

private:
    struct Entry {
        SequenceId id;
        Sequence::Handle handle;
        const Component* owner;
        bool dead;
    };
    void resumeEntry(std::size_t index);
    Entry* findEntry(SequenceId id);

    std::vector<Entry> entries_;
    SequenceId nextId_ = 1;
    double time_ = 0.0;
    uint64_t frame_ = 0;
    int depth_ = 0;  // > 0 while a sequence runs
    ErrorSink errorSink_;
};

}  // namespace selva::platform
