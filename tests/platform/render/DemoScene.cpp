/*
 * Fills a world with repeatable content to render, either a small furnished yard or a crowd of a
 * chosen number of objects. Both builders create the settings, sun and camera, place coloured
 * primitives through one helper, and append a list of screen-space UI commands. The objects live
 * in the world, while the returned scene carries the UI list and pointers to a few of them, so it
 * must not be used after those objects are gone. Colours, places and angles come from constants,
 * loop indices and the arguments, so equal arguments describe the same scene.
 */
#include "DemoScene.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

#include <fmt/format.h>

namespace pw {
namespace {

// Position, scale and angles are local to the parent, and thus world values when there is none.
// The renderer is returned so that a caller can keep it and reach the object through it.
MeshRenderer* primitive(World& world, const char* name, PrimitiveShape shape, Vec3 position, Vec3 scale, Color color,
                        Transform* parent = nullptr, Vec3 euler = Vec3(0)) {
    GameObject& o = world.createObject(name, parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalScale(scale);
    o.transform().setLocalEulerAngles(euler);
    auto* r = o.addComponent<MeshRenderer>();
    r->shape = shape;
    r->color = color;
    return r;
}

Camera* mainCamera(World& world, Vec3 position, Vec3 target) {
    GameObject& o = world.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition(position);
    // Comes after setPosition because the direction to the target depends on where the camera
    // stands.
    o.transform().lookAt(target);
    auto* camera = o.addComponent<Camera>();
    camera->fieldOfView = 60;
    camera->farClipPlane = 400;
    return camera;
}

Light* sunLight(World& world) {
    GameObject& o = world.createObject("Sun");
    o.transform().setEulerAngles({50, -30, 0});
    return o.addComponent<Light>();
}

/// Torso, head, arms and legs as child objects, the way characters are built.
void characterRig(World& world, Vec3 position, float yaw, Color shirt) {
    GameObject& root = world.createObject("Husband");
    root.transform().setPosition(position);
    root.transform().setEulerAngles({0, yaw, 0});
    // The parts hang on a root that draws nothing, so placing and turning the root moves the whole
    // figure and the offsets below can be written for one standing at the origin.
    Transform* t = &root.transform();
    Color skin{0.93f, 0.76f, 0.62f, 1}, trousers{0.2f, 0.25f, 0.4f, 1};
    primitive(world, "Torso", PrimitiveShape::Capsule, {0, 1.15f, 0}, {0.45f, 0.32f, 0.3f}, shirt, t);
    primitive(world, "Head", PrimitiveShape::Sphere, {0, 1.72f, 0}, Vec3(0.32f), skin, t);
    primitive(world, "LeftArm", PrimitiveShape::Capsule, {-0.3f, 1.15f, 0}, {0.12f, 0.3f, 0.12f}, shirt, t, {0, 0, -8});
    primitive(world, "RightArm", PrimitiveShape::Capsule, {0.3f, 1.15f, 0.08f}, {0.12f, 0.3f, 0.12f}, shirt, t, {-25, 0, 8});
    primitive(world, "LeftLeg", PrimitiveShape::Capsule, {-0.11f, 0.42f, 0}, {0.16f, 0.42f, 0.16f}, trousers, t);
    primitive(world, "RightLeg", PrimitiveShape::Capsule, {0.11f, 0.42f, -0.06f}, {0.16f, 0.42f, 0.16f}, trousers, t, {15, 0, 0});
}

void hud(DemoScene& scene, int width, int height) {
    // The layout is written for a screen 720 units high and scaled to the real one: at a height of
    // 1440, s is 2 and a margin of 24 becomes 48 pixels.
    float s = float(height) / 720.0f;
    // Takes layout units and scales them here, the corner radius included, so callers must not
    // multiply by s themselves.
    auto rect = [&](float x, float y, float w, float h, Color c, float radius = 0) {
        UiDrawCommand cmd;
        cmd.kind = UiDrawCommand::Kind::Rect;
        cmd.rect = {x * s, y * s, w * s, h * s};
        cmd.color = c;
        cmd.cornerRadius = radius * s;
        scene.ui.commands.push_back(cmd);
    };
    auto label = [&](float x, float y, float w, float h, std::string text, float size, Color c, UiTextAlign align) {
        UiDrawCommand cmd;
        cmd.kind = UiDrawCommand::Kind::Text;
        cmd.rect = {x * s, y * s, w * s, h * s};
        cmd.text = std::move(text);
        cmd.fontSize = size * s;
        cmd.color = c;
        cmd.align = align;
        scene.ui.commands.push_back(cmd);
        // The rectangle handed back is already in pixels, unlike the arguments.
        return cmd.rect;
    };
    // Mission text panel at the top left.
    scene.labelPanelColor = {0.98f, 0.96f, 0.9f, 1};
    // The colour and the text's rectangle are kept in the scene, so its user can find the mission
    // label and knows what lies behind it.
    rect(24, 24, 420, 84, scene.labelPanelColor, 18);
    scene.labelRect = label(40, 32, 388, 68, "Go to the old home and take granny back home.", 24, {0.1f, 0.1f, 0.12f, 1}, UiTextAlign::MiddleLeft);
    // Pause button and score at the top right.
    float right = float(width) / s;
    // Here right is the screen's width in layout units. For 1280 x 720 it is 1280, so the button
    // spans 1184 to 1256 and leaves a margin of 24. A radius of 36, half the side, makes it round.
    rect(right - 96, 24, 72, 72, {0.2f, 0.55f, 0.95f, 0.95f}, 36);
    label(right - 96, 24, 72, 72, "II", 34, {1, 1, 1, 1}, UiTextAlign::MiddleCenter);
    rect(right - 330, 30, 220, 60, {0, 0, 0, 0.45f}, 12);
    label(right - 320, 30, 200, 60, "Score 1500", 28, {1, 0.9f, 0.3f, 1}, UiTextAlign::MiddleRight);
    // Timer bar: a horizontal fill.
    rect(24, 124, 300, 18, {0, 0, 0, 0.4f}, 9);
    UiDrawCommand fill;
    fill.kind = UiDrawCommand::Kind::Image;
    // The same rectangle as the dark bar before it, scaled by hand because this command does not
    // go through rect. An amount of 0.65 stands for 195 of its 300 units.
    fill.rect = {24 * s, 124 * s, 300 * s, 18 * s};
    fill.color = {0.3f, 0.85f, 0.4f, 1};
    fill.fill = UiFill::Horizontal;
    fill.fillAmount = 0.65f;
    fill.cornerRadius = 9 * s;
    scene.ui.commands.push_back(fill);
    // On-screen joystick at the bottom left, action buttons at the bottom right.
    rect(60, 720 - 260, 200, 200, {1, 1, 1, 0.25f}, 100);
    // The knob is centred sideways in the ring, 65 + 35 = 100, but its centre is 80 from the top,
    // so it sits 20 units above the middle, like a stick pushed up.
    rect(60 + 65, 720 - 260 + 45, 70, 70, {1, 1, 1, 0.75f}, 35);
    const char* buttons[] = {"Run", "Hide", "Use"};
    for (int i = 0; i < 3; ++i) {
        // The buttons run from right to left, 130 apart and 110 wide, which leaves gaps of 20.
        float x = right - 150 - float(i) * 130, y = 720 - 150;
        rect(x, y, 110, 110, {0.95f, 0.45f, 0.2f, 0.9f}, 55);
        label(x, y, 110, 110, buttons[i], 26, {1, 1, 1, 1}, UiTextAlign::MiddleCenter);
    }
}

} // namespace

DemoScene buildDemoScene(World& world, int width, int height) {
    DemoScene scene;
    world.createObject("RenderSettings").addComponent<RenderSettings>();
    scene.sun = sunLight(world);
    // The target is the centre of the red box, which puts the box in the middle of the picture.
    scene.camera = mainCamera(world, {0, 3.2f, -7.5f}, {0, 0.6f, 0});
    primitive(world, "Ground", PrimitiveShape::Plane, {0, 0, 0}, {6, 1, 6}, {0.45f, 0.68f, 0.35f, 1});
    // Half of the 1.2 edge is 0.6, so the box stands on the ground.
    scene.redBoxRenderer = primitive(world, "RedBox", PrimitiveShape::Box, {0, 0.6f, 0}, Vec3(1.2f), {0.9f, 0.08f, 0.06f, 1});
    scene.redBox = &scene.redBoxRenderer->gameObject();
    // The pieces are 3 wide with centres 3 apart, from -7.5 to 7.5, so they join into one wall
    // from -9 to 9.
    for (int i = 0; i < 6; ++i)
        primitive(world, "Wall", PrimitiveShape::LowWall, {-7.5f + float(i) * 3, 0.5f, 6}, {3, 1, 0.4f}, {0.8f, 0.75f, 0.68f, 1});
    primitive(world, "Door", PrimitiveShape::Door, {4.5f, 1, 6}, {1, 2, 0.12f}, {0.55f, 0.35f, 0.2f, 1});
    primitive(world, "Table", PrimitiveShape::Table, {-3.2f, 0.4f, 1.5f}, {1.4f, 0.8f, 0.9f}, {0.6f, 0.42f, 0.26f, 1});
    primitive(world, "Bed", PrimitiveShape::Bed, {-5, 0.35f, 4}, {1.6f, 0.7f, 2.2f}, {0.35f, 0.45f, 0.7f, 1}, nullptr, {0, 90, 0});
    primitive(world, "Car", PrimitiveShape::Car, {4, 0.75f, 2}, {1.8f, 1.5f, 4}, {0.15f, 0.4f, 0.85f, 1}, nullptr, {0, -20, 0});
    primitive(world, "Tree", PrimitiveShape::Cylinder, {-6, 1, 9}, {0.4f, 1, 0.4f}, {0.45f, 0.3f, 0.2f, 1});
    primitive(world, "Crown", PrimitiveShape::Sphere, {-6, 2.8f, 9}, Vec3(2.4f), {0.25f, 0.55f, 0.25f, 1});
    characterRig(world, {-1.9f, 0, -0.4f}, 20, {0.95f, 0.75f, 0.2f, 1});
    hud(scene, width, height);
    return scene;
}

DemoScene buildCrowdScene(World& world, int count, int width, int height) {
    DemoScene scene;
    world.createObject("RenderSettings").addComponent<RenderSettings>();
    scene.sun = sunLight(world);
    scene.camera = mainCamera(world, {0, 14, -30}, {0, 0, 10});
    primitive(world, "Ground", PrimitiveShape::Plane, {0, 0, 10}, {12, 1, 12}, {0.45f, 0.68f, 0.35f, 1});
    const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Capsule, PrimitiveShape::Cylinder,
                                     PrimitiveShape::Box, PrimitiveShape::Table, PrimitiveShape::LowWall, PrimitiveShape::Box,
                                     PrimitiveShape::Door, PrimitiveShape::Bed, PrimitiveShape::Car};
    // Finds the smallest square grid that holds count objects: 10 gives a side of 4. Starting at 1
    // keeps the divisor below from being zero.
    int side = 1;
    while (side * side < count) ++side;
    for (int i = 0; i < count; ++i) {
        // Fills the grid row by row: with a side of 4, object 5 gets column 1 of row 1.
        int gx = i % side, gz = i / side;
        float hue = float(i % 7) / 7.0f;
        Color c{0.4f + 0.5f * hue, 0.8f - 0.5f * hue, 0.3f + 0.4f * float(i % 3) / 2.0f, 1};
        // Shapes repeat after 11 objects and the two parts of the colour after 7 and 3, so
        // neighbours differ and a full match comes only after 231. Cells are 1.2 apart for a scale
        // of 0.8. The yaw advances by 37 degrees and wraps: object 10 gets 370 % 360 = 10.
        primitive(world, "Crowd", shapes[std::size_t(i) % std::size(shapes)], {(float(gx) - float(side) / 2) * 1.2f, 0.5f, float(gz) * 1.2f},
                  Vec3(0.8f), c, nullptr, {0, float(i * 37 % 360), 0});
    }
    // Raised to y = 3, so its underside at 2.25 is clear of the crowd around it.
    scene.redBoxRenderer = primitive(world, "RedBox", PrimitiveShape::Box, {0, 3, 0}, Vec3(1.5f), {0.9f, 0.08f, 0.06f, 1});
    scene.redBox = &scene.redBoxRenderer->gameObject();
    hud(scene, width, height);
    // A fade cover, nearly clear, over the whole screen.
    UiDrawCommand cover;
    // Taken straight from the screen's size in pixels, so it is not multiplied by s.
    cover.rect = {0, 0, float(width), float(height)};
    cover.color = {0, 0, 0, 0.05f};
    scene.ui.commands.push_back(cover);
    // A full HUD: a second row of status panels with labels.
    float s = float(height) / 720.0f;
    for (int i = 0; i < 8; ++i) {
        UiDrawCommand panel;
        // The row starts at 170, below the timer bar that ends at 142. The last panel ends at 24 +
        // 7 * 150 + 140 = 1214, which fits a screen of 1280 x 720.
        panel.rect = {(24 + float(i) * 150) * s, 170 * s, 140 * s, 44 * s};
        panel.color = {0.1f, 0.12f, 0.2f, 0.7f};
        panel.cornerRadius = 10 * s;
        scene.ui.commands.push_back(panel);
        UiDrawCommand text;
        text.kind = UiDrawCommand::Kind::Text;
        text.rect = panel.rect;
        // The labels run from "Item 1: 5%" to "Item 8: 75%", so each one is a different string.
        text.text = fmt::format("Item {}: {}%", i + 1, 10 * i + 5);
        text.fontSize = 20 * s;
        text.color = {1, 1, 1, 1};
        scene.ui.commands.push_back(text);
    }
    return scene;
}

} // namespace pw
