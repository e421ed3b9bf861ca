// The trailer's walk: the camera's travel through each scene's points, the pause between scenes,
// the marks at scene 1, the characters' walk, and the end after the last scene.

#include "tests/shell/MenuTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "story/Storyboard.h"

using namespace pw;

namespace {

class Trailer : public test::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        physics = std::make_unique<PhysicsWorld>(world);
    }
    void TearDown() override {
        world.clear();
        physics.reset();
        MenuWorld::TearDown();
    }
    /// A trailer whose scene i has the camera points `points[i]` (along x, 3 units apart from x = 0).
    void build(const std::vector<int>& points, float camSpeed = 1.0f) {
        player = makeCharacter("Husband", {-1, 0, 0});
        mate = makeCharacter("Wife", {1, 0, 0});
        camera = &world.createObject("Camera1");
        board = world.createObject("Storyboard").addComponent<Storyboard>();
        board->player = player;
        board->mate = mate;
        board->Camera1 = camera;
        board->allScenes.clear();
        for (std::size_t s = 0; s < points.size(); ++s) {
            Storyboard::Scene scene;
            for (int p = 0; p < points[s]; ++p) {
                GameObject& point = world.createObject(fmt::format("S{}P{}", s, p));
                point.transform().setPosition({3.0f * p, 2.0f, 100.0f * float(s)});
                scene.positions.push_back(&point);
            }
            scene.camSpeed = camSpeed;
            board->allScenes.push_back(scene);
        }
        GameObject& playerMark = world.createObject("PlayerMark");
        playerMark.transform().setPosition({-1, 0, 50});
        GameObject& mateMark = world.createObject("MateMark");
        mateMark.transform().setPosition({1, 0, 50});
        board->playerPosition = {&playerMark};
        board->matePosition = {&mateMark};
    }
    CharacterMover* makeCharacter(const char* name, Vec3 at) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(at);
        return o.addComponent<CharacterMover>();
    }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int k = 0; k < n; ++k) world.frame(dt);
    }
    [[nodiscard]] Vec3 cameraAt() const { return camera->transform().position(); }
    [[nodiscard]] float playerZ() const { return player->transform().position().z; }

    std::unique_ptr<PhysicsWorld> physics;
    Ref<GameObject> camera;
    CharacterMover* player = nullptr;
    CharacterMover* mate = nullptr;
    Storyboard* board = nullptr;
};

} // namespace

TEST_F(Trailer, TheCameraReachesEachPointInTurnThenPauses) {
    build({3, 1}, 1.0f); // points 3 units apart, a unit a frame
    camera->transform().setPosition({0, 2, 0});
    frames(1); // already at point 0: the frame advances to point 1
    EXPECT_EQ(board->point, 1);
    frames(3); // three steps to point 1
    EXPECT_EQ(cameraAt(), Vec3(3, 2, 0));
    EXPECT_EQ(board->point, 1);
    frames(1);
    EXPECT_EQ(board->point, 2);
    frames(4); // three steps to point 2, one to advance past it
    EXPECT_EQ(cameraAt(), Vec3(6, 2, 0));
    EXPECT_FALSE(board->scenePlay);
    EXPECT_EQ(board->point, 0);
    // The camera faced the husband as it went.
    Vec3 toPlayer = glm::normalize(player->transform().position() - Vec3(3, 2, 0));
    EXPECT_GT(glm::dot(camera->transform().forward(), glm::normalize(toPlayer)), 0.9f);
    // The 2 s pause: the camera holds, the characters walk on at 2 units a second.
    float z = playerZ();
    frames(60);
    EXPECT_EQ(cameraAt(), Vec3(6, 2, 0));
    EXPECT_NEAR(playerZ() - z, 2.0f, 0.05f);
    EXPECT_NEAR(mate->transform().position().z - z, 2.0f, 0.05f);
    EXPECT_EQ(board->scene, 0);
    frames(61);
    EXPECT_EQ(board->scene, 1);
    EXPECT_EQ(cameraAt(), Vec3(0, 2, 100)) << "the camera jumps to the next scene's first point";
}

TEST_F(Trailer, TheCameraStepIsPerFrame) {
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f}) {
        SCOPED_TRACE(dt);
        world.clear();
        build({2}, 0.1f);
        camera->transform().setPosition({0, 2, 0});
        frames(1, dt); // at point 0
        frames(30, dt);
        EXPECT_NEAR(cameraAt().x, 3.0f, 1e-3f); // 30 frames of 0.1: 6 units a second at 60, 3 at 30
    }
}

TEST_F(Trailer, OnlySceneOneStartsAtTheMarks) {
    build({1, 1, 1});
    camera->transform().setPosition({0, 2, 0});
    frames(2 + 121); // scene 0 done, its pause over
    EXPECT_EQ(board->scene, 1);
    EXPECT_EQ(cameraAt(), Vec3(0, 2, 100)) << "the camera jumps to the scene's first point";
    EXPECT_NEAR(player->transform().position().x, -1.0f, 1e-4f);
    EXPECT_NEAR(playerZ(), 50.0f, 0.1f); // placed, then a frame or two of walking
    EXPECT_NEAR(mate->transform().position().z, 50.0f, 0.1f);
    frames(2 + 121); // into scene 2: they walk on from where they are
    EXPECT_EQ(board->scene, 2);
    EXPECT_GT(playerZ(), 54.0f);
}

TEST_F(Trailer, AfterTheLastSceneTheTrailerEndsAndTheModeSelectionOpens) {
    build({2, 1});
    camera->transform().setPosition({0, 2, 0});
    frames(600);
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"ModeSelect"}));
    ASSERT_EQ(eventsOf("storyboard_end").size(), 1u);
    EXPECT_EQ(eventsOf("storyboard_end")[0]["played"], 2);
    std::vector<int> scenes;
    for (const Json& e : eventsOf("storyboard_scene")) scenes.push_back(e["scene"].get<int>());
    EXPECT_EQ(scenes, (std::vector<int>{0, 1}));
}

TEST_F(Trailer, ATrailerWithNoScenesEndsOnItsFirstFrame) {
    build({});
    frames(3);
    EXPECT_EQ(eventsOf("storyboard_end").size(), 1u);
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"ModeSelect"}));
}
