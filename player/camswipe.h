#pragma once
// camswipe: reports whether the player holds the pointer down on the camera's collider; while
// `_isRotating` is set the follow camera leaves its rotation alone.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace pw {

class camswipe : public Component, public PointerReceiver {
public:
    float _sensitivity = 0.4f; ///< not used
    bool _isRotating = false;  ///< the pointer is held down on the camera
    Ref<GameObject> Target;    ///< not used
    bool rotatearound = false; ///< cleared by the hiding sequence; not read here

    /// Pointer position (screen pixels, z 0) at the last press.
    [[nodiscard]] Vec3 mouseReference() const { return _mouseReference; }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

private:
    Vec3 _mouseReference{0};
    Vec3 _mouseOffset{0};
    Vec3 _rotation{0};
};

} // namespace pw
