// Walking with the stick and driving with the driving panel's buttons, along a navmesh path to
// the goal on screen.

#include "app/autopilot/Bot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/nav/NavMesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pw {

using namespace autopilot;

float autopilot::headingError(Vec3 forward, Vec3 toward) {
    Vec2 f{forward.x, forward.z}, d{toward.x, toward.z};
    if (glm::length(f) < 1e-4f || glm::length(d) < 1e-4f) return 0;
    f = glm::normalize(f);
    d = glm::normalize(d);
    // A positive turn about y takes +z toward +x: the sign of (f x d).y = f.z * d.x - f.x * d.z.
    float cross = f.y * d.x - f.x * d.y;
    float dot = f.x * d.x + f.y * d.y;
    return glm::degrees(std::atan2(cross, dot));
}

float autopilot::flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

void Autopilot::State::followPath(Route& route, Vec3 from, Vec3 to) {
    if (now() < route.replanAt && !route.path.empty()) return;
    route.replanAt = now() + kReplanSeconds;
    NavMesh* nav = world.services().get<NavMesh>();
    std::optional<NavPath> found;
    if (nav) {
        if (!nav->baked()) (void)nav->bake();
        found = nav->findPath(from, to);
    }
    if (!found || found->points.empty()) {
        // No navmesh here: head straight for the goal.
        route.path = {from, to};
    } else {
        route.path = found->points;
        if (flatDistance(route.path.back(), to) > kPathEndSlack) route.path.push_back(to);
    }
    route.corner = 1;
}

Vec3 Autopilot::State::nextCorner(Route& route, Vec3 from, float reach) {
    while (route.corner + 1 < route.path.size() && flatDistance(from, route.path[route.corner]) < reach) ++route.corner;
    return route.path[std::min(route.corner, route.path.size() - 1)];
}

void Autopilot::State::walkTo(GameObject& player, GameObject& goalObject, const std::string& goalPath) {
    walkToPoint(run.route, player, goalObject.transform().position(), goalPath);
}

void Autopilot::State::walkToPoint(Route& route, GameObject& player, Vec3 to, const std::string& goalPath) {
    Vec3 from = player.transform().position();
    followPath(route, from, to);
    Vec3 aim = nextCorner(route, from, kWalk.cornerReach);
    float err = headingError(player.transform().forward(), aim - from);
    // Turn with the stick's x; walk only while roughly facing the next corner.
    float x = std::clamp(err / kWalk.turnFullStick, -1.0f, 1.0f);
    if (std::abs(x) < kWalk.minTurn && std::abs(err) > kWalk.turnDeadband) x = err > 0 ? kWalk.minTurn : -kWalk.minTurn;
    float y = std::abs(err) < kWalk.walkWithin ? 1.0f : 0.0f;
    // Walking into something (a pet at his heels, a corner): a step back, turned aside, as a
    // player would, then on again.
    if (now() < route.backUntil) {
        x = route.backTurn;
        y = -1;
    } else if (y > 0 && now() - route.stuckCheck > kWalk.stuckSeconds) {
        if (route.stuckCheck > 0 && flatDistance(from, route.stuckFrom) < kWalk.stuckDistance) {
            route.backUntil = now() + kWalk.backSeconds;
            route.backTurn = err > 0 ? -1.0f : 1.0f;
        }
        route.stuckCheck = now();
        route.stuckFrom = from;
    } else if (y == 0) {
        route.stuckCheck = 0; // turning on the spot is not being stuck
    }
    setStick({x, y});
    waitingFor = fmt::format("the player to reach {} ({:.1f} units away)", goalPath, flatDistance(from, to));
}

void Autopilot::State::driveTo(GameObject& car, GameObject& goalObject, const std::string& goalPath) {
    Drive& drive = run.drive;
    Vec3 pos = car.transform().position();
    Vec3 fwd = car.transform().forward();
    float dt = world.time().deltaTime;
    if (drive.lastCarPos && dt > 0) drive.carSpeed = glm::dot(pos - *drive.lastCarPos, fwd) / dt;
    drive.lastCarPos = pos;
    Vec3 to = goalObject.transform().position();
    followPath(run.route, pos, to);
    Vec3 aim = nextCorner(run.route, pos, kDrive.cornerReach);
    float err = headingError(fwd, aim - pos);
    float distance = flatDistance(pos, to);
    waitingFor = fmt::format("the car to reach {} ({:.0f} units away)", goalPath, distance);
    GameObject* left = shown("Canvas/CarControls/Left");
    GameObject* right = shown("Canvas/CarControls/Right");
    GameObject* accelerate = shown("Canvas/CarControls/Accelerate");
    GameObject* brake = shown("Canvas/CarControls/Brake");
    if (!left || !right || !accelerate || !brake) {
        releaseAll();
        waitingFor = "the driving panel's four buttons";
        return;
    }
    // Stuck against something (a turn too tight for the road): back out, steering the other
    // way so the nose swings toward the path, as a player would.
    if (now() < drive.reverseUntil) {
        hold(kFingerA, err > 0 ? *left : *right);
        hold(kFingerB, *brake);
        return;
    }
    auto accelerating = holds.find(kFingerB);
    if (accelerating != holds.end() && accelerating->second.get() == accelerate && std::abs(drive.carSpeed) < kDrive.stuckSpeed) {
        if (drive.stuckSince < 0) drive.stuckSince = now();
        if (now() - drive.stuckSince > kDrive.stuckSeconds) {
            drive.stuckSince = -1;
            drive.reverseUntil = now() + kDrive.reverseSeconds;
            return;
        }
    } else {
        drive.stuckSince = -1;
    }
    // Steering: one finger on left or right while the car points off the path.
    if (err > kDrive.steerDeadband) {
        hold(kFingerA, *right);
    } else if (err < -kDrive.steerDeadband) {
        hold(kFingerA, *left);
    } else {
        release(kFingerA);
    }
    // Speed: slower in tight turns and near the goal, which the car must stop in.
    float wanted = distance < kDrive.nearGoal ? kDrive.nearGoalSpeed
                                              : (std::abs(err) > kDrive.tightTurn ? kDrive.turnSpeed : kDrive.cruiseSpeed);
    if (drive.carSpeed < wanted) {
        hold(kFingerB, *accelerate);
    } else if (drive.carSpeed > wanted + kDrive.brakeMargin) {
        hold(kFingerB, *brake);
    } else {
        release(kFingerB);
    }
}

} // namespace pw
