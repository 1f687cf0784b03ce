/*
 * Swaps the depth row of a projection so that the given plane becomes the near limit, while the
 * far limit still meets the corner opposite it.
 */
#include "Runtime/Export/Bindings/TovixEngineCameraOblique.h"

float ObliqueSign(float value)
{
    if (value > 0.0f)
        return 1.0f;
    if (value < 0.0f)
        return -1.0f;
    return 0.0f;
}

Matrix4x4f CalculateObliqueMatrix(const Matrix4x4f& projection, const Vector4f& clipPlane)
{
    Matrix4x4f result = projection;
    Matrix4x4f inverse;
    InvertMatrix4x4_Full(projection.GetPtr(), inverse.GetPtr());
    // The corner of the clip volume opposite the plane, back in camera space.
    const Vector4f corner(ObliqueSign(clipPlane.x), ObliqueSign(clipPlane.y), 1.0f, 1.0f);
    const Vector4f q = inverse.MultiplyVector4(corner);
    const float k = 2.0f / (clipPlane.x * q.x + clipPlane.y * q.y + clipPlane.z * q.z + clipPlane.w * q.w);
    const float plane[4] = {clipPlane.x, clipPlane.y, clipPlane.z, clipPlane.w};
    // A point on the plane gets z = 0 - w, the near limit; q has w = 1 and gets z = 2 - 1 = 1, the
    // far limit.
    for (int column = 0; column < 4; ++column)
        result.Get(2, column) = plane[column] * k - result.Get(3, column);
    return result;
}
