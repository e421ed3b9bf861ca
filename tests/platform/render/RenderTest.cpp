// The window and renderer on SDL's offscreen video driver (GL ES 3 or GL 3.3 on Mesa llvmpipe, no
// X server; also runs under xvfb-run): what reaches the pixels.

#include "DemoScene.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/ShaderConstants.h"
#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace pw {
namespace {

// Builds small scenes, renders them through a real window and compares pixels read back from the
// frame with the colours the scene should give. The suite opens one Window and keeps it for its
// tests, while World, Screen and the scene pointers are new for each test. The usual path is
// simpleScene, then box, then draw, which steps the world, presents it and returns the pixels as a
// Frame. A change to the scene shows only after another draw, and the window's stats are read
// after the draw they belong to.
constexpr int kWidth = 640, kHeight = 360;

struct Pixel {
    int r, g, b;
    [[nodiscard]] int brightness() const { return r + g + b; }
};

// Lets a failing expectation print the pixel it found.
std::ostream& operator<<(std::ostream& os, Pixel p) { return os << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    /// x right, y down from the top left.
    [[nodiscard]] Pixel at(int x, int y) const {
        // Four bytes per pixel, row after row: with a width of 640, pixel (10, 2) starts at byte
        // (2 * 640 + 10) * 4 = 5160. Callers must keep x and y inside the frame, since nothing is
        // clamped here.
        const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    [[nodiscard]] Pixel centre() const { return at(width / 2, height / 2); }
};

bool near(Pixel p, Color c, int tolerance = 6) {
    // Each 0..1 channel is rounded to a byte first: 0.2 becomes 51, so the default tolerance
    // accepts 45 to 57. Alpha is not compared.
    return std::abs(p.r - int(c.r * 255 + 0.5f)) <= tolerance && std::abs(p.g - int(c.g * 255 + 0.5f)) <= tolerance &&
           std::abs(p.b - int(c.b * 255 + 0.5f)) <= tolerance;
}
// Thresholds instead of an exact colour, because the shade of a lit red box depends on the light.
bool isRed(Pixel p) { return p.r > 150 && p.g < 60 && p.b < 60; }

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to come before the window opens, because SDL reads the variable when its video part
        // starts. The last argument, 0, keeps a driver that the environment already names.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = new Window;
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.hidden = true;
        settings.vsync = false;
        settings.pauseWhenUnfocused = false;
        // Only stored here; SetUp asserts it, so each test reports the missing window itself and
        // stops before using it.
        opened_ = window_->open(settings);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(opened_) << "no GL window (SDL_VIDEODRIVER=" << (std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "") << ")";
        // Takes the size the window really has, which may differ from the size asked for, so that
        // the cameras' pixel maths matches the frame that is read back.
        screen = std::make_unique<Screen>(world, window_->width(), window_->height());
    }

    /// A level camera at the origin looking along +Z over a plain background, a sun from behind it.
    Camera* simpleScene() {
        auto* settings = world.createObject("RenderSettings").addComponent<RenderSettings>();
        // Fog would tint the boxes with distance and upset the colour checks; the fog test turns
        // it back on.
        settings->fog = false;
        GameObject& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        camera = cam.addComponent<Camera>();
        camera->clearFlags = CameraClear::SolidColor;
        camera->backgroundColor = background;
        GameObject& sunObject = world.createObject("Sun");
        sunObject.transform().setEulerAngles({30, 20, 0});
        sun = sunObject.addComponent<Light>();
        return camera;
    }
    MeshRenderer* box(Vec3 position, Color color, Vec3 scale = Vec3(1), Transform* parent = nullptr) {
        GameObject& o = world.createObject("Box", parent);
        o.transform().setPosition(position);
        o.transform().setLocalScale(scale);
        auto* r = o.addComponent<MeshRenderer>();
        r->color = color;
        return r;
    }
    // Steps the world before presenting, so changes made since the last draw pass through a world
    // frame first. The read-back is checked with EXPECT because ASSERT returns without a value and
    // can't be used in a function that returns a Frame.
    Frame draw(const UiDrawList* ui = nullptr) {
        world.frame(1.0f / 60.0f);
        window_->present(world, ui);
        Frame f;
        EXPECT_TRUE(window_->renderer()->readPixels(f.rgba, f.width, f.height));
        return f;
    }

