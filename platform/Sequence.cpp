/*
 * Runs coroutines as timed sequences that wait on the game's virtual clock. Scheduler::start()
 * registers a sequence as a root and runs it to its first wait; the awaiters note in the promise
 * when it may go on, and resumeDue() later resumes those that are due. When sequences await one
 * another, the root's active handle names the innermost one, which is the one resumed. Stopping or
 * ending marks an entry dead, and reap() frees its frame once no sequence is running.
 */
#include "platform/Sequence.h"

#include <algorithm>

namespace selva::platform {

namespace {
// Float steps add up with rounding error; a wait counts as over within a microsecond.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) const noexcept {
    auto& p = h.promise();
    // A started sequence has no caller, so control goes back to whoever called resume(). Its frame
    // stays suspended at its end, where done() and error can still be read.
    if (!p.caller) return std::noop_coroutine();
    // Has to be set before the caller runs on, since its next wait is looked up through the root's
    // active.
    p.root.promise().active = p.caller;
    return p.caller;
}

// Runs when the co_await is over, or when the caller's frame is destroyed while it waits, so
// destroying a root frees the chain below it as well.
Sequence::Awaiter::~Awaiter() {
    if (steps_) steps_.destroy();
}

std::coroutine_handle<> Sequence::Awaiter::await_suspend(Handle caller) noexcept {
    auto& steps = steps_.promise();
    const auto& from = caller.promise();
    steps.scheduler = from.scheduler;
    steps.caller = caller;
    // With A awaiting B and B awaiting C, C gets A as its root and A's active becomes C; when C
    // ends, active goes back to B.
    steps.root = from.root ? from.root : caller;
    steps.root.promise().active = steps_;
    return steps_;
}

void Sequence::Awaiter::await_resume() const {
    if (steps_ && steps_.promise().error) std::rethrow_exception(steps_.promise().error);
}

Sequence waitUntil(std::function<bool()> done, float seconds) {
    while (!done())
        co_await wait(seconds);
}

void WaitSeconds::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    const double now = p.scheduler ? p.scheduler->now() : 0.0;
    // Measured from the scheduler's time: wait(0.5) begun at 2.0 wakes at 2.5. Even wait(0) goes
    // on in a later frame, because suspendFrame holds it back in this one.
    p.wakeTime = now + double(seconds_);
    p.suspendFrame = p.scheduler ? p.scheduler->frame() : 0;
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wakeTime = 0.0;
    p.suspendFrame = p.scheduler ? p.scheduler->frame() : 0;
}

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        e.handle.destroy();
}

SequenceId Scheduler::start(const Component* owner, Sequence sequence) {
    // The entry takes over the frame; without release() the parameter's destructor would free it
    // on return.
    Sequence::Handle h = sequence.release();
    if (!h) return 0;
    h.promise().scheduler = this;
    h.promise().root = h;
    h.promise().active = h;
    const SequenceId id = nextId_++;
    entries_.push_back({id, h, owner, false});
    // The sequence may run to its end right here; its id is still returned, and running() then
    // says false.
    resumeEntry(entries_.size() - 1);
    return id;
}

Scheduler::Entry* Scheduler::findEntry(SequenceId id) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

void Scheduler::stop(SequenceId id) {
    if (Entry* e = findEntry(id)) e->dead = true;
}

void Scheduler::stopOwnedBy(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.dead = true;
}

bool Scheduler::running(SequenceId id) const {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    return it != entries_.end() && !it->dead;
}

std::size_t Scheduler::runningCount() const {
    return std::size_t(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

std::optional<double> Scheduler::nextWakeTime() const {
    std::optional<double> next;
    for (const Entry& e : entries_) {
        if (e.dead || e.handle.done()) continue;
        const double wake = std::max(e.handle.promise().wakeTime, time_);  // 0: the next frame
        if (!next || wake < *next) next = wake;
    }
    return next;
}

void Scheduler::resumeEntry(std::size_t index) {
    // Entries may be appended while the sequence runs, so hold no reference across resume().
    const Sequence::Handle h = entries_[index].handle;
    ++depth_;
    h.promise().active.resume();
    --depth_;
    if (!h.done()) return;
    entries_[index].dead = true;
    if (auto error = h.promise().error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
        if (errorSink_) errorSink_("A timed sequence stopped on an error: " + what);
    }
}

void Scheduler::resumeDue(uint64_t frame, double time) {
    frame_ = frame;
    time_ = time;
    // Sequences started during the pass have already had their first step in start(), so they are
    // left for a later pass.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& e = entries_[i];
        if (e.dead || e.handle.done()) continue;
        const auto& p = e.handle.promise().active.promise();
        if (p.suspendFrame >= frame || time + kTimeTolerance < p.wakeTime) continue;
        resumeEntry(i);
    }
    reap();
}

void Scheduler::reap() {
    if (depth_ > 0) return;  // a sequence is running; its frame must stay
    // Unregister first, then destroy: a frame's destructor may stop other sequences.
    std::vector<Sequence::Handle> doomed;
    std::erase_if(entries_, [&doomed](const Entry& e) {
        if (!e.dead) return false;
        doomed.push_back(e.handle);
        return true;
    });
    for (auto h : doomed)
        h.destroy();
}

}  // namespace selva::platform
