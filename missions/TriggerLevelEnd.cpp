/*
 * Handles arrival at a mission's end point. start() settles which level director to report to, and
 * onTriggerEnter filters what enters through recognises(). The goal effect and arrow flag are then
 * cleared for every call type, while freezing the body and reporting happen for LEVEL_SUCCESS
 * alone.
 */
#include "missions/TriggerLevelEnd.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "util/LevelState.h"

namespace pw {

void TriggerLevelEnd::start() {
    director_ = gameObject().getComponentInParent<LevelManager>();
    // A point kept with its mission's objects (switched on only in that mission) reports to the
    // scene's level director.
    if (!director_) director_ = world().findObjectOfType<LevelManager>();
    // The other call types never use the director, so its absence is an error for a success point
    // only.
    if (!director_ && callType == CallType::LEVEL_SUCCESS)
        logError("TriggerLevelEnd {}: no LevelManager in the scene, arrival reports nothing",
                 gameObject().path());
}

bool TriggerLevelEnd::recognises(const GameObject& other) const {
    // Only one criterion is tested. With LAYER detection and the default 8, an object on layer 8
    // counts whatever its tag is.
    return detectionBase == DetectionBase::TAG ? other.compareTag(m_Tag) : other.layer() == LAYER;
}

void TriggerLevelEnd::onTriggerEnter(Component& other) {
    GameObject& entering = other.gameObject();
    if (!recognises(entering)) return;
    if (GameObject* effect = particles.get()) effect->setActive(false);
    Utiltiy::LevelState::ArrowNotNeeded();
    // LEVEL_MANAGER and LEVEL_FAIL points end here, with the effect and the arrow already dealt
    // with.
    if (callType != CallType::LEVEL_SUCCESS) return;
    Rigidbody* body = nullptr;
    // The body may sit on another object than the collider that entered, such as a parent, so the
    // collider is asked first and the entering object's own components are the fallback.
    if (auto* collider = dynamic_cast<Collider*>(&other)) body = collider->attachedRigidbody();
    if (!body) body = entering.getComponent<Rigidbody>();
    // Frozen before Success is called, so the director takes over with the body already held. An
    // object without a body still reports.
    if (body) body->freezeAll();
    if (LevelManager* director = director_.get()) director->Success();
}

PW_REGISTER_COMPONENT(TriggerLevelEnd) {
    registerEnum<TriggerLevelEnd::DetectionBase>("TriggerLevelEnd.DetectionBase",
                                                 {{"TAG", TriggerLevelEnd::DetectionBase::TAG},
                                                  {"LAYER", TriggerLevelEnd::DetectionBase::LAYER}});
    registerEnum<TriggerLevelEnd::CallType>("TriggerLevelEnd.CallType",
                                            {{"LEVEL_SUCCESS", TriggerLevelEnd::CallType::LEVEL_SUCCESS},
                                             {"LEVEL_MANAGER", TriggerLevelEnd::CallType::LEVEL_MANAGER},
                                             {"LEVEL_FAIL", TriggerLevelEnd::CallType::LEVEL_FAIL}});
    type.field("LAYER", &TriggerLevelEnd::LAYER)
        .field("m_Tag", &TriggerLevelEnd::m_Tag)
        .field("detectionBase", &TriggerLevelEnd::detectionBase)
        .field("callType", &TriggerLevelEnd::callType)
        .field("particles", &TriggerLevelEnd::particles);
}

} // namespace pw
