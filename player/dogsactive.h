#pragma once
// dogsactive: the set-up of a scene where the player plays an animal. On scene start it shows the
// model (and its look, `animalModels`) chosen on the selection screen and switches on the chosen
// animal's own on-screen joystick, and the scene's camera follows it; it answers which animal,
// joystick and camera are in play.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <vector>

namespace pw {

class dogsactive : public Component {
public:
    Ref<GameObject> germanshepherds;           ///< the dog character
    std::vector<Ref<GameObject>> models;       ///< one model per carousel position
    std::vector<Ref<GameObject>> animalModels; ///< parallel to `models`
    Ref<GameObject> joysticks;                 ///< the dog's on-screen joystick
    Ref<GameObject> cams;                      ///< the scene's camera
    Ref<GameObject> spider;                    ///< the spider character
    Ref<GameObject> spider_joystick;           ///< the spider's on-screen joystick

    void start() override;

    /// Switches on the joystick of the animal in play.
    void enableComponents();
    /// After half a second of scaled time: both joysticks off, the dog's run stopped.
    void disableComponents();
    /// The animal in play; null while the dog or the spider is not set.
    [[nodiscard]] GameObject* getActivePlayer() const;
    [[nodiscard]] GameObject* getActiveJoystick() const;
    [[nodiscard]] GameObject* getActiveCamera() const { return cams.get(); }

private:
    Sequence disable();
    /// Ref::get() answers inactive objects too; the animals' state is their activeInHierarchy.
    [[nodiscard]] static bool shown(const Ref<GameObject>& o);
};

} // namespace pw
