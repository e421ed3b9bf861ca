/*
 * Plays a script's steps in order from a callback in each frame's input phase. A step is begun
 * once, which notes its start time and frame and queues the pressing half of a key, stick or
 * touch, and is then run each frame until it reports that it is done or has failed. A listener
 * gathers the world's events into a history that `until` steps search, and that history is
 * restarted between steps so that old events cannot satisfy a later wait. The first failure ends
 * the script: it is logged, emitted as an `error` event, and no further step runs.
 */
#include "app/ScriptRunner.h"

#include "platform/core/Binding.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>

namespace pw {
namespace {

/// The first component of the type on an active object, enabled ones first.
Component* firstActive(World& world, const TypeInfo& type) {
    Component* found = nullptr;
    Component* disabled = nullptr;
    world.visit([&](GameObject& o) {
        for (auto& c : o.components())
            if (type.isInstance(*c)) {
                if (c->enabled()) {
                    found = c.get();
                    return false;
                }
                // Only a fallback: with a disabled component on one object and an enabled one on a
                // later object, the enabled one is returned.
                if (!disabled) disabled = c.get();
            }
        return true;
    });
    return found ? found : disabled;
}

/// Script touches are points of the 1280 x 720 reference screen.
Vec2 toScreen(World& world, Vec2 reference) {
    Ui* ui = world.services().get<Ui>();
    return ui ? ui->referenceToScreen(reference) : reference;
}

/// A `touches` finger that has not touched yet, and one lifted again.
constexpr std::int64_t kNotTouched = -2;
// Both markers are negative because the same slot holds the frame number of the touch, from 0 up,
// while the finger is down.
constexpr std::int64_t kLifted = -1;

Tappable* tappableOn(GameObject& o) {
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<Tappable*>(c.get()); t && t->acceptsTap()) return t;
    return nullptr;
}

} // namespace

// Both callbacks capture `this`, so the runner has to stay at one address, and the destructor has
// to take both back. Listening starts here, so events sent before the first tick are in the
// history too.
ScriptRunner::ScriptRunner(World& world, Script script) : world_(world), script_(std::move(script)) {
    listener_ = world_.events().listen([this](const Json& e) { history_.push_back(e); });
    // Before the input service (-100) so that what a line queues applies in the same frame.
    system_ = world_.addSystem(Phase::Input, [this](World&) { tick(); }, -200);
}

// Uses the world to unregister, so the World must outlive the runner.
ScriptRunner::~ScriptRunner() {
    world_.events().unlisten(listener_);
    world_.removeSystem(system_);
}

double ScriptRunner::elapsed() const { return world_.time().unscaledTime - startTime_; }

void ScriptRunner::tick() {
    // Lines that finish at once (call, inspect, a found button) run back to back in one frame.
    while (!failed_ && next_ < script_.steps.size()) {
        const ScriptStep& step = script_.steps[next_];
        // begin() must run once per step, since it queues input and sets the clock that the step
        // is measured by. `started_` is cleared only when a step is done, so a step that is still
        // running keeps its start.
        if (!started_) begin(step);
        Status s = run(step);
        if (s == Status::Running) return;
        if (s == Status::Failed) return;
        ++next_;
        // Must be cleared before the next pass, or the next step would run with this one's start
        // time and tap frame.
        started_ = false;
        // After a tap the next line sees what the tap did (history was restarted at the tap).
        if (!tapFrame_) history_.clear();
        // Steps written after a quit do not run in the frame that asked for it.
        if (step.kind == ScriptStep::Kind::Quit) return;
    }
}

