#pragma once
// Scenes built in code for the render tests, the render benchmark and the docs screenshot: a
// small yard with a primitive family figure, and a field of 3,000 primitives with a full HUD.

#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace pw {

class Camera;
class GameObject;
class Light;
class MeshRenderer;
class World;

struct DemoScene {
    Camera* camera = nullptr;      ///< "Main Camera", tagged MainCamera, looking at the red box
    Light* sun = nullptr;
    GameObject* redBox = nullptr;  ///< in the middle of the view
    MeshRenderer* redBoxRenderer = nullptr;
    UiDrawList ui;                 ///< a rounded panel with a label, a HUD bar, a joystick
    UiRect labelRect;              ///< where the label's text is
    Color labelPanelColor;
};

/// The yard: ground, walls, a table, a bed, a car, a character rig, the red box, sky and sun.
/// UI coordinates are laid out for a `width` x `height` screen.
DemoScene buildDemoScene(World& world, int width, int height);

/// `count` primitives of every shape in a grid in front of the camera, plus the HUD of a mission
/// (panels, buttons, labels, a joystick, a timer fill): the benchmark's scene.
DemoScene buildCrowdScene(World& world, int count, int width, int height);

} // namespace pw
