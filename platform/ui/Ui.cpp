/*
 * Lays out the active canvases into one flat list of nodes, which drawing, picking, tapping and
 * keyboard focus all read. Each build lays out first, then moves the focus, then draws, so a focus
 * change shows in the same frame. The nodes stand in drawing order: drawing walks them forwards
 * and picking backwards, which finds the topmost first. Taps are queued as touches with the Input
 * service instead of being delivered to a button directly. Every layout refills the list, so a
 * pointer to a node must not be kept across one.
 */
#include "platform/ui/Ui.h"

#include "platform/core/Binding.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace pw {
namespace {

// Used for objects without a RectTransform, which have no cached parts. A graphic with
// raycastTarget set catches the pointer even when nothing on it reacts.
bool takesPointer(const GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
            if (g->raycastTarget) return true;
        } else if (dynamic_cast<const PointerReceiver*>(c.get())) {
            return true;
        }
    }
    return false;
}

UiRect intersect(const UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a size of 0, not a negative one: spans 0..10 and 20..30
    // give x 20 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Comparing type records matches RectTransform exactly, which is what makes the static_cast valid.
RectTransform* rectOf(const GameObject& o) {
    static const TypeInfo& type = typeOf<RectTransform>();
    for (auto& c : o.components())
        if (&c->type() == &type) return static_cast<RectTransform*>(c.get());
    return nullptr;
}

bool hasCanvasAncestor(const GameObject& o) {
    // The walk begins at the parent, so a canvas does not count as its own ancestor.
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return true;
    return false;
}

/// The nearest object, from `o` up, with an enabled pointer receiver (what a touch on `o` reaches).
GameObject* receiverOf(GameObject* o) {
    // A null start returns null, so the result of a pick that hit nothing can be passed straight
    // in.
    for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        for (auto& c : o->components())
            if (c->enabled() && dynamic_cast<PointerReceiver*>(c.get())) return o;
    return nullptr;
}

} // namespace

Ui::Ui(World& world) : world_(world) {
    // This callback and the picker below capture this, so the destructor has to remove both.
    systemId_ = world.addSystem(Phase::Ui, [this](World& w) { build(w); });
    world.services().provide(this);
    if (Input* input = world.services().get<Input>())
        pickerId_ = input->addPicker([this](Vec2 p) { return pick(p); }, 0);
    // Canvases that were enabled before the service existed.
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->enabled()) addCanvas(*c);
}

Ui::~Ui() {
    world_.removeSystem(systemId_);
    // The picker exists only if Input was there at construction, hence the test of the id.
    if (Input* input = world_.services().get<Input>(); input && pickerId_) input->removePicker(pickerId_);
    // Withdraws the service only while it is still this object; another Ui provided since then
    // stays.
    if (world_.services().get<Ui>() == this) world_.services().provide<Ui>(nullptr);
}

// [SECTION] screen ---------------------------------------------------------------------------------

void Ui::setScreenSize(int widthPx, int heightPx) {
    // At least one pixel each way, so a zero or negative size does not reach the scale
    // calculations.
    width_ = std::max(1, widthPx);
    height_ = std::max(1, heightPx);
}

void Ui::setSafeAreaInsets(float leftPx, float topPx, float rightPx, float bottomPx) {
    // The order is left, top, right, bottom, and the code below relies on these indices.
    insets_[0] = std::max(0.0f, leftPx);
    insets_[1] = std::max(0.0f, topPx);
    insets_[2] = std::max(0.0f, rightPx);
    insets_[3] = std::max(0.0f, bottomPx);
}

void Ui::setReservedStrips(float topReference, float bottomReference) {
    reserved_[0] = std::max(0.0f, topReference);
    reserved_[1] = std::max(0.0f, bottomReference);
}

UiRect Ui::deviceSafeRect() const {
    // Insets that add up to more than the screen give an empty area, not a negative size.
    float w = std::max(0.0f, float(width_) - insets_[0] - insets_[2]);
    float h = std::max(0.0f, float(height_) - insets_[1] - insets_[3]);
    return {insets_[0], insets_[1], w, h};
}