void ScriptRunner::begin(const ScriptStep& step) {
    started_ = true;
    tapFrame_ = 0;
    startTime_ = world_.time().unscaledTime;
    startFrame_ = world_.time().frameCount;
    // One slot per finger of a `touches` step; it is empty for the other kinds.
    fingerFrames_.assign(step.fingers.size(), kNotTouched);
    // Only the pressing half is queued here; input() queues the matching release.
    if (step.kind == ScriptStep::Kind::Key || step.kind == ScriptStep::Kind::Joystick ||
        step.kind == ScriptStep::Kind::Touch) {
        Input* in = world_.services().get<Input>();
        // Says nothing here because input() runs right after in the same tick and fails the step
        // with a message.
        if (!in) return;
        if (step.kind == ScriptStep::Kind::Key) {
            Key key;
            if (keyFromName(step.name, key)) in->queueKey(key, true);
        } else if (step.kind == ScriptStep::Kind::Joystick) {
            in->queueStick(step.point);
        } else {
            in->queueTouch(0, TouchPhase::Began, toScreen(world_, step.point));
        }
    }
}

// Returns Status::Failed so that a step can end with `return fail(...)`. Setting `failed_` keeps
// tick() from running anything in later frames.
ScriptRunner::Status ScriptRunner::fail(const ScriptStep& step, const std::string& problem) {
    failed_ = true;
    failure_ = fmt::format("{}: line {}: {}: {}", script_.file, step.line, step.text, problem);
    logError("{}", failure_);
    world_.events().emit("error", {{"text", failure_}});
    return Status::Failed;
}

ScriptRunner::Status ScriptRunner::run(const ScriptStep& step) {
    using K = ScriptStep::Kind;
    switch (step.kind) {
    // The small tolerance keeps a rounding error in the time difference from costing another
    // frame. A wait of 0 is done in the tick that begins it.
    case K::Wait: return elapsed() + 1e-9 >= step.seconds ? Status::Done : Status::Running;
    // Counted from the frame in which the step began: with 3 frames begun at frame 100 it is done
    // at frame 103, and with 0 at once.
    case K::Frames: return world_.time().frameCount - startFrame_ >= step.frames ? Status::Done : Status::Running;
    case K::Press: return press(step);
    case K::Click: return click(step);
    case K::Call: return call(step);
    case K::Key:
    case K::Joystick:
    case K::Touch: return input(step);
    case K::Touches: return fingers(step);
    case K::Until:
        // The history is searched before the time is checked, so an event that arrived by the last
        // tick still counts, and a timeout of 0 means one look at what is there.
        for (const Json& e : history_)
            if (eventMatches(e, step.match)) return Status::Done;
        if (elapsed() + 1e-9 >= step.seconds)
            return fail(step, fmt::format("no event matched within {} s", step.seconds));
        return Status::Running;
    case K::Inspect: return inspect(step);
    case K::Quit:
        world_.app().quit();
        return Status::Done;
    case K::Screenshot:
        // The picture is of the last presented frame, so it waits one frame for the line before.
        if (world_.time().frameCount == startFrame_) return Status::Running;
        // With no screenshot function set, the step fails just as when the function reports
        // failure.
        if (!screenshot_ || !screenshot_(step.name)) return fail(step, fmt::format("cannot write the screenshot {}", step.name));
        return Status::Done;
    }
    return Status::Done;
}