    static Window* window_;
    static bool opened_;
    // Declared before screen, so it is built first and destroyed last: the Screen is constructed
    // on this world.
    World world;
    std::unique_ptr<Screen> screen;
    Camera* camera = nullptr;
    Light* sun = nullptr;
    Color background{0.1f, 0.2f, 0.3f, 1};
};
Window* RenderTest::window_ = nullptr;
bool RenderTest::opened_ = false;

TEST_F(RenderTest, DemoSceneShowsSkyRedBoxAndLabelText) {
    DemoScene scene = buildDemoScene(world, window_->width(), window_->height());
    Frame f = draw(&scene.ui);
    ASSERT_EQ(f.width, window_->width());

    // The sky at the top, in the colour the sky gradient gives along that pixel's view ray.
    int x = f.width / 2, y = 2;
    // The half pixel aims the ray through the middle of the pixel rather than its top left corner.
    Camera::Ray ray = scene.camera->screenPointToRay({float(x) + 0.5f, float(y) + 0.5f});
    Color expected = RenderSettings::of(world).skyColorAt(ray.direction.y);
    EXPECT_TRUE(near(f.at(x, y), expected, 4)) << f.at(x, y);

    // The red box where the camera looks.
    Vec3 boxPixel = scene.camera->worldToScreenPoint(scene.redBox->transform().position());
    EXPECT_TRUE(isRed(f.at(int(boxPixel.x), int(boxPixel.y)))) << f.at(int(boxPixel.x), int(boxPixel.y));
    EXPECT_TRUE(isRed(f.centre())) << f.centre();

    // Dark text pixels inside the label on its light panel.
    int dark = 0, panel = 0;
    const UiRect& r = scene.labelRect;
    for (int py = int(r.y); py < int(r.y + r.height); ++py)
        for (int px = int(r.x); px < int(r.x + r.width); ++px) {
            Pixel p = f.at(px, py);
            // A comparison counts as 0 or 1. Brightness is the sum of three channels, up to 765,
            // so below 300 means under 100 per channel on average.
            dark += p.brightness() < 300;
            panel += near(p, scene.labelPanelColor, 8);
        }
    EXPECT_GT(dark, 200);
    EXPECT_GT(panel, dark); // the text sits on the panel, it does not cover it

    // The screenshot holds the same pixels.
    auto path = std::filesystem::temp_directory_path() / "pw_render_test_demo.png";
    ASSERT_TRUE(window_->screenshot(path.string()));
    int w = 0, h = 0, n = 0;
    stbi_uc* png = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, f.width);
    EXPECT_EQ(h, f.height);
    // PNG is lossless and the file was loaded as four channels, so the bytes can be compared
    // directly with the RGBA frame, rows in the same order.
    EXPECT_EQ(0, std::memcmp(png, f.rgba.data(), f.rgba.size()));
    stbi_image_free(png);
    std::filesystem::remove(path);
}

