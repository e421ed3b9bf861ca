#pragma once
// Keys, pointer and touches. The window (SDL events) and the scripted input of tests and the
// autopilot feed the same queue; the game reads the state of the current frame.
//
// Feeding (window, script): queueKey, queueTouch, queueStick, queuePointerLock. The queue is
// applied at the start of the frame (Phase::Input): "pressed this frame" and "released this
// frame" hold for that frame. On desktop the mouse is finger 0.
//
// Pointer press and release reach the object under the finger: the pickers (the UI's hit test
// first, then the scene's colliders) name it, and its PointerReceiver components, or those of its
// nearest parent that has one, get down, up and click.

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/input/Signal.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

namespace pw {

class GameObject;
class World;

enum class Key {
    Escape, // the back key
    Enter, Space, Tab, Backspace, F11,
    Up, Down, Left, Right,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    LeftShift, LeftControl,
    Count
};

/// "Escape" (or "Back"), "P", "Up", "F11", "0" ...; false when unknown.
bool keyFromName(std::string_view name, Key& out);
/// The name keyFromName reads ("Escape", "P", "0"); "?" for Key::Count.
const char* keyName(Key key);

enum class TouchPhase { Began, Moved, Ended };

/// A finger on the screen this frame.
struct Touch {
    int finger = 0;
    Vec2 position{0};      ///< screen pixels from the top left
    Vec2 startPosition{0}; ///< where it touched down
    Vec2 delta{0};         ///< pixels moved this frame
    TouchPhase phase = TouchPhase::Began; ///< Began / Ended this frame, Moved while held
    float heldSeconds = 0; ///< unscaled seconds since it touched down
    Ref<GameObject> pressed;  ///< the object under the finger when it touched down (null: none)
    Ref<GameObject> receiver; ///< the object whose pointer receivers got the press (pressed or a parent)
};

/// What a touch-gesture handler gets.
struct Gesture {
    int finger = 0;
    Vec2 position{0};
    Vec2 startPosition{0};
    Vec2 delta{0};
    float heldSeconds = 0;
    Ref<GameObject> pickedObject; ///< the object under the finger when the touch started
};

/// What a pointer receiver gets.
struct PointerEvent {
    int finger = 0;
    Vec2 position{0};      ///< screen pixels
    Ref<GameObject> object; ///< the object the pointer hit (may be a child of the receiver's)
};

/// Mix-in for components that react to the pointer on their object (buttons, triggers, a camera
/// collider). Down on touch-down over the object, up on the release of that touch wherever it
/// ends, click when it ends over the same receiver.
class PointerReceiver {
public:
    virtual ~PointerReceiver() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
};

class Input {
public:
    explicit Input(World& world);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Feeding: applied in order at the next Phase::Input. -----------------------------------------
    void queueKey(Key key, bool down);
    /// `finger` 0 is the mouse on desktop; positions are screen pixels from the top left.
    void queueTouch(int finger, TouchPhase phase, Vec2 screenPixels);
    /// Gamepad left stick, -1..1 each (y up); stays until the next call.
    void queueStick(Vec2 axis);
    /// The window reports that the pointer lock was taken or lost (focus change, Escape).
    void queuePointerLock(bool locked);

    // Keys: false for every key while game input is blocked (an ad shows). -----------------------
    [[nodiscard]] bool getKey(Key key) const;     ///< held
    [[nodiscard]] bool getKeyDown(Key key) const; ///< pressed this frame
    [[nodiscard]] bool getKeyUp(Key key) const;   ///< released this frame
    /// Gamepad stick when it is off centre, else WASD / arrow keys; length at most 1; y up.
    [[nodiscard]] Vec2 stick() const;

    // Touches and the pointer. -----------------------------------------------------------------
    [[nodiscard]] int touchCount() const { return int(touches_.size()); }
    /// This frame's touches, in the order they began (ended ones stay for the frame they end in).
    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }
    /// The touch of that finger this frame, or null.
    [[nodiscard]] const Touch* touch(int finger) const;
    /// The object under that finger now (it is picked again at the finger's position), or null.
    [[nodiscard]] GameObject* objectUnderFinger(int finger) const;
    /// The topmost object at a screen point: the first picker (by priority) that finds one.
    [[nodiscard]] GameObject* pick(Vec2 screenPixels) const;
    using Picker = std::function<GameObject*(Vec2 screenPixels)>;
    /// Lower priority asks first (the UI uses 0, the scene's colliders should use 100).
    int addPicker(Picker picker, int priority = 0);
    void removePicker(int id);

    /// Touch start (once), touch down (every frame the finger is on the screen, the first one
    /// included) and touch up (when lifted), per finger. Not raised while game input is blocked.
    Signal<Gesture>& touchStarted() { return touchStart_; }
    Signal<Gesture>& touchHeld() { return touchDown_; }
    Signal<Gesture>& touchEnded() { return touchUp_; }

    // Pointer lock and cursor: the game asks, the window applies. -------------------------------
    void setPointerLocked(bool locked) { pointerLocked_ = locked; }
    [[nodiscard]] bool pointerLocked() const { return pointerLocked_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }

    /// While blocked (a full-screen ad shows), keys, the stick and touch gestures do not reach
    /// the game; pointer presses still reach whatever is picked (the ad's own card).
    void setGameInputBlocked(bool blocked) { blocked_ = blocked; }
    [[nodiscard]] bool gameInputBlocked() const { return blocked_; }

private:
    struct Queued {
        enum class Kind { Key, Touch, Stick, Lock } kind;
        Key key = Key::Escape;
        bool down = false;
        int finger = 0;
        TouchPhase phase = TouchPhase::Began;
        Vec2 value{0};
    };
    void apply(World& world);
    void beginTouch(int finger, Vec2 position);
    void moveTouch(Touch& t, Vec2 position);
    void endTouch(Touch& t, Vec2 position);
    Touch* findTouch(int finger);
    [[nodiscard]] Gesture gestureOf(const Touch& t) const;

    World& world_;
    int systemId_ = 0;
    std::vector<Queued> queue_;
    std::array<bool, std::size_t(Key::Count)> held_{};
    std::array<bool, std::size_t(Key::Count)> pressed_{};
    std::array<bool, std::size_t(Key::Count)> released_{};
    Vec2 gamepad_{0};
    std::vector<Touch> touches_;
    struct PickerEntry {
        int id;
        int priority;
        Picker fn;
    };
    std::vector<PickerEntry> pickers_;
    int nextPickerId_ = 1;
    Signal<Gesture> touchStart_, touchDown_, touchUp_;
    bool pointerLocked_ = false;
    bool cursorVisible_ = true;
    bool blocked_ = false;
};

} // namespace pw