UiRect Ui::safeRect() const {
    // A strip counts from the screen's edge; a device inset larger than it already frees it.
    const float top = std::max(insets_[1], reserved_[0] * screenScale());
    const float bottom = std::max(insets_[3], reserved_[1] * screenScale());
    // The sides come from the device insets alone; top and bottom take the larger of inset and
    // strip, not their sum. At a screenScale of 1, an inset of 30 and a strip of 50 put the top at
    // 50.
    UiRect r = deviceSafeRect();
    r.y = top;
    r.height = std::max(0.0f, float(height_) - top - bottom);
    return r;
}

// The strips are in screen pixels and span the full width, insets included; a strip of height 0 is
// left out.
std::vector<UiRect> Ui::reservedStrips() const {
    std::vector<UiRect> out;
    const float top = reserved_[0] * screenScale(), bottom = reserved_[1] * screenScale();
    if (top > 0) out.push_back({0, 0, float(width_), top});
    if (bottom > 0) out.push_back({0, float(height_) - bottom, float(width_), bottom});
    return out;
}

float Ui::scale() const {
    // The device's insets move the content but do not shrink it; the reserved strips do.
    const float strips = (reserved_[0] + reserved_[1]) * screenScale();
    // With a height of 720, a screenScale of 1, strips adding up to 72 and a reference height of
    // 720, this is 648 / 720 = 0.9. The floor of one pixel keeps the scale above zero.
    const float byHeight = std::max(1.0f, float(height_) - strips) / kReferenceHeight;
    // On a narrow screen the width decides, so that kMinReferenceWidth reference pixels still fit
    // across.
    return std::min(byHeight, float(width_) / kMinReferenceWidth);
}

// The centre of the reference screen maps to the centre of the safe area, and other points are
// scaled around it.
Vec2 Ui::referenceToScreen(Vec2 p) const {
    const float s = scale();
    const UiRect safe = safeRect();
    return {safe.x + safe.width / 2 + (p.x - kReferenceWidth / 2) * s,
            safe.y + safe.height / 2 + (p.y - kReferenceHeight / 2) * s};
}

// [SECTION] canvases and layout ------------------------------------------------------------------

