#pragma once
// The career's vehicle yard (scene "InAppPurchase"): the vehicle chosen on the selection screen
// (gameplay::count, kept across loads) is put into play with its own driving controls and the
// follow camera on it. The on-screen joystick works the car's pedals and steering; its axis
// targets name the car, but the car's engine and wheels move it, never the joystick itself.
// From here the player goes on to the level map, or back to the main menu.
//
// InAppSinglePlayerController paints its own object in the colour of the same choice.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshRenderer.h"

namespace pw {

class GameObject;
class Joystick;
class Text;

class inAppPurchaseController : public Component {
public:
    Ref<GameObject> FirstChoice;  ///< the family car
    Ref<GameObject> SecondChoice; ///< the pickup
    Ref<GameObject> ThirdChoice;  ///< the minivan
    Ref<GameObject> PlayerCam;    ///< carries the follow camera (VehicleCamera)
    Ref<GameObject> buttonsForFC; ///< driving controls of each choice
    Ref<GameObject> buttonsForSC;
    Ref<GameObject> buttonsForTC;
    Ref<GameObject> m_Joystick;    ///< the on-screen joystick's object
    Ref<GameObject> CurrentChoice; ///< the choice in play
    Ref<Text> hint;                ///< the HUD line that tells the player what to do
    float drivenDistance = 3;      ///< units driven before the hint moves on to the level map

    /// What a carousel position puts into play: the choice (0..2, also its control set) and
    /// whether the follow camera is turned onto it. The flying car (3) is not for the road: the
    /// family car stands in, and the camera keeps the target the scene gave it.
    struct Choice {
        int index = 0;
        bool cameraFollows = true;
        bool operator==(const Choice&) const = default;
    };
    [[nodiscard]] static Choice choiceFor(int count);

    /// The joystick's axis (-1..1, y up) as the car's controls: accelerate, brake/reverse, left, right.
    struct Pedals {
        bool accelerate = false, brake = false, left = false, right = false;
        bool operator==(const Pedals&) const = default;
    };
    [[nodiscard]] static Pedals pedalsFor(Vec2 axis);

    static constexpr const char* kDriveHint = "Drive with the joystick, then tap Level map";
    static constexpr const char* kDrivenHint = "Well driven! Tap Level map to choose a level";

    void awake() override;
    void start() override;
    void update() override;

    [[nodiscard]] GameObject* getCurrentChoice() const { return CurrentChoice.get(); }

    /// On to the career's level map.
    void LevelMap();
    /// Back to the main menu (its button and the back key).
    void MainMenu();

private:
    [[nodiscard]] Joystick* joystick() const;
    void putIntoPlay(const Ref<GameObject>& choice, const Ref<GameObject>& buttons, bool cameraFollows);

    Vec3 startPosition_{0};
    bool driven_ = false;
    bool leaving_ = false; ///< a scene load is under way (the back key is held over frames)
};

class InAppSinglePlayerController : public Component {
public:
    Material firstChoice; ///< the look for each carousel position 0..2
    Material SecondChoice;
    Material ThirdChoice;

    void start() override;
};

} // namespace pw
