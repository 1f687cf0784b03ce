#pragma once
// GLM's matrices as ours, for tests that check against GLM.

#include "Runtime/Math/Matrix4x4.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

inline Matrix4x4f FromGlm(const glm::mat4& m)
{
    Matrix4x4f out;
    const float* p = glm::value_ptr(m); // column-major, as ours
    for (int i = 0; i < 16; ++i)
        out[i] = p[i];
    return out;
}
