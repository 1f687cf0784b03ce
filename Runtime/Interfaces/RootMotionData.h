#pragma once
// The root motion the animator hands a game object's components with
// kAnimatorMoveBuiltin: the first component that applies it sets didApply.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight;
    uint8_t didApply;
};
