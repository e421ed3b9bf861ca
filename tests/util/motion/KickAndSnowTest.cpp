// The player's kick of loose things and the snow shower over the player.

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "util/DestroyObjects.h"
#include "util/WeatherSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pw {
namespace {

/// The animal scenes' set-up as the snow reads it: the dog and the spider.
class AnimalSetUp : public Component {
public:
    // Either reference may stay empty, which counts as that animal not being set up, unlike one
    // that is set but switched off.
    Ref<GameObject> germanshepherds;
    Ref<GameObject> spider;
};

} // namespace

// AnimalSetUp is local to this test, so the weather code cannot name the type. It can reach the
// component only by the registered name and field strings, which must therefore keep this exact
// spelling.
PW_REGISTER_COMPONENT_NAMED(AnimalSetUp, "dogsactive") {
    type.field("germanshepherds", &AnimalSetUp::germanshepherds).field("spider", &AnimalSetUp::spider);
}

namespace {

// Shared base of the kick and snow fixtures: a world with physics whose events and log lines are
// collected, so tests can count what happened. `logs` is declared before `sink` because the sink
// writes into it and must go first on destruction.
class TownTest : public ::testing::Test {
protected:
    TownTest() {
        Log::setEchoToStderr(false);
        world.defineTag("Player");
        world.defineTag("Dragable");
        world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    void seconds(double s) {
        // The deadline is on the unscaled clock, so the loop also ends while the game is paused at
        // time scale 0. The small slack stops a rounding shortfall from adding a frame; a zero or
        // negative `s` runs none.
        const double until = world.time().unscaledTime + s;
        while (world.time().unscaledTime + 1e-9 < until) world.frame(1.0f / 60);
    }
    [[nodiscard]] int count(const std::string& type) const {
        return int(std::count_if(events.begin(), events.end(), [&](const Json& e) { return e["type"] == type; }));
    }
    [[nodiscard]] bool logged(const std::string& words) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(words) != std::string::npos; });
    }

    World world;
    PhysicsWorld physics{world};
    std::vector<Json> events;
    std::vector<std::string> logs;
    ScopedLogSink sink{[this](LogLevel, std::string_view text) { logs.emplace_back(text); }};
};

// [SECTION] kicks -------------------------------------------------------------------------------

class KickTest : public TownTest {
protected:
    // The ball hangs at half the mover's height with gravity off, so it stays in the walker's
    // path. Its particle starts hidden so that a kick showing it can be noticed.
    KickTest() {
        player.setTag("Player");
        mover = player.addComponent<CharacterMover>();
        mover->radius = 0.4f;
        mover->height = 1.8f;
        player.addComponent<DestroyObjects>();
        ball.setTag("Dragable");
        ball.transform().setPosition(Vec3(0, 0.9f, 2));
        ball.addComponent<BoxCollider>()->size = Vec3(0.6f);
        body = ball.addComponent<Rigidbody>();
        body->useGravity = false;
        particle.setActive(false);
        player.transform().setPosition(Vec3(0, 0, 0));
    }
    /// A bump of the player's mover against `other`, as the mover reports it.
    void bump(GameObject& other) {
        // The hit goes straight to the player without any physics contact, so a test decides
        // exactly when and how often a bump happens. Only the mover and the other object are
        // filled in.
        ControllerHit hit;
        hit.controller = mover;
        hit.other = &other;
        world.sendControllerHit(player, hit);
    }

    // The world owns these objects; the fixture just holds references. `ball` must be declared
    // before `particle`, whose initializer uses the ball's transform as parent.
    GameObject& player = world.createObject("Player");
    CharacterMover* mover = nullptr;
    GameObject& ball = world.createObject("Ball");
    GameObject& particle = world.createObject("Particle", &ball.transform());
    Rigidbody* body = nullptr;
};

TEST_F(KickTest, WalkingIntoALooseBallKicksItAlongTheWalkersForward) {
    player.transform().setRotation(glm::angleAxis(glm::radians(20.0f), Vec3(0, 1, 0))); // facing a little to the right
    world.frame(1.0f / 60);
    // The loop stops at the first kick. Its 60 steps of 0.05 cover 3 units, enough to reach the
    // ball at z = 2.
    for (int i = 0; i < 60 && count("kick") == 0; ++i) {
        mover->move(Vec3(0, 0, 0.05f));
        world.frame(1.0f / 60);
    }
    ASSERT_EQ(count("kick"), 1);
    EXPECT_EQ(ball.tag(), "Nothing");
    EXPECT_TRUE(particle.activeSelf());
    seconds(0.1);
    // 1000 N over one step: the ball flies off the way the walker faces, not the way it walked.
    const Vec3 v = body->velocity();
    const Vec3 facing = player.transform().forward();
    EXPECT_GT(glm::length(v), 5.0f);
    // Height is dropped so only the heading counts. The walk along z is 20 degrees off the facing,
    // a dot product of about 0.94, so a kick along the walk would fail the 0.99 limit.
    EXPECT_GT(glm::dot(glm::normalize(Vec3(v.x, 0, v.z)), facing), 0.99f);
}

