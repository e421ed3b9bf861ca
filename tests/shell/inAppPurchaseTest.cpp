// The career's vehicle yard: which vehicle the selection screen's choice puts into play, with its
// controls, the follow camera and the joystick on it; the garage door painted to match; and the
// way on to the level map and back to the menu.

#include "MenuTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/physics/CarController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "player/VehicleCamera.h"
#include "shell/gameplay.h"
#include "shell/inAppPurchaseController.h"

#include <functional>
#include <memory>

using namespace pw;

namespace {

class Yard : public test::MenuWorld {
protected:
    void TearDown() override {
        world.clear();
        physics.reset();
        MenuWorld::TearDown();
    }
    /// The yard with the controller awoken for the stored carousel position; `dress` fits out each car.
    void open(int count, const std::function<void(GameObject&)>& dress = {}) {
        gameplay::count = count;
        for (int i = 0; i < 3; ++i) {
            cars[i] = &world.createObject(fmt::format("Car{}", i));
            if (dress) dress(*cars[i]);
            buttons[i] = &world.createObject(fmt::format("Buttons{}", i));
        }
        GameObject& cam = world.createObject("PlayerCam");
        follow = cam.addComponent<Utiltiy::VehicleCamera>();
        follow->target = cars[1]; // the scene's own choice, kept when the flying car is chosen
        stick = world.createObject("Joystick").addComponent<Joystick>();
        GameObject& door = world.createObject("Door");
        paint = door.addComponent<MeshRenderer>();
        paint->color = Color{0, 0, 0, 1};
        auto* look = door.addComponent<InAppSinglePlayerController>();
        look->firstChoice = {"red", Color{1, 0, 0, 1}};
        look->SecondChoice = {"blue", Color{0, 0, 1, 1}};
        look->ThirdChoice = {"yellow", Color{1, 1, 0, 1}};

        GameObject& holder = world.createObject("Yard");
        holder.setActive(false); // fields first, as a scene load sets them before the controller wakes
        yard = holder.addComponent<inAppPurchaseController>();
        yard->FirstChoice = cars[0];
        yard->SecondChoice = cars[1];
        yard->ThirdChoice = cars[2];
        yard->PlayerCam = &cam;
        yard->buttonsForFC = buttons[0];
        yard->buttonsForSC = buttons[1];
        yard->buttonsForTC = buttons[2];
        yard->m_Joystick = &stick->gameObject();
        holder.setActive(true);
        frames(1);
    }
    GameObject* cars[3] = {};
    GameObject* buttons[3] = {};
    Utiltiy::VehicleCamera* follow = nullptr;
    Joystick* stick = nullptr;
    MeshRenderer* paint = nullptr;
    inAppPurchaseController* yard = nullptr;
    std::unique_ptr<PhysicsWorld> physics;
};

} // namespace

TEST_F(Yard, TheChosenVehicleIsPutIntoPlay) {
    struct Case {
        int count;
        int inPlay;       ///< the choice switched on, with its control set
        int cameraTarget; ///< the car the follow camera is on
        Color door;
    } const cases[] = {
        {0, 0, 0, Color{1, 0, 0, 1}},
        {1, 1, 1, Color{0, 0, 1, 1}},
        {2, 2, 2, Color{1, 1, 0, 1}},
        {3, 0, 1, Color{0, 0, 0, 1}}, // the flying car stays home: the family car, the camera as the scene set it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        world.clear();
        open(c.count);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cars[i]->activeSelf(), i == c.inPlay) << i;
            EXPECT_EQ(buttons[i]->activeSelf(), i == c.inPlay) << i;
        }
        EXPECT_EQ(yard->getCurrentChoice(), cars[c.inPlay]);
        EXPECT_EQ(follow->target.get(), cars[c.cameraTarget]);
        ASSERT_EQ(stick->targets.size(), 2u);
        for (const JoystickTarget& t : stick->targets) {
            EXPECT_EQ(t.target.get(), cars[c.inPlay]);
            EXPECT_EQ(t.speed, 0) << "the car's engine moves it, not the joystick";
        }
        EXPECT_EQ(paint->color, c.door);
        EXPECT_EQ(gameplay::count, c.count) << "the choice is read, never reset";
    }
}

TEST_F(Yard, StickWorksThePedalsAndTheWheel) {
    using P = inAppPurchaseController::Pedals;
    struct Case {
        Vec2 axis;
        P pedals;
    } const cases[] = {
        {{0, 0}, {}},
        {{0, 1}, {true, false, false, false}},
        {{0, -1}, {false, true, false, false}},
        {{-0.7f, 0.7f}, {true, false, true, false}},
        {{0.2f, 0.2f}, {}}, // a light touch presses nothing
        {{1, -0.5f}, {false, true, false, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(inAppPurchaseController::pedalsFor(c.axis), c.pedals) << c.axis.x << ", " << c.axis.y;
}

TEST_F(Yard, JoystickDrivesTheCarThroughItsEngine) {
    physics = std::make_unique<PhysicsWorld>(world);
    GameObject& road = world.createObject("Road");
    road.transform().setPosition({0, -0.5f, 0});
    road.addComponent<BoxCollider>()->size = {200, 1, 200};
    // No driving panel: the car hears no keys of its own, only what the yard makes of the joystick.
    open(0, [](GameObject& car) {
        car.transform().setPosition({0, 1, 0});
        car.addComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
        car.addComponent<Rigidbody>()->mass = 800;
        car.addComponent<CarController>();
    });
    Text& line = *world.createObject("Hint").addComponent<Text>();
    yard->hint = &line;
    frames(60); // settles on its wheels
    const Vec3 from = cars[0]->transform().position();
    EXPECT_TRUE(eventsOf("yard_drive").empty());

    input().queueStick({0, 1});
    frames(120);
    auto* engine = cars[0]->getComponent<CarController>();
    EXPECT_GT(engine->speed(), 2.0f) << "the engine pulls, not a push of the transform";
    EXPECT_GT(cars[0]->transform().position().z - from.z, 3.0f);
    ASSERT_EQ(eventsOf("yard_drive").size(), 1u);
    EXPECT_EQ(eventsOf("yard_drive")[0]["vehicle"], "Car0");
    EXPECT_EQ(line.text, inAppPurchaseController::kDrivenHint);

    input().queueStick({0, -1}); // pulled back: it brakes
    frames(90);
    EXPECT_LT(engine->speed(), 1.0f);
    EXPECT_EQ(eventsOf("yard_drive").size(), 1u) << "told once";
}

TEST_F(Yard, LevelMapAndBack) {
    open(0);
    yard->LevelMap(); // the map replaces the yard at once
    frames(1);
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"LevelMap"});

    events.clear();
    world.clear();
    open(0);
    input().queueKey(Key::Escape, true);
    frames(5); // held over several frames: one load of the menu
    input().queueKey(Key::Escape, false);
    frames(5);
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"MainMenu"});
}

TEST_F(Yard, MissingChoiceIsLoggedNotACrash) {
    std::vector<std::string> lines;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        if (level >= LogLevel::Error) lines.emplace_back(text);
    });
    gameplay::count = 1;
    auto* lonely = world.createObject("Yard").addComponent<inAppPurchaseController>();
    frames(2);
    EXPECT_EQ(lonely->getCurrentChoice(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the choice for vehicle 1 is not set"), std::string::npos) << lines[0];
}
