#pragma once
// Ui: the service behind the canvas widgets. Each frame, in Phase::Ui, it lays out every canvas
// for the real screen (1280 x 720 reference pixels, children inside the safe area) and rebuilds the draw list the renderer draws over the scene: canvases by sort order,
// each depth first, then what the immediate GUI pass (onGUI hooks) drew.
//
// The scale: reference pixels are scaled by the safe area's height, so the 720 reference pixels fill
// it, except on screens narrower than 5:3, where the canvas keeps `kMinReferenceWidth` across and
// the height grows instead. The safe area is the screen less the device's insets (a notch) and the
// strips reserved along the top and bottom edges (the ad banner's): no canvas but an overlay lays
// anything in a reserved strip, so a banner never covers a control.
//
// It is also the pointer's first picker: the topmost active element that takes the pointer
// (a panel, image, button, trigger or joystick) is what a touch hits, so a panel blocks what
// lies under it. The script's press and click go through the same path: a touch queued at the
// element's centre.
//
// Keyboard and gamepad focus: the arrow keys and the gamepad's left stick move a focus outline to
// the nearest focusable button in that direction, Tab (Shift+Tab) to the next (previous) one in
// scene order, and Enter or Space (the gamepad's A) taps the focused button through the pointer
// path. A button is focusable exactly when a tap at its centre would press it: active, enabled,
// interactable, on screen and not covered, so a popup's panel shuts out what lies under it. The
// focus starts on nothing, appears with the first navigation key (on the first focusable button in
// scene order) and is dropped when its button stops being focusable. A button marked as its popup's
// default choice takes the focus when it becomes focusable (the popup opened), so Enter answers a
// popup at once; when several come up together, the last in drawing order (the topmost) wins.
// Rule: the keys navigate only while no on-screen joystick is live, that is while every active
// joystick is hidden, off screen or covered at its centre (a popup over the driving screen); while
// one is live, the arrow keys and the stick are the joystick's. WASD never navigate.

#include "platform/input/Input.h"
#include "platform/input/Signal.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiDrawList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class Canvas;
class GameObject;
class RectTransform;
class World;

/// How the joystick reaches the physics' character mover without the UI depending on it.
struct MoverBridge {
    /// Whether the object carries a character mover.
    std::function<bool(GameObject&)> hasMover;
    /// Moves the object through its mover by a world-space delta (units).
    std::function<void(GameObject&, Vec3 delta)> move;
};

class Ui {
public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;
    /// The fewest reference pixels across a canvas gets: narrower screens scale the UI down.
    static constexpr float kMinReferenceWidth = 1200;
    /// The finger id the script's taps use, apart from the mouse (0) and real touches.
    static constexpr int kTapFinger = 99;

    /// Plugs into the frame and makes itself findable; registers its hit test with the world's
    /// Input service when there is one (create Input first).
    explicit Ui(World& world);
    ~Ui();
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    // Screen. ----------------------------------------------------------------------------------
    /// Pixels; values below 1 are taken as 1.
    void setScreenSize(int widthPx, int heightPx);
    /// Insets of the safe area from each edge, in screen pixels (a notch, rounded corners).
    void setSafeAreaInsets(float leftPx, float topPx, float rightPx, float bottomPx);
    /// Strips along the top and bottom edges that canvases leave free (the ad banner's), in
    /// reference pixels of the screen's height (720 tall); 0 frees them again.
    void setReservedStrips(float topReference, float bottomReference);
    [[nodiscard]] int screenWidth() const { return width_; }
    [[nodiscard]] int screenHeight() const { return height_; }
    /// Screen pixels per reference pixel of the canvases' content (see the scale above).
    [[nodiscard]] float scale() const;
    /// Screen pixels per reference pixel of an overlay canvas: the screen's height / 720.
    [[nodiscard]] float screenScale() const { return float(height_) / kReferenceHeight; }
    [[nodiscard]] UiRect screenRect() const { return {0, 0, float(width_), float(height_)}; }
    /// The screen less the device's insets and the reserved strips: where canvases lay out.
    [[nodiscard]] UiRect safeRect() const;
    /// The screen less the device's insets only: where an overlay canvas lays out.
    [[nodiscard]] UiRect deviceSafeRect() const;
    /// The reserved strips in screen pixels, the top one first (empty when none is reserved).
    [[nodiscard]] std::vector<UiRect> reservedStrips() const;
    /// Reference pixels (of the 1280 x 720 screen) to screen pixels, for touches in scripts: the
    /// reference screen centred in the safe area at the content's scale.
    [[nodiscard]] Vec2 referenceToScreen(Vec2 referencePixels) const;

    // Drawing. ---------------------------------------------------------------------------------
    /// This frame's commands, rebuilt in Phase::Ui; screen pixels from the top left.
    [[nodiscard]] const UiDrawList& drawList() const { return drawList_; }
    /// Lays every canvas out now (done each frame and before each pick).
    void layout();

    // Immediate GUI: call from onGUI hooks; rectangles in screen pixels from the top left. -----
    void guiRect(UiRect rect, Color color, float cornerRadius = 0);
    void guiImage(UiRect rect, std::string_view sprite, Color color = {});
    void guiLabel(UiRect rect, std::string text, float fontSize = 24, Color color = {},
                  UiTextAlign align = UiTextAlign::UpperLeft, bool wrap = true);

