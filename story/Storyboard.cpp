/*
 * Drives the trailer from update, which moves the camera by one step and walks both characters on.
 * When a scene's points are used up, cameraStep clears scenePlay and starts the wait sequence;
 * that raises scene, sets scenePlay again and calls sceneChange, which prepares the next scene or
 * ends the trailer. The characters keep walking during the pause. endTrailer clears allow, which
 * stops update, and ended_ keeps it to one run.
 */
#include "story/Storyboard.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "story/StoryMotion.h"
#include "util/MissionServices.h"
#include "util/SceneNames.h"

namespace pw {

namespace {

void walk(const Ref<CharacterMover>& character, Vec3 delta) {
    if (CharacterMover* mover = character.get()) mover->move(delta);
}

/// Puts a character at its mark, facing the mark's way.
void placeAt(const Ref<CharacterMover>& character, const std::vector<Ref<GameObject>>& marks) {
    CharacterMover* mover = character.get();
    GameObject* mark = marks.empty() ? nullptr : marks.front().get();
    if (!mover) return;
    if (!mark) {
        logWarning("Storyboard: no mark for {} in scene 1; it walks on from where it is", mover->gameObject().name());
        return;
    }
    // The transform is set directly instead of going through move, so the character jumps to the
    // mark.
    mover->transform().setPosition(mark->transform().position());
    mover->transform().setRotation(mark->transform().rotation());
}

void startWalking(const Ref<CharacterMover>& character) {
    if (CharacterMover* mover = character.get())
        if (Animator* animator = mover->gameObject().getComponentInChildren<Animator>()) animator->setBool("walk", true);
}

} // namespace

void Storyboard::update() {
    if (!allow) return;
    if (!walking_) { // the first frame: the walk begins
        walking_ = true;
        startWalking(player);
        startWalking(mate);
        // The first scene is announced here because sceneChange only runs for the scenes after it.
        world().events().emit("storyboard_scene", {{"scene", scene}});
    }
    if (scenePlay) cameraStep();
    if (!allow) return; // the trailer ended in this step
    Vec3 step = Vec3(0, 0, kWalkSpeed) * world().time().deltaTime;
    walk(player, step);
    walk(mate, step);
}

void Storyboard::cameraStep() {
    if (scene < 0 || scene >= int(allScenes.size())) {
        logWarning("Storyboard: scene {} is not among the {} scenes; the trailer ends", scene, allScenes.size());
        endTrailer();
        return;
    }
    const Scene& s = allScenes[std::size_t(scene)];
    GameObject* camera = Camera1.get();
    // A scene without points gives no target: point then rises to 1, which is past the end, and
    // the pause begins at once.
    GameObject* target = point < int(s.positions.size()) ? s.positions[std::size_t(point)].get() : nullptr;
    // The exact comparison works because stepTowards returns the target itself on the last step.
    // With 1.2 units to go and a speed of 0.5, three frames move the camera and the fourth counts
    // the point as reached.
    if (camera && target && camera->transform().position() != target->transform().position()) {
        Transform& t = camera->transform();
        if (CharacterMover* p = player.get()) t.lookAt(p->transform().position());
        t.setPosition(story::stepTowards(t.position(), target->transform().position(), s.camSpeed));
    } else {
        // Arrived (or nothing to travel with: an unset camera or point is passed over).
        ++point;
    }
    if (point >= int(s.positions.size())) {
        // Cleared so that update does not call cameraStep during the pause and start a second
        // wait.
        scenePlay = false;
        point = 0;
        startSequence(wait());
    }
}

Sequence Storyboard::wait() {
    // The pw:: is needed: inside this class a plain wait would name this method.
    co_await pw::wait(kPause);
    ++scene;
    // Set before sceneChange, because endTrailer may be called from there and must have the last
    // word on scenePlay.
    scenePlay = true;
    sceneChange();
}

void Storyboard::sceneChange() {
    if (scene >= int(allScenes.size())) {
        logDebug("Storyboard: all {} scenes have played; the trailer ends", allScenes.size());
        endTrailer();
        return;
    }
    world().events().emit("storyboard_scene", {{"scene", scene}});
    const Scene& s = allScenes[std::size_t(scene)];
    GameObject* camera = Camera1.get();
    GameObject* first = s.positions.empty() ? nullptr : s.positions.front().get();
    // The camera cuts to the new scene's first point, so the next cameraStep finds it already
    // reached and moves on to the second.
    if (camera && first) camera->transform().setPosition(first->transform().position());
    readyScenes();
}

void Storyboard::readyScenes() {
    if (scene != 1) return;
    placeAt(player, playerPosition);
    placeAt(mate, matePosition);
}

void Storyboard::endTrailer() {
    if (ended_) return;
    ended_ = true;
    allow = false;
    scenePlay = false;
    // After a full run scene equals the number of scenes, so played matches scenes; when the
    // trailer is skipped, played is the index of the scene it had got to.
    world().events().emit("storyboard_end", {{"scenes", int(allScenes.size())}, {"played", scene}});
    services::loadSceneAsync(world(), scenes::kModeSelect);
}

PW_REGISTER_COMPONENT(Storyboard) {
    type.field("player", &Storyboard::player)
        .field("mate", &Storyboard::mate)
        .field("Camera1", &Storyboard::Camera1)
        .field("Camera2", &Storyboard::Camera2)
        .field("cameraSpeed", &Storyboard::cameraSpeed)
        .field("allScenes", &Storyboard::allScenes)
        .field("scene", &Storyboard::scene)
        .field("point", &Storyboard::point)
        .field("allow", &Storyboard::allow)
        .field("scenePlay", &Storyboard::scenePlay)
        .field("playerPosition", &Storyboard::playerPosition)
        .field("matePosition", &Storyboard::matePosition)
        .op("endTrailer", &Storyboard::endTrailer);
}

} // namespace pw
