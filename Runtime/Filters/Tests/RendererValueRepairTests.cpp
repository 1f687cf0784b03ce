// Stored renderer values that no vertex can be drawn with, repaired by the
// load pass of every renderer.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class RendererValueRepair : public testing::Test
{
protected:
    void SetUp() override { StartSceneForTests(); }

    // A renderer read from the stored form of one with this tiling and
    // offset, then put through the load pass.
    Vector4f ReadBackRepaired(const Vector4f& stored, std::string& log)
    {
        // The bad value travels through a real write and read: one renderer stores it and a second
        // one reads the bytes.
        TestRenderer& source = NewTestRenderer("Source");
        source.SetLightmapST(stored);
        const Bytes bytes = WriteStored(source);
        TestRenderer& read = NewTestRenderer("Read");
        // Capture starts only now, so the log holds messages from the read and the load pass but
        // none from making the renderers.
        LogCapture capture;
        ReadStored<false>(read, bytes);
        read.CheckConsistency();
        log = capture.Stop();
        return read.GetLightmapST();
    }
};
} // namespace

TEST_F(RendererValueRepair, NonFiniteLightmapTilingComponentsTakeTheUntiledOnes)
{
    const float nan = std::nanf("");
    // Each bad component is replaced on its own: scales (x, y) become 1, offsets (z, w) become 0,
    // and finite neighbours stay. So (NaN, 2, 0.5, 0.25) becomes (1, 2, 0.5, 0.25).
    const struct
    {
        const char* what;
        Vector4f stored, repaired;
    } cases[] = {
        {"NaN scale x", Vector4f(nan, 2.0f, 0.5f, 0.25f), Vector4f(1.0f, 2.0f, 0.5f, 0.25f)},
        {"+inf scale y", Vector4f(2.0f, INFINITY, 0.5f, 0.25f), Vector4f(2.0f, 1.0f, 0.5f, 0.25f)},
        {"NaN offset x", Vector4f(2.0f, 3.0f, nan, 0.25f), Vector4f(2.0f, 3.0f, 0.0f, 0.25f)},
        {"-inf offset y", Vector4f(2.0f, 3.0f, 0.5f, -INFINITY), Vector4f(2.0f, 3.0f, 0.5f, 0.0f)},
        {"every component", Vector4f(nan, -INFINITY, INFINITY, nan), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string log;
        const Vector4f read = ReadBackRepaired(c.stored, log);
        // NaN equals nothing, itself included, so a NaN that survived would fail this comparison.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.repaired[i], read[i]) << "component " << i;
        EXPECT_NE(std::string::npos, log.find("lightmap tiling and offset")) << log;
    }
}

TEST_F(RendererValueRepair, FiniteLightmapTilingIsKeptWithoutAWarning)
{
    std::string log;
    // Extreme but finite: 3e38 lies just below the largest float, about 3.4e38. The repair must
    // look for non-finite values, not for unusual sizes, and so must leave these exactly as
    // stored.
    const Vector4f stored(-3e38f, 3e38f, -1e-30f, 1e6f);
    const Vector4f read = ReadBackRepaired(stored, log);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored[i], read[i]) << "component " << i;
    EXPECT_EQ(std::string::npos, log.find("lightmap tiling")) << log;
}