    // Notice. ----------------------------------------------------------------------------------
    /// A banner over everything at the top of the safe area, shown every frame until cleared: a
    /// problem the player must know about at once (progress that cannot be saved). It takes no
    /// touches. Showing or clearing emits a "notice" event (`text`, `active`).
    void showNotice(std::string text);
    void clearNotice();
    [[nodiscard]] const std::string& notice() const { return notice_; }

    // Pointer. ---------------------------------------------------------------------------------
    /// The topmost active element at a screen point that takes the pointer, or null.
    [[nodiscard]] GameObject* pick(Vec2 screenPixels);
    /// "press": taps the first active, visible, interactable button (or other tappable) whose
    /// binding calls `op` ("Type.op", or just "op"). False with a message when there is none.
    bool tapButtonCalling(std::string_view op, std::string* error);
    /// "click": taps the active UI object of that name or path ("Canvas/Popup/OK").
    bool tapObject(std::string_view nameOrPath, std::string* error);
    /// Taps an element: checks that it is laid out, on screen, interactable and not covered, then
    /// queues a touch down and up at its centre through Input (applied at the next frame).
    bool tap(GameObject& element, std::string* error);
    /// Where a finger must land to press an element: the centre of its part on screen, after the
    /// same checks as tap(); nothing, with the reason, when it cannot be pressed now.
    [[nodiscard]] std::optional<Vec2> tapPoint(GameObject& element, std::string* error);

    // Keyboard and gamepad focus. ---------------------------------------------------------------
    /// The focused button's object, or null (no focus yet, or it stopped being focusable).
    [[nodiscard]] GameObject* focused() const { return focused_.get(); }
    /// Focuses a button (a popup's default choice); false when it is not focusable now.
    bool setFocus(GameObject& button);
    void clearFocus() { focused_ = {}; }
    /// Outline of the focused button, in reference pixels wide.
    float focusOutlineWidth = 4;
    Color focusColor{1, 0.85f, 0.2f, 1};

    /// Set once a KeyboardHint has shown the keys in this run of the app.
    bool keyboardHintShown = false;

    // Joystick. --------------------------------------------------------------------------------
    /// Raised every frame a joystick is held, for every joystick: handlers filter by name.
    Signal<JoystickMove>& joystickMoved() { return joystickMove_; }
    /// Raised once when a joystick is released.
    Signal<JoystickMove>& joystickMoveEnded() { return joystickMoveEnd_; }
    void setMoverBridge(MoverBridge bridge) { mover_ = std::move(bridge); }
    [[nodiscard]] const MoverBridge& moverBridge() const { return mover_; }

    /// Every control (an object with a pointer receiver: a button, joystick or trigger) of every
    /// registered canvas, hidden ones too, laid out as if each were shown: for layout checks.
    struct Control {
        GameObject* object;
        UiRect rect; ///< screen pixels
    };
    [[nodiscard]] std::vector<Control> allControls();

    /// Buttons on screen smaller than `minReferencePixels` (48 dp is about 64) on either side:
    /// their paths, for scene checks.
    [[nodiscard]] std::vector<std::string> smallTouchTargets(float minReferencePixels = 64);

    // Canvases register themselves while enabled.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

private:
    struct Node {
        GameObject* object;
        RectTransform* rt; ///< null for a plain object that passes its parent's rectangle on
        UiRect rect;
        bool takesPointer;
        float scale; ///< screen pixels per reference pixel of its canvas
    };
    static bool takesPointerNow(GameObject& object, RectTransform* rt);
    void layoutObject(GameObject& object, const UiRect& parentRect, const UiRect& safe, bool canvasChild, float s);
    void layoutChildren(GameObject& object, RectTransform* rt, const UiRect& rect, const UiRect& safe, float s);
    void build(World& world);
    [[nodiscard]] std::vector<Canvas*> sortedCanvases();
    [[nodiscard]] bool visibleOnScreen(const UiRect& r) const;
    /// The topmost element at a point in the last layout (no new layout).
    [[nodiscard]] GameObject* pickLaidOut(Vec2 screenPixels) const;
    /// The centre of the part of the rectangle that is on the screen.
    [[nodiscard]] Vec2 onScreenCentre(const UiRect& r) const;
    /// Whether a tap at the node's centre reaches its object (nothing above it takes the touch).
    [[nodiscard]] bool reachable(const Node& node);
    [[nodiscard]] std::vector<const Node*> focusableButtons();
    [[nodiscard]] bool joystickLive();
    void navigate();
    void drawFocus();
    void drawNotice();

    World& world_;
    int systemId_ = 0;
    int pickerId_ = 0;
    int width_ = 1280;
    int height_ = 720;
    float insets_[4] = {0, 0, 0, 0};
    float reserved_[2] = {0, 0}; ///< top and bottom strips, reference pixels of the screen's height
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Node> nodes_; ///< last layout, in draw order
    UiDrawList drawList_;
    UiDrawList gui_;          ///< immediate GUI commands since the last build
    Signal<JoystickMove> joystickMove_, joystickMoveEnd_;
    MoverBridge mover_;
    Ref<GameObject> focused_;
    std::string notice_; ///< empty: no notice
    std::vector<GameObject*> defaultsShown_; ///< default-choice buttons focusable last frame (compared only)
    std::vector<const GameObject*> ownLayers_; ///< canvases inside canvases sorted on their own, this layout
    const GameObject* layer_ = nullptr;        ///< the one of them being laid out now
    bool layoutHidden_ = false; ///< allControls(): lay out switched-off objects too
    int stickDirection_ = -1; ///< the stick's last direction (0 right, 1 left, 2 up, 3 down), -1 centred
};

} // namespace pw
