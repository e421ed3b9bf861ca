/*
 * Sends a character running to a target and lets the player catch him through an on-screen button.
 * The trigger hooks show and hide the button that matches the chosen vehicle. RunAway switches the
 * agent on and raises running, which makes update steer and check for arrival each frame; arrival
 * or gotCought lowers it again. caught_ is set once and keeps the trigger from offering the button
 * afterwards.
 */
#include "characters/bully2.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "util/ChosenCharacter.h"
#include "util/Sound.h"

namespace pw {

void bully2::start() {
    if (!m_Animator) m_Animator = gameObject().getComponentInChildren<Animator>();
    if (!m_Agent) m_Agent = getComponent<NavAgent>();
}

// Covers calls made before start has filled the field; unlike start, it looks only on the object
// itself.
Animator* bully2::controller() const {
    if (Animator* a = m_Animator.get()) return a;
    return getComponent<Animator>();
}

void bully2::update() {
    if (!running) return;
    GameObject* target = Target.get();
    if (!target) return;
    const Vec3 at = target->transform().position();
    if (NavAgent* agent = m_Agent.get(); agent && agent->isActiveAndEnabled()) {
        (void)agent->setDestination(at);
        const Vec3 here = transform().position();
        // Height is left out to keep him upright, and the length test avoids looking along a
        // direction of no length when he stands right under or over the target.
        if (glm::length(Vec3(at.x - here.x, 0, at.z - here.z)) > 1e-4f) transform().lookAt({at.x, here.y, at.z});
    }
    // Height counts here, unlike in the turn above: a target 3 units away and 4 up is at distance
    // 5 and counts as reached.
    if (glm::distance(transform().position(), at) <= kArriveDistance) {
        if (Animator* a = controller()) a->setBool("run", false);
        running = false;
    }
}

GameObject* bully2::chosenButton() const {
    const int position = chosenCharacter();
    // A list of three accepts 0 to 2, while -1 or 3 is logged. An entry that is in range but unset
    // gives null without a warning, so callers test the result in either case.
    if (position < 0 || position >= int(Push2.size())) {
        logWarning("bully2 on '{}': no Push2 button for vehicle {} (the list has {})", gameObject().name(), position,
                   Push2.size());
        return nullptr;
    }
    return Push2[std::size_t(position)].get();
}

void bully2::onTriggerEnter(Component& other) {
    if (!other.gameObject().compareTag("Player") || caught_) return;
    if (GameObject* button = chosenButton()) button->setActive(true);
}

void bully2::onTriggerExit(Component& other) {
    // caught_ is not tested on leaving, as hiding a button that is already hidden does no harm.
    if (!other.gameObject().compareTag("Player")) return;
    if (GameObject* button = chosenButton()) button->setActive(false);
}

// Only prepares the run; the destination is sent from update, which skips steering while the agent
// is disabled.
void bully2::RunAway() {
    if (Animator* a = controller()) {
        a->setBool("anger", false);
        a->setBool("run", true);
    }
    if (NavAgent* agent = m_Agent.get()) agent->setEnabled(true);
    running = true;
    world().events().emit("bully_run", {{"by", gameObject().name()}, {"to", Target.get() ? Json(Target.get()->name()) : Json(nullptr)}});
}

void bully2::gotCought() {
    if (caught_) return; // a second tap on the button before it goes
    caught_ = true;
    // Lowered along with the agent, so update neither steers him nor reports an arrival after the
    // catch.
    running = false;
    if (NavAgent* agent = m_Agent.get()) agent->setEnabled(false);
    if (Animator* a = controller()) a->play("Hit");
    // Caught for good: the button goes and does not come back.
    for (Ref<GameObject>& button : Push2)
        if (button) button->setActive(false);
    sound::playOn(gameObject(), "hit", 0.9f);
    world().events().emit("bully_caught", {{"by", gameObject().name()}});
}

PW_REGISTER_COMPONENT(bully2) {
    type.field("Target", &bully2::Target)
        .field("Push2", &bully2::Push2)
        .field("m_Animator", &bully2::m_Animator)
        .field("m_Agent", &bully2::m_Agent)
        .field("running", &bully2::running)
        .op("RunAway", &bully2::RunAway)
        .op("gotCought", &bully2::gotCought);
}

} // namespace pw