void Ui::addCanvas(Canvas& canvas) {
    // A canvas listed twice would be laid out and drawn twice.
    for (auto& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(canvas);
}

void Ui::removeCanvas(Canvas& canvas) {
    // Refs to canvases that are already gone are dropped in the same pass.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

std::vector<Canvas*> Ui::sortedCanvases() {
    // Must come first, because the loop below dereferences each ref without a test.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> list;
    // A nested canvas that does not override sorting is left out here and laid out as an ordinary
    // child of its parent.
    for (auto& c : canvases_)
        if (c->isActiveAndEnabled() && (c->overrideSorting || !hasCanvasAncestor(c->gameObject()))) list.push_back(c.get());
    // Registration order follows enabling, which follows scene order at load.
    std::stable_sort(list.begin(), list.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return list;
}

namespace {

/// Finds the UI parts of the object again when components were added since the last look.
const RectTransform::Parts& partsOf(RectTransform& rt, RectTransform::Parts& parts) {
    const auto& comps = rt.gameObject().components();
    // The component count is the cache key. It starts at the largest size_t, so the first call
    // fills the parts.
    if (parts.componentCount == comps.size()) return parts;
    parts = {};
    parts.componentCount = comps.size();
    for (auto& c : comps) {
        // The tests are independent, since one component may be a graphic, a receiver and a button
        // at once. For button and group the first one found is kept.
        if (auto* g = dynamic_cast<Graphic*>(c.get())) parts.graphics.push_back(g);
        if (dynamic_cast<PointerReceiver*>(c.get())) parts.receivers.push_back(c.get());
        if (auto* b = dynamic_cast<Button*>(c.get()); b && !parts.button) parts.button = b;
        if (auto* l = dynamic_cast<LayoutGroup*>(c.get()); l && !parts.group) parts.group = l;
    }
    return parts;
}

// The enabled and raycastTarget flags are read on each call rather than cached, because they can
// change while the component count stays the same.
bool takesPointer(const RectTransform::Parts& p) {
    for (const Graphic* g : p.graphics)
        if (g->enabled() && g->raycastTarget) return true;
    for (const Component* c : p.receivers)
        if (c->enabled()) return true;
    return false;
}

} // namespace

bool Ui::takesPointerNow(GameObject& o, RectTransform* rt) {
    return rt ? takesPointer(partsOf(*rt, rt->parts_)) : takesPointer(o);
}

void Ui::layout() {
    nodes_.clear();
    const UiRect screen = screenRect();
    const std::vector<Canvas*> canvases = sortedCanvases();
    // Filled before any canvas is placed: layoutObject consults it while walking a parent canvas,
    // which may come before the nested one in the order.
    ownLayers_.clear();
    for (Canvas* canvas : canvases)
        if (hasCanvasAncestor(canvas->gameObject())) ownLayers_.push_back(&canvas->gameObject());
    for (Canvas* canvas : canvases) {
        // An overlay canvas disregards the reserved strips: it uses the full screen scale and the
        // device insets alone.
        const float s = canvas->overlay ? screenScale() : scale();
        const UiRect safe = canvas->overlay ? deviceSafeRect() : safeRect();
        GameObject& o = canvas->gameObject();
        if (hasCanvasAncestor(o)) { // a sorted canvas inside another: placed as its parent's child
            // Lets layoutObject accept this one object, which it would otherwise skip for being in
            // ownLayers_.
            layer_ = &o;
            // Passed as a canvas child, so it is placed in the safe area, or in the screen when
            // its RectTransform ignores the safe area.
            layoutObject(o, screen, safe, true, s);
            layer_ = nullptr;
            continue;
        }
        RectTransform* rt = rectOf(o);
        // An outermost canvas fills the screen whatever its own anchors and size say.
        if (rt) rt->rect_ = screen;
        nodes_.push_back({&o, rt, screen, takesPointerNow(o, rt), s});
        for (Transform* child : o.transform().children()) layoutObject(child->gameObject(), screen, safe, true, s);
    }
}

void Ui::layoutObject(GameObject& o, const UiRect& parentRect, const UiRect& safe, bool canvasChild, float s) {
    // An inactive object drops out with everything below it, unless allControls has asked for
    // hidden objects.
    if (!o.activeSelf() && !layoutHidden_) return;
    // A canvas sorted on its own is laid out in its own turn, not in its parent's.
    if (&o != layer_ && std::find(ownLayers_.begin(), ownLayers_.end(), &o) != ownLayers_.end()) return;
    RectTransform* rt = rectOf(o);
    // Without a RectTransform the object takes over its parent's rectangle unchanged.
    UiRect rect = parentRect;
    if (rt) {
        rect = rt->placeIn(canvasChild && !rt->ignoreSafeArea ? safe : parentRect, s);
        rt->rect_ = rect;
    }
    // Added before the children, so they are drawn over it and picked ahead of it.
    nodes_.push_back({&o, rt, rect, takesPointerNow(o, rt), s});
    // The backdrop keeps its full rectangle, but its children get the part inside the safe area:
    // with a screen 0..1000 and a safe area 50..950, they are placed within 50..950.
    if (canvasChild && rt && rt->ignoreSafeArea) return layoutChildren(o, rt, intersect(rect, safe), safe, s);
    layoutChildren(o, rt, rect, safe, s);
}

void Ui::layoutChildren(GameObject& o, RectTransform* rt, const UiRect& rect, const UiRect& safe, float s) {
    const auto& children = o.transform().children();
    if (children.empty()) return;
    const LayoutGroup* group = rt ? partsOf(*rt, rt->parts_).group : o.getComponent<LayoutGroup>();
    if (group && group->enabled()) {
        float cursor = 0;
        for (Transform* child : children) {
            GameObject& c = child->gameObject();
            // A hidden child takes no slot, so the ones after it close the gap.
            if (!c.activeSelf() && !layoutHidden_) continue;
            RectTransform* crt = rectOf(c);
            // With no size of its own, such a child gets the group's whole rectangle and does not
            // advance the cursor.
            if (!crt) {
                layoutObject(c, rect, safe, false, s);
                continue;
            }
            // The group places the child; its anchors and offset do not count.
            UiRect placed = group->placeChild(rect, crt->size, s, cursor);
            crt->rect_ = placed;
            nodes_.push_back({&c, crt, placed, takesPointerNow(c, crt), s});
            layoutChildren(c, crt, placed, safe, s);
        }
        return;
    }
    for (Transform* child : children) layoutObject(child->gameObject(), rect, safe, false, s);
}

// [SECTION] drawing --------------------------------------------------------------------------------

void Ui::build(World&) {
    layout();
    // Needs the nodes just laid out, and comes before drawing so the outline appears at the button
    // focused now.
    navigate();
    drawList_.clear();
    for (const Node& n : nodes_) {
        const float s = n.scale;
        Color tint{};
        if (n.rt) {
            const RectTransform::Parts& parts = partsOf(*n.rt, n.rt->parts_);
            // The button's tint applies to the graphics on its own object, not to those of its
            // children.
            if (parts.button && parts.button->enabled()) tint = parts.button->tint();
            for (const Graphic* g : parts.graphics)
                if (g->enabled()) g->draw(drawList_, n.rect, s, tint);
            continue;
        }
        const Button* button = n.object->getComponent<Button>();
        if (button && button->enabled()) tint = button->tint();
        for (auto& c : n.object->components())
            if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->enabled()) g->draw(drawList_, n.rect, s, tint);
    }
    // Order decides what covers what: canvas graphics, focus outline, gui commands, then the
    // notice on top.
    drawFocus();
    drawList_.commands.insert(drawList_.commands.end(), std::make_move_iterator(gui_.commands.begin()),
                              std::make_move_iterator(gui_.commands.end()));
    // The moved-from commands are still in the list and would be drawn again, emptied, next frame.
    // Callers of the gui functions therefore repeat their calls for each frame.
    gui_.clear();
    drawNotice();
}

// [SECTION] notice ---------------------------------------------------------------------------------

void Ui::showNotice(std::string text) {
    // Repeating the same text emits no second event. An empty text takes the banner down and emits
    // active false.
    if (text == notice_) return;
    notice_ = std::move(text);
    world_.events().emit("notice", {{"text", notice_}, {"active", !notice_.empty()}});
}

void Ui::clearNotice() { showNotice({}); }

void Ui::drawNotice() {
    if (notice_.empty()) return;
    const float s = scale();
    const UiRect safe = safeRect();
    // At scale 1 a safe width of 1280 gives a banner of 900, and a safe width of 800 gives 784,
    // which leaves 8 on each side.
    const float width = std::min(safe.width - 16 * s, 900 * s);
    const UiRect banner{safe.x + (safe.width - width) / 2, safe.y + 8 * s, width, 64 * s};
    UiDrawCommand back;
    back.kind = UiDrawCommand::Kind::Rect;
    back.rect = banner;
    back.color = {0.55f, 0.08f, 0.06f, 0.92f};
    back.cornerRadius = 10 * s;
    drawList_.commands.push_back(std::move(back));
    UiDrawCommand text;
    text.kind = UiDrawCommand::Kind::Text;
    text.rect = {banner.x + 16 * s, banner.y, banner.width - 32 * s, banner.height};
    text.color = {1, 1, 1, 1};
    text.text = notice_;
    text.fontSize = 22 * s;
    text.align = UiTextAlign::MiddleCenter;
    drawList_.commands.push_back(std::move(text));
}

// The gui functions store positions and sizes as given, with no scale applied, and their commands
// wait in gui_ until the next build.
void Ui::guiRect(UiRect rect, Color color, float cornerRadius) {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Rect;
    c.rect = rect;
    c.color = color;
    c.cornerRadius = cornerRadius;
    gui_.commands.push_back(std::move(c));
}

void Ui::guiImage(UiRect rect, std::string_view sprite, Color color) {
    UiDrawCommand c;
    // With no sprite name the image becomes a plain coloured rectangle.
    c.kind = sprite.empty() ? UiDrawCommand::Kind::Rect : UiDrawCommand::Kind::Image;
    c.rect = rect;
    c.color = color;
    c.sprite = std::string(sprite);
    gui_.commands.push_back(std::move(c));
}

void Ui::guiLabel(UiRect rect, std::string text, float fontSize, Color color, UiTextAlign align, bool wrap) {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Text;
    c.rect = rect;
    c.color = color;
    c.text = std::move(text);
    c.fontSize = fontSize;
    c.align = align;
    c.wrap = wrap;
    gui_.commands.push_back(std::move(c));
}

// [SECTION] pointer --------------------------------------------------------------------------------

GameObject* Ui::pick(Vec2 p) {
    // Objects may have moved or been switched since the last build, so the nodes are refreshed
    // before the test.
    layout();
    return pickLaidOut(p);
}

GameObject* Ui::pickLaidOut(Vec2 p) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (!it->takesPointer) continue;
        const UiRect& r = it->rect;
        // The right and bottom edges are excluded, so a point on the border shared by two
        // neighbours belongs to one of them.
        if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) return it->object;
    }
    return nullptr;
}

