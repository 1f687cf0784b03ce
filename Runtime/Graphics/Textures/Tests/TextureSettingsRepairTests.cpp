// Stored sampling settings a shader cannot use, repaired by the load pass.
#include "Runtime/Graphics/Textures/TextureSettings.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TextureSettingsRepair, ANonFiniteMipBiasTakesNoBiasAndAFiniteOneIsKept)
{
    // NaN and both infinities become 0, while -3e38, close to the lowest finite float, stays: the
    // repair looks at finiteness, not at size.
    const struct
    {
        float stored, repaired;
    } cases[] = {
        {std::nanf(""), 0.0f}, {INFINITY, 0.0f}, {-INFINITY, 0.0f}, {-3e38f, -3e38f}, {0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        TextureSettings settings;
        settings.Reset();
        settings.m_MipBias = c.stored;
        settings.CheckConsistency();
        // Exact comparison works here because no expected value is NaN.
        EXPECT_EQ(c.repaired, settings.m_MipBias);
    }
}
