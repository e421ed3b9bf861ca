// The object model, hooks, weak references, time, timed sequences, scheduled calls and messages.

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pw;

namespace {

// Drives a World through fixed 1/60 s frames and checks which hooks, timers, sequences and
// messages ran, and in what order. Components write to one shared list: note appends to whatever
// gLog points at, and the CoreTest fixture points it at its own log for the length of a test.
// Tests compare that list whole, so a missing, extra or misplaced hook fails them. Counter is the
// target for sequences, scheduled calls and operations called by name. The plain TEST cases near
// the end use no fixture and leave gLog null.
std::vector<std::string>* gLog = nullptr;

// Writes nothing while gLog is null. That covers the time after TearDown, so a hook that runs
// while the fixture's World is being destroyed leaves no trace.
void note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

/// Records every lifecycle hook as "<object>.<hook>".
class Recorder : public Component {
public:
    void awake() override { note(gameObject().name() + ".awake"); }
    void onEnable() override { note(gameObject().name() + ".enable"); }
    void start() override { note(gameObject().name() + ".start"); }
    void update() override { note(gameObject().name() + ".update"); }
    void lateUpdate() override { note(gameObject().name() + ".late"); }
    void onDisable() override { note(gameObject().name() + ".disable"); }
    void onDestroy() override { note(gameObject().name() + ".destroy"); }
};

// Adds no behaviour. It is a type of its own so that it can be registered with its own execution
// order, which is set per type.
class Early : public Recorder {};

class Counter : public Component {
public:
    int hits = 0;
    float lastScale = 0;
    Vec3 flinch{0};
    void hit() { ++hits; }
    void add(int n) { hits += n; }
    void Flinch(Vec3 v) { flinch = v; }

    // Never finishes by itself: it ends when it is stopped or when its object is deactivated or
    // destroyed. The wait comes before the count, so starting it adds no tick. ticks must outlive
    // the sequence.
    Sequence countEvery(float seconds, int* ticks) {
        for (;;) {
            co_await wait(seconds);
            ++*ticks;
        }
    }
    // Stops at 2 however many frames follow, so a count of 2 shows that both zero waits resumed
    // without any scaled time passing.
    Sequence waitZeroTwice(int* ticks) {
        co_await wait(0.0f);
        ++*ticks;
        co_await wait(0.0f);
        ++*ticks;
    }
};

} // namespace

// A lower order runs earlier: the batch test creates an Early between two Recorders and expects it
// first in every phase.
PW_REGISTER_COMPONENT(Early) { type.order(-10); }
PW_REGISTER_COMPONENT(Counter) {
    // These strings are the names that invoke, sendMessage and callOperation look up. The
    // parameter types of each method decide the checks on its arguments: add takes one int, Flinch
    // one Vec3 given as a list of three numbers.
    type.field("hits", &Counter::hits).op("hit", &Counter::hit).op("add", &Counter::add).op("Flinch", &Counter::Flinch);
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Some tests provoke refusals that are logged, which would otherwise clutter the test
        // output.
        Log::setEchoToStderr(false);
        gLog = &log;
    }
    void TearDown() override {
        // gLog outlives the fixture, so it must be cleared before the log member it points at is
        // destroyed.
        gLog = nullptr;
        Log::setEchoToStderr(true);
    }
    // At time scale 1, six frames come to about 0.1 s. Tests that wait for a 0.1 s timer run
    // seven, so that rounding in the summed float steps cannot decide the result.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
    }
    std::vector<std::string> log;
    // Declared after log, so it is destroyed first, while the list is still there.
    World world;
};