bool Ui::visibleOnScreen(const UiRect& r) const {
    return r.width > 0 && r.height > 0 && r.x < float(width_) && r.y < float(height_) && r.x + r.width > 0 &&
           r.y + r.height > 0;
}

// Expects a rectangle that passed visibleOnScreen. One at x -50 with width 200 shows 0..150, so
// its centre is at 75 rather than 50.
Vec2 Ui::onScreenCentre(const UiRect& r) const {
    float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
    float x1 = std::min(r.x + r.width, float(width_)), y1 = std::min(r.y + r.height, float(height_));
    return {(x0 + x1) / 2, (y0 + y1) / 2};
}

bool Ui::tap(GameObject& element, std::string* error) {
    Input* input = world_.services().get<Input>();
    if (!input) {
        if (error) *error = fmt::format("cannot tap {}: no input service", element.path());
        return false;
    }
    const std::optional<Vec2> centre = tapPoint(element, error);
    if (!centre) return false;
    // Both phases are queued at the same point. A true result means the touches are queued, not
    // that the button has already reacted.
    input->queueTouch(kTapFinger, TouchPhase::Began, *centre);
    input->queueTouch(kTapFinger, TouchPhase::Ended, *centre);
    return true;
}

// The checks run from the plainest cause to the hit test, so the message names the first reason
// that applies.
std::optional<Vec2> Ui::tapPoint(GameObject& element, std::string* error) {
    auto fail = [&](std::string text) -> std::optional<Vec2> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    const std::string path = element.path();
    if (!element.activeInHierarchy()) return fail(fmt::format("cannot tap {}: it is not active", path));
    layout();
    const Node* node = nullptr;
    for (const Node& n : nodes_)
        if (n.object == &element) node = &n;
    if (!node) return fail(fmt::format("cannot tap {}: it is not on an active canvas", path));
    if (!visibleOnScreen(node->rect)) return fail(fmt::format("cannot tap {}: it has no size or is off the screen", path));
    // Tested before the hit test to give a clearer message. It looks at a button on the element
    // itself, not at one on an ancestor.
    if (const Button* b = element.getComponent<Button>()) {
        if (!b->enabled()) return fail(fmt::format("cannot tap {}: its button is switched off", path));
        if (!b->interactable) return fail(fmt::format("cannot tap {}: the button is not interactable", path));
    }
    // The receiver may be an ancestor, so a label inside a button can be tapped by its own name.
    GameObject* receiver = receiverOf(&element);
    if (!receiver) return fail(fmt::format("cannot tap {}: nothing on it reacts to a tap", path));
    const Vec2 centre = onScreenCentre(node->rect);
    // Receivers are compared, not objects: an icon lying on the button leads up to the same
    // receiver and passes, while a panel in front from another branch does not.
    GameObject* hit = pickLaidOut(centre);
    if (receiverOf(hit) != receiver)
        return fail(fmt::format("cannot tap {}: it is covered by {}", path, hit ? hit->path() : std::string("nothing")));
    return centre;
}

