/*
 * Plays a timed camera shot by splitting it between a sequence and the per-frame update.
 * StartCutscene checks the row, places the camera and starts startScene; that sequence raises
 * started for the flight, lowers it for the coast, and then switches the object off. update moves
 * the camera only while started is up, reading the row from questNo.
 */
#include "story/CutsceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cstddef>

namespace pw {

void CutsceneManager::Scenes::describe(Fields<Scenes>& f) {
    f.field("actor", &Scenes::actor).field("initialPoint", &Scenes::initialPoint);
}

// A shot of 3 s flies for 2.5 s and, with the coast, hides after 3.5 s; one of 0.2 s gives 0
// rather than a negative wait.
float CutsceneManager::flightSeconds(float time) { return std::max(0.0f, time - kStillSeconds); }

void CutsceneManager::StartCutscene(int quest, float time) {
    if (quest < 0 || std::size_t(quest) >= scene.size()) {
        logWarning("CutsceneManager on {}: no shot {} (the camera has {}); nothing plays", gameObject().path(), quest,
                   scene.size());
        return;
    }
    gameObject().setActive(true);
    questNo = quest;
    if (GameObject* start = scene[std::size_t(quest)].initialPoint.get())
        transform().setPosition(start->transform().position());
    else
        logWarning("CutsceneManager on {}: shot {} has no initialPoint; the camera starts where it is", gameObject().path(), quest);
    world().events().emit("cutscene", {{"step", "start"}, {"quest", quest}, {"seconds", time}});
    startSequence(startScene(time));
}

Sequence CutsceneManager::startScene(float time) {
    started = true;
    co_await wait(flightSeconds(time));
    started = false;
    world().events().emit("cutscene", {{"step", "coast"}, {"quest", questNo}});
    co_await wait(kCoastSeconds);
    world().events().emit("cutscene", {{"step", "end"}, {"quest", questNo}});
    gameObject().setActive(false);
}

void CutsceneManager::update() {
    // The range is checked again because startScene is also an operation of its own and can raise
    // started without StartCutscene's check.
    if (!started || questNo < 0 || std::size_t(questNo) >= scene.size()) return;
    // Turning first makes this frame's step head for the actor's current position; without an
    // actor the camera keeps its present heading.
    if (GameObject* actor = scene[std::size_t(questNo)].actor.get()) transform().lookAt(actor->transform().position());
    transform().setPosition(transform().position() + transform().forward() * (speed * world().time().deltaTime));
}

PW_REGISTER_COMPONENT(CutsceneManager) {
    type.field("speed", &CutsceneManager::speed)
        .field("scene", &CutsceneManager::scene)
        .op("StartCutscene", &CutsceneManager::StartCutscene)
        .op("startScene", &CutsceneManager::startScene);
}

} // namespace pw
