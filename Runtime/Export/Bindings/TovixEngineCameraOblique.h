#pragma once
// The projection of a camera whose near plane is replaced by a clip plane
// given in camera space, so that geometry behind the plane (a mirror's or a
// water surface's) is clipped while the depth range stays usable.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

// -1, 0 or +1; a NaN counts as 0.
float ObliqueSign(float value);
// The projection with row 2 rebuilt from the plane; the input is not changed.
Matrix4x4f CalculateObliqueMatrix(const Matrix4x4f& projection, const Vector4f& clipPlane);
