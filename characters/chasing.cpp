/*
 * Sends a character along a looping list of route points, or after a tagged player, by choosing
 * one target and handing its position to the navigation agent. Each update reads the detection
 * flags of the ground player's hide and lets them change modee, then derives currentTarget from
 * script and modee, and only then sends the destination and picks the animation. Contact with a
 * route point starts a delayed step to the next one. The route has to be assigned before start
 * runs, because start reads its length.
 */
#include "characters/chasing.h"

#include "characters/hide.h"
#include "player/dogsactive.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/kit/Motion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "util/Sound.h"

#include <cmath>
#include <limits>

namespace pw {

namespace {
constexpr const char* kWalkClip = "Walk with carbine aimed";
constexpr const char* kIdleClip = "idle";
constexpr float kCrossFade = 0.3f;

} // namespace

// Writes the corrected index back through the reference, so the caller's counter moves with the
// wrap. With 4 points, 4 becomes 0, 5 becomes 1 and a negative value becomes 0. Without a route,
// or with an empty one, index is left as it was.
GameObject* chasing::routePoint(int& index) const {
    GameObject* route = waypoint.get();
    if (!route) return nullptr;
    const int count = int(route->transform().childCount());
    if (count == 0) {
        logError("chasing {}: route '{}' has no points", gameObject().name(), route->name());
        return nullptr;
    }
    // Repeated "WayPoint" contacts and a lastpoint carried over from another mission can push
    // the index past the route: it wraps to the start of the loop instead.
    if (index < 0 || index >= count) index = index < 0 ? 0 : index % count;
    return &route->transform().child(std::size_t(index)).gameObject();
}

hide* chasing::playerHide() const {
    MissionReports* director = lm.get();
    if (!director) return nullptr;
    GameObject* player = director->groundPlayer();
    return player ? player->getComponent<hide>() : nullptr;
}

void chasing::start() {
    lm = world().findObjectOfType<MissionReports>();
    startMovingOnWayPoint();
    da = world().findObjectOfType<dogsactive>();
    nv = getComponent<NavAgent>();
    if (modee == mode::waypoint) startMovingOnWayPoint();
    if (modee == mode::chase) currentTarget = destination_target;
}

void chasing::startMovingOnWayPoint() {
    GameObject* route = waypoint.get();
    if (!route) {
        logWarning("Please assign a waypoint");
        return;
    }
    lastwaypoint = int(route->transform().childCount()) - 1;
    currentTarget = routePoint(waypointNum);
}

void chasing::update() {
    if (GameObject* target = currentTarget.get()) logDebug("{}", target->name());

    // Hearing, then sight. A ground player that is gone (or has no hide) is neither seen nor heard.
    hide* player = playerHide();
    const bool heard = player && player->b_noise_visible;
    if (heard) FindClosestEnemy();
    else if (modee == mode::chase) again_to_waypoint_normal();
    const bool seen = player && player->b_visible;
    if (seen) FindClosestEnemy();
    else if (modee == mode::chase) again_to_waypoint_normal();

    nv = getComponent<NavAgent>();

    // detect_rpg moves followState to Pausing, so the Moving branch does not fire again on the
    // next frame by itself. The Idle branch only fills an empty currentTarget and leaves an
    // existing one alone.
    if (script == other_script::RPG) {
        // The kit's monster AI on granny: its follow state decides between the chase and the route.
        const AIsetC* ai = getComponent<AIsetC>();
        const FollowState state = ai ? ai->followState : FollowState::Idle;
        if (ai && state == FollowState::Moving) {
            detect_rpg();
        } else if (ai && state == FollowState::Idle && !currentTarget) {
            if (modee == mode::chase) currentTarget = destination_target;
            else if (modee == mode::waypoint) again_to_waypoint_rpg();
        }
    }
    // FindClosestEnemy sets script to normal and stores the player in destination_target; this
    // block copies that into currentTarget in the same frame, ahead of the destination call below.
    if (script == other_script::normal) {
        if (modee == mode::chase) {
            logDebug("start chasing plaer");
            currentTarget = destination_target;
        } else if (modee == mode::waypoint) {
            again_to_waypoint_rpg();
        }
    }

    NavAgent* agent = nv.get();
    if ((modee == mode::chase || modee == mode::waypoint) && currentTarget && agent && agent->isActiveAndEnabled())
        (void)agent->setDestination(currentTarget->transform().position());

    animate();
}

void chasing::animate() {
    NavAgent* agent = nv.get();
    // While a path is still being computed the remaining distance says nothing useful, so the
    // current animation is kept until the path is ready.
    if (!agent || agent->pathPending() || !agent->enabled()) return;
    const bool walking = agent->remainingDistance() >= agent->stoppingDistance;
    GameObject* model = mainmodal.get();
    if (!model) return;
    if (use_mechanim) {
        if (auto* animator = model->getComponent<Animator>()) animator->setBool("walk", walking);
    } else if (auto* clips = model->getComponent<ClipAnimation>()) {
        clips->crossFade(walking ? kWalkClip : kIdleClip, kCrossFade);
    }
}

// Picks the nearest collider tagged Player inside the sphere and makes its object the chase
// target. If none is in range nothing changes, so a running chase keeps its mode and its old
// target.
void chasing::FindClosestEnemy() {
    hide* player = playerHide();
    float radius = detectRange;
    // By default the radius grows from 15 to 65: a player 40 units away is found only while heard.
    if (player && player->b_noise_visible) radius = detectRange + kHearingBonus;
    PhysicsWorld* physics = world().services().get<PhysicsWorld>();
    if (!physics) return;
    // Read before the loop, which sets modee itself; read afterwards it could not tell a new chase
    // from a running one.
    const bool wasChasing = modee == mode::chase;
    const Vec3 self = transform().position();
    float best = std::numeric_limits<float>::infinity();
    for (Collider* c : physics->overlapSphere(self, radius)) {
        GameObject& other = c->gameObject();
        if (!other.compareTag("Player")) continue;
        const Vec3 d = other.transform().position() - self;
        // The squared length is enough for comparing: 3 and 5 units away compare as 9 and 25, and
        // best holds a square too.
        const float distance = glm::dot(d, d);
        if (distance < best) {
            logDebug("comming");
            destination_target = &other;
            modee = mode::chase;
            script = other_script::normal;
            best = distance;
        }
    }
    // Granny has seen (or heard) the player: her alarm, once as the chase begins.
    if (!wasChasing && modee == mode::chase) sound::playOn(gameObject(), kAlarmSound, 0.6f);
}

// Clearing script keeps the normal block in update from running again_to_waypoint_rpg, which would
// rewrite waypointNum every frame and undo the progress made at each point.
void chasing::again_to_waypoint_normal() {
    modee = mode::waypoint;
    waypointNum = lastpoint + 1;
    currentTarget = routePoint(waypointNum);
    script = other_script::none;
}

void chasing::detect_rpg() {
    logDebug("detect rpg");
    // Saved before waypointNum is zeroed; the other way round every return would resume at point
    // 1.
    lastpoint = waypointNum;
    waypointNum = 0;
    if (AIsetC* ai = getComponent<AIsetC>()) {
        ai->detectRange = 6.0f;
        ai->followState = FollowState::Pausing;
    }
    currentTarget = destination_target;
    modee = mode::chase;
}

// Unlike again_to_waypoint_normal it leaves modee and script alone, and it switches the agent back
// on after waypoint_to_chase_norma.
void chasing::again_to_waypoint_rpg() {
    waypointNum = lastpoint + 1;
    currentTarget = routePoint(waypointNum);
    if (NavAgent* agent = nv.get()) agent->setEnabled(true);
}

void chasing::onTriggerEnter(Component& other) {
    if (!other.gameObject().compareTag("WayPoint")) return;
    logDebug("reached at waypoint");
    world().events().emit("waypoint", {{"step", "reached"}, {"by", gameObject().name()}, {"point", other.gameObject().name()}});
    // The -1 makes the increment in changeTarget land on 0, which closes the loop: on a 4-point
    // route, contact at index 3 leads to -1 and then 0, contact at 1 leads to 2.
    if (waypointNum >= lastwaypoint) waypointNum = -1;
    // On patrol currentTarget still names the reached point during the halt, so she stays there.
    // changeTarget is named by string here, so a rename has to cover both.
    invoke("changeTarget", kHaltSeconds);
}

void chasing::changeTarget() {
    logDebug("wapoint changed");
    waypointNum += 1;
    world().events().emit("waypoint", {{"step", "changed"}, {"by", gameObject().name()}, {"index", waypointNum}});
    currentTarget = routePoint(waypointNum);
}

void chasing::stopMoving() { Reset(); }

// With currentTarget null, update sends no further destination until a target is set again. modee
// and script keep their values.
void chasing::Reset() {
    logDebug("reset");
    waypointNum = 0;
    currentTarget = nullptr;
}

void chasing::startchasingplayer() { currentTarget = destination_target; }

void chasing::targetswitch_to_player() { modee = mode::chase; }

// Points currentTarget at the dog and switches the agent off, so update sends no destination and
// animate returns early until the agent is enabled again.
void chasing::waypoint_to_chase_norma() {
    lastpoint = waypointNum;
    waypointNum = 0;
    modee = mode::chase;
    dogsactive* dogs = da.get();
    GameObject* dog = dogs ? dogs->germanshepherds.get() : nullptr;
    if (!dog) logWarning("chasing {}: no dog to chase (dogsactive.germanshepherds is not set)", gameObject().name());
    currentTarget = dog;
    if (NavAgent* agent = nv.get()) agent->setEnabled(false);
}

// Works through the Animator alone, whatever use_mechanim says; a model that has only clips gets
// the warning.
void chasing::attack() {
    GameObject* model = mainmodal.get();
    auto* animator = model ? model->getComponent<Animator>() : nullptr;
    if (!animator) {
        logWarning("chasing {}: mainmodal has no animation controller for \"attack\"", gameObject().name());
        return;
    }
    animator->setTrigger("attack");
}

// Order 30 puts start after that of enemymanager (20), which hands over the route that start
// measures.
PW_REGISTER_COMPONENT(chasing) {
    registerEnum<chasing::mode>("chasing.mode", {{"none", chasing::mode::none},
                                                 {"chase", chasing::mode::chase},
                                                 {"waypoint", chasing::mode::waypoint},
                                                 {"runfromplayer", chasing::mode::runfromplayer}});
    registerEnum<chasing::other_script>("chasing.other_script", {{"none", chasing::other_script::none},
                                                                 {"RPG", chasing::other_script::RPG},
                                                                 {"normal", chasing::other_script::normal}});
    type.field("nv", &chasing::nv)
        .field("detectRange", &chasing::detectRange)
        .field("destination_target", &chasing::destination_target)
        .field("mainmodal", &chasing::mainmodal)
        .field("waypoint", &chasing::waypoint)
        .field("waypointNum", &chasing::waypointNum)
        .field("lastwaypoint", &chasing::lastwaypoint)
        .field("currentTarget", &chasing::currentTarget)
        .field("lm", &chasing::lm)
        .field("modee", &chasing::modee)
        .field("script", &chasing::script)
        .field("use_mechanim", &chasing::use_mechanim)
        .op("startMovingOnWayPoint", &chasing::startMovingOnWayPoint)
        .op("startchasingplayer", &chasing::startchasingplayer)
        .op("stopMoving", &chasing::stopMoving)
        .op("Reset", &chasing::Reset)
        .op("targetswitch_to_player", &chasing::targetswitch_to_player)
        .op("changeTarget", &chasing::changeTarget)
        .op("detect_rpg", &chasing::detect_rpg)
        .op("again_to_waypoint_rpg", &chasing::again_to_waypoint_rpg)
        .op("waypoint_to_chase_norma", &chasing::waypoint_to_chase_norma)
        .op("again_to_waypoint_normal", &chasing::again_to_waypoint_normal)
        .op("FindClosestEnemy", &chasing::FindClosestEnemy)
        .op("attack", &chasing::attack)
        .order(30);
}

// lastpoint is static and belongs to no instance, so it is registered apart from the fields; after
// a reset the next return resumes at index 1.
PW_REGISTER_STATIC_RECORD(chasing, "chasing.lastpoint") {
    record.field("lastpoint", &chasing::lastpoint).reset([] { chasing::lastpoint = 0; });
}

} // namespace pw