TEST_F(KickTest, AKickedBallRestsForFourSecondsOfGameTime) {
    world.frame(1.0f / 60);
    bump(ball);
    ASSERT_EQ(count("kick"), 1);
    struct Step {
        const char* what;
        float timeScale;
        double seconds;
        const char* tag;
    };
    // The rows run on in one world, so game time adds up to 0.1, 0.1, 3.4 and 4.1 s. The 30 s
    // pause adds nothing, and only the last row passes the 4 s rest.
    const Step steps[] = {
        {"just kicked", 1, 0.1, "Nothing"},
        {"paused for a long while", 0, 30, "Nothing"},
        {"3.5 s of play", 1, 3.3, "Nothing"},
        {"past 4 s of play", 1, 0.7, "Dragable"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        world.setTimeScale(s.timeScale);
        seconds(s.seconds);
        EXPECT_EQ(ball.tag(), s.tag);
        EXPECT_TRUE(particle.activeSelf()); // the particle stays shown
        bump(ball); // a bump while it rests does nothing
        // The tag has to be checked before the bump, since a kick changes it. In the last row the
        // ball is Dragable again, so the same bump becomes the second kick.
        EXPECT_EQ(count("kick"), std::string(s.tag) == "Dragable" ? 2 : 1);
    }
}

TEST_F(KickTest, OnlyDragableThingsWithABodyAreKickedAndAKickerSwitchedOffKicksNothing) {
    world.frame(1.0f / 60);
    GameObject& bench = world.createObject("Bench"); // tagged but bodiless: a scene mistake
    bench.setTag("Dragable");
    GameObject& spark = world.createObject("Particle", &bench.transform());
    spark.setActive(false);
    bump(bench);
    bump(bench);
    EXPECT_EQ(count("kick"), 0);
    EXPECT_EQ(bench.tag(), "Dragable");
    EXPECT_FALSE(spark.activeSelf());
    // Two bumps give one message naming the bench: the complaint is not repeated for each touch.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(), [](const std::string& l) { return l.find("'Bench'") != std::string::npos; }), 1);

    // The opposite case: a body but no Dragable tag. The kick count checked further down covers
    // this bump too.
    GameObject& wall = world.createObject("Wall");
    wall.addComponent<Rigidbody>();
    bump(wall);
    EXPECT_EQ(wall.tag(), "Untagged");

    // The ball would be a valid target here, so the disabled component is the sole reason that
    // nothing happens.
    player.getComponent<DestroyObjects>()->setEnabled(false);
    bump(ball);
    EXPECT_EQ(count("kick"), 0);
    EXPECT_EQ(ball.tag(), "Dragable");
}

TEST_F(KickTest, AKickerSwitchedOffMeanwhileStillLetsTheBallRestOnlyFourSeconds) {
    world.frame(1.0f / 60);
    bump(ball);
    player.setActive(false);
    // Five seconds pass with the kicker inactive, so the rest must count that time too. The tag is
    // read one frame after the player returns.
    seconds(5);
    player.setActive(true);
    world.frame(1.0f / 60);
    EXPECT_EQ(ball.tag(), "Dragable");
    bump(ball);
    // Just one frame follows the removal, far short of 4 s, so the tag must come back through the
    // kicker's going and not through the timer.
    world.destroy(player);
    world.frame(1.0f / 60);
    EXPECT_EQ(ball.tag(), "Dragable"); // a kicker that goes away leaves nothing stuck
}

// [SECTION] snow --------------------------------------------------------------------------------

TEST(SnowOver, AnAnimalInPlayThenTheTownsPlayer) {
    using weather::Animal;
    using weather::Over;
    // The first flag says the animal is set up, the second that it is in play; a default Animal is
    // neither.
    const Animal none{}, off{true, false}, on{true, true};
    struct Case {
        const char* what;
        Animal dog, spider;
        bool scenePlayer;
        Over over;
    };
    // The rows fix the order of choice: dog in play, spider in play, the scene's player, then a
    // switched-off dog, then a switched-off spider. With both animals off, a player gives
    // ScenePlayer and no player gives Dog.
    const Case cases[] = {
        {"the dog in play", on, off, true, Over::Dog},
        {"the spider in play", off, on, true, Over::Spider},
        {"both in play: the dog", on, on, false, Over::Dog},
        {"only the spider set, in play", none, on, false, Over::Spider},
        {"only the dog set, in play", on, none, false, Over::Dog},
        {"no animals: the town's player", none, none, true, Over::ScenePlayer},
        {"animals switched off: the town's player", off, off, true, Over::ScenePlayer},
        {"animals switched off and nobody else: the dog", off, off, false, Over::Dog},
        {"only a switched-off spider", none, off, false, Over::Spider},
        {"nobody", none, none, false, Over::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(weather::whom(c.dog, c.spider, c.scenePlayer), c.over);
    }
}

class SnowTest : public TownTest {
protected:
    // The snow starts shown at height 12, away from the walker. A shower takes x and z from its
    // target and keeps its own height, hence (3, 12, 4) for a walker at (3, 0, 4).
    SnowTest() {
        snow.transform().setPosition(Vec3(0, 12, 0));
        walker.setTag("Player");
        walker.transform().setPosition(Vec3(3, 0, 4));
        weather = sky.addComponent<WeatherSystem>();
        weather->snow = &snow;
    }
    [[nodiscard]] Vec3 snowAt() const { return snow.transform().position(); }

    GameObject& sky = world.createObject("Weather");
    GameObject& snow = world.createObject("Snow");
    GameObject& walker = world.createObject("Husband");
    WeatherSystem* weather = nullptr;
};

TEST_F(SnowTest, HiddenTwentySecondsThenTwentyFiveWhereThePlayerStoodAndAgain) {
    struct Step {
        double at; ///< seconds of play
        bool shown;
        Vec3 where; ///< when shown
    };
    // The changes fall at 20, 45 and 65 s; the rows look 0.1 s to either side, which leaves room
    // for whole frames.
    const Step steps[] = {
        {0.5, false, {}},
        {19.9, false, {}},
        {20.1, true, {3, 12, 4}},
        {44.9, true, {3, 12, 4}}, // the player walked off at 30 s; the snow stays
        {45.1, false, {}},
        {64.9, false, {}},
        {65.1, true, {8, 12, -2}},
    };
    for (const Step& s : steps) {
        // Runs once, on the way to the 44.9 s row: time advances to 30 s, the walker moves, and
        // the rest of the wait follows. The snow's place is thus shown to be taken when a shower
        // starts, not followed.
        if (s.at > 30 && world.time().time < 30) {
            seconds(30 - world.time().time);
            walker.transform().setPosition(Vec3(8, 0, -2));
        }
        // `at` is in game time while `seconds` counts unscaled time; the difference works because
        // the time scale stays at 1 here.
        seconds(s.at - world.time().time);
        SCOPED_TRACE(s.at);
        ASSERT_EQ(snow.activeSelf(), s.shown);
        if (s.shown) {
            EXPECT_LT(glm::length(snowAt() - s.where), 1e-4f);
        }
    }
    EXPECT_EQ(count("snow"), 4); // hidden at start, shown, hidden, shown
}

TEST_F(SnowTest, PausedTheShowerDoesNotCome) {
    world.setTimeScale(0);
    // Three times the 20 s wait passes on the unscaled clock, but none of it in the game.
    seconds(60);
    EXPECT_FALSE(snow.activeSelf());
}

TEST(SnowShower, FallsOverTheAnimalInPlayOrTheTownsPlayer) {
    Log::setEchoToStderr(false);
    // Dog, spider and town player stand at different x and z, so the snow's position alone tells
    // whom it chose.
    const Vec3 dogAt(-5, 0, 1), spiderAt(7, 0, 7);
    struct Case {
        const char* what;
        bool dogSet, dogOn, spiderSet, spiderOn;
        Vec3 where;
    };
    // "Set" fills the reference in the set-up component and "on" activates the object. In the last
    // row both animals exist but are neither.
    const Case cases[] = {
        {"the dog plays", true, true, true, false, {-5, 12, 1}},
        {"only the spider is set up, and plays", false, false, true, true, {7, 12, 7}},
        {"no animal plays: the town's player", true, false, true, false, {3, 12, 4}},
        {"nothing set up: the town's player", false, false, false, false, {3, 12, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.defineTag("Player");
        GameObject& s = w.createObject("Snow");
        GameObject& town = w.createObject("Husband");
        town.setTag("Player");
        town.transform().setPosition(Vec3(3, 0, 4));
        GameObject& d = w.createObject("Dog");
        d.transform().setPosition(dogAt);
        d.setActive(c.dogOn);
        GameObject& sp = w.createObject("Spider");
        sp.transform().setPosition(spiderAt);
        sp.setActive(c.spiderOn);
        s.transform().setPosition(Vec3(0, 12, 0));
        GameObject& sky2 = w.createObject("Weather");
        auto* animals = sky2.addComponent<AnimalSetUp>();
        if (c.dogSet) animals->germanshepherds = &d;
        if (c.spiderSet) animals->spider = &sp;
        sky2.addComponent<WeatherSystem>()->snow = &s;
        // 1206 frames make 20.1 s, just past the 20 s wait, so the first shower has begun.
        for (int i = 0; i < 20 * 60 + 6; ++i) w.frame(1.0f / 60);
        ASSERT_TRUE(s.activeSelf());
        EXPECT_LT(glm::length(s.transform().position() - c.where), 1e-4f);
    }
}

TEST_F(SnowTest, WithoutAnyPlayerTheSnowStaysAwayAndSaysWhy) {
    // Taking the tag away is enough to leave nobody to snow over, because the player is found by
    // tag and this world has no animal set-up.
    walker.setTag("Untagged");
    snow.setActive(true);
    // The 50 s take in the 20 s mark, when a shower falls due; the log line shows that a target
    // was looked for and not found.
    seconds(50);
    EXPECT_FALSE(snow.activeSelf());
    EXPECT_TRUE(logged("no player to snow over"));
}

} // namespace
} // namespace pw
