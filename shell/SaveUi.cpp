/*
 * Builds screen widgets in code, each an object with a RectTransform plus whatever component draws
 * it. canvas() makes a root, and the other builders hang their object under a parent the caller
 * passes, going through element() for the placement. button() is stacked from panel() and label(),
 * and caption() finds that label again by its place among the children, so the order in which
 * children are added matters.
 */
#include "shell/SaveUi.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace pw::saveui {

namespace {

// Both anchors get the same point, so the element does not stretch with its parent; canvas() and
// backdrop() spread theirs from 0 to 1 instead.
GameObject& element(World& world, const std::string& name, Transform* parent, Place at) {
    GameObject& o = world.createObject(name, parent);
    auto* rt = o.addComponent<RectTransform>();
    rt->anchorMin = at.anchor;
    rt->anchorMax = at.anchor;
    rt->pivot = at.pivot;
    rt->offset = at.offset;
    rt->size = at.size;
    return o;
}

} // namespace

GameObject& canvas(World& world, const std::string& name, int sortOrder) {
    GameObject& o = world.createObject(name);
    auto* rt = o.addComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->size = {0, 0};
    o.addComponent<Canvas>()->sortOrder = sortOrder;
    return o;
}

GameObject& panel(World& world, const std::string& name, Transform& parent, Place at, Color color) {
    GameObject& o = element(world, name, &parent, at);
    auto* p = o.addComponent<Panel>();
    p->color = color;
    p->cornerRadius = 14;
    return o;
}

GameObject& backdrop(World& world, const std::string& name, Transform& parent) {
    GameObject& o = element(world, name, &parent, {});
    auto* rt = o.getComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    // Clears the default 100 x 100 that element() took from the empty Place.
    rt->size = {0, 0};
    rt->ignoreSafeArea = true;
    o.addComponent<Panel>()->color = {0.02f, 0.04f, 0.08f, 0.72f};
    return o;
}

Text& label(World& world, const std::string& name, Transform& parent, Place at, std::string text, float fontSize,
            UiTextAlign align) {
    GameObject& o = element(world, name, &parent, at);
    auto* t = o.addComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->align = align;
    return *t;
}

GameObject& button(World& world, const std::string& name, Transform& parent, Place at, const std::string& caption,
                   Component& target, const std::string& op, Json args, Color color) {
    GameObject& o = panel(world, name, parent, at, color);
    o.addComponent<Button>()->onClick.push_back(Binding{Ref<Component>(&target), op, std::move(args)});
    // Has to stay the first child, because caption() looks there. The font is 42% of the height,
    // capped at 34: a height of 64 gives 26.88, while 90 would give 37.8 and is cut to 34.
    label(world, name + "Label", o.transform(), {.size = at.size - Vec2(12, 8)}, caption, std::min(34.0f, at.size.y * 0.42f));
    return o;
}

// Null when the button has no child, or when its first child carries no Text.
Text* caption(GameObject& button) {
    Transform& t = button.transform();
    return t.childCount() > 0 ? t.child(0).gameObject().getComponent<Text>() : nullptr;
}

} // namespace pw::saveui
