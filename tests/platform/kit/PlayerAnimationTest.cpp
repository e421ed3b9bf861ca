// The kit's character animation on the game's own controller and clip set: attack states played
// at once (ending a jump), the ground speed fed to the controller, and idle / walk / run / hurt clips.

#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/PlayerAnimation.h"

#include <gtest/gtest.h>

using namespace pw;

namespace {

const std::string kAssets = std::string(PELLWORTH_SOURCE_DIR) + "/assets/anim";
constexpr float kDt = 1.0f / 60;

struct AnimFixture : ::testing::Test {
    World world;
    AnimationSystem animation{world, {kAssets}};
    std::vector<std::string> warnings;
    ScopedLogSink sink{[this](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    }};
    AnimFixture() { Log::setEchoToStderr(false); }
    ~AnimFixture() override { Log::setEchoToStderr(true); }

    /// A character root with its model below it, as the game's characters are built.
    GameObject& character(GameObject*& model) {
        GameObject& root = world.createObject("Husband");
        model = &world.createObject("Model", &root.transform());
        return root;
    }
    /// Walks the object along x at `speed` units per second for `n` frames.
    void walk(GameObject& o, float speed, int n) {
        for (int i = 0; i < n; ++i) {
            o.transform().setPosition(o.transform().position() + Vec3(speed * kDt, 0, 0));
            world.frame(kDt);
        }
    }
};

} // namespace

TEST_F(AnimFixture, AnAttackStepPlaysAtOnceEndsTheJumpAndGivesItsLength) {
    GameObject* model = nullptr;
    world.beginBatch(); // as a scene is built: the awakes run once the fields are set
    GameObject& root = character(model);
    auto* animator = model->addComponent<Animator>();
    auto* mecanim = root.addComponent<PlayerMecanimAnimationC>();
    mecanim->controller = "Character";
    mecanim->speedParameter = "Vertical";
    world.endBatch();
    EXPECT_EQ(mecanim->animator.get(), animator) << "found below the root";
    world.frame(kDt);
    animator->setBool("jump", true);
    mecanim->AttackAnimation("attack");
    EXPECT_FALSE(animator->getBool("jump"));
    EXPECT_EQ(animator->currentStateName(0), "attack");
    EXPECT_FLOAT_EQ(mecanim->currentClipLength(), 0.8f);
    walk(root, 3, 10);
    EXPECT_NEAR(animator->getFloat("Vertical"), 3, 1e-3f);
    walk(root, 0, 2);
    EXPECT_NEAR(animator->getFloat("Vertical"), 0, 1e-3f);
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    // Without an animator it says so once at creation and plays nothing.
    GameObject& bare = world.createObject("Bare");
    auto* lone = bare.addComponent<PlayerMecanimAnimationC>();
    lone->AttackAnimation("attack");
    EXPECT_EQ(lone->currentClipLength(), 0.0f);
    EXPECT_FALSE(warnings.empty());
}

TEST_F(AnimFixture, TheClipPathPlaysIdleWalkAndRunByGroundSpeedAndTheHurtClipOnTop) {
    GameObject* model = nullptr;
    world.beginBatch();
    GameObject& root = character(model);
    auto* clips = model->addComponent<ClipAnimation>();
    clips->clipSet = "CharacterClips";
    clips->playAutomatically = false;
    auto* anim = root.addComponent<PlayerAnimationC>();
    anim->run = "Walk with carbine aimed"; // the clip set's third locomotion clip stands in for a run
    world.endBatch();
    ASSERT_EQ(anim->clipAnimation.get(), clips);
    struct Case {
        float speed;
        const char* clip;
    } cases[] = {{0, "idle"}, {1.5f, "walk"}, {6, "Walk with carbine aimed"}, {0.05f, "idle"}, {4.5f, "Walk with carbine aimed"}};
    for (const Case& c : cases) {
        walk(root, c.speed, 30);
        EXPECT_TRUE(clips->isPlayingClip(c.clip)) << c.speed << " units/s";
        EXPECT_NEAR(clips->state(c.clip)->weight, 1, 1e-3f) << c.speed << " units/s: faded in";
    }
    anim->run.clear();
    EXPECT_EQ(anim->clipFor(6), "walk") << "no run clip: walking at every speed";
    anim->PlayHurt();
    world.frame(kDt);
    EXPECT_TRUE(clips->isPlayingClip("hurt"));
}
