/*
 * Checks when BatchRenderer collects a draw and when it passes draws on, by registering fake
 * renderer services that write each call as a line of text. A test adds renderers that carry just
 * a type number and a particle mode, then compares the recorded lines in order. The services
 * pointer is global, so the fixture sets it before each test and clears it afterwards.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RendererServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Stands in for the scene layer's renderers: a type and a particle mode each.
class BaseRenderer
{
public:
    // The class stands outside the unnamed namespace because it completes the global BaseRenderer
    // that RendererServices.h only declares.
    BaseRenderer(int t, int mode = 0) : type(t), particleMode(mode) {}
    int type;
    int particleMode;
};

namespace
{
class FakeRenderers : public IRendererServices
{
public:
    int GetRendererType(const BaseRenderer& r) const override { return r.type; }
    int GetParticleRenderMode(const BaseRenderer& r) const override { return r.particleMode; }
    void Render(BaseRenderer& r, int subset, const ChannelAssigns&) override
    {
        calls.push_back("Render " + std::to_string(r.type) + " " + std::to_string(subset));
    }
    void RenderMultiple(int type, const BatchInstanceData*, size_t count, const ChannelAssigns&) override
    {
        calls.push_back("RenderMultiple " + std::to_string(type) + " " + std::to_string(count));
    }
    void SetupObjectMatrix(const Matrix4x4f&, int) override { calls.push_back("Matrix"); }

    std::vector<std::string> calls;
};

class BatchRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetRendererServices(&renderers);
        withVertices.Bind(kShaderChannelVertex, kVertexCompVertex);
        otherWithVertices.Bind(kShaderChannelVertex, kVertexCompVertex);
        withoutVertices.Bind(kShaderChannelNormal, kVertexCompNormal);
    }
    // The fixture owns the fake services, so the global pointer is cleared before they are
    // destroyed with it.
    void TearDown() override { SetRendererServices(nullptr); }

    typedef std::vector<std::string> Calls;
    FakeRenderers renderers;
    ChannelAssigns withVertices, otherWithVertices, withoutVertices;
};
} // namespace

TEST_F(BatchRendererTest, CollectsSameChannelsAndTypeAndFlushesOnAChange)
{
    BaseRenderer a(kRendererTypeMesh), b(kRendererTypeMesh), c(kRendererTypeMesh), s(kRendererTypeSprite);
    BatchRenderer batch;
    batch.Add(&a, 0, &withVertices, Matrix4x4f::identity, 0);
    batch.Add(&b, 1, &withVertices, Matrix4x4f::identity, 0);
    EXPECT_TRUE(renderers.calls.empty());
    // Equal channels at another address still flush: channels compare by pointer.
    batch.Add(&c, 2, &otherWithVertices, Matrix4x4f::identity, 0);
    EXPECT_EQ((Calls{"RenderMultiple 1 2"}), renderers.calls);
    // A lone instance draws itself with its matrix.
    batch.Add(&s, 3, &otherWithVertices, Matrix4x4f::identity, 0);
    // The numbers mean different things: "RenderMultiple 1 2" is type 1 with two instances,
    // "Render 1 2" is type 1 with sub-set 2, the lone mesh c that the sprite pushed out.
    EXPECT_EQ((Calls{"RenderMultiple 1 2", "Matrix", "Render 1 2"}), renderers.calls);
    batch.Flush();
    EXPECT_EQ((Calls{"RenderMultiple 1 2", "Matrix", "Render 1 2", "Matrix", "Render 4 3"}), renderers.calls);
    EXPECT_EQ(0u, batch.GetInstanceCount());
}

TEST_F(BatchRendererTest, UnbatchableDrawsAreImmediate)
{
    struct Case
    {
        const char* name;
        BaseRenderer renderer;
        bool vertexChannel;
        // True when Add must keep the draw for later, false when it must draw at once.
        bool collected;
    } cases[] = {
        {"mesh", BaseRenderer(kRendererTypeMesh), true, true},
        {"mesh without vertex channel", BaseRenderer(kRendererTypeMesh), false, false},
        {"particles", BaseRenderer(kRendererTypeParticleSystem, 0), false, true},
        {"particles in mode 4", BaseRenderer(kRendererTypeParticleSystem, kParticleRenderModeNeverBatched), true, false},
        {"another renderer type", BaseRenderer(2), true, false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderers.calls.clear();
        BatchRenderer batch;
        batch.Add(&c.renderer, 0, c.vertexChannel ? &withVertices : &withoutVertices, Matrix4x4f::identity, 0);
        EXPECT_EQ(c.collected ? 1u : 0u, batch.GetInstanceCount());
        // An immediate draw leaves two lines, the matrix set-up and the render call; a collected
        // one leaves none before a flush.
        EXPECT_EQ(c.collected ? 0u : 2u, renderers.calls.size());
    }
}
