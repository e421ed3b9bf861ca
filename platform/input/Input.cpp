/*
 * Turns queued keys, touches, stick values and pointer-lock changes into per-frame state that the
 * game polls, plus pointer callbacks and gesture signals. The queue functions just append; apply()
 * later drains the queue in order, updating the key arrays and the touch list and calling begin,
 * move or end for each touch. Beginning and ending a touch pick the object at that point and
 * notify its receivers at once, in the middle of the drain. Blocking silences key reads, the stick
 * and the gesture signals, while the state underneath keeps being tracked.
 */
#include "platform/input/Input.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cctype>

namespace pw {
namespace {

// Indexed by Key, so the order must match the enum. The assertion below checks just the length:
// two swapped names would still compile.
constexpr const char* kKeyNames[] = {
    "Escape", "Enter", "Space", "Tab", "Backspace", "F11", "Up", "Down", "Left", "Right",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "LeftShift", "LeftControl"};
static_assert(std::size(kKeyNames) == std::size_t(Key::Count));

/// The nearest object, from `object` up through its parents, with an active pointer receiver.
GameObject* receiverObject(GameObject* object) {
    // An inactive object ends the walk with null, so a press on it never falls through to a
    // parent.
    for (GameObject* o = object; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        if (!o->activeInHierarchy()) return nullptr;
        for (auto& c : o->components())
            if (c->enabled() && dynamic_cast<PointerReceiver*>(c.get())) return o;
    }
    return nullptr;
}

template <class Fn>
void forEachReceiver(GameObject& object, Fn&& fn) {
    // Collects weak references before calling anything, because a handler may destroy or disable
    // components of this same object. Each one is checked again just before its call.
    std::vector<Ref<Component>> list;
    for (auto& c : object.components())
        if (dynamic_cast<PointerReceiver*>(c.get())) list.emplace_back(c.get());
    for (auto& ref : list)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled()) fn(*dynamic_cast<PointerReceiver*>(c));
}

} // namespace

bool keyFromName(std::string_view name, Key& out) {
    if (name == "Back") {
        out = Key::Escape;
        return true;
    }
    // "Num7" is cut down to "7", which the table then matches. On failure `out` is left untouched.
    if (name.size() == 4 && name.substr(0, 3) == "Num" && std::isdigit(static_cast<unsigned char>(name[3]))) name = name.substr(3);
    for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
        if (name == kKeyNames[i]) {
            out = Key(i);
            return true;
        }
    // Single letters may be written in lower case ("p").
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        // Relies on A to Z being contiguous in Key: "p" gives 'P' - 'A' = 15, and Key::A + 15 is
        // Key::P.
        out = Key(std::size_t(Key::A) + std::size_t(std::toupper(static_cast<unsigned char>(name[0])) - 'A'));
        return true;
    }
    return false;
}

