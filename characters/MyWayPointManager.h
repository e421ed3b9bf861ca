#pragma once
// MyWayPointManager: moves its object straight from waypoint to waypoint (the children of
// `waypoint`) without a navigation agent, a fixed step of speed / 100 units per frame. At the last
// point it loops (`walkLoop`) or stops.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class MyWayPointManager : public Component {
public:
    Ref<GameObject> waypoint;      ///< the route
    int waypointNum = 0;
    int lastwaypoint = 1;
    bool isMovingOnPoint = false;
    float speed = 10;              ///< hundredths of a unit per frame; raised to at least 10 on start
    bool followOnStart = false;
    bool walkLoop = false;
    Ref<GameObject> currentTarget;

    void start() override;
    void update() override;
    void onTriggerEnter(Component& other) override;

    void startMovingOnWayPoint();
    void stopMoving();
    void Reset();
    void changeTarget();

    static constexpr float kMinSpeed = 10;
};

} // namespace pw