TEST_F(CoreTest, HooksRunInOrderForObjectsCreatedDuringAFrame) {
    GameObject& a = world.createObject("a");
    // awake and enable run inside addComponent, before it returns; start is held until the next
    // frame.
    a.addComponent<Recorder>();
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.enable"}));
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.update", "a.late"}));
    log.clear();

    // Disabled and re-enabled: disable, enable, and no second start.
    a.setActive(false);
    // This frame passes while the object is inactive. It must add nothing, which is why a.disable
    // is followed directly by a.enable in the list.
    frames(1);
    a.setActive(true);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.disable", "a.enable", "a.update", "a.late"}));
    log.clear();

    // Destroy takes effect at the frame's end: the object still updates in this frame.
    world.destroy(a);
    // The request only marks the object, so the reference a can still be used here.
    EXPECT_TRUE(a.destroyRequested());
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "a.late", "a.disable", "a.destroy"}));
}

TEST_F(CoreTest, BatchRunsEveryAwakeBeforeAnyStartInExecutionOrder) {
    // Holds back awake and enable until endBatch, which can then sort the components of all three
    // objects together.
    world.beginBatch();
    world.createObject("r1").addComponent<Recorder>();
    world.createObject("e").addComponent<Early>();
    world.createObject("r2").addComponent<Recorder>();
    EXPECT_TRUE(log.empty());
    world.endBatch();
    frames(1);
    // awake and enable go in pairs for each component, while start, update and late each pass over
    // all components before the next phase begins. r1 and r2 have equal order and keep the order
    // of creation.
    std::vector<std::string> expected{"e.awake", "e.enable", "r1.awake", "r1.enable", "r2.awake", "r2.enable",
                                      "e.start", "r1.start", "r2.start", "e.update", "r1.update", "r2.update",
                                      "e.late", "r1.late", "r2.late"};
    EXPECT_EQ(log, expected);
}