TEST_F(RenderTest, HiddenRenderersAreNotDrawn) {
    simpleScene();
    GameObject& parent = world.createObject("Parent");
    MeshRenderer* r = box({0, 0, 5}, {1, 0, 0, 1}, Vec3(1), &parent.transform());
    // Shows that the box is visible to begin with; otherwise the hidden cases could pass on an
    // empty picture.
    ASSERT_TRUE(isRed(draw().centre()));
    struct Case {
        const char* what;
        std::function<void(bool hidden)> apply;
    };
    // The last case moves the box to layer 9, the one bit missing from ~(1 << 9). Bit 0 is still
    // set in that mask, so going back to layer 0 shows the box again without resetting the camera.
    const Case cases[] = {
        {"renderer disabled", [&](bool hidden) { r->setEnabled(!hidden); }},
        {"object inactive", [&](bool hidden) { r->gameObject().setActive(!hidden); }},
        {"parent inactive", [&](bool hidden) { parent.setActive(!hidden); }},
        {"layer culled", [&](bool hidden) { r->gameObject().setLayer(hidden ? 9 : 0), camera->cullingMask = ~(1 << 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case hides the box, then restores it and checks again, so the next case starts from
        // a visible box.
        c.apply(true);
        EXPECT_TRUE(near(draw().centre(), background)) << draw().centre();
        c.apply(false);
        EXPECT_TRUE(isRed(draw().centre()));
    }
}

TEST_F(RenderTest, MaterialSwapRecoloursAtOnce) {
    simpleScene();
    MeshRenderer* r = box({0, 0, 5}, {1, 0, 0, 1});
    ASSERT_TRUE(isRed(draw().centre()));
    // The box was already drawn in red, so this also shows that nothing kept from the earlier
    // frame outlives the swap.
    r->setMaterial({"SecondChoice", {0, 0, 1, 1}, true});
    EXPECT_TRUE(near(draw().centre(), {0, 0, 1, 1}, 2)) << draw().centre(); // unlit: exactly its colour
}

TEST_F(RenderTest, CamerasSwitchOnAndOffAndShareTheScreenByViewport) {
    simpleScene();
    box({0, 0, 5}, {1, 0, 0, 1});
    GameObject& second = world.createObject("Overview");
    auto* overview = second.addComponent<Camera>();
    overview->clearFlags = CameraClear::SolidColor;
    overview->backgroundColor = {0, 1, 0, 1};
    second.transform().setPosition({0, 0, 20}); // looking away from the box
    overview->depth = -1;                        // drawn first, then covered by the main camera
    ASSERT_TRUE(isRed(draw().centre()));

    // Leaves the second camera alone, so its green clear colour must fill the middle of the
    // screen.
    camera->gameObject().setActive(false);
    Frame f = draw();
    EXPECT_TRUE(near(f.centre(), {0, 1, 0, 1})) << f.centre();

    // Back on, and the second camera as a minimap in the top right corner.
    camera->gameObject().setActive(true);
    overview->depth = 1;
    // Fractions of the screen with y counted from the bottom. At 640 x 360 this is x from 480 and
    // the top 90 rows, which holds the pixel three in from the top right corner.
    overview->rect = {0.75f, 0.75f, 0.25f, 0.25f};
    f = draw();
    EXPECT_TRUE(isRed(f.centre()));
    EXPECT_TRUE(near(f.at(f.width - 3, 3), {0, 1, 0, 1})) << f.at(f.width - 3, 3);
    // The opposite corner shows that the second camera's clear stays inside its own viewport.
    EXPECT_TRUE(near(f.at(3, f.height - 3), background));
    EXPECT_EQ(window_->stats().cameras, 2);
}

TEST_F(RenderTest, LightIntensityRotationAndSwitchChangeTheShading) {
    simpleScene();
    box({0, 0, 5}, {1, 1, 1, 1});
    sun->transform().setEulerAngles({0, 0, 0}); // shining straight onto the face the camera sees
    // Keeps shadowing out of the readings, so the differences come from the light's angle and
    // strength alone.
    sun->shadows = false;
    int full = draw().centre().brightness();
    sun->setIntensity(0.3f);
    int dim = draw().centre().brightness();
    sun->setIntensity(1);
    sun->transform().setEulerAngles({0, 180, 0}); // from behind the box
    int behind = draw().centre().brightness();
    sun->transform().setEulerAngles({0, 0, 0});
    sun->setEnabled(false);
    int off = draw().centre().brightness();
    sun->setEnabled(true);
    sun->gameObject().setActive(false);
    int inactive = draw().centre().brightness();

    // These margins are on the sum of three channels, so 100 is about 33 per channel.
    EXPECT_GT(full, dim + 100);
    EXPECT_GT(dim, off + 50);
    EXPECT_NEAR(behind, off, 6); // only ambient light reaches the face
    // Disabling the light and deactivating its object must give exactly the same picture, hence no
    // tolerance.
    EXPECT_EQ(off, inactive);
    EXPECT_GT(off, 30);          // ambient keeps it visible
}

TEST_F(RenderTest, PointLightsPastTheShadersLimitAreDroppedWithOneWarningPerScene) {
    // The warning is given once per active scene, so a scene is named before the first draw and
    // renamed later to earn a second warning.
    world.setActiveScene({"LampRoom", -1});
    simpleScene();
    sun->setEnabled(false);
    box({0, 0, 5}, {1, 1, 1, 1});
    auto lamp = [&](float intensity) {
        GameObject& o = world.createObject("Lamp");
        // The near face of the box is at z 4.5, so a lamp at z 3 is 1.5 units in front of it, well
        // within the range of 5.
        o.transform().setPosition({0, 0, 3});
        auto* l = o.addComponent<Light>();
        l->lightType = LightType::Point;
        l->range = 5;
        l->color = {1, 1, 1, 1};
        l->intensity = intensity;
    };
    int warnings = 0;
    // The warnings this test provokes go to the sink only; the echo is turned back on once the
    // last draw is done.
    Log::setEchoToStderr(false);
    ScopedLogSink sink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });

    // Every lamp up to the limit adds its light to the face the camera sees.
    int previous = draw().centre().brightness();
    for (int k = 0; k < shaders::kMaxPointLights; ++k) {
        // Kept weak so that the lamps together don't drive the face to full white, where one more
        // would show no gain.
        lamp(0.15f);
        int now = draw().centre().brightness();
        EXPECT_GT(now, previous + 10) << "lamp " << k + 1;
        previous = now;
    }
    EXPECT_EQ(warnings, 0);

    // One more, the brightest of all, is not drawn; the scene is told once, not every frame.
    lamp(1.0f);
    // Exact equality over three frames shows that the extra lamp adds nothing; at intensity 1.0
    // even a small share of it would be seen.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(draw().centre().brightness(), previous);
    EXPECT_EQ(warnings, 1);
    // Same lamps, new scene name: the count of warnings must go from one to two.
    world.setActiveScene({"LampRoomAgain", -1});
    draw();
    Log::setEchoToStderr(true);
    EXPECT_EQ(warnings, 2);
}

TEST_F(RenderTest, ShadowDarkensTheGroundUnderABox) {
    simpleScene();
    camera->transform().setPosition({0, 10, 0});
    camera->transform().setEulerAngles({90, 0, 0}); // looking straight down
    GameObject& ground = world.createObject("Ground");
    auto* plane = ground.addComponent<MeshRenderer>();
    plane->shape = PrimitiveShape::Plane;
    MeshRenderer* blocker = box({0, 3, 0}, {1, 1, 1, 1}, {1, 0.2f, 1});
    // At 60 degrees, something 3 units up throws its shadow 3 / tan(60) = 1.73 units along +Z.
    sun->transform().setEulerAngles({60, 0, 0});
    // The shadow falls towards +Z (screen top) from the box, which hides the ground straight below.
    Vec3 shadowPoint{0, 0, 3 / std::tan(glm::radians(60.0f))};
    // Still on the plane, which reaches from -5 to 5, but clear of the shadow, which spans x -0.5
    // to 0.5.
    Vec3 litPoint{3, 0, -3};
    auto px = [&](Vec3 p, const Frame& f) {
        Vec3 s = camera->worldToScreenPoint(p);
        return f.at(int(s.x), int(s.y));
    };
    Frame f = draw();
    EXPECT_LT(px(shadowPoint, f).brightness() + 120, px(litPoint, f).brightness()) << px(shadowPoint, f) << px(litPoint, f);
    // The control: without the caster both points must match, so the darkness above came from the
    // shadow and not from where the points lie.
    blocker->castShadows = false;
    f = draw();
    EXPECT_NEAR(px(shadowPoint, f).brightness(), px(litPoint, f).brightness(), 6);
}

TEST_F(RenderTest, ShadowMapIsKeptWhileNothingChangesAndRedrawnWhenACasterMoves) {
    simpleScene();
    camera->transform().setPosition({0, 10, 0});
    camera->transform().setEulerAngles({90, 0, 0});
    GameObject& ground = world.createObject("Ground");
    ground.addComponent<MeshRenderer>()->shape = PrimitiveShape::Plane;
    MeshRenderer* blocker = box({0, 3, 0}, {1, 1, 1, 1}, {1, 0.2f, 1});
    sun->transform().setEulerAngles({60, 0, 0});
    float reach = 3 / std::tan(glm::radians(60.0f));
    auto brightness = [&](Vec3 p, const Frame& f) {
        Vec3 s = camera->worldToScreenPoint(p);
        return f.at(int(s.x), int(s.y)).brightness();
    };
    // The shadow starts at first and lands on second once the box has moved 3 units to the left,
    // so the two points swap roles.
    Vec3 first{0, 0, reach}, second{-3, 0, reach};
    // Fills the shadow map; the draw after it is the earliest that can reuse it.
    draw();
    Frame kept = draw();
    EXPECT_TRUE(window_->stats().shadowReused);
    // The ground and the box; the count is reported for a reused map too.
    EXPECT_EQ(window_->stats().shadowCasters, 2);
    EXPECT_LT(brightness(first, kept) + 120, brightness(second, kept));

    blocker->transform().setPosition({-3, 3, 0});
    Frame moved = draw();
    EXPECT_FALSE(window_->stats().shadowReused);
    // The flag alone would not show that the new map was used, so the pixels are checked as well.
    EXPECT_LT(brightness(second, moved) + 120, brightness(first, moved));
    // A recolour does not move a shadow, but the light turning does.
    blocker->color = {0.2f, 0.9f, 0.2f, 1};
    // Takes in the new colour on its own, so that the redraw checked below can only be due to the
    // light.
    draw();
    sun->transform().setEulerAngles({70, 0, 0});
    draw();
    EXPECT_FALSE(window_->stats().shadowReused);
}

TEST_F(RenderTest, ShadowMapTakesTheCastersWhoseShadowsCanReachTheView) {
    simpleScene();
    camera->transform().setPosition({0, 10, 0});
    camera->transform().setEulerAngles({90, 0, 0}); // looking straight down at z -5.8 .. 5.8
    GameObject& ground = world.createObject("Ground");
    // Makes the plane 30 units wide, so it fills the view and the shadows land on it.
    ground.transform().setLocalScale({3, 1, 3});
    ground.addComponent<MeshRenderer>()->shape = PrimitiveShape::Plane;
    sun->transform().setEulerAngles({60, 0, 0}); // shadows fall 0.58 units towards +Z per unit of height
    // Out of the camera's view (beside the frustum at its height) but throwing its shadow onto the
    // middle of the screen.
    box({0, 8, -8 * std::tan(glm::radians(30.0f))}, {1, 1, 1, 1});
    // Beyond the far edge of the view: its shadow falls further away still.
    box({0, 1, 9}, {1, 1, 1, 1});
    Frame f = draw();
    // The high box is at z -4.62, only 2 units below the camera, where the view reaches about 5.8
    // * 2 / 10 = 1.16 units either way. The other is at z 9, past the edge at 5.8.
    EXPECT_EQ(window_->stats().instances, 1); // only the ground is in view
    // The ground and the high box, whose shadow travels 8 * 0.58 = 4.6 units and lands at about z
    // 0. The far box's shadow falls near z 9.6, out of view, so it is left out.
    EXPECT_EQ(window_->stats().shadowCasters, 2);
    Vec3 lit = camera->worldToScreenPoint({6, 0, 3});
    EXPECT_LT(f.centre().brightness() + 120, f.at(int(lit.x), int(lit.y)).brightness()) << f.centre();
}

TEST_F(RenderTest, FogPullsDistantObjectsToTheFogColour) {
    simpleScene();
    auto* settings = world.findObjectOfType<RenderSettings>();
    settings->fogColor = {0.8f, 0.8f, 0.8f, 1};
    settings->fogStart = 10;
    settings->fogEnd = 60;
    // Twenty units deep around z 80, so the face the camera sees is at z 70, beyond a fog end of
    // 60 and therefore wholly fog.
    box({0, 0, 80}, {1, 0, 0, 1}, Vec3(20));
    EXPECT_TRUE(isRed(draw().centre()));
    settings->fog = true;
    EXPECT_TRUE(near(draw().centre(), settings->fogColor, 3)) << draw().centre();
    settings->fogEnd = 200; // part way into the fog: between the two
    // The face at 70 is now 60 units into a range of 190, about a third: green has risen from the
    // fog, but red still leads.
    Pixel p = draw().centre();
    EXPECT_GT(p.g, 40);
    EXPECT_GT(p.r, p.g + 40);
}

TEST_F(RenderTest, LineRendererDrawsABeamBetweenItsPoints) {
    simpleScene();
    GameObject& laser = world.createObject("Laser");
    auto* line = laser.addComponent<LineRenderer>();
    // A new line already has points 0 and 1, so both can be set without changing the count.
    line->setPosition(0, {-5, 0, 5});
    line->setPosition(1, {5, 0, 5});
    line->setWidth(0.2f);
    line->setColor({0, 1, 0, 1});
    Frame f = draw();
    EXPECT_TRUE(near(f.centre(), {0, 1, 0, 1}, 2)) << f.centre();
    // The beam is 0.2 units thick at 5 units away, about a dozen rows around the middle, so a
    // quarter of the way down is well outside it.
    EXPECT_TRUE(near(f.at(f.width / 2, f.height / 4), background)); // above the beam
    line->setEnabled(false);
    EXPECT_TRUE(near(draw().centre(), background));
}

TEST_F(RenderTest, UiPanelsFillsAndLabelsDrawInScreenPixels) {
    simpleScene();
    UiDrawList ui;
    UiDrawCommand panel;
    panel.rect = {20, 20, 100, 60};
    panel.color = {1, 1, 1, 1};
    // The corner's circle is centred on (40, 40); pixel (21, 21) is about 27 pixels from there,
    // more than the radius of 20, so the background shows.
    panel.cornerRadius = 20;
    ui.commands.push_back(panel);
    UiDrawCommand bar;
    bar.kind = UiDrawCommand::Kind::Image;
    bar.rect = {200, 20, 200, 20};
    bar.color = {1, 0, 0, 1};
    bar.fill = UiFill::Horizontal;
    // Half of 200 pixels from x 200: red ends at x 300, so 250 is inside and 350 outside.
    bar.fillAmount = 0.5f;
    ui.commands.push_back(bar);
    UiDrawCommand dial = bar;
    // The centre is (250, 150), so the three pixels checked below lie in the upper right, upper
    // left and lower right quarters.
    dial.rect = {200, 100, 100, 100};
    dial.fill = UiFill::Radial;
    dial.fillAmount = 0.25f;
    dial.fillFromEnd = true; // clockwise from the top: the upper right quarter
    ui.commands.push_back(dial);
    UiDrawCommand fade = panel;
    fade.rect = {20, 150, 100, 60};
    fade.cornerRadius = 0;
    fade.color = {1, 1, 1, 0.5f};
    ui.commands.push_back(fade);
    Frame f = draw(&ui);

    EXPECT_TRUE(near(f.at(70, 50), {1, 1, 1, 1})) << f.at(70, 50);
    EXPECT_TRUE(near(f.at(21, 21), background)) << "rounded corner " << f.at(21, 21);
    EXPECT_TRUE(near(f.at(250, 30), {1, 0, 0, 1}));
    EXPECT_TRUE(near(f.at(350, 30), background)) << "beyond the fill " << f.at(350, 30);
    EXPECT_TRUE(near(f.at(270, 130), {1, 0, 0, 1})) << f.at(270, 130);
    EXPECT_TRUE(near(f.at(230, 130), background)) << f.at(230, 130);
    EXPECT_TRUE(near(f.at(270, 170), background)) << f.at(270, 170);
    // Half white over the background, per channel: red is (0.1 + 1) / 2 = 0.55.
    Color half{(background.r + 1) / 2, (background.g + 1) / 2, (background.b + 1) / 2, 1};
    EXPECT_TRUE(near(f.at(70, 180), half, 3)) << f.at(70, 180);
    EXPECT_GE(window_->stats().uiCommands, 4);
}

// A plain image (no sprite) reaches the renderer as a rect with a fill: the selection screen's stat
// bars and the loading bar. Each fill cuts the colour where it would cut a picture.
TEST_F(RenderTest, FillsCutPlainColouredImages) {
    simpleScene();
    struct Case {
        const char* what;
        UiRect rect;
        UiFill fill;
        float amount;
        // Reverses the fill: from the right instead of the left, from the top instead of the
        // bottom, clockwise instead of anticlockwise.
        bool fromEnd;
        // Some points sit close to the cut to pin its place: 0.7 of 200 pixels from the right
        // fills x 80 to 220, so 90 is filled and 70 empty.
        std::vector<std::pair<int, int>> filled, empty; // pixels inside and outside the filled part
    } cases[] = {
        {"horizontal half from the left", {20, 20, 200, 20}, UiFill::Horizontal, 0.5f, false, {{30, 30}, {110, 30}}, {{130, 30}, {210, 30}}},
        {"horizontal 0.7 from the right", {20, 60, 200, 20}, UiFill::Horizontal, 0.7f, true, {{210, 70}, {90, 70}}, {{30, 70}, {70, 70}}},
        {"vertical 0.7 from the bottom", {300, 20, 40, 100}, UiFill::Vertical, 0.7f, false, {{320, 110}, {320, 60}}, {{320, 25}, {320, 44}}},
        {"vertical 0.5 from the top", {360, 20, 40, 100}, UiFill::Vertical, 0.5f, true, {{380, 25}, {380, 65}}, {{380, 75}, {380, 115}}},
        {"radial 0.25 anticlockwise", {450, 20, 100, 100}, UiFill::Radial, 0.25f, false, {{480, 50}}, {{520, 50}, {520, 90}, {480, 90}}},
        {"radial 0.75 clockwise", {450, 200, 100, 100}, UiFill::Radial, 0.75f, true, {{520, 230}, {520, 270}, {480, 270}}, {{480, 230}}},
        {"empty bar", {20, 200, 200, 20}, UiFill::Horizontal, 0.0f, false, {}, {{30, 210}, {120, 210}, {210, 210}}},
        {"full bar", {20, 240, 200, 20}, UiFill::Horizontal, 1.0f, false, {{22, 250}, {120, 250}, {218, 250}}, {}},
    };
    UiDrawList ui;
    for (const Case& c : cases) {
        UiDrawCommand cmd;
        cmd.kind = UiDrawCommand::Kind::Rect; // what an Image without a sprite draws
        cmd.rect = c.rect;
        cmd.color = {0, 1, 0, 1};
        cmd.fill = c.fill;
        cmd.fillAmount = c.amount;
        cmd.fillFromEnd = c.fromEnd;
        ui.commands.push_back(cmd);
    }
    // One frame serves all the cases, which works because their rectangles don't overlap; a new
    // case needs its own free area.
    Frame f = draw(&ui);
    for (const Case& c : cases) {
        for (auto [x, y] : c.filled) EXPECT_TRUE(near(f.at(x, y), {0, 1, 0, 1})) << c.what << ": filled at " << x << ", " << y << " " << f.at(x, y);
        for (auto [x, y] : c.empty) EXPECT_TRUE(near(f.at(x, y), background)) << c.what << ": empty at " << x << ", " << y << " " << f.at(x, y);
    }
}

TEST_F(RenderTest, ThreeThousandPrimitivesTakeFewDrawCalls) {
    DemoScene scene = buildCrowdScene(world, 3000, window_->width(), window_->height());
    draw(&scene.ui);
    const RenderStats& s = window_->stats();
    EXPECT_GT(s.instances, 1500); // most of the field is in view
    // With more than 1500 instances, 50 calls means at least 30 primitives per call on average, so
    // drawing them one by one would fail here.
    EXPECT_LE(s.drawCalls, 50);
}

TEST_F(RenderTest, EventsReachTheInputQueueAndTheCloseButtonQuits) {
    Input input(world);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_w;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 30;
    SDL_PushEvent(&e);
    // The order matters: pump the SDL events, run a world frame, then ask the input, which reports
    // the key and the press for that frame.
    ASSERT_TRUE(window_->pumpEvents(world));
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(input.getKeyDown(Key::W));
    // The left mouse button arrives as a touch, so code written for fingers works with a mouse.
    const Touch* mouse = input.touch(0);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->phase, TouchPhase::Began);
    // SDL gives the position in window units, the input in pixels: if the window were 1280 pixels
    // wide for 640 units, 40 would become 80.
    EXPECT_FLOAT_EQ(mouse->position.x, 40.0f * float(window_->width()) / float(kWidth));

    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // False is the signal to leave the main loop.
    EXPECT_FALSE(window_->pumpEvents(world));
}

