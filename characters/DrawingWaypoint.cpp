/*
 * On scene start, rebuilds the route from the object's direct children, so their order in the
 * hierarchy sets the order of the points.
 */
#include "characters/DrawingWaypoint.h"

#include "platform/core/Registry.h"
#include "platform/render/MeshRenderer.h"

namespace pw {

void DrawingWaypoint::start() {
    myTransform = &gameObject();
    // Entries already in the registered field would otherwise come ahead of the children.
    wayPoints.clear();
    for (Transform* child : transform().children()) {
        if (disableMeshOnRunTime)
            if (auto* mesh = child->gameObject().getComponent<MeshRenderer>()) mesh->setEnabled(false);
        wayPoints.emplace_back(&child->gameObject());
    }
}

PW_REGISTER_COMPONENT(DrawingWaypoint) {
    type.field("drawWaypoints", &DrawingWaypoint::drawWaypoints)
        .field("disableMeshOnRunTime", &DrawingWaypoint::disableMeshOnRunTime)
        .field("wayPoints", &DrawingWaypoint::wayPoints)
        .field("myTransform", &DrawingWaypoint::myTransform);
}

} // namespace pw
