#pragma once
// MovieMaker: gives the follow camera the three fixed views that fit how the player is about: on
// foot, transformed, or driving (then the driving camera gets them). The camera switch button
// calls SwitchCam, which picks the set and moves the camera on to its next view.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

namespace Utiltiy {
class VehicleCamera;
}

class MovieMaker : public Component {
public:
    /// Which view set fits the player now.
    enum class ViewSet { None, OnFoot, Transformed, Driving };

    Ref<GameObject> Cam;         ///< carries the follow camera of the player on foot or transformed
    Ref<GameObject> DrivingCam;  ///< carries the follow camera used while driving
    Ref<GameObject> Human;       ///< the player on foot
    Ref<GameObject> Transformed; ///< the transformed player
    Ref<GameObject> Vehicle;     ///< a part of the vehicle: its parent is the car being driven
    Ref<GameObject> pos1, pos2, pos3;    ///< views on foot
    Ref<GameObject> pos21, pos22, pos23; ///< views transformed
    Ref<GameObject> pos31, pos32, pos33; ///< views driving

    /// The set for these active flags: on foot first, then transformed, then driving.
    [[nodiscard]] static ViewSet activeSet(bool human, bool transformed, bool vehicleParent);
    [[nodiscard]] static const char* setName(ViewSet set);

    /// Gives the camera of the fitting set its three views; it becomes focusCam.
    void getactivePos() { configureViews(); }
    /// The camera switch button: getactivePos, then the configured camera steps to its next view
    /// (follow mode after the last), as the C key does.
    void SwitchCam();

    /// The follow camera configured last (the one on `Cam` after the scene starts).
    [[nodiscard]] Utiltiy::VehicleCamera* focus() const { return focusCam.get(); }

    void start() override;

private:
    [[nodiscard]] bool vehicleInUse() const;
    /// getactivePos: the set configured, None when nothing changed.
    ViewSet configureViews();

    Ref<Utiltiy::VehicleCamera> focusCam;
};

} // namespace pw
