#pragma once
// SlowRotate: spins its object about its own z axis at a speed drawn once, when the scene starts,
// from the world's seeded random numbers (-60 to 60 degrees per second): the same seed gives the
// same spin, another seed another one.

#include "platform/core/Component.h"

namespace pw {

class SlowRotate : public Component {
public:
    void start() override;
    void update() override;

    float rotateSpeed = 0; ///< degrees per second about the local z axis; drawn at start
};

} // namespace pw
