/*
 * Clears the screen through the device or with a quad, and draws a textured unit quad in immediate
 * mode. ClearByDrawingQuad sets up its own shader pass and matrices, whereas DrawQuad sets neither
 * and uses whatever the caller has made current.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ShaderDrawServices.h"

namespace
{
const int kScreenClearPassCount = 8; // one per combination of the colour, depth and stencil bits
} // namespace

namespace GraphicsHelper
{
void Clear(unsigned clearFlags, const float* color, float depth, int stencil)
{
    GetGfxDevice().Clear(clearFlags, color, depth, stencil);
}

// Reads four floats from color whatever the flags say, so the pointer must be valid even when
// colour is not cleared.
void ClearByDrawingQuad(unsigned clearFlags, const float* color, float, int)
{
    IShaderDrawServices* services = GetShaderDrawServices();
    if (!services || services->GetScreenClearPassCount() != kScreenClearPassCount)
        return;
    GfxDevice& device = GetGfxDevice();
    // The mask keeps the pass index within 0..7, which the count check above has shown to exist:
    // flags 3 select pass 3.
    services->ApplyScreenClearPass(int(clearFlags & 7));
    // In wireframe only the quad's outline would be drawn, so it is off for the quad and then
    // restored.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    {
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(color[0], color[1], color[2], color[3]);
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
        device.SetWireframe(wireframe);
    }
}

void DrawQuad(GfxDevice& device, const ChannelAssigns*, bool flipV, float maxU, float maxV)
{
    // With flipV and maxV 0.5, the edge at y 0 gets 0.5 and the edge at y 1 gets 0.
    const float t0 = flipV ? maxV : 0.0f;
    const float t1 = flipV ? 0.0f : maxV;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, t0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, t1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(maxU, t1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(maxU, t0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}
} // namespace GraphicsHelper
