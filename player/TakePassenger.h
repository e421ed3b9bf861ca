#pragma once
// TakePassenger: a pick-up point. A car (tag "PlayerCar") arriving takes the waiting passenger on
// board behind a black cover that fades out over 2 s; someone on foot (layer 10) is told to come
// with a vehicle. The point is used once.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

class Image;
class Text;

class TakePassenger : public Component {
public:
    Ref<GameObject> particles;   ///< marker effect at the point
    Ref<GameObject> helpingMale; ///< the person waiting at the point
    Ref<GameObject> endPosition; ///< the end-position marker, shown once the passenger is taken
    Ref<GameObject> startCanvas; ///< message panel
    Ref<Text> startText;         ///< text label in it
    Ref<GameObject> BlackPanel;  ///< black cover panel
    Ref<Image> blackScreen;      ///< the image in the cover that fades
    Ref<GameObject> male;        ///< optional: shown once the passenger is taken

    static constexpr int kOnFootLayer = 10;
    static constexpr const char* kOnFootText = "Come with a bike or Car";

    void onTriggerEnter(Component& other) override;
};

} // namespace pw
