#pragma once
// chasing: granny's patrol and chase. She walks her route (the children of `waypoint`, in order)
// on a navigation agent with a 3-second halt at each point, reads the hiding flags of the ground
// player's `hide` every frame, chases a seen player within `detectRange` (within `detectRange` +
// 50 when the player is also heard), and goes back to the route when the player is neither seen
// nor heard. Part of the same family: MyWayPointManager, PatrolRoute, DrawingWaypoint, the facing
// helpers, enemymanager (per-mission set-up) and StopOnDetect.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavAgent.h"
#include "util/MissionReports.h"

namespace pw {

class dogsactive;
class hide;

class chasing : public Component {
public:
    enum class mode { none = 0, chase = 1, waypoint = 2, runfromplayer = 3 };
    enum class other_script { none = 0, RPG = 1, normal = 2 };

    Ref<NavAgent> nv;                 ///< granny's navigation agent, fetched again every frame
    Ref<dogsactive> da;               ///< the dog set-up, found on scene start (may be absent)
    float detectRange = 15;           ///< detection radius, world units
    Ref<GameObject> destination_target; ///< whom to chase; detection overwrites it with the nearest player
    Ref<GameObject> mainmodal;        ///< granny's model: animation controller or clip animation
    Ref<GameObject> waypoint;         ///< the route: its children in order are the points
    int waypointNum = 0;              ///< index of the current route point
    int lastwaypoint = 1;             ///< index of the last route point once the route is known
    Ref<GameObject> currentTarget;    ///< where granny is sent
    Ref<MissionReports> lm;             ///< the level director, found on scene start
    mode modee = mode::none;
    other_script script = other_script::none;
    bool use_mechanim = false;        ///< true: the animator's "walk" bool; false: clip cross-fades
    /// Route index saved when a chase starts, shared by every chasing; a return resumes at +1.
    static inline int lastpoint = 0;

    void start() override;
    void update() override;
    void onTriggerEnter(Component& other) override;

    void startMovingOnWayPoint();
    void startchasingplayer();
    void stopMoving();
    void Reset();
    void targetswitch_to_player();
    void changeTarget();
    void detect_rpg();
    void again_to_waypoint_rpg();
    void waypoint_to_chase_norma();
    void again_to_waypoint_normal();
    void FindClosestEnemy();
    void attack();

    /// Route point `index` kept within the route: an index past the last point wraps to the
    /// start of the loop (waypointNum follows). Null when no route or an empty one is assigned.
    [[nodiscard]] GameObject* routePoint(int& index) const;
    /// The ground player's hide component, or null when the director or its player is gone.
    [[nodiscard]] hide* playerHide() const;

    static constexpr float kHaltSeconds = 3;    ///< halt at each route point, seconds of scaled time
    static constexpr const char* kAlarmSound = "alarm"; ///< clip of assets/audio: granny has seen the player
    static constexpr float kHearingBonus = 50;  ///< extra detection radius while heard, units

private:
    void animate();
};

} // namespace pw
