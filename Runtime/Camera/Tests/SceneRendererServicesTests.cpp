// The scene's answers to the batcher: renderer types and drawing through the
// renderers themselves.

#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

// Two renderers are queued in one BatchRenderer, and the flush must draw each once, through the
// scene's renderer services, with the matrix given to Add.
TEST(SceneRendererServices, DrawThroughTheRenderersWithTheirMatrices)
{
    StartSceneForTests();
    ASSERT_NE(nullptr, GetRendererServices()) << "installed with the scene";
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    TestRenderer& a = NewTestRenderer();
    TestRenderer& b = NewTestRenderer();
    EXPECT_EQ(int(kRendererMesh), GetRendererServices()->GetRendererType(a));

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(4.0f, 0.0f, 0.0f));
    BatchRenderer batch;
    batch.Add(&a, 0, &channels, Matrix4x4f::identity, 0);
    batch.Add(&b, 0, &channels, moved, 0);
    batch.Flush();
    EXPECT_EQ(1, a.renderCount);
    EXPECT_EQ(1, b.renderCount);
    // The second renderer was added last, so its translation of 4 is what the device is left with;
    // the identity matrix would give 0.
    EXPECT_EQ(4.0f, device.GetWorldMatrix().GetPosition().x) << "each drawn with its own matrix";
    // The device is a local object, so the global pointer is cleared before it goes out of scope.
    SetGfxDevice(nullptr);
}
