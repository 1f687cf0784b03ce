#pragma once
// What the animator hands to the components of its game object with
// "OnAnimatorMoveBuiltin": a receiver that applies the motion sets the flag,
// and the animator then leaves the transform alone.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation; // normalized
    float gravityWeight;
    bool didApply;
};
