/*
 * Runs coroutine sequences and delayed named calls on behalf of components, both driven by tick()
 * once time has moved on. A sequence runs at once in start() up to its first wait; resume() then
 * arms that wait, and later ticks resume it when ready() agrees. A delayed call waits in its own
 * list and goes through callOperation by name when due. Stopping only marks work or frees a
 * suspended coroutine; list elements are erased solely at the end of each pass in tick(), so
 * indices stay valid while user code starts or stops more work.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

#include <algorithm>

namespace pw {

void Sequence::promise_type::unhandled_exception() {
    try {
        // Rethrowing is how the current exception's type is recovered. Neither handler lets it
        // escape, so it does not reach the resume() call that was running the sequence.
        throw;
    } catch (const std::exception& e) {
        logError("timed sequence ended by an exception: {}", e.what());
    } catch (...) {
        logError("timed sequence ended by an unknown exception");
    }
}

Scheduler::~Scheduler() {
    clear();
    for (auto& e : entries_)
        if (e.coroutine) e.coroutine.destroy();
}

// Turns a relative wait into a deadline: 2.5 seconds armed at time 10 gives until = 12.5. The
// armed flag keeps a second call from pushing the deadline back.
void Scheduler::arm(WaitCondition& wait, const Time& time) {
    if (wait.armed) return;
    wait.armed = true;
    wait.afterFrame = time.frameCount;
    if (wait.kind == WaitCondition::Kind::Seconds) wait.until = time.time + wait.amount;
    if (wait.kind == WaitCondition::Kind::UnscaledSeconds) wait.until = time.unscaledTime + wait.amount;
}

bool Scheduler::ready(const WaitCondition& wait, const Time& time) {
    // Even a zero-second wait or a predicate that already holds costs a frame: armed in frame 7,
    // it can pass in frame 8 at the earliest.
    if (time.frameCount <= wait.afterFrame) return false;
    switch (wait.kind) {
    case WaitCondition::Kind::None:
    case WaitCondition::Kind::NextFrame: return true;
    case WaitCondition::Kind::Seconds: return time.time >= wait.until;
    case WaitCondition::Kind::UnscaledSeconds: return time.unscaledTime >= wait.until;
    case WaitCondition::Kind::Until: return !wait.predicate || wait.predicate();
    }
    return true;
}

SequenceHandle Scheduler::start(Component& owner, Sequence sequence, const Time& time) {
    Sequence::Handle h = sequence.release();
    if (!h) return {};
    std::uint64_t id = nextId_++;
    entries_.push_back(Entry{id, Ref<Component>(owner), h});
    // Runs at once up to the first wait.
    resume(entries_.size() - 1, time);
    // The id is returned even when the sequence has already finished; stopping it then finds no
    // coroutine left to destroy.
    return {id};
}

bool Scheduler::resume(std::size_t i, const Time& time) {
    Sequence::Handle h = entries_[i].coroutine;
    entries_[i].running = true;
    // Drops the previous wait with its armed flag, which would otherwise make arm() ignore the
    // next one.
    h.promise().wait = {};
    h.resume();
    // The vector may have grown while the sequence ran; index again.
    Entry& e = entries_[i];
    // Must be cleared before kill(), which refuses to destroy a running coroutine. This is where a
    // sequence that stopped itself is finally freed.
    e.running = false;
    if (e.killed || h.done()) {
        kill(e);
        return false;
    }
    arm(h.promise().wait, time);
    return true;
}

void Scheduler::kill(Entry& e) {
    e.killed = true;
    if (e.running || !e.coroutine) return; // destroyed once it suspends
    e.coroutine.destroy();
    e.coroutine = {};
}

void Scheduler::stop(SequenceHandle handle) {
    for (auto& e : entries_)
        if (e.id == handle.id) kill(e);
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e.owner.get() == &owner) kill(e);
}

void Scheduler::stopAllOn(const GameObject& object) {
    for (auto& e : entries_) {
        Component* c = e.owner.get();
        // Sequences whose owner is gone are ended here too, whichever object they belonged to.
        if (!c || &c->gameObject() == &object) kill(e);
    }
}

std::size_t Scheduler::runningCount() const {
    return std::size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.killed; }));
}

void Scheduler::invoke(Component& target, std::string_view op, float delay, const Time& time) {
    invocations_.push_back(Invocation{Ref<Component>(target), std::string(op), time.time + delay, time.frameCount});
}

void Scheduler::cancelInvoke(const Component& target, std::string_view op) {
    // An empty op matches every call pending on the target.
    for (auto& inv : invocations_)
        if (inv.target.get() == &target && (op.empty() || inv.op == op)) inv.done = true;
}

bool Scheduler::isInvoking(const Component& target, std::string_view op) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& inv) {
        return !inv.done && inv.target.get() == &target && (op.empty() || inv.op == op);
    });
}

void Scheduler::tick(const Time& time) {
    // Scheduled calls first; calls queued while these run wait for the next frame.
    for (std::size_t i = 0, n = invocations_.size(); i < n; ++i) {
        Invocation& inv = invocations_[i];
        if (inv.done || time.frameCount <= inv.queuedFrame || time.time < inv.due) continue;
        // Set before the call, so isInvoking() no longer counts this one while it runs, and the
        // operation may queue itself again.
        inv.done = true;
        Component* target = inv.target.get();
        if (!target) continue;
        std::string op = inv.op; // the vector may grow during the call
        if (auto err = callOperation(*target, op)) logWarning("scheduled call: {}", *err);
    }
    std::erase_if(invocations_, [](const Invocation& inv) { return inv.done; });

    for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
        Entry& e = entries_[i];
        if (e.killed) continue;
        Component* owner = e.owner.get();
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            // An inactive owner ends its sequence for good; reactivating the object does not
            // resume it.
            kill(e);
            continue;
        }
        if (ready(e.coroutine.promise().wait, time)) resume(i, time);
    }
    std::erase_if(entries_, [](const Entry& e) { return e.killed && !e.coroutine; });
}

void Scheduler::clear() {
    // Entries are only erased at the end of tick, so that a running sequence's index holds.
    for (auto& e : entries_) kill(e);
    for (auto& inv : invocations_) inv.done = true;
}

} // namespace pw
