/*
 * Switches the scene between walking characters, the car and the indoor home by turning objects on
 * and off and retargeting one follow camera. playeron reads the shared LevelState and hands the
 * chosen character to the camera, the joystick and the mission director found at start. The
 * walking and driving views set the same three camera values through setFraming, and hidegui and
 * showgui work on the same three control objects.
 */
#include "player/playermanager.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Joystick.h"
#include "player/VehicleCamera.h"
#include "util/LevelState.h"
#include "util/MissionReports.h"
#include "util/Objects.h"

namespace pw {

using Utiltiy::LevelState;

void playermanager::start() {
    lm = world().findObjectOfType<MissionReports>();
    if (!lm) logWarning("playermanager on {}: no LevelManager in the scene", gameObject().path());
}

// Looked up on each call, so a change of main_camera takes effect at once; null when the camera is
// unset or has no VehicleCamera.
Utiltiy::VehicleCamera* playermanager::followCamera() const {
    GameObject* cam = main_camera.get();
    return cam ? cam->getComponent<Utiltiy::VehicleCamera>() : nullptr;
}

Joystick* playermanager::stick() const {
    GameObject* o = joystick.get();
    return o ? o->getComponentInChildren<Joystick>(true) : nullptr;
}

void playermanager::playeron() {
    Ref<GameObject> chosen;
    bool frame = true;
    switch (LevelState::current_player_type) {
    case LevelState::playertype::boy:
        chosen = kid;
        // The boy leaves the camera's present height, angle and distance as they are; the other
        // three characters get the walking view.
        frame = false;
        break;
    case LevelState::playertype::wife: chosen = wife; break;
    case LevelState::playertype::husband: chosen = husband; break;
    case LevelState::playertype::granny: chosen = granny; break;
    default: return; // the car (or an unknown value) changes no character
    }
    // Checked before anything is changed, so an unset character leaves camera, joystick and
    // director as they were.
    if (!chosen) {
        logError("playermanager on {}: the {} is not set", gameObject().path(), enumName(LevelState::current_player_type));
        return;
    }
    if (auto* cam = followCamera()) cam->target = chosen;
    if (Joystick* j = stick()) {
        j->setAxisTarget(JoystickAxis::Horizontal, chosen);
        j->setAxisTarget(JoystickAxis::Vertical, chosen);
    }
    if (MissionReports* director = lm.get()) director->setGroundPlayer(chosen);
    if (frame) forhusband_angleset();
    // The character is switched on through the director's groundPlayer, so it must be handed over
    // by setGroundPlayer first. Without a director, the camera and joystick still move to the
    // character, but it is not activated here.
    if (MissionReports* director = lm.get(); director && director->groundPlayer()) director->groundPlayer()->setActive(true);
}

void playermanager::setFraming(float h, float angle, float d) {
    if (auto* cam = followCamera()) {
        cam->height = h;
        cam->Angle = angle;
        cam->distance = d;
    }
}

void playermanager::forhusband_angleset() { setFraming(kWalkHeight, kWalkAngle, kWalkDistance); }

// Starts the screen cover, then hides the husband, points the camera at the car and trades the
// joystick for the driving panel. The husband object is inactive from here on, and nothing in this
// method brings him back.
void playermanager::intocar() {
    startSequence(fade());
    setActive(husband, false);
    if (auto* cam = followCamera()) cam->target = playercar;
    setActive(carcanvas, true);
    setFraming(kCarHeight, kCarAngle, kCarDistance);
    setActive(joystick, false);
}

void playermanager::fadescreen() { startSequence(fade()); }

Sequence playermanager::fade() {
    logDebug("fadescreen");
    world().events().emit("fade", {{"seconds", 1.0}});
    setActive(fader, true);
    // The sequence pauses here while the rest of the game goes on, so callers such as intocar make
    // their changes without waiting for the cover to end.
    co_await wait(1.0f);
    setActive(fader, false);
}

void playermanager::hidegui() {
    setActive(carcanvas, false);
    setActive(joystick, false);
    setActive(otherbuttoncanvas, false);
}

// Maps the text to two flags: "car" gives the driving panel without the joystick, "human" the
// reverse, and "none" neither.
void playermanager::showgui(std::string player) {
    bool car, human;
    if (player == "car") car = true, human = false;
    else if (player == "human") car = false, human = true;
    else if (player == "none") car = false, human = false;
    else return;
    setActive(carcanvas, car);
    setActive(joystick, human);
    // The other buttons come back for each accepted text, "none" included; to hide them as well,
    // use hidegui.
    setActive(otherbuttoncanvas, true);
}

void playermanager::activehome() {
    setActive(indoorhome, true);
    setActive(outerterrain, false);
}

void playermanager::deactivatehome() {
    setActive(indoorhome, false);
    setActive(outerterrain, true);
}

PW_REGISTER_COMPONENT(playermanager) {
    type.field("husband", &playermanager::husband)
        .field("wife", &playermanager::wife)
        .field("granny", &playermanager::granny)
        .field("kid", &playermanager::kid)
        .field("main_camera", &playermanager::main_camera)
        .field("joystick", &playermanager::joystick)
        .field("carcanvas", &playermanager::carcanvas)
        .field("playercar", &playermanager::playercar)
        .field("fader", &playermanager::fader)
        .field("otherbuttoncanvas", &playermanager::otherbuttoncanvas)
        .field("outerterrain", &playermanager::outerterrain)
        .field("indoorhome", &playermanager::indoorhome)
        .field("in_partical", &playermanager::in_partical)
        .field("out_partical", &playermanager::out_partical)
        .op("playeron", &playermanager::playeron)
        .op("forhusband_angleset", &playermanager::forhusband_angleset)
        .op("intocar", &playermanager::intocar)
        .op("outofcar", &playermanager::outofcar)
        .op("fadescreen", &playermanager::fadescreen)
        .op("fade", &playermanager::fade)
        .op("hidegui", &playermanager::hidegui)
        .op("showgui", &playermanager::showgui)
        .op("activehome", &playermanager::activehome)
        .op("deactivatehome", &playermanager::deactivatehome)
        // Before the flow controller: its scene start calls playeron, which needs the level director.
        .order(-10);
}

} // namespace pw
