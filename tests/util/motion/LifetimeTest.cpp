// Objects that leave by themselves: touched by the player, after a delay, and not while paused.

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "util/Lifetime.h"

#include <gtest/gtest.h>

#include <string>

namespace pw {
namespace {

/// Stands in for the other side's collider in a touch.
class Touch : public Component {};

class LifetimeTest : public ::testing::Test {
protected:
    LifetimeTest() { Log::setEchoToStderr(false); }
    Component& toucher(const std::string& tag) {
        GameObject& o = world.createObject(tag + "Body");
        o.setTag(tag);
        return *o.addComponent<Touch>();
    }
    World world;
};

TEST_F(LifetimeTest, OnlyThePlayersTouchHidesTheObjectAndOnlyOnce) {
    struct Case {
        const char* tag;
        bool hides;
    };
    for (const Case c : {Case{"Player", true}, Case{"Enemy", false}, Case{"Untagged", false}, Case{"player", false}}) {
        SCOPED_TRACE(c.tag);
        GameObject& coin = world.createObject("Coin");
        auto* self = coin.addComponent<SelfDeactived>();
        world.frame(1.0f / 60);
        world.sendTriggerEnter(coin, toucher(c.tag));
        EXPECT_EQ(coin.activeSelf(), !c.hides);
        EXPECT_EQ(self->enabled(), !c.hides);
    }

    // Shown again by the scene, the coin stays: the helper fired once and is off.
    GameObject& coin = world.createObject("Coin");
    coin.addComponent<SelfDeactived>();
    Component& player = toucher("Player");
    world.sendTriggerEnter(coin, player);
    coin.setActive(true);
    world.sendTriggerEnter(coin, player);
    EXPECT_TRUE(coin.activeSelf());
}

TEST_F(LifetimeTest, TimedRemovalCountsGameTimeAndWaitsWhilePaused) {
    struct Case {
        const char* what;
        float duration;
        float timeScale;
        float runFor;
        bool destroyed; ///< the DestroyObjectC object is gone
        bool hidden;    ///< the canoff object is hidden (5 s)
    };
    const Case cases[] = {
        {"before either is due", 1.5f, 1, 1.4f, false, false},
        {"the default 1.5 s has passed", 1.5f, 1, 1.6f, true, false},
        {"canoff's 5 s have passed", 1.5f, 1, 5.1f, true, true},
        {"at half speed 5 s are not enough", 3.0f, 0.5f, 5.0f, false, false},
        {"at half speed 10 s are", 3.0f, 0.5f, 10.1f, true, true},
        {"paused, nothing leaves", 1.5f, 0, 30.0f, false, false},
        {"no delay: gone after the first frame", 0, 1, 0.02f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject& spark = w.createObject("Spark");
        spark.addComponent<DestroyObjectC>()->duration = c.duration;
        GameObject& effect = w.createObject("Effect");
        effect.addComponent<canoff>();
        Ref<GameObject> sparkRef(spark);
        w.setTimeScale(c.timeScale);
        for (float t = 0; t + 1e-6f < c.runFor; t += 1.0f / 60) w.frame(1.0f / 60);
        EXPECT_EQ(sparkRef.get() == nullptr, c.destroyed);
        EXPECT_EQ(!effect.activeSelf(), c.hidden);
    }
}

} // namespace
} // namespace pw
