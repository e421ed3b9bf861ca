/*
 * Drives a character who waits, possibly writing, until StartWorking sends her along a route or
 * after the player. With a route, the scripted helpers take over and update stays idle; otherwise
 * `Startchase` turns update on, which keeps the agent following, faces the target and switches
 * between walking and pointing by distance.
 */
#include "characters/PrincipalMotor.h"

#include "characters/ScriptedMotion.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace pw {

void PrincipalMotor::start() {
    // Going on would switch the agent off again and put her back to writing.
    if (working_) return; // started by a binding that ran before this hook
    agent = getComponent<NavAgent>();
    if (!m_Animator) m_Animator = gameObject().getComponentInChildren<Animator>();
    if (NavAgent* a = agent.get()) a->setEnabled(false);
    else logWarning("{}: PrincipalMotor: no NavAgent on the object; she cannot walk", gameObject().path());
    if (hasStartAnim) setBool(kWriting, true);
}

void PrincipalMotor::setBool(const char* name, bool value) {
    // Keeps a copy of the walk flag, which walking() falls back on when there is no animator. The
    // string_view makes this a comparison of text, not of pointers.
    if (std::string_view(name) == kWalk) walk_ = value;
    if (Animator* animator = m_Animator.get()) animator->setBool(name, value);
}

bool PrincipalMotor::walking() {
    if (Animator* animator = m_Animator.get()) return animator->getBool(kWalk);
    return walk_;
}

void PrincipalMotor::StartDelay() { startSequence(StartWait()); }

Sequence PrincipalMotor::StartWait() {
    co_await wait(kStartDelay);
    StartWorking();
}

void PrincipalMotor::StartWorking() {
    working_ = true;
    // Looked up here too, because a binding can call this before start has run.
    if (!agent) agent = getComponent<NavAgent>();
    if (!m_Animator) m_Animator = gameObject().getComponentInChildren<Animator>();
    if (hasStartAnim) setBool(kWriting, false);
    setBool(kWalk, true);
    NavAgent* a = agent.get();
    if (waypoint) {
        if (scripted::startRoute(*this, a)) scripted::reportStart(*this, "route", nullptr);
        return;
    }
    GameObject* target = scripted::findPlayer(*this, player.get());
    if (!target) {
        // Takes back the walk set above, so she does not walk on the spot with nobody to go to.
        setBool(kWalk, false);
        return;
    }
    player = target;
    const Vec3 at = target->transform().position();
    scripted::face(transform(), at);
    if (a) {
        // The agent has been off since start, so it is enabled before it is given a place to go.
        a->setEnabled(true);
        pursuit_.reset();
        pursuit_.follow(*a, at);
    }
    Startchase = true;
    scripted::reportStart(*this, "walk", target);
}

void PrincipalMotor::update() {
    if (!Startchase) return;
    NavAgent* a = agent.get();
    if (!a || !a->isActiveAndEnabled()) return;
    GameObject* target = player.get();
    // An object whose destruction was requested stays in memory until the frame ends, so the
    // reference alone does not show that it is gone.
    if (!target || target->destroyRequested()) {
        // Nobody to point at any more: she stops where she is.
        Startchase = false;
        pursuit_.reset();
        a->resetPath();
        setBool(kWalk, false);
        return;
    }
    const Vec3 at = target->transform().position();
    // Comes before the range check, so the pursuit is kept up to date while she points as well.
    pursuit_.follow(*a, at);
    if (glm::distance(at, transform().position()) <= kPointRange) {
        setBool(kWalk, false);
        if (Animator* animator = m_Animator.get()) animator->setTrigger(kPoint);
        return;
    }
    // Resumes the walk once the target has moved out of pointing range.
    if (!walking()) setBool(kWalk, true);
    position = scripted::levelled(transform(), at);
    scripted::face(transform(), position);
}

PW_REGISTER_COMPONENT(PrincipalMotor) {
    type.field("waypoint", &PrincipalMotor::waypoint)
        .field("hasStartAnim", &PrincipalMotor::hasStartAnim)
        .field("player", &PrincipalMotor::player)
        .field("agent", &PrincipalMotor::agent)
        .field("m_Animator", &PrincipalMotor::m_Animator)
        .field("position", &PrincipalMotor::position)
        .field("Startchase", &PrincipalMotor::Startchase)
        .op("StartDelay", &PrincipalMotor::StartDelay)
        .op("StartWait", &PrincipalMotor::StartWait)
        .op("StartWorking", &PrincipalMotor::StartWorking);
}

} // namespace pw