const char* keyName(Key key) {
    auto i = std::size_t(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "?";
}

Input::Input(World& world) : world_(world) {
    // The callback captures this, so the destructor has to remove the system, and the world must
    // outlive this object.
    systemId_ = world.addSystem(Phase::Input, [this](World& w) { apply(w); }, -100);
    world.services().provide(this);
}

Input::~Input() {
    world_.removeSystem(systemId_);
    // Withdraws the service only if it is still this instance; a later Input may have taken its
    // place.
    if (world_.services().get<Input>() == this) world_.services().provide<Input>(nullptr);
}

// [SECTION] feeding ------------------------------------------------------------------------------

void Input::queueKey(Key key, bool down) {
    // Key::Count as an index would run past the end of the key arrays.
    if (key == Key::Count) return;
    queue_.push_back({Queued::Kind::Key, key, down, 0, TouchPhase::Began, {}});
}

void Input::queueTouch(int finger, TouchPhase phase, Vec2 screenPixels) {
    queue_.push_back({Queued::Kind::Touch, Key::Escape, false, finger, phase, screenPixels});
}

void Input::queueStick(Vec2 axis) {
    queue_.push_back({Queued::Kind::Stick, Key::Escape, false, 0, TouchPhase::Began, glm::clamp(axis, Vec2(-1), Vec2(1))});
}

void Input::queuePointerLock(bool locked) {
    queue_.push_back({Queued::Kind::Lock, Key::Escape, locked, 0, TouchPhase::Began, {}});
}

void Input::apply(World& world) {
    pressed_.fill(false);
    released_.fill(false);
    // Touches that ended last frame have been visible for their one frame and go now, before new
    // events are applied.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    const float dt = world.time().unscaledDeltaTime;
    for (Touch& t : touches_) {
        // A finger that rests also reads Moved, with a zero delta.
        t.phase = TouchPhase::Moved;
        t.delta = Vec2(0);
        t.heldSeconds += dt;
    }

    // Handlers run below may queue more input (a script, a test): that waits for the next frame.
    auto queue = std::move(queue_);
    queue_.clear();
    for (const Queued& q : queue) {
        switch (q.kind) {
        case Queued::Kind::Key: {
            auto i = std::size_t(q.key);
            // Repeated downs of a held key are not new presses. A down and an up in the same frame
            // set both pressed and released and leave held false, so a quick tap is not lost.
            if (q.down && !held_[i]) pressed_[i] = true;
            if (!q.down && held_[i]) released_[i] = true;
            held_[i] = q.down;
            break;
        }
        case Queued::Kind::Stick: gamepad_ = q.value; break;
        case Queued::Kind::Lock: pointerLocked_ = q.down; break;
        case Queued::Kind::Touch: {
            Touch* t = findTouch(q.finger);
            if (q.phase == TouchPhase::Began) {
                if (t && t->phase != TouchPhase::Ended) endTouch(*t, t->position); // a lost release
                beginTouch(q.finger, q.value);
            } else if (q.phase == TouchPhase::Moved) {
                if (t && t->phase != TouchPhase::Ended)
                    moveTouch(*t, q.value);
                else
                    beginTouch(q.finger, q.value); // a move without a start: the finger is down
            } else if (t && t->phase != TouchPhase::Ended) {
                endTouch(*t, q.value);
            }
            break;
        }
        }
    }

    // Touches that ended during this drain are skipped below, so a tap that starts and ends within
    // one frame raises start and up but no held signal.
    if (blocked_) return;
    for (std::size_t i = 0; i < touches_.size(); ++i)
        if (touches_[i].phase != TouchPhase::Ended) touchDown_.emit(gestureOf(touches_[i]));
}

// [SECTION] touches and the pointer ----------------------------------------------------------------

Touch* Input::findTouch(int finger) {
    for (Touch& t : touches_)
        if (t.finger == finger) return &t;
    return nullptr;
}

const Touch* Input::touch(int finger) const {
    for (const Touch& t : touches_)
        if (t.finger == finger) return &t;
    return nullptr;
}

void Input::beginTouch(int finger, Vec2 position) {
    // Keeps one entry per finger: a finger that lifted and touched again this frame replaces its
    // ended entry and moves to the back.
    std::erase_if(touches_, [finger](const Touch& t) { return t.finger == finger; });
    Touch t;
    t.finger = finger;
    t.position = t.startPosition = position;
    t.phase = TouchPhase::Began;
    GameObject* picked = pick(position);
    t.pressed = picked;
    GameObject* receiver = receiverObject(picked);
    t.receiver = receiver;
    // Stored before the handlers run, so they can already look this touch up.
    touches_.push_back(t);
    Gesture g = gestureOf(t);
    if (receiver) {
        PointerEvent e{finger, position, Ref<GameObject>(picked)};
        forEachReceiver(*receiver, [&](PointerReceiver& r) { r.onPointerDown(e); });
    }
    if (!blocked_) touchStart_.emit(g);
}

void Input::moveTouch(Touch& t, Vec2 position) {
    // Adds up over several moves in one frame: from x 10 to 14 to 20 gives 4 + 6 = 10.
    t.delta += position - t.position;
    t.position = position;
}

void Input::endTouch(Touch& t, Vec2 position) {
    t.delta += position - t.position;
    t.position = position;
    t.phase = TouchPhase::Ended;
    Touch copy = t; // handlers may begin other touches and move the vector
    if (GameObject* receiver = copy.receiver.get()) {
        GameObject* over = pick(position);
        PointerEvent e{copy.finger, position, Ref<GameObject>(over)};
        // Decided before onPointerUp runs, since that handler may hide or destroy objects and
        // change the answer. The receiver is tested again before the click for the same reason.
        bool click = receiverObject(over) == receiver;
        forEachReceiver(*receiver, [&](PointerReceiver& r) { r.onPointerUp(e); });
        if (click && copy.receiver) forEachReceiver(*copy.receiver, [&](PointerReceiver& r) { r.onPointerClick(e); });
    }
    if (!blocked_) touchUp_.emit(gestureOf(copy));
}

Gesture Input::gestureOf(const Touch& t) const {
    return Gesture{t.finger, t.position, t.startPosition, t.delta, t.heldSeconds, t.pressed};
}

GameObject* Input::objectUnderFinger(int finger) const {
    const Touch* t = touch(finger);
    return t ? pick(t->position) : nullptr;
}

GameObject* Input::pick(Vec2 screenPixels) const {
    for (const auto& p : pickers_)
        if (GameObject* o = p.fn(screenPixels)) return o;
    return nullptr;
}

int Input::addPicker(Picker picker, int priority) {
    int id = nextPickerId_++;
    PickerEntry e{id, priority, std::move(picker)};
    // upper_bound puts a new picker after those of equal priority, so ties are asked in the order
    // they were added.
    auto at = std::upper_bound(pickers_.begin(), pickers_.end(), e,
                               [](const PickerEntry& a, const PickerEntry& b) { return a.priority < b.priority; });
    pickers_.insert(at, std::move(e));
    return id;
}

void Input::removePicker(int id) {
    std::erase_if(pickers_, [id](const PickerEntry& p) { return p.id == id; });
}

// [SECTION] keys ---------------------------------------------------------------------------------

bool Input::getKey(Key key) const { return key != Key::Count && !blocked_ && held_[std::size_t(key)]; }
// The Key::Count test must come before the array access.
bool Input::getKeyDown(Key key) const { return key != Key::Count && !blocked_ && pressed_[std::size_t(key)]; }
bool Input::getKeyUp(Key key) const { return key != Key::Count && !blocked_ && released_[std::size_t(key)]; }

Vec2 Input::stick() const {
    if (blocked_) return Vec2(0);
    // Stick values up to 0.01 long count as centred, which lets the keys take over.
    if (glm::length(gamepad_) > 0.01f) {
        float len = glm::length(gamepad_);
        return len > 1 ? gamepad_ / len : gamepad_;
    }
    auto down = [this](Key a, Key b) { return held_[std::size_t(a)] || held_[std::size_t(b)]; };
    // Opposite keys cancel: A with D gives x = 0.
    Vec2 v{float(down(Key::D, Key::Right)) - float(down(Key::A, Key::Left)),
           float(down(Key::W, Key::Up)) - float(down(Key::S, Key::Down))};
    float len = glm::length(v);
    // W with D gives (1, 1), length about 1.41, scaled to about (0.71, 0.71) so that diagonals are
    // no faster.
    return len > 1 ? v / len : v;
}

} // namespace pw
