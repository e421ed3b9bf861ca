/*
 * Saves the player's progress when the player touches a trigger volume, and confirms it with a
 * sound, a short line of text and a "checkpoint" event. The trigger callback filters out other
 * objects and hands over to Reach, which does the saving and can also be called directly. The
 * checkpoints of a scene share one text line and one static deadline, so each instance's update
 * tests the same time and a later checkpoint extends the display.
 */
#include "shell/CheckPointC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/StatusC.h"
#include "platform/store/Store.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "shell/SaveSlots.h"
#include "shell/SaveUi.h"
#include "util/Sound.h"

namespace pw {

void CheckPointC::start() {
    World& w = world();
    // One line for all the scene's checkpoints, on a canvas the first one makes; it sits low, above
    // the bag's notices, so that it never covers the tutorial or the hint at the top.
    if (GameObject* root = w.find("CheckpointCanvas"); root && root->transform().childCount() > 0) {
        // Relies on the line being the canvas's first child, as built below; another child placed
        // before it would be shown and hidden instead.
        line_ = root->transform().child(0).gameObject();
        return;
    }
    GameObject& root = saveui::canvas(w, "CheckpointCanvas", 30);
    GameObject& line = saveui::panel(w, "CheckpointLine", root.transform(), {.anchor = {0.5f, 0}, .offset = {0, 520}, .size = {460, 60}},
                                     {0.05f, 0.08f, 0.12f, 0.7f});
    // The line is only information, so it must not catch taps meant for controls beneath it.
    line.getComponent<Panel>()->raycastTarget = false;
    Text& t = saveui::label(w, "CheckpointText", line.transform(), {.size = {440, 56}}, "", 36);
    t.color = {1, 0.92f, 0.4f, 1};
    line.setActive(false);
    line_ = line;
}

void CheckPointC::update() {
    GameObject* l = line_.get();
    // Unscaled time lets the line expire even while a popup holds the time scale at 0.
    if (l && l->activeSelf() && world().time().unscaledTime >= lineUntil_) l->setActive(false);
}

void CheckPointC::onTriggerEnter(Component& other) {
    GameObject& o = other.gameObject();
    // Both tests are needed: the tag alone would accept a tagged object that has no character
    // status to save.
    if (!o.compareTag("Player") || !o.getComponent<StatusC>()) return;
    Reach(o);
}

bool CheckPointC::Reach(GameObject& player) {
    Store* store = world().services().get<Store>();
    if (!store) {
        logWarning("CheckPointC on '{}': no store to keep the checkpoint in", gameObject().name());
        return false;
    }
    // The saved spot is the checkpoint's own position, not the player's, so the place to continue
    // from does not depend on where the volume was entered.
    const Vec3 at = transform().position();
    saves::CharacterRecord record = saves::capture(world(), player);
    saves::writeLastPosition(*store, at, world().activeScene().name);
    saves::saveSnapshot(*store, player, record);
    if (!sound.empty()) pw::sound::playInterface(world(), sound, 0.8f);
    if (GameObject* l = line_.get()) {
        if (l->transform().childCount() > 0)
            if (auto* t = l->transform().child(0).gameObject().getComponent<Text>()) t->setText(message);
        l->setActive(true);
        // Reached at 100 s with showSeconds 2.5, the line goes at 102.5 s; a second checkpoint at
        // 101 s moves that to 103.5 s.
        lineUntil_ = world().time().unscaledTime + showSeconds;
    }
    world().events().emit("checkpoint", {{"name", gameObject().name()}, {"player", player.name()}, {"position", {at.x, at.y, at.z}}});
    return true;
}

PW_REGISTER_COMPONENT(CheckPointC) {
    type.field("message", &CheckPointC::message)
        .field("showSeconds", &CheckPointC::showSeconds)
        .field("sound", &CheckPointC::sound);
}

} // namespace pw
