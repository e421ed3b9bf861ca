/*
 * Walks an object along the children of a route. Starting picks the target, update steps towards
 * it each frame, and touching a trigger tagged "WayPoint" moves on to the next child. Arrival is
 * thus decided by the trigger, not by distance: an object that reaches the point without a contact
 * stays there.
 */
#include "characters/MyWayPointManager.h"

#include "characters/FacingHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

#include <algorithm>

namespace pw {

void MyWayPointManager::start() {
    speed = std::max(speed, kMinSpeed);
    if (followOnStart) startMovingOnWayPoint();
}

void MyWayPointManager::startMovingOnWayPoint() {
    GameObject* route = waypoint.get();
    if (!route) {
        logWarning("Please assign a waypoint");
        return;
    }
    const int count = int(route->transform().childCount());
    lastwaypoint = count - 1;
    // A valid stored index is kept, so a walk can begin partway along the route. An empty route
    // leaves the target null, and update then does nothing.
    if (waypointNum < 0 || waypointNum >= count) waypointNum = 0;
    currentTarget = count ? &route->transform().child(std::size_t(waypointNum)).gameObject() : nullptr;
}

void MyWayPointManager::update() {
    GameObject* target = currentTarget.get();
    if (!target) return;
    isMovingOnPoint = true;
    Transform& self = transform();
    Vec3 point = target->transform().position();
    point.y = self.position().y;
    // Moves the waypoint object itself to the walker's height, and it stays there; the walk is
    // therefore level.
    target->transform().setPosition(point);
    faceTowards(self, point);
    // A fixed step per frame, as the game has always moved these walkers.
    const Vec3 gap = point - self.position();
    const float step = speed / 100;
    const float length = glm::length(gap);
    // Lands on the point when it is within a step, which prevents overshoot and a division by
    // zero. At speed 10 the step is 0.1: a gap of 0.25 closes by 0.1, 0.1 and 0.05.
    self.setPosition(length <= step ? point : self.position() + gap / length * step);
}

void MyWayPointManager::onTriggerEnter(Component& other) {
    if (!isMovingOnPoint || !other.gameObject().compareTag("WayPoint")) return;
    if (waypointNum >= lastwaypoint) {
        // changeTarget adds one first, so -1 leads to child 0.
        waypointNum = -1;
        if (!walkLoop) {
            Reset();
            return;
        }
    }
    changeTarget();
}

void MyWayPointManager::changeTarget() {
    GameObject* route = waypoint.get();
    const int count = route ? int(route->transform().childCount()) : 0;
    waypointNum += 1;
    if (waypointNum < 0 || waypointNum >= count) waypointNum = 0;
    currentTarget = count ? &route->transform().child(std::size_t(waypointNum)).gameObject() : nullptr;
}

void MyWayPointManager::stopMoving() { Reset(); }

// Without a target, update returns early. The route and speed are kept, so startMovingOnWayPoint
// can set off again from the first point.
void MyWayPointManager::Reset() {
    waypointNum = 0;
    currentTarget = nullptr;
    isMovingOnPoint = false;
}

PW_REGISTER_COMPONENT(MyWayPointManager) {
    type.field("waypoint", &MyWayPointManager::waypoint)
        .field("waypointNum", &MyWayPointManager::waypointNum)
        .field("lastwaypoint", &MyWayPointManager::lastwaypoint)
        .field("isMovingOnPoint", &MyWayPointManager::isMovingOnPoint)
        .field("speed", &MyWayPointManager::speed)
        .field("followOnStart", &MyWayPointManager::followOnStart)
        .field("walkLoop", &MyWayPointManager::walkLoop)
        .field("currentTarget", &MyWayPointManager::currentTarget)
        .op("startMovingOnWayPoint", &MyWayPointManager::startMovingOnWayPoint)
        .op("stopMoving", &MyWayPointManager::stopMoving)
        .op("Reset", &MyWayPointManager::Reset)
        .op("changeTarget", &MyWayPointManager::changeTarget);
}

} // namespace pw
