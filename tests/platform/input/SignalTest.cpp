// Signals: handlers owned by components die with them; changes while raising are safe.

#include "platform/core/World.h"
#include "platform/input/Signal.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pw;

namespace {
// Has no behaviour of its own: the tests need only its lifetime, as the owner passed to subscribe.
class Listener : public Component {};
} // namespace

TEST(Signal, DestroyedOwnerIsNeverCalledAgainWhileOthersAre) {
    World world;
    Signal<int> signal;
    std::vector<int> heard;
    auto& a = world.createObject("A");
    auto& b = world.createObject("B");
    // The level map's habit: subscribe on every start, never unsubscribe.
    signal.subscribe(*a.addComponent<Listener>(), [&](const int& v) { heard.push_back(v); });
    signal.subscribe(*b.addComponent<Listener>(), [&](const int& v) { heard.push_back(10 * v); });
    signal.emit(1);
    world.destroy(a);
    world.frame(1 / 60.f);
    signal.emit(2);
    // The 1 and 10 come from the first emit. The second adds b's 20 alone; a live handler on a
    // would have added a 2.
    EXPECT_EQ(heard, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(signal.size(), 1u);
}

TEST(Signal, ChangesDuringARaiseTakeEffectAfterIt) {
    Signal<int> signal;
    std::vector<int> heard;
    // Declared before the first handler, which captures it by reference and reads the id that is
    // filled in before the emit.
    int second = 0;
    int first = signal.subscribe([&](const int& v) {
        heard.push_back(v);
        signal.unsubscribe(second);                                    // drops one not yet called
        signal.subscribe([&](const int& w) { heard.push_back(100 + w); }); // first hears the next raise
    });
    second = signal.subscribe([&](const int& v) { heard.push_back(-v); });
    signal.emit(1);
    signal.unsubscribe(first);
    signal.emit(2);
    // Emit 1 pushes 1, drops the second handler before its -1 and adds one that stays silent. With
    // first removed, emit 2 reaches that new handler alone: 100 + 2.
    EXPECT_EQ(heard, (std::vector<int>{1, 102}));
}

TEST(Signal, UnsubscribeAllRemovesOnlyThatOwner) {
    World world;
    Signal<> signal;
    int a = 0, b = 0;
    auto* la = world.createObject("A").addComponent<Listener>();
    auto* lb = world.createObject("B").addComponent<Listener>();
    signal.subscribe(*la, [&] { ++a; });
    signal.subscribe(*la, [&] { ++a; });
    signal.subscribe(*lb, [&] { ++b; });
    // One call takes away both of la's subscriptions.
    signal.unsubscribeAll(*la);
    signal.emit();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}
