/*
 * Reports its object being switched on or off as an event and draws itself as one plain rectangle;
 * show and hide only toggle the object, and the event follows from the enable callbacks.
 */
#include "platform/ui/Panel.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace pw {
namespace {

/// Destroying (a scene unload, a destroyed popup) is not hiding: no event then.
bool beingDestroyed(const GameObject& o) {
    // The destroy request may sit on an ancestor, so the whole parent chain is searched.
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().destroyRequested()) return true;
    return false;
}

} // namespace

void Panel::onEnable() { world().events().emit("panel", {{"name", gameObject().name()}, {"active", true}}); }

void Panel::onDisable() {
    if (beingDestroyed(gameObject())) return;
    world().events().emit("panel", {{"name", gameObject().name()}, {"active", false}});
}

void Panel::show() { gameObject().setActive(true); }
void Panel::hide() { gameObject().setActive(false); }

void Panel::draw(UiDrawList& list, const UiRect& rect, float scale, Color tint) const {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Rect;
    c.rect = rect;
    c.color = drawColor(tint);
    // The radius is in reference pixels, the command's in screen pixels: 12 at scale 1.5 gives 18.
    c.cornerRadius = cornerRadius * scale;
    list.commands.push_back(std::move(c));
}

PW_REGISTER_COMPONENT(Panel) {
    describeGraphic(type);
    type.field("cornerRadius", &Panel::cornerRadius).op("show", &Panel::show).op("hide", &Panel::hide);
}

} // namespace pw
