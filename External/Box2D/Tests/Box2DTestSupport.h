#pragma once
// Shared by the solver's tests: the tuning values at their initial values for
// every test (the 2D settings change them at run time, so no test may rely on
// whatever an earlier one left), and a seeded random source.

#include "External/Box2D/Box2D/Common/b2Bounds.h"

#include <gtest/gtest.h>

#include <random>

namespace Box2DTest
{
// The 13 tuning values as the solver starts.
inline void SetInitialTunables()
{
    b2_polygonRadius = 0.01f;
    b2_velocityThreshold = 1.0f;
    b2_maxLinearCorrection = 0.2f;
    b2_maxAngularCorrection = 0.13962634f;
    b2_maxTranslation = 100.0f;
    b2_maxTranslationSquared = 10000.0f;
    b2_maxRotation = 157.07964f;
    b2_maxRotationSquared = 24674.012f;
    b2_baumgarte = 0.2f;
    b2_toiBaugarte = 0.75f;
    b2_timeToSleep = 0.5f;
    b2_linearSleepTolerance = 0.01f;
    b2_angularSleepTolerance = 0.034906585f;
}

// Every solver test starts and ends with the initial tuning values.
class SolverTest : public ::testing::Test
{
protected:
    void SetUp() override { SetInitialTunables(); }
    void TearDown() override { SetInitialTunables(); }
};

class Random
{
public:
    explicit Random(uint32_t seed) : m_engine(seed) {}

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_engine); }
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    b2Vec2 Point(float low, float high) { return b2Vec2(Uniform(low, high), Uniform(low, high)); }

private:
    std::mt19937 m_engine;
};

inline b2AABB MakeBox(float x, float y, float hx, float hy)
{
    b2AABB box;
    box.lower.Set(x - hx, y - hy);
    box.upper.Set(x + hx, y + hy);
    return box;
}

inline b2Transform MakeTransform(float x, float y, float angle)
{
    b2Transform xf;
    xf.Set(b2Vec2(x, y), angle);
    return xf;
}
}
