// What the bot sees and how it gives input: taps through the UI's hit test, held touches, the
// stick; and how it reports its progress.

#include "app/autopilot/Bot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>

#include <cstdio>

namespace pw {

using namespace autopilot;

// Sends the bot's taps straight through Ui under one shared pacing clock, busyUntil, while held
// fingers and the stick are queued on Input. What was queued is remembered in holds and stick, so
// a stage can ask for the same thing every frame and only changes go out. Entering a stage and
// failing both pass through releaseAll, so no finger or stick push carries over. Services are
// looked up on each call and may be null, which the input methods check.
double Autopilot::State::now() const { return world.time().unscaledTime; }
Ui* Autopilot::State::ui() const { return world.services().get<Ui>(); }
Input* Autopilot::State::input() const { return world.services().get<Input>(); }

// [SECTION] Reporting ------------------------------------------------------------------------------

void Autopilot::State::progress(std::string what) {
    // Restarts the stall clock along with the text; code that only refreshes waitingFor assigns it
    // directly and leaves the clock running.
    lastProgress = now();
    waitingFor = std::move(what);
}

void Autopilot::State::report(Json fields, const std::string& line) {
    // A caller may name its own stage; otherwise the current one is filled in, so stage must be
    // set before reporting.
    if (!fields.contains("stage")) fields["stage"] = stage;
    world.events().emit("autopilot", std::move(fields));
    if (settings.printLines) {
        std::fputs(fmt::format("autopilot: {}\n", line).c_str(), stdout);
        std::fflush(stdout);
    }
}

void Autopilot::State::fail(const std::string& why) {
    // Only the first failure counts: later calls neither overwrite its message nor emit and quit
    // again.
    if (failed) return;
    failed = true;
    failure = fmt::format("autopilot: stage {}{} cannot be done: {}", stage,
                          stage == "mission" ? fmt::format(" {}", run.mission) : "", why);
    releaseAll();
    logError("{}", failure);
    world.events().emit("autopilot", {{"stage", stage}, {"mission", run.mission}, {"result", "failed"}, {"why", why}});
    world.events().emit("error", {{"text", failure}});
    if (settings.printLines) std::fputs((failure + "\n").c_str(), stdout);
    world.app().quit();
}

void Autopilot::State::enterStage(const std::string& name, const std::string& line) {
    // Asking for the current stage again changes nothing, so calling this every frame does not
    // restart the stall clock.
    if (stage == name) return;
    releaseAll();
    stage = name;
    report({{"result", "entered"}}, line);
    progress("the " + name + " screen to lead on");
}

// [SECTION] Input, as a player gives it --------------------------------------------------------------

namespace {

/// A tap through the UI, paced like a player's: none before `busyUntil`, and a pause after one.
template <class Tap>
bool pacedTap(Autopilot::State& st, Tap&& tap) {
    // False means nothing was tapped and busyUntil is unchanged, so the caller can simply try
    // again next frame.
    if (st.now() < st.busyUntil || !st.ui()) return false;
    std::string why;
    if (!tap(*st.ui(), &why)) return false;
    st.busyUntil = st.now() + kTapPause;
    return true;
}

} // namespace

bool Autopilot::State::tapCalling(const char* op) {
    return pacedTap(*this, [&](Ui& ui, std::string* why) { return ui.tapButtonCalling(op, why); });
}

bool Autopilot::State::tapObject(GameObject& o) {
    return pacedTap(*this, [&](Ui& ui, std::string* why) { return ui.tap(o, why); });
}

bool Autopilot::State::tapNamed(const char* nameOrPath) {
    return pacedTap(*this, [&](Ui& ui, std::string* why) { return ui.tapObject(nameOrPath, why); });
}

bool Autopilot::State::hold(int finger, GameObject& o) {
    auto it = holds.find(finger);
    // The finger already rests on this object: a second Began must not be queued. For another
    // object the old touch is ended first, even if the new one is then refused.
    if (it != holds.end() && it->second.get() == &o) return true;
    release(finger);
    auto* rt = o.getComponent<RectTransform>();
    if (!rt || !ui() || !input() || !o.activeInHierarchy()) return false;
    // Layout runs first so that the centre is taken from up-to-date rectangles.
    ui()->layout();
    Vec2 centre = rt->screenCenter();
    input()->queueTouch(finger, TouchPhase::Began, centre);
    holds[finger] = Ref<GameObject>(o);
    return true;
}

void Autopilot::State::release(int finger) {
    auto it = holds.find(finger);
    if (it == holds.end()) return;
    if (input()) {
        // If the object or its RectTransform is gone, the touch still ends, at (0, 0), so the
        // finger does not stay down.
        Vec2 at{0};
        if (GameObject* o = it->second.get())
            if (auto* rt = o->getComponent<RectTransform>()) at = rt->screenCenter();
        input()->queueTouch(finger, TouchPhase::Ended, at);
    }
    holds.erase(it);
}

void Autopilot::State::setStick(Vec2 axis) {
    // Without an Input the remembered axis stays as it was, so the same request is sent once the
    // service exists.
    if (axis == stick || !input()) return;
    stick = axis;
    input()->queueStick(axis);
}

// Ends each held touch through release, whose erase is what lets the loop finish, then centres the
// stick.
void Autopilot::State::releaseAll() {
    while (!holds.empty()) release(holds.begin()->first);
    setStick({0, 0});
}

// [SECTION] What is on screen ------------------------------------------------------------------------

GameObject* Autopilot::State::shown(std::string_view path) const {
    GameObject* o = world.find(path);
    return o && o->activeInHierarchy() ? o : nullptr;
}

std::string Autopilot::State::textOf(GameObject* o) {
    if (!o) return {};
    if (auto* t = o->getComponent<Text>()) return t->text;
    return {};
}

int Autopilot::State::currentLevel() const {
    // A missing record, or a value that is not an integer, reads as level 0.
    if (const StaticRecord* r = StaticRecords::find("LevelState")) {
        Json v = r->read();
        if (v.contains("CurrentLevel") && v["CurrentLevel"].is_number_integer()) return v["CurrentLevel"].get<int>();
    }
    return 0;
}

int Autopilot::State::storedLevel() const {
    Store* store = world.services().get<Store>();
    return store ? store->getInt("Level") : 0;
}

GameObject* Autopilot::State::walker() const {
    auto walked = [](Joystick* js) -> GameObject* {
        if (!js) return nullptr;
        for (const JoystickTarget& t : js->targets)
            if (t.axis == JoystickAxis::Vertical && t.target.get()) return t.target.get();
        return nullptr;
    };
    // Once this joystick is shown its answer is final, even null; the search below runs only
    // without it.
    if (GameObject* stickObject = shown("Canvas/joystick")) return walked(stickObject->getComponent<Joystick>());
    // Scenes with a joystick per character (the park's animals): the one on screen.
    for (Joystick* js : world.findObjectsOfType<Joystick>())
        if (GameObject* o = walked(js)) return o;
    return nullptr;
}

} // namespace pw