TEST_F(CoreTest, InactiveObjectAwakesWhenFirstActivatedAndChildrenFollowTheParent) {
    GameObject& parent = world.createObject("p");
    GameObject& child = world.createObject("c", &parent.transform());
    // The parent goes inactive before the component is added, so the child's awake has to be
    // withheld although the child itself was never switched off.
    parent.setActive(false);
    child.addComponent<Recorder>();
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(log.empty());
    parent.setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c.awake", "c.enable"}));
    log.clear();
    world.destroy(parent);
    frames(1);
    // No frame ran between activation and destroy, so start is still due. It runs, with update and
    // late, before the destruction at the end of the same frame, and the child goes with its
    // parent.
    EXPECT_EQ(log, (std::vector<std::string>{"c.start", "c.update", "c.late", "c.disable", "c.destroy"}));
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(CoreTest, RefReadsNullAfterDestroyAndNeverAliasesANewObject) {
    GameObject& a = world.createObject("a");
    Counter* counter = a.addComponent<Counter>();
    Ref<GameObject> objectRef(a);
    Ref<Counter> componentRef(counter);
    Ref<Component> baseRef = componentRef;
    // 0.5 s is 30 frames. After 10 frames (0.17 s) the object must still be there; after 40 (0.67
    // s) it must be gone.
    world.destroy(a, 0.5f);
    frames(10);
    EXPECT_TRUE(objectRef);
    frames(30);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(baseRef);
    // The freed slot is reused by the next object; the old handle must not see it.
    GameObject& b = world.createObject("b");
    EXPECT_EQ(objectRef.get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(b).get(), &b);
}

TEST_F(CoreTest, TimeScaleZeroFreezesSequencesScheduledCallsAndDelayedDestroys) {
    GameObject& a = world.createObject("a");
    Counter* c = a.addComponent<Counter>();
    int ticks = 0, zeroTicks = 0;
    // The sequence, the call and the delayed destroy are set up before the scale drops to 0, so
    // the freeze has to hold timers that are already pending.
    c->startSequence(c->countEvery(0.5f, &ticks));
    c->invoke("hit", 0.25f);
    world.destroy(world.createObject("doomed"), 0.25f);
    world.setTimeScale(0);
    c->startSequence(c->waitZeroTwice(&zeroTicks));
    // 120 frames are 2 s of unscaled time, well past each of the delays, while scaled time stays
    // at 0.
    frames(120);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(c->hits, 0);
    EXPECT_NE(world.find("doomed"), nullptr);
    EXPECT_EQ(zeroTicks, 2) << "a 0-second wait resumes on the next frame even at time scale 0";
    EXPECT_DOUBLE_EQ(world.time().time, 0.0);
    EXPECT_NEAR(world.time().unscaledTime, 2.0, 1e-6);

    world.setTimeScale(1);
    // 61 frames are about 1.017 s: countEvery ticks at 0.5 and 1.0, while the call and the
    // destroy, both due at 0.25, happen once.
    frames(61); // a little over a second of scaled time
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(c->hits, 1);
    EXPECT_EQ(world.find("doomed"), nullptr);
}

TEST_F(CoreTest, SequenceRunsAtOnceAndEndsWithItsObject) {
    GameObject& a = world.createObject("a");
    Counter* c = a.addComponent<Counter>();
    int ticks = 0;
    // The counter is passed as an argument and not captured. A coroutine keeps its parameters in
    // its own frame, but reaches captures through the lambda object, which may be gone when it
    // resumes.
    auto firstWait = [](int* t) -> Sequence {
        ++*t;
        co_await nextFrame();
        ++*t;
    };
    c->startSequence(firstWait(&ticks));
    EXPECT_EQ(ticks, 1) << "runs up to its first wait at once";

    int periodic = 0;
    SequenceHandle h = c->startSequence(c->countEvery(0.1f, &periodic));
    c->startSequence(c->countEvery(0.1f, &periodic)); // parallel copies
    // Seven frames are about 0.117 s, so each of the two copies has ticked once. The first
    // sequence has also passed its single nextFrame.
    frames(7);
    EXPECT_EQ(periodic, 2 * 1);
    EXPECT_EQ(ticks, 2);

    c->stopSequence(h);
    // 13 frames in all, about 0.217 s: the remaining copy reaches its second tick, which makes 2 +
    // 1.
    frames(6);
    EXPECT_EQ(periodic, 2 + 1) << "only the copy that was not stopped goes on";

    // Disabling only the component does not end it; deactivating the object does, for good.
    c->setEnabled(false);
    // 19 frames in all, about 0.317 s: the third tick of that copy comes although its component is
    // disabled.
    frames(6);
    EXPECT_EQ(periodic, 4);
    c->setEnabled(true);
    a.setActive(false);
    a.setActive(true);
    // Half a second would allow several more ticks; none comes, so activating the object again
    // does not revive a sequence.
    frames(30);
    EXPECT_EQ(periodic, 4);

    a.setActive(false);
    // A refused start returns a handle that tests false, so the caller can tell.
    EXPECT_FALSE(c->startSequence(c->countEvery(0.1f, &periodic))) << "no sequence on an inactive object";
}

TEST_F(CoreTest, SequenceOwnedByAnotherComponentEndsWithTheOwner) {
    GameObject& a = world.createObject("a");
    GameObject& b = world.createObject("b");
    Counter* ca = a.addComponent<Counter>();
    Counter* cb = b.addComponent<Counter>();
    int ticks = 0;
    // The body belongs to ca, but the component that starts the sequence decides how long it
    // lives.
    cb->startSequence(ca->countEvery(0.1f, &ticks)); // b owns it
    frames(7);
    EXPECT_EQ(ticks, 1);
    world.destroy(b);
    // Component ca is still alive, so only the loss of the owner can explain why these 30 frames
    // add no tick.
    frames(30);
    EXPECT_EQ(ticks, 1);
}

TEST_F(CoreTest, ScheduledCallsPileUpAndCancel) {
    GameObject& a = world.createObject("a");
    Counter* c = a.addComponent<Counter>();
    c->invoke("hit", 0.1f);
    c->invoke("hit", 0.1f);
    c->invoke("add", 0.1f); // wrong arity: logged, not run
    EXPECT_TRUE(c->isInvoking("hit"));
    // Ten frames are about 0.167 s, past the 0.1 s delay. Two equal calls are kept as two and give
    // 2 hits; the refused add leaves hits alone.
    frames(10);
    EXPECT_EQ(c->hits, 2);
    c->invoke("hit", 0.1f);
    c->cancelInvoke("hit");
    frames(10);
    EXPECT_EQ(c->hits, 2);
    // Without a name the question covers every pending call, so calls that have run must be off
    // the list as well as the cancelled one.
    EXPECT_FALSE(c->isInvoking());
}

TEST_F(CoreTest, MessagesReachOnlyComponentsThatHaveTheOperation) {
    int warnings = 0;
    ScopedLogSink sink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
    GameObject& a = world.createObject("a");
    Counter* c = a.addComponent<Counter>();
    a.addComponent<Recorder>();
    // The outer list holds the arguments and the inner list is the one Vec3 argument.
    a.sendMessage("Flinch", Json::array({Json::array({1, 2, 3})}));
    EXPECT_EQ(c->flinch, Vec3(1, 2, 3));
    a.sendMessage("NoSuchOperation");
    GameObject& b = world.createObject("b");
    b.addComponent<Recorder>();
    // Lets b's recorder get its start and first update over with, so that anything logged after
    // the clear could only come from the message.
    frames(1);
    log.clear();
    // No component of b has the operation: the message is dropped without a word, runs no hook of
    // b's, and does not find its way to a's receiver.
    b.sendMessage("Flinch", Json::array({Json::array({4, 5, 6})}));
    EXPECT_EQ(c->flinch, Vec3(1, 2, 3));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(warnings, 0);
    // A receiver that cannot take the arguments is told so, and keeps what it had.
    a.sendMessage("Flinch", Json::array({"sideways"}));
    EXPECT_EQ(c->flinch, Vec3(1, 2, 3));
    EXPECT_EQ(warnings, 1);
}

TEST_F(CoreTest, CallOperationReportsBadNamesAndArguments) {
    Counter* c = world.createObject("a").addComponent<Counter>();
    // Each refused row fails in its own way: count, type, fraction, size. 1e300 is refused as not
    // whole, while 4294967296, given as an integer, is refused because it is above the largest
    // 32-bit int, 2147483647.
    struct Case {
        const char* op;
        Json args;
        const char* error; // empty: succeeds
    } cases[] = {
        {"add", Json::array({3}), ""},
        {"add", Json::array(), "Counter.add: expects 1 argument, got 0"},
        {"add", Json::array({"three"}), "Counter.add: argument 1: expected a number, got a string"},
        {"add", Json::array({2.5}), "Counter.add: argument 1: expected a whole number, got 2.5"},
        {"add", Json::array({1e300}), "Counter.add: argument 1: expected a whole number, got 1e+300"},
        {"add", Json::array({4294967296LL}), "Counter.add: argument 1: number 4294967296 is out of range"},
        {"nope", Json::array(), "Counter has no operation 'nope'"},
    };
    for (auto& tc : cases) {
        std::vector<Json> args(tc.args.begin(), tc.args.end());
        auto err = callOperation(*c, tc.op, args);
        // No error and an empty text compare equal here, so the same line checks rows that succeed
        // and rows that fail.
        EXPECT_EQ(err.value_or(""), tc.error) << tc.op;
    }
    // Only the first row may reach add; a refused call must leave the component as it was.
    EXPECT_EQ(c->hits, 3);
}

TEST_F(CoreTest, FindsSkipInactiveObjectsKeepSceneOrderAndTellUnknownTags) {
    GameObject& r1 = world.createObject("r1");
    GameObject& x1 = world.createObject("x", &r1.transform());
    GameObject& r2 = world.createObject("r2");
    GameObject& x2 = world.createObject("x", &r2.transform());
    x1.setTag("Player");
    x2.setTag("Player");
    // Two objects are called x; the one under the earlier root wins. A path such as r2/x picks the
    // other.
    EXPECT_EQ(world.find("x"), &x1);
    EXPECT_EQ(world.find("r2/x"), &x2);
    r1.setActive(false);
    // x1 was not switched off itself, but its parent was, and that is enough for finds to pass
    // over it.
    EXPECT_EQ(world.find("x"), &x2);
    EXPECT_EQ(world.findGameObjectsWithTag("Player").objects, std::vector<GameObject*>{&x2});

    auto unknown = world.findGameObjectsWithTag("NoSuchTag");
    EXPECT_FALSE(unknown.tagDefined);
    auto none = world.findGameObjectsWithTag("Finish");
    // An empty result has two meanings: tagDefined is true for a known tag that nobody carries and
    // false for a name that is no tag.
    EXPECT_TRUE(none.tagDefined);
    EXPECT_TRUE(none.objects.empty());

    x2.addComponent<Counter>();
    x1.addComponent<Counter>();
    EXPECT_EQ(world.findObjectsOfType<Counter>().size(), 1u);
    // Passing true includes inactive objects, so x1's component is counted too.
    EXPECT_EQ(world.findObjectsOfType<Counter>(true).size(), 2u);
}

namespace {
/// Notes, as it is destroyed, which objects the scene still shows.
class Witness : public Component {
public:
    void onDestroy() override {
        std::string seen;
        for (const char* name : {"a", "b", "c", "kept"})
            if (world().find(name)) seen += name;
        // An object no longer counts itself here: with four witnesses in the scene, the first one
        // destroyed reports 3.
        note(gameObject().name() + " sees " + seen + ", " + std::to_string(world().findObjectsOfType<Witness>(true).size()) + " witnesses");
    }
};
} // namespace

TEST_F(CoreTest, DestroyedRootsAreGoneForTheHooksOfTheSamePass) {
    // Roots leave the root list together at the end of a pass; until then no find may return one.
    for (const char* name : {"a", "b", "c", "kept"}) world.createObject(name).addComponent<Witness>();
    world.dontDestroyOnLoad(*world.find("kept"));
    // Destroys at once, without a frame, and passes over the object marked to stay.
    world.unloadScene();
    EXPECT_EQ(log, (std::vector<std::string>{"a sees bckept, 3 witnesses", "b sees ckept, 2 witnesses", "c sees kept, 1 witnesses"}));
    ASSERT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.roots()[0]->name(), "kept");

    log.clear();
    for (const char* name : {"a", "b"}) world.destroy(world.createObject(name));
    // The object is already marked for destruction, yet find still returns it and it still accepts
    // a component, because the pass has not run.
    world.find("a")->addComponent<Witness>();
    world.find("b")->addComponent<Witness>();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a sees bkept, 2 witnesses", "b sees kept, 1 witnesses"}));
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(CoreTest, InstantiateStopsAtTheFramesLimitAndSaysSoOnce) {
    // A template of 1,000 objects, copied until the World refuses.
    constexpr std::size_t kPerCopy = 1000;
    world.setTemplateFactory([](World& w, std::string_view name, Transform* parent) {
        GameObject& root = w.createObject(std::string(name), parent);
        // Starts at 1 because the root is the first of the 1,000 objects.
        for (std::size_t i = 1; i < kPerCopy; ++i) w.createObject("part", &root.transform());
        return &root;
    });
    std::vector<std::string> errors;
    world.events().listen([&](const Json& e) {
        if (e["type"] == "error") errors.push_back(e["text"]);
    });
    // Relies on instantiate returning null once the limit is reached; that is the only way out of
    // the loop.
    auto copiesUntilRefused = [&] {
        std::size_t copies = 0;
        while (world.instantiate("Swarm", Vec3(0), Quat(1, 0, 0, 0))) ++copies;
        return copies;
    };
    // 100,000 objects at 1,000 a copy make 100 copies.
    EXPECT_EQ(copiesUntilRefused(), World::kMaxInstantiatedPerFrame / kPerCopy);
    EXPECT_EQ(world.instantiatedThisFrame(), World::kMaxInstantiatedPerFrame);
    // A second refusal in the same frame, so that the check for a single error line means
    // something.
    EXPECT_EQ(world.instantiate("Swarm", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    ASSERT_EQ(errors.size(), 1u) << "one line a frame, however often it is refused";
    EXPECT_THAT(errors[0], ::testing::HasSubstr("instantiate Swarm: refused, this frame made 100000 objects from templates already"));

    frames(1);
    EXPECT_EQ(world.instantiatedThisFrame(), 0u);
    EXPECT_TRUE(world.instantiate("Swarm", Vec3(0), Quat(1, 0, 0, 0))) << "the next frame may make copies again";
}

TEST(Transform, HierarchyMathRoundTrips) {
    World world;
    GameObject& parent = world.createObject("parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    GameObject& child = world.createObject("child", &parent.transform());
    // One unit along the parent's forward, which the yaw turns to +X: 10 + 1 gives x = 11.
    child.transform().setLocalPosition({0, 0, 1});
    // Yaw +90 turns forward (+Z) to +X.
    EXPECT_NEAR(glm::distance(child.transform().position(), Vec3(11, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(parent.transform().forward(), Vec3(1, 0, 0)), 0, 1e-5);

    // Leaving the parent keeps the world position, so the local one must be recomputed. The child
    // then counts as a second root.
    child.transform().setParent(nullptr);
    EXPECT_NEAR(glm::distance(child.transform().position(), Vec3(11, 0, 0)), 0, 1e-5);
    EXPECT_EQ(world.roots().size(), 2u);

    for (Vec3 e : {Vec3(10, 20, 30), Vec3(-45, 170, 5), Vec3(0, 270, 0), Vec3(80, 0, -60)}) {
        Quat q = eulerToQuat(e);
        Quat back = eulerToQuat(quatToEuler(q));
        // Different angles can describe one rotation, so the quaternions are compared. q and -q
        // are the same rotation too, hence the absolute value: a dot product of 1 or -1 is a
        // match.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5) << e.x << "," << e.y << "," << e.z;
    }

    GameObject& looker = world.createObject("looker");
    looker.transform().lookAt({0, 0, -5});
    EXPECT_NEAR(glm::distance(looker.transform().forward(), Vec3(0, 0, -1)), 0, 1e-5);
}

TEST(Random, IntRangesExcludeTheUpperBoundFloatRangesIncludeIt) {
    Random r(42);
    bool sawHigh = false;
    for (int i = 0; i < 10000; ++i) {
        int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        float f = r.range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        // Remembers that 2, the highest allowed value, came up. Without this a range that stopped
        // too early would pass.
        sawHigh = sawHigh || v == 2;
    }
    EXPECT_TRUE(sawHigh);
    // An empty range gives its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    // Equal seeds must give equal draws.
    Random a(7), b(7);
    EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));
    // The pattern may match anywhere in the text: room is found at the end of Granny's ROOM.
    EXPECT_TRUE(matchesIgnoreCase("Granny's ROOM", "room"));
    EXPECT_FALSE(matchesIgnoreCase("kitchen", "room"));
    Log::setEchoToStderr(false);
    EXPECT_FALSE(matchesIgnoreCase("kitchen", "(")); // malformed pattern: logged, no match
    Log::setEchoToStderr(true);
}

namespace {
class Query : public Component {
public:
    int value = 7;
    int doubled() const { return value * 2; }
};
} // namespace
PW_REGISTER_COMPONENT(Query) { type.op("doubled", &Query::doubled); }

TEST(Registry, ConstOperationsReturnTheirValue) {
    World world;
    Query* q = world.createObject("q").addComponent<Query>();
    Json result;
    // callOperation returns the error, if there is one, so false means success; the value, 7 * 2 =
    // 14, comes back through result.
    EXPECT_FALSE(callOperation(*q, "doubled", {}, &result));
    EXPECT_EQ(result, 14);
}
