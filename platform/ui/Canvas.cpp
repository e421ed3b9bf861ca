/*
 * Keeps the Ui service's set of canvases in step with which ones are enabled; in a world without
 * that service both hooks do nothing.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Ui.h"

namespace pw {

void Canvas::onEnable() {
    if (Ui* ui = world().services().get<Ui>()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (Ui* ui = world().services().get<Ui>()) ui->removeCanvas(*this);
}

PW_REGISTER_COMPONENT(Canvas) { type.field("sortOrder", &Canvas::sortOrder).field("overlay", &Canvas::overlay).field("overrideSorting", &Canvas::overrideSorting); }

} // namespace pw