bool Ui::tapObject(std::string_view nameOrPath, std::string* error) {
    GameObject* o = world_.find(nameOrPath);
    if (!o) {
        if (error) *error = fmt::format("click {}: no active object of that name or path", nameOrPath);
        return false;
    }
    return tap(*o, error);
}

bool Ui::tapButtonCalling(std::string_view op, std::string* error) {
    std::string_view typeName, opName = op;
    // "Panel.hide" splits into type "Panel" and operation "hide"; a bare "hide" matches a target
    // of any type.
    if (auto dot = op.rfind('.'); dot != std::string_view::npos) {
        typeName = op.substr(0, dot);
        opName = op.substr(dot + 1);
    }
    std::string firstProblem;
    bool done = false;
    world_.visit([&](GameObject& o) {
        for (auto& c : o.components()) {
            auto* tappable = dynamic_cast<Tappable*>(c.get());
            if (!tappable || !c->isActiveAndEnabled()) continue;
            bool calls = false;
            // One matching binding is enough. A binding without a target matches only when no type
            // was given.
            for (const Binding& b : tappable->tapBindings())
                if (b.call == opName && (typeName.empty() || (b.target && b.target->type().name == typeName))) calls = true;
            if (!calls) continue;
            std::string problem;
            if (!tappable->acceptsTap()) {
                problem = fmt::format("the button {} that calls {} is not interactable", o.path(), op);
            } else if (tap(o, &problem)) {
                done = true;
                return false;
            }
            // Keeps the first failure for the message while the search goes on, since a later
            // button may still accept the tap.
            if (firstProblem.empty()) firstProblem = problem;
        }
        return true;
    });
    if (done) return true;
    if (error)
        *error = firstProblem.empty() ? fmt::format("press {}: no active button calls it", op) : fmt::format("press {}: {}", op, firstProblem);
    return false;
}

