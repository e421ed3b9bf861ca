#pragma once
// Runs timed sequences and scheduled calls for the World. Main thread only.

#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"

#include <string>
#include <string_view>
#include <vector>

namespace pw {

class Component;
class GameObject;

class Scheduler {
public:
    ~Scheduler();

    SequenceHandle start(Component& owner, Sequence sequence, const Time& time);
    void stop(SequenceHandle handle);
    void stopAll(const Component& owner);
    /// Ends every sequence owned by a component of `object` (it was deactivated or destroyed).
    void stopAllOn(const GameObject& object);
    [[nodiscard]] std::size_t runningCount() const;

    void invoke(Component& target, std::string_view op, float delay, const Time& time);
    void cancelInvoke(const Component& target, std::string_view op);
    [[nodiscard]] bool isInvoking(const Component& target, std::string_view op) const;

    /// Runs the scheduled calls and sequences that are due.
    void tick(const Time& time);
    void clear();

private:
    struct Entry {
        std::uint64_t id;
        Ref<Component> owner;
        Sequence::Handle coroutine;
        bool running = false;
        bool killed = false;
    };
    struct Invocation {
        Ref<Component> target;
        std::string op;
        double due;
        std::int64_t queuedFrame;
        bool done = false;
    };

    static void arm(WaitCondition& wait, const Time& time);
    static bool ready(const WaitCondition& wait, const Time& time);
    /// Resumes entry i; returns false when it has ended.
    bool resume(std::size_t i, const Time& time);
    void kill(Entry& entry);

    std::vector<Entry> entries_;
    std::vector<Invocation> invocations_;
    std::uint64_t nextId_ = 1;
};

} // namespace pw