TEST_F(RenderTest, DesktopGlFallbackDrawsTheSameScene) {
    Window desktop;
    WindowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.hidden = true;
    settings.desktopGl = true;
    ASSERT_TRUE(desktop.open(settings));
    // Shows that the setting really chose the other API, since the pixel checks would pass on
    // either.
    EXPECT_EQ(desktop.glDescription().find("OpenGL ES"), std::string::npos) << desktop.glDescription();
    DemoScene scene = buildDemoScene(world, desktop.width(), desktop.height());
    world.frame(1.0f / 60.0f);
    // The fixture's draw presents to the suite's window, so the same steps are written out here
    // for this one.
    desktop.present(world, &scene.ui);
    Frame f;
    ASSERT_TRUE(desktop.renderer()->readPixels(f.rgba, f.width, f.height));
    EXPECT_TRUE(isRed(f.centre())) << f.centre();
    int dark = 0;
    const UiRect& r = scene.labelRect;
    for (int py = int(r.y); py < int(r.y + r.height); ++py)
        for (int px = int(r.x); px < int(r.x + r.width); ++px) dark += f.at(px, py).brightness() < 300;
    EXPECT_GT(dark, 200);
}

TEST_F(RenderTest, AScreenshotThatCannotBeWrittenIsReported) {
    simpleScene();
    // Gives the window a frame to save, so that the path is what makes the screenshot fail.
    draw();
    std::vector<std::string> logged;
    Log::setEchoToStderr(false);
    ScopedLogSink sink([&](LogLevel, std::string_view text) { logged.emplace_back(text); });
    EXPECT_FALSE(window_->screenshot("/nonexistent-dir/shot.png"));
    Log::setEchoToStderr(true);
    // Has to stop the test when nothing was logged, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(logged.empty());
    // The message must name the path, so that whoever reads the log knows which file failed.
    EXPECT_NE(logged.back().find("/nonexistent-dir/shot.png"), std::string::npos) << logged.back();
}

} // namespace
} // namespace pw
