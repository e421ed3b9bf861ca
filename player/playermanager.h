#pragma once
// playermanager: sits with the mission flow controller and knows the four characters, the car,
// the main camera, the on-screen joystick and the control panels. It makes one character the
// active ground player (camera and joystick target), puts the husband into the car, switches the
// control panels, covers cuts with a 1-second screen cover and swaps the indoor home for the
// outdoor terrain.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string>

namespace pw {

class MissionReports;
class Joystick;
namespace Utiltiy {
class VehicleCamera;
}

class playermanager : public Component {
public:
    Ref<GameObject> husband, wife, granny, kid;
    Ref<GameObject> main_camera;       ///< carries the follow camera
    Ref<GameObject> joystick;          ///< the on-screen joystick (control and its panel)
    Ref<GameObject> carcanvas;         ///< the driving controls panel
    Ref<GameObject> playercar;
    Ref<GameObject> fader;             ///< screen cover shown for 1 s over cuts
    Ref<GameObject> otherbuttoncanvas; ///< the panel of the other buttons
    Ref<GameObject> outerterrain, indoorhome;
    Ref<GameObject> in_partical, out_partical; ///< not used

    /// Framings (height, Angle, distance) of the follow camera.
    static constexpr float kWalkHeight = 2, kWalkAngle = 18, kWalkDistance = 2.2f;
    static constexpr float kCarHeight = 0.4f, kCarAngle = 22, kCarDistance = 7;

    void start() override;

    /// Makes the character named by LevelState's current_player_type the active ground player.
    void playeron();
    void forhusband_angleset();
    void intocar();
    void outofcar() {}
    void fadescreen();
    /// Screen cover: on, 1 s of scaled time, off.
    Sequence fade();
    void hidegui();
    /// "car", "human" or "none": which control panels show; any other text changes nothing.
    void showgui(std::string player);
    void activehome();
    void deactivatehome();

    [[nodiscard]] MissionReports* levelManager() const { return lm.get(); }

private:
    [[nodiscard]] Utiltiy::VehicleCamera* followCamera() const;
    [[nodiscard]] Joystick* stick() const;
    void setFraming(float height, float angle, float distance);

    Ref<MissionReports> lm;
};

} // namespace pw