// [SECTION] keyboard and gamepad focus -------------------------------------------------------------

bool Ui::reachable(const Node& n) {
    // Applies the same covering test as tapPoint to the current nodes, so buttons hidden behind a
    // popup drop out of keyboard navigation.
    if (!visibleOnScreen(n.rect)) return false;
    GameObject* receiver = receiverOf(n.object);
    return receiver && receiverOf(pickLaidOut(onScreenCentre(n.rect))) == receiver;
}

// The result points into nodes_ and is valid until the next layout.
std::vector<const Ui::Node*> Ui::focusableButtons() {
    std::vector<const Node*> out;
    for (const Node& n : nodes_) {
        const Button* b = n.rt ? partsOf(*n.rt, n.rt->parts_).button : n.object->getComponent<Button>();
        if (b && b->enabled() && b->interactable && reachable(n)) out.push_back(&n);
    }
    return out;
}

// While a joystick can be reached, navigate leaves the keys and the stick to it; one covered by a
// popup does not count.
bool Ui::joystickLive() {
    for (const Node& n : nodes_) {
        const Joystick* j = n.object->getComponent<Joystick>();
        if (j && j->enabled() && reachable(n)) return true;
    }
    return false;
}

namespace {

// The values index kAxes in navigate, so the two orders must stay the same.
enum NavDirection { kNavRight, kNavLeft, kNavUp, kNavDown };

/// The stick's direction with some hysteresis: it must pass half way to count, and come back
/// near the centre before the same direction counts again.
int stickDirectionOf(Vec2 axis, int last) {
    const float len = glm::length(axis);
    if (len < 0.3f) return -1;
    // Between 0.3 and 0.5 the last answer stands. Pushing right to 0.6 gives right, easing to 0.4
    // still gives right, and below 0.3 resets, after which 0.6 counts anew.
    if (len < 0.5f) return last;
    if (std::abs(axis.x) >= std::abs(axis.y)) return axis.x > 0 ? kNavRight : kNavLeft;
    return axis.y > 0 ? kNavUp : kNavDown; // the stick's y runs up
}

} // namespace

