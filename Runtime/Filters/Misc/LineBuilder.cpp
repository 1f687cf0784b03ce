/*
 * Turns a polyline into a triangle strip that faces the camera and draws it from the device's
 * dynamic vertex buffer. BuildLineStrip takes a chunk of that buffer, has Build3DLine write two
 * camera-space vertices per point into it, and releases it; SubmitLineStrip then draws it. The two
 * share state only through the device, so a submit must follow a successful build with the same
 * camera, before another chunk is taken. LinePoints gives callers room for the points of one draw.
 */
#include "Runtime/Filters/Misc/LineBuilder.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"

#include <algorithm>
#include <cmath>

namespace
{
const ProfilerInformation gSubmitVBOProfile("Mesh.SubmitVBO", kProfilerRender);

uint8_t LerpChannel(uint8_t from, uint8_t to, float t)
{
    const float value = std::clamp((float(from) / 255.0f) * (1.0f - t) + (float(to) / 255.0f) * t, 0.0f, 1.0f);
    return uint8_t(value * 255.0f + 0.5f);
}

// Floor makes falling channels round down too: from 3 to 0 at f = 128 the step is -1.5, taken as
// -2, which gives 1. As f ends at 255, the target is approached but not always met: 0 to 255 ends
// at 254.
uint8_t GradientChannel(uint8_t from, uint8_t to, int f)
{
    return uint8_t(int(from) + int(std::floor(float(int(to) - int(from)) * float(f) / 256.0f)));
}

ColorRGBA32 ColorAt(const LineParameters& p, float t)
{
    if (p.gradient == nullptr)
        return ColorRGBA32(LerpChannel(p.color1.r, p.color2.r, t), LerpChannel(p.color1.g, p.color2.g, t), LerpChannel(p.color1.b, p.color2.b, t),
                           LerpChannel(p.color1.a, p.color2.a, t));
    // 262143 is 4 * 65536 - 1, so bits 16 and up pick one of four segments and the next eight bits
    // the place in it. At t = 1, k is 3 and f is 255; the clamp keeps k + 1 within the five
    // colours.
    const int u = int(t * 262143.0f);
    const int k = std::clamp(u >> 16, 0, 3);
    const int f = (u >> 8) & 255;
    const ColorRGBA32& a = p.gradient[k];
    const ColorRGBA32& b = p.gradient[k + 1];
    return ColorRGBA32(GradientChannel(a.r, b.r, f), GradientChannel(a.g, b.g, f), GradientChannel(a.b, b.b, f), GradientChannel(a.a, b.a, f));
}
} // namespace

ColorRGBA32 LineColorBytes(const ColorRGBAf& color)
{
    // NaN takes 0, where std::clamp would keep it for the conversion.
    auto byte = [](float v) { return uint8_t(ClampOrLow(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

void Build3DLine(LineParameters* parameters, const Vector3f* points, size_t count)
{
    LineParameters& p = *parameters;
    const Matrix4x4f& C = p.cameraTransform;
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    // Kept across the loop: the last point has no successor and reuses the direction of the
    // segment before it.
    Vector3f direction = Vector3f::zero;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f P = C.MultiplyPoint3(points[i]);
        if (i + 1 < count)
            direction = P - C.MultiplyPoint3(points[i + 1]);
        // The x and y of the cross product of P and the direction, so the offset is square to the
        // line as seen from the camera at the origin. P = (0, 0, -10) with direction (1, 0, 0)
        // gives (0, -10), then (0, -1).
        Vector2f side(P.y * direction.z - P.z * direction.y, P.z * direction.x - P.x * direction.z);
        const float length = std::sqrt(side.x * side.x + side.y * side.y);
        // Zero for a segment seen end on or for repeated points; the side then stays zero and both
        // vertices fall on the point, with no division by zero.
        if (length > 0.0f)
            side = Vector2f(side.x / length, side.y / length);
        const float t = count > 1 ? float(i) / float(count - 1) : 0.0f;
        const float w = ((1.0f - t) * p.startWidth + t * p.endWidth) * 0.5f;
        ColorRGBA32 color = ColorAt(p, t);
        if (swizzle)
            std::swap(color.r, color.b);
        LineVertex& a = p.outVertices[2 * i];
        LineVertex& b = p.outVertices[2 * i + 1];
        a.position = Vector3f(P.x - side.x * w, P.y - side.y * w, P.z);
        a.color = color;
        a.uv = Vector2f(t, 1.0f);
        b.position = Vector3f(P.x + side.x * w, P.y + side.y * w, P.z);
        b.color = color;
        b.uv = Vector2f(t, 0.0f);
        // The box takes the points as they were passed in, before the camera transform and without
        // the width.
        if (p.outAABB != nullptr)
            p.outAABB->Encapsulate(points[i]);
    }
}

// The 15 spare bytes count towards the limit: with 12-byte vectors, 165 points need 1995 bytes and
// stay on the stack, while 166 need 2007 and are allocated.
LinePoints::LinePoints(size_t count) : m_OnStack(count * sizeof(Vector3f) + 15 <= kStackBytes)
{
    m_Points = m_OnStack ? reinterpret_cast<Vector3f*>(m_Stack)
                         : static_cast<Vector3f*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(Vector3f), 16));
}

LinePoints::~LinePoints()
{
    if (!m_OnStack)
        TOVIX_FREE(kMemTempAlloc, m_Points);
}

bool BuildLineStrip(LineParameters& parameters, const Vector3f* points, size_t count, const Camera& camera, MinMaxAABB& bounds)
{
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    if (!vbo.GetChunk(kLineChannelMask, uint32_t(2 * count), 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr))
        return false;
    parameters.outVertices = static_cast<LineVertex*>(vertices);
    parameters.outAABB = &bounds;
    parameters.cameraTransform = camera.GetWorldToCameraMatrix();
    Build3DLine(&parameters, points, count);
    // Both pointers are good for this build only, and the parameters outlive it in the caller.
    parameters.outVertices = nullptr;
    parameters.outAABB = nullptr;
    vbo.ReleaseChunk(uint32_t(2 * count), 0);
    return true;
}

void SubmitLineStrip(const Camera& camera, const BaseRenderer& renderer, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    // The vertices are in the camera's space.
    device.SetWorldMatrix(camera.GetCameraToWorldMatrix().GetPtr());
    if (renderer.GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*renderer.GetCustomProperties());
    profiler_begin(&gSubmitVBOProfile, nullptr);
    device.GetDynamicVBO().DrawChunk(channels);
    gpu_time_sample();
    profiler_end();
}
