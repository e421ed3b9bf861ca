#pragma once
// DrawingWaypoint: a route container; on scene start its children, in order, become `wayPoints`
// (their mesh renderers switched off when `disableMeshOnRunTime`). The guide lines it would draw
// are an editor aid and are not drawn in the game.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <vector>

namespace pw {

class DrawingWaypoint : public Component {
public:
    bool drawWaypoints = true;
    bool disableMeshOnRunTime = false;
    std::vector<Ref<GameObject>> wayPoints;
    Ref<GameObject> myTransform;

    void start() override;
};

} // namespace pw
