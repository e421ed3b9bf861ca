#pragma once
// hide: on the ground player. Offers the hide button at a hiding spot (a trigger volume tagged
// "undercollider"; its first child is the spot's camera point), moves the main camera to that
// view while hidden, makes noise when the player pushes loose furniture ("soundcollider"), and
// publishes whether granny can see (`b_visible`) or hear (`b_noise_visible`) the player. Granny's
// touch (tag "Enemy2") on a player who is not hidden runs the caught sequence, which ends in the
// level director's failure flow 3 s later.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "util/MissionReports.h"

namespace pw {

class enemymanager;

class hide : public Component {
public:
    Ref<GameObject> hide_btn;           ///< shown inside a hiding-spot volume while not hidden
    Ref<GameObject> show_btn;           ///< the come-out button, shown while hidden
    Ref<GameObject> maincam;            ///< the main camera (follow camera VehicleCamera, swipe camswipe)
    Ref<GameObject> modal_body;         ///< the player's visible body
    Ref<GameObject> secondcam;          ///< the caught sequence's camera, off until then
    Ref<GameObject> first_maincam_pos;  ///< start of the camera move: the main camera itself
    Ref<GameObject> second_maincam_pos; ///< the current spot's camera point
    Ref<GameObject> campos;             ///< camera point on granny for the caught sequence
    Ref<MissionReports> lm;               ///< found on scene start
    Ref<enemymanager> em;               ///< found on scene start
    bool b_chhangepos = false;          ///< move the main camera to the hiding view each frame
    bool b_chhangeto_backpos = false;   ///< move the caught camera to `campos` each frame
    bool b_visible = false;             ///< granny can see the player
    bool b_noise_visible = false;       ///< granny has heard the player
    bool B_hide = false;                ///< the player is hidden
    bool sound = false;                 ///< furniture-sound cool-down running

    void start() override;
    void lateUpdate() override;
    void onTriggerEnter(Component& other) override;
    void onTriggerExit(Component& other) override;
    void onControllerColliderHit(const ControllerHit& hit) override;
    void onCollisionEnter(const Collision& collision) override;

    void hideunder();
    void hidebtn();
    void finaleffect();
    void playdangersound();
    void m_b_visible_false();
    Sequence finaleff();
    Sequence soundbool();

    /// Whether the caught sequence has run in this mission scene (it runs once).
    [[nodiscard]] bool caught() const { return caught_; }

    static constexpr float kAttackDelay = 1.7f;    ///< granny's attack after the touch, s
    static constexpr float kDangerDelay = 2;       ///< danger sound after a push, s
    static constexpr float kVisibleReset = 5;      ///< flags cleared after hiding, s
    static constexpr float kSoundCooldown = 2;     ///< furniture sounds at most once per, s

private:
    bool caught_ = false;
    /// This character is the one the player moves (the level director's ground player).
    [[nodiscard]] bool inPlay() const;
};

} // namespace pw
