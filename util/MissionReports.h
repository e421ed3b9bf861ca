#pragma once
// MissionReports: what the player's, the characters' and the mini-games' components tell the
// level director of the mission scene. The director (missions/LevelManager) implements it; the
// components below it find it in the scene by this type and never see the director's class.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class Image;

class MissionReports : public Component {
public:
    /// A step of the running mission is done (missions 1 and 3 react to steps 1 to 3).
    virtual void firsttrigger(int step) = 0;
    /// The mission is won (now, or after `wait` seconds of scaled time).
    virtual void Success() = 0;
    virtual void successhappens(float wait) = 0;
    /// The mission is lost.
    virtual void TriggerFail() = 0;
    /// Follow camera off, then on again a moment later.
    virtual void camonoff() = 0;
    virtual void hidePlayerUI() = 0;
    virtual void showPlayerUI() = 0;
    virtual void play_final_destsound() = 0;
    virtual void play_collision_sound() = 0;
    virtual void play_bottle_sound() = 0;
    virtual void play_wood_sound() = 0;

    /// The character the player controls (the role switch replaces it).
    [[nodiscard]] virtual GameObject* groundPlayer() const = 0;
    virtual void setGroundPlayer(Ref<GameObject> player) = 0;
    /// The screen blood overlay (null when the scene has none).
    [[nodiscard]] virtual Image* bloodOverlay() const = 0;
};

} // namespace pw