// With a Ui the tap goes through it; without one the button is looked up by its bindings and
// tapped directly. Either way, a button that is not there yet is tried again each frame until
// kScriptWaitSeconds have passed.
ScriptRunner::Status ScriptRunner::press(const ScriptStep& step) {
    if (Ui* ui = world_.services().get<Ui>()) {
        // The player's path: a touch at the button's centre, through the hit test. The touch is
        // handled in this frame's input phase; the next line starts once it has been.
        if (tapFrame_) return world_.time().frameCount > tapFrame_ ? Status::Done : Status::Running;
        std::string why;
        if (ui->tapButtonCalling(step.name, &why)) {
            tapFrame_ = world_.time().frameCount;
            // Drops what happened before the tap. tick() keeps the history after a tapping step,
            // so an `until` on the next line finds what the tap set off, but nothing older.
            history_.clear();
            return Status::Running;
        }
        // The button is tried before the time is checked, so `why` holds the reason from this last
        // attempt.
        if (elapsed() + 1e-9 >= kScriptWaitSeconds)
            return fail(step, fmt::format("no active button calls {} within {} s: {}", step.name, kScriptWaitSeconds, why));
        return Status::Running;
    }
    Tappable* hit = nullptr;
    world_.visit([&](GameObject& o) {
        for (auto& c : o.components()) {
            auto* t = dynamic_cast<Tappable*>(c.get());
            if (!t || !t->acceptsTap()) continue;
            for (const Binding& b : t->tapBindings())
                if (b.call == step.op && b.target && step.type->isInstance(*b.target)) {
                    hit = t;
                    return false;
                }
        }
        return true;
    });
    // The tap waits until the walk is over, so that whatever its bindings do to the scene does not
    // happen while the objects are being visited.
    if (hit) {
        hit->tap();
        return Status::Done;
    }
    if (elapsed() + 1e-9 >= kScriptWaitSeconds)
        return fail(step, fmt::format("no active button calls {} within {} s", step.name, kScriptWaitSeconds));
    return Status::Running;
}

// Follows the same course as press(), including the frame of waiting after a tap, but picks the
// button by object name or path instead of by what it calls.
ScriptRunner::Status ScriptRunner::click(const ScriptStep& step) {
    if (Ui* ui = world_.services().get<Ui>()) {
        if (tapFrame_) return world_.time().frameCount > tapFrame_ ? Status::Done : Status::Running;
        std::string why;
        if (ui->tapObject(step.name, &why)) {
            tapFrame_ = world_.time().frameCount;
            history_.clear();
            return Status::Running;
        }
        if (elapsed() + 1e-9 >= kScriptWaitSeconds)
            return fail(step, fmt::format("cannot tap {} within {} s: {}", step.name, kScriptWaitSeconds, why));
        return Status::Running;
    }
    // An object that is found but takes no tap yet is treated like a missing one: the step keeps
    // trying until the time is up.
    if (GameObject* o = world_.find(step.name))
        if (Tappable* t = tappableOn(*o)) {
            t->tap();
            return Status::Done;
        }
    if (elapsed() + 1e-9 >= kScriptWaitSeconds)
        return fail(step, fmt::format("no active button named {} within {} s", step.name, kScriptWaitSeconds));
    return Status::Running;
}

// Does not wait as press() does: if no active object has the component at this moment, the step
// fails at once. A script that needs one to appear has to wait for it on an earlier line.
ScriptRunner::Status ScriptRunner::call(const ScriptStep& step) {
    Component* c = firstActive(world_, *step.type);
    if (!c) return fail(step, fmt::format("no active {} in the scene", step.type->name));
    std::vector<Json> args(step.args.begin(), step.args.end());
    if (auto err = callOperation(*c, step.op, args)) return fail(step, *err);
    return Status::Done;
}