void Ui::navigate() {
    Input* input = world_.services().get<Input>();
    if (!input) return;
    std::vector<const Node*> buttons = focusableButtons();
    const Node* current = nullptr;
    for (const Node* n : buttons)
        if (n->object == focused_.get()) current = n;
    // The focused button was hidden, covered or switched off, so the focus is dropped instead of
    // coming back later.
    if (!current) focused_ = {};

    // A popup that just came up: its default choice takes the focus.
    std::vector<GameObject*> defaults;
    const Node* opened = nullptr;
    for (const Node* n : buttons) {
        const Button* b = n->rt ? partsOf(*n->rt, n->rt->parts_).button : n->object->getComponent<Button>();
        if (!b || !b->defaultChoice) continue;
        defaults.push_back(n->object);
        // New means absent from the previous frame's list. When several appear together, the last
        // in drawing order wins.
        if (std::find(defaultsShown_.begin(), defaultsShown_.end(), n->object) == defaultsShown_.end()) opened = n;
    }
    // Updated even when a live joystick blocks the focus below, so the same button does not count
    // as new once the joystick is gone.
    defaultsShown_ = std::move(defaults);
    if (opened && !joystickLive()) {
        focused_ = Ref<GameObject>(*opened->object);
        current = opened;
    }

    // Which navigation the player asked for this frame.
    int direction = -1;
    if (input->getKeyDown(Key::Right)) direction = kNavRight;
    else if (input->getKeyDown(Key::Left)) direction = kNavLeft;
    else if (input->getKeyDown(Key::Up)) direction = kNavUp;
    else if (input->getKeyDown(Key::Down)) direction = kNavDown;
    // The stick falls back to the direction keys; only a gamepad's stick counts here, so it is
    // read while none of those keys is held.
    bool keysHeld = false;
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::W, Key::A, Key::S, Key::D})
        keysHeld = keysHeld || input->getKey(k);
    const int stick = keysHeld ? -1 : stickDirectionOf(input->stick(), stickDirection_);
    // Only a change of direction counts, so a stick held over moves the focus once; a key pressed
    // in this frame goes first.
    if (direction < 0 && stick >= 0 && stick != stickDirection_) direction = stick;
    // Stored before the returns below, so a push made while the joystick was live is not taken as
    // a fresh one afterwards.
    stickDirection_ = stick;
    const bool tab = input->getKeyDown(Key::Tab);
    const bool press = input->getKeyDown(Key::Enter) || input->getKeyDown(Key::Space);
    if (direction < 0 && !tab && !press) return;
    if (buttons.empty() || joystickLive()) return;

    if (press) {
        if (!current) return;
        std::string error;
        // The tap lays out again, which invalidates buttons and current, so nothing may use them
        // after this.
        if (!tap(*current->object, &error)) logError("{}", error);
        return;
    }
    // With nothing focused, the first direction or Tab only puts the focus on the first button.
    if (!current) {
        focused_ = Ref<GameObject>(*buttons.front()->object);
        return;
    }
    if (tab) {
        const bool back = input->getKey(Key::LeftShift);
        auto it = std::find(buttons.begin(), buttons.end(), current);
        std::size_t i = std::size_t(it - buttons.begin());
        // Adding the size before subtracting keeps the unsigned index from wrapping: from 0 of 3
        // buttons, back gives 2.
        i = back ? (i + buttons.size() - 1) % buttons.size() : (i + 1) % buttons.size();
        focused_ = Ref<GameObject>(*buttons[i]->object);
        return;
    }
    // The nearest button in that direction, off-axis distance counting double.
    static const Vec2 kAxes[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}}; // screen y runs down
    const Vec2 d = kAxes[direction];
    const Vec2 from = onScreenCentre(current->rect);
    const Node* best = nullptr;
    float bestScore = 0;
    for (const Node* n : buttons) {
        if (n == current) continue;
        const Vec2 v = onScreenCentre(n->rect) - from;
        const float along = glm::dot(v, d);
        // Buttons behind, level with or less than a pixel fraction ahead of the current one are
        // not candidates.
        if (along <= 0.5f) continue;
        // The cross product is the off-axis distance. Going right, a button at (100, 0) scores 100
        // and one at (60, 30) scores 120, so the straighter one wins.
        const float score = along + 2 * std::abs(v.x * d.y - v.y * d.x);
        if (!best || score < bestScore) {
            best = n;
            bestScore = score;
        }
    }
    // With no button on that side the focus stays; directions do not wrap round as Tab does.
    if (best) focused_ = Ref<GameObject>(*best->object);
}

