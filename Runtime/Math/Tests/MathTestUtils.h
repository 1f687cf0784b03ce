/*
 * Supplies repeatable random inputs and compares that explain a mismatch. A MathRandom owns one
 * engine that each draw advances, so an added or removed draw shifts all later samples of that
 * test. The compares return an AssertionResult for use inside EXPECT_TRUE, and SameRotation
 * settles the sign before it hands over to QuaternionsNear.
 */
#pragma once
// Shared helpers of the math tests: seeded random inputs and tolerant compares.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

class MathRandom
{
public:
    explicit MathRandom(unsigned seed) : m_Engine(seed) {}

    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    Vector3f Vector(float lo, float hi) { return Vector3f(Range(lo, hi), Range(lo, hi), Range(lo, hi)); }
    Quaternionf Rotation()
    {
        Quaternionf q(Range(-1, 1), Range(-1, 1), Range(-1, 1), Range(-1, 1));
        // Redraws very short candidates, whose direction would be poorly defined: four components
        // of 0.04 give 0.0064 and are rejected.
        while (SqrMagnitude(q) < 0.01f)
            q = Quaternionf(Range(-1, 1), Range(-1, 1), Range(-1, 1), Range(-1, 1));
        return Normalize(q);
    }
    // Fills all sixteen entries, so the result is not affine in general and may be nearly
    // singular. Callers that invert it need to check the determinant.
    Matrix4x4f General()
    {
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = Range(-2.0f, 2.0f);
        return m;
    }

private:
    std::mt19937 m_Engine;
};

inline ::testing::AssertionResult MatricesNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The negated form makes a NaN fail, since any comparison with it is false; a plain
    // greater-than test would let it pass.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult VectorsNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                                 << b.y << ", " << b.z << ")";
    return ::testing::AssertionSuccess();
}

// Compares component by component, so q and -q count as different here.
inline ::testing::AssertionResult QuaternionsNear(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                                 << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
    return ::testing::AssertionSuccess();
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    return QuaternionsNear(Dot(a, b) < 0.0f ? -a : a, b, tolerance);
}
