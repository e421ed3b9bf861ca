#pragma once
// TriggerLevelEnd: the level-end point. A collider recognised by tag or layer that enters its
// trigger volume switches the goal effect off, clears the guide-arrow flag and, for a success
// point, stops the entering body dead and reports Success to the level director (found on this
// object or the nearest parent, else anywhere in the scene: a point kept with its mission's
// objects). The point stays armed.

#include "missions/LevelManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <string>

namespace pw {

class TriggerLevelEnd : public Component {
public:
    enum class DetectionBase { TAG = 0, LAYER = 1 };
    enum class CallType { LEVEL_SUCCESS = 0, LEVEL_MANAGER = 1, LEVEL_FAIL = 2 };

    int LAYER = 8;                  ///< the layer that counts with detectionBase LAYER
    std::string m_Tag = "Player";   ///< the tag that counts with detectionBase TAG
    DetectionBase detectionBase = DetectionBase::TAG;
    CallType callType = CallType::LEVEL_SUCCESS;
    Ref<GameObject> particles;      ///< optional goal marker effect

    void start() override;
    void onTriggerEnter(Component& other) override;

    /// Whether an entering object counts.
    [[nodiscard]] bool recognises(const GameObject& other) const;

private:
    Ref<LevelManager> director_;
};

} // namespace pw