bool Ui::setFocus(GameObject& button) {
    // Lets a caller set the focus outside a build. A button that is covered or not interactable is
    // refused and the old focus stays.
    layout();
    for (const Node* n : focusableButtons())
        if (n->object == &button) {
            focused_ = Ref<GameObject>(button);
            return true;
        }
    return false;
}

void Ui::drawFocus() {
    GameObject* o = focused_.get();
    if (!o) return;
    const Node* node = nullptr;
    for (const Node& n : nodes_)
        if (n.object == o) node = &n;
    // The object may still exist but be hidden since it got the focus.
    if (!node) return;
    const UiRect& r = node->rect;
    // At least one pixel, so the outline stays visible at small scales. The top and bottom bars
    // include the corners and the side bars stop short of them, so a translucent colour is not
    // laid down twice.
    const float w = std::max(1.0f, focusOutlineWidth * scale());
    // Four bars just outside the button's rectangle.
    const UiRect bars[] = {{r.x - w, r.y - w, r.width + 2 * w, w},
                           {r.x - w, r.y + r.height, r.width + 2 * w, w},
                           {r.x - w, r.y, w, r.height},
                           {r.x + r.width, r.y, w, r.height}};
    for (const UiRect& b : bars) {
        UiDrawCommand c;
        c.kind = UiDrawCommand::Kind::Rect;
        c.rect = b;
        c.color = focusColor;
        drawList_.commands.push_back(std::move(c));
    }
}

std::vector<Ui::Control> Ui::allControls() {
    // Makes layout keep inactive objects below the canvases; the canvases themselves must still be
    // active.
    layoutHidden_ = true;
    layout();
    layoutHidden_ = false;
    std::vector<Control> out;
    for (const Node& n : nodes_) {
        const bool control = n.rt ? !partsOf(*n.rt, n.rt->parts_).receivers.empty() : receiverOf(n.object) == n.object;
        // Copies the object and rectangle, because the layout below refills nodes_.
        if (control) out.push_back({n.object, n.rect});
    }
    layout(); // back to what is shown, for picks and drawing
    return out;
}

std::vector<std::string> Ui::smallTouchTargets(float minReferencePixels) {
    layout();
    std::vector<std::string> out;
    // The small slack absorbs float rounding, so a button of exactly the minimum size is not
    // listed: 44 at scale 1.5 compares with 65.99, not 66.
    const float min = minReferencePixels * scale() - 0.01f;
    for (const Node& n : nodes_)
        if (n.object->getComponent<Button>() && visibleOnScreen(n.rect) && (n.rect.width < min || n.rect.height < min))
            out.push_back(n.object->path());
    return out;
}

} // namespace pw