// Tries the name as a class-level record, a component type, a field of either, and last a scene
// object; the first that fits wins. A registered type with no component on an active object fails
// here and is not looked up as an object name.
ScriptRunner::Status ScriptRunner::inspect(const ScriptStep& step) {
    auto emit = [&](Json value) {
        world_.events().emit("value", {{"of", step.name}, {"value", std::move(value)}});
        return Status::Done;
    };
    auto fromComponent = [&](const TypeInfo& type) -> std::optional<Json> {
        Component* c = firstActive(world_, type);
        if (!c) return std::nullopt;
        return writeFields(type.fields, c);
    };
    if (const StaticRecord* r = StaticRecords::find(step.name)) return emit(r->read());
    if (const TypeInfo* t = TypeRegistry::find(step.name)) {
        if (auto v = fromComponent(*t)) return emit(std::move(*v));
        return fail(step, fmt::format("no active {} in the scene", step.name));
    }
    auto dot = step.name.rfind('.');
    // Splits at the last dot, so the owner's name may hold dots: "a.B.speed" is the field "speed"
    // of "a.B".
    if (dot != std::string::npos) {
        std::string owner = step.name.substr(0, dot), field = step.name.substr(dot + 1);
        std::optional<Json> all;
        if (const StaticRecord* r = StaticRecords::find(owner)) {
            all = r->read();
        } else if (const TypeInfo* t = TypeRegistry::find(owner)) {
            all = fromComponent(*t);
            if (!all) return fail(step, fmt::format("no active {} in the scene", owner));
        }
        // Empty when the part before the dot is neither a record nor a type. The name then goes on
        // to the object lookup whole, so objects with a dot in their name can still be found.
        if (all) {
            auto it = all->find(field);
            if (it == all->end()) return fail(step, fmt::format("{} has no field '{}'", owner, field));
            return emit(*it);
        }
    }
    // A scene object by name or path: where it stands, for runs that check the physics and the
    // crowd end where they ended before.
    if (GameObject* o = world_.find(step.name)) {
        const Vec3 p = o->transform().position(), r = o->transform().eulerAngles();
        return emit({{"position", {p.x, p.y, p.z}}, {"rotation", {r.x, r.y, r.z}}, {"active", o->activeInHierarchy()}});
    }
    return fail(step, fmt::format("'{}' is neither a class-level record nor a component type (nor one's field), nor an object in the scene",
                                  step.name));
}

ScriptRunner::Status ScriptRunner::input(const ScriptStep& step) {
    Input* in = world_.services().get<Input>();
    if (!in) return fail(step, "there is no input service in this run");
    // A hold of 0.5 s begun at time 10 ends in the first tick at or after 10.5. Without a hold the
    // press lasts until the next frame, so that one input phase sees it down.
    bool over = step.hold ? elapsed() + 1e-9 >= step.seconds : world_.time().frameCount > startFrame_;
    if (!over) return Status::Running;
    if (step.kind == ScriptStep::Kind::Key) {
        Key key;
        if (keyFromName(step.name, key)) in->queueKey(key, false);
    } else if (step.kind == ScriptStep::Kind::Joystick) {
        // The stick keeps no release event; sending it back to the centre is what ends the push.
        in->queueStick({0, 0});
    } else {
        in->queueTouch(0, TouchPhase::Ended, toScreen(world_, step.point));
    }
    return Status::Done;
}

// Runs every finger of the line on its own schedule, all measured from the start of the line, so
// touches may overlap. Each tick moves a finger on by at most one state: not touched, down,
// lifted.
ScriptRunner::Status ScriptRunner::fingers(const ScriptStep& step) {
    Input* in = world_.services().get<Input>();
    if (!in) return fail(step, "there is no input service in this run");
    const std::int64_t frame = world_.time().frameCount;
    bool allLifted = true;
    for (std::size_t i = 0; i < step.fingers.size(); ++i) {
        const ScriptFinger& f = step.fingers[i];
        std::int64_t& touched = fingerFrames_[i];
        if (touched == kNotTouched && elapsed() + 1e-9 >= f.after) {
            in->queueTouch(f.finger, TouchPhase::Began, toScreen(world_, f.point));
            // Being down starts in this tick and the lift is tested only from the next one on.
            // Even if one long frame covers both `after` and `hold`, the touch and its release are
            // queued in different frames.
            touched = frame;
        } else if (touched >= 0) {
            // The end is counted from the planned start: after 0.5 and hold 1 lifts at the first
            // tick from 1.5 s on, even if the touch itself came a little late.
            const bool over = f.hold > 0 ? elapsed() + 1e-9 >= f.after + f.hold : frame > touched;
            if (over) {
                in->queueTouch(f.finger, TouchPhase::Ended, toScreen(world_, f.point));
                touched = kLifted;
            }
        }
        // A finger still waiting for its `after` counts as not lifted, so the line lasts until the
        // last finger has come and gone.
        if (touched != kLifted) allLifted = false;
    }
    return allLifted ? Status::Done : Status::Running;
}

} // namespace pw
