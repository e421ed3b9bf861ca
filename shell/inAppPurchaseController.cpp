/*
 * Puts the vehicle picked on the selection screen into play and passes the joystick's lean to its
 * engine. awake maps gameplay::count to one of three cars, switches off the other two with their
 * buttons, and hands the chosen one to putIntoPlay, which records it in CurrentChoice. start and
 * update work from CurrentChoice, so they depend on awake having run: start notes where the car
 * stands, and update steers it and watches how far it has moved from there. LevelMap and MainMenu
 * leave the yard and share the leaving_ flag. A second, smaller component paints its own object by
 * the same count.
 */
#include "shell/inAppPurchaseController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/CarController.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "player/VehicleCamera.h"
#include "shell/gameplay.h"
#include "util/MissionServices.h"
#include "util/Objects.h"
#include "util/SceneNames.h"

#include <glm/geometric.hpp>

namespace pw {

namespace {
/// How far the stick must lean before it presses a pedal or turns the wheel.
constexpr float kStickThreshold = 0.3f;
constexpr int kMainMenuIndex = 0;
} // namespace

// The index returned is within 0..2 for any input, so awake can use it on its three-element arrays
// unchecked. For example, 2 gives {2, true}, while 3 or -1 gives {0, false}.
inAppPurchaseController::Choice inAppPurchaseController::choiceFor(int count) {
    if (count >= 0 && count <= 2) return {count, true};
    return {0, false};
}

// Both comparisons on an axis are strict and exclude each other, so opposite controls are never
// set together, and a lean of exactly the threshold presses nothing. An axis of (0.5, -0.3) gives
// only right; (-0.6, 0.8) gives accelerate and left.
inAppPurchaseController::Pedals inAppPurchaseController::pedalsFor(Vec2 axis) {
    return {axis.y > kStickThreshold, axis.y < -kStickThreshold, axis.x < -kStickThreshold, axis.x > kStickThreshold};
}

Joystick* inAppPurchaseController::joystick() const {
    return m_Joystick ? m_Joystick->getComponent<Joystick>() : nullptr;
}

void inAppPurchaseController::awake() {
    const Choice choice = choiceFor(gameplay::count);
    // The two arrays run in parallel: one index picks both a car and its control set, so their
    // order must match.
    const Ref<GameObject>* choices[] = {&FirstChoice, &SecondChoice, &ThirdChoice};
    const Ref<GameObject>* buttons[] = {&buttonsForFC, &buttonsForSC, &buttonsForTC};
    for (int i = 0; i < 3; ++i) {
        if (i == choice.index) continue;
        setActive(*choices[i], false);
        setActive(*buttons[i], false);
    }
    putIntoPlay(*choices[choice.index], *buttons[choice.index], choice.cameraFollows);
}

void inAppPurchaseController::putIntoPlay(const Ref<GameObject>& choice, const Ref<GameObject>& buttons, bool cameraFollows) {
    // With no car set, this returns before anything is switched on, and CurrentChoice, the
    // joystick targets and the camera keep what they had.
    if (!choice) {
        logError("InAppPurchase: inAppPurchaseController on {}: the choice for vehicle {} is not set", gameObject().path(),
                 gameplay::count);
        return;
    }
    setActive(choice, true);
    setActive(buttons, true);
    CurrentChoice = choice;
    if (Joystick* stick = joystick()) {
        stick->setAxisTarget(JoystickAxis::Horizontal, choice);
        stick->setAxisTarget(JoystickAxis::Vertical, choice);
        // The car's engine moves it: the stick works its pedals and wheel (update), never its transform.
        stick->setSpeeds(0, 0);
    } else {
        logWarning("InAppPurchase: inAppPurchaseController.m_Joystick is not set; the car drives only with its buttons");
    }
    if (cameraFollows) {
        auto* follow = PlayerCam ? PlayerCam->getComponent<Utiltiy::VehicleCamera>() : nullptr;
        if (follow) follow->target = choice;
        else logWarning("InAppPurchase: inAppPurchaseController.PlayerCam has no VehicleCamera to follow the car");
    }
}

void inAppPurchaseController::start() {
    // The reference point for the distance test in update. It has to be taken before the car
    // moves, or the hint would change late.
    if (GameObject* car = CurrentChoice.get()) startPosition_ = car->transform().position();
    if (Text* line = hint.get()) line->setText(kDriveHint);
}

void inAppPurchaseController::update() {
    if (!leaving_ && services::backKeyHeld(world())) MainMenu();
    GameObject* car = CurrentChoice.get();
    // The back key is handled above this return, so the player can leave even when no car is in
    // play.
    if (!car) return;
    if (auto* engine = car->getComponent<CarController>()) {
        Joystick* stick = joystick();
        // Without a joystick the axis is zero, which lies inside the threshold, so all four
        // controls are passed as released.
        const Pedals p = pedalsFor(stick ? stick->axis() : Vec2(0));
        engine->setKeys(p.accelerate, p.brake, p.left, p.right);
    }
    // This is the straight-line distance from the start, not the length of the path: with
    // drivenDistance at 3, a car that circles within 2 units of its start does not count. The
    // driven_ flag makes the hint change and the event happen once.
    if (!driven_ && glm::distance(car->transform().position(), startPosition_) >= drivenDistance) {
        driven_ = true;
        if (Text* line = hint.get()) line->setText(kDrivenHint);
        world().events().emit("yard_drive", {{"vehicle", car->name()}, {"distance", drivenDistance}});
    }
}

void inAppPurchaseController::LevelMap() {
    if (leaving_) return;
    leaving_ = true;
    if (SceneManager* manager = world().services().get<SceneManager>()) manager->loadScene(scenes::kLevelMap);
    else logError("InAppPurchase: no scene manager to load {}", scenes::kLevelMap);
}

void inAppPurchaseController::MainMenu() {
    leaving_ = true;
    services::loadSceneAsync(world(), kMainMenuIndex);
}

void InAppSinglePlayerController::start() {
    const Material* looks[] = {&firstChoice, &SecondChoice, &ThirdChoice};
    const int count = gameplay::count;
    // Unlike choiceFor, there is no fallback to the first look here: at position 3 the object
    // keeps the material it already has.
    if (count < 0 || count > 2) return;
    if (auto* renderer = getComponent<MeshRenderer>()) renderer->setMaterial(*looks[count]);
    else logWarning("InAppPurchase: InAppSinglePlayerController on {} has no MeshRenderer to paint", gameObject().path());
}

PW_REGISTER_COMPONENT(inAppPurchaseController) {
    type.field("FirstChoice", &inAppPurchaseController::FirstChoice)
        .field("SecondChoice", &inAppPurchaseController::SecondChoice)
        .field("ThirdChoice", &inAppPurchaseController::ThirdChoice)
        .field("PlayerCam", &inAppPurchaseController::PlayerCam)
        .field("buttonsForFC", &inAppPurchaseController::buttonsForFC)
        .field("buttonsForSC", &inAppPurchaseController::buttonsForSC)
        .field("buttonsForTC", &inAppPurchaseController::buttonsForTC)
        .field("m_Joystick", &inAppPurchaseController::m_Joystick)
        .field("CurrentChoice", &inAppPurchaseController::CurrentChoice)
        .field("hint", &inAppPurchaseController::hint)
        .field("drivenDistance", &inAppPurchaseController::drivenDistance)
        .op("LevelMap", &inAppPurchaseController::LevelMap)
        .op("MainMenu", &inAppPurchaseController::MainMenu);
}

PW_REGISTER_COMPONENT(InAppSinglePlayerController) {
    type.field("firstChoice", &InAppSinglePlayerController::firstChoice)
        .field("SecondChoice", &InAppSinglePlayerController::SecondChoice)
        .field("ThirdChoice", &InAppSinglePlayerController::ThirdChoice);
}

} // namespace pw
