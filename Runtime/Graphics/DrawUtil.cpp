/*
 * Turns requests to draw meshes, procedural geometry and sprites into calls on the current
 * GfxDevice, and holds the service pointers through which it reaches meshes, shaders and sprites.
 * A mesh draw sets the matrices, looks up the shared VBO for the channels and hands it one
 * sub-mesh range at a time. A sprite goes through the device's dynamic VBO: take a chunk, fill it,
 * release it, draw it. The pointers start null and have no lock, so they must be registered before
 * drawing; without theirs, mesh and sprite helpers return silently, while the indirect draw logs
 * an error.
 */
#include "Runtime/Graphics/DrawUtil.h"

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/DrawHelperServices.h"
#include "Runtime/Graphics/ShaderDrawServices.h"
#include "Runtime/Graphics/MeshDrawServices.h"
#include "Runtime/GraphicsTypes/SpriteVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ProfilerInformation gDrawVBO("Mesh.DrawVBO", kProfilerRender);
ProfilerInformation gDrawProcedural("Graphics.DrawProcedural", kProfilerRender);

// Not owned: the setters only replace the pointer and delete nothing, so a registered object must
// live as long as drawing can reach it. Passing null unregisters.
IDrawHelperServices* s_Services = nullptr;
IShaderDrawServices* s_ShaderServices = nullptr;
IMeshDrawServices* s_MeshServices = nullptr;

// A negative subMesh means the whole mesh here; DrawVBOMeshRaw would turn the same value into
// sub-mesh 0, so the loop has to happen at this level.
void DrawSubMeshes(const ChannelAssigns& channels, Mesh& mesh, int subMesh)
{
    if (!s_MeshServices)
        return;
    if (subMesh >= 0)
    {
        DrawUtil::DrawMeshRaw(channels, mesh, subMesh);
        return;
    }
    const int count = s_MeshServices->GetSubMeshCount(mesh);
    for (int i = 0; i < count; ++i)
        DrawUtil::DrawMeshRaw(channels, mesh, i);
}

// Draws with the object matrix, under the current camera's view when there is one.
void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int transformType, int subMesh)
{
    GfxDevice& device = GetGfxDevice();
    // Copies, not references: the device's own matrices are overwritten below and these values put
    // them back.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f cameraView;
    // Without a camera the view matrix stays as the caller left it, and cameraView, which may be
    // unset, is not read.
    if (s_Services && s_Services->GetCurrentCameraWorldToCamera(cameraView))
        device.SetViewMatrix(cameraView.GetPtr());
    SetupObjectMatrix(matrix, transformType);
    DrawSubMeshes(channels, mesh, subMesh);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
} // namespace

IDrawHelperServices* GetDrawHelperServices()
{
    return s_Services;
}

void SetDrawHelperServices(IDrawHelperServices* services)
{
    s_Services = services;
}

IShaderDrawServices* GetShaderDrawServices()
{
    return s_ShaderServices;
}

void SetShaderDrawServices(IShaderDrawServices* services)
{
    s_ShaderServices = services;
}

IMeshDrawServices* GetMeshDrawServices()
{
    return s_MeshServices;
}

void SetMeshDrawServices(IMeshDrawServices* services)
{
    s_MeshServices = services;
}

ColorRGBA32 ToVertexColor(const ColorRGBAf& color, bool swizzle)
{
    auto toByte = [](float v) {
        const float c = ClampOrLow(v, 0.0f, 1.0f); // NaN as 0: its conversion is undefined
        return uint8_t(c * 255.0f + 0.5f);
    };
    const uint8_t r = toByte(color.r), g = toByte(color.g), b = toByte(color.b), a = toByte(color.a);
    return swizzle ? ColorRGBA32(b, g, r, a) : ColorRGBA32(r, g, b, a);
}

namespace DrawUtil
{
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subMesh, unsigned)
{
    if (!s_MeshServices)
        return;
    // A mesh without sub-meshes has no range to draw.
    const int count = s_MeshServices->GetSubMeshCount(mesh);
    // This must come before the clamping: with a count of 0, count - 1 would be -1 and the second
    // clamp would then ask for a sub-mesh 0 that does not exist.
    if (count <= 0)
        return;
    // With 3 sub-meshes, 5 becomes 2 and -1 becomes 0.
    if (subMesh >= count)
        subMesh = count - 1;
    if (subMesh < 0)
        subMesh = 0;
    ProfilerScope sample(gDrawVBO);
    const SubMeshDrawRange range = s_MeshServices->GetSubMesh(mesh, subMesh);
    vbo.DrawVBO(channels, range.firstIndexByte, range.indexCount, range.topology, range.firstVertex, range.vertexCount);
    GPUProfiler::GPUTimeSample();
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMesh)
{
    if (!s_MeshServices)
        return;
    // The buffer depends on the channels as well as the mesh, so it is looked up for each draw,
    // also when DrawSubMeshes loops over one mesh.
    VBO* vbo = s_MeshServices->GetSharedVBO(mesh, channels.GetSourceMap());
    if (vbo)
        DrawVBOMeshRaw(*vbo, mesh, channels, subMesh);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh)
{
    // Built from a translation and a rotation alone, so it can be announced as kNoScaleTransform.
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshWithMatrix(channels, mesh, matrix, kNoScaleTransform, subMesh);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh)
{
    DrawMeshWithMatrix(channels, mesh, matrix, kUniformScaleTransform, subMesh);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // One instance or fewer passes without the capability, since that is no instanced draw.
    if (instanceCount > 1 && !gGraphicsCaps.hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    ProfilerScope sample(gDrawProcedural);
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.IsEnabled())
    {
        // Vertices over all instances, used for both statistics arguments: 6 vertices in 100
        // instances count as 600.
        const int count = vertexCount * instanceCount;
        stats.AddDrawCall(count, count);
    }
    GPUProfiler::GPUTimeSample();
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBuffer* bufferWithArgs, unsigned argsOffset)
{
    if (!gGraphicsCaps.hasInstancing || !gGraphicsCaps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    // A null buffer, unregistered shader services and a buffer without an ID all end up as 0, so
    // the single test below catches the three cases.
    const ComputeBufferID id = bufferWithArgs && s_ShaderServices ? s_ShaderServices->GetComputeBufferID(*bufferWithArgs) : 0;
    if (id == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    ProfilerScope sample(gDrawProcedural);
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, id, argsOffset);
    // The real counts lie in the argument buffer and are not read back here, so the statistics get
    // 1 and 1 for the call.
    device.GetFrameStats().AddDrawCall(1, 1);
    GPUProfiler::GPUTimeSample();
}

void DrawSpriteRaw(const ChannelAssigns& channels, Sprite& sprite, const ColorRGBAf& color)
{
    if (!s_Services)
        return;
    const SpriteDrawData data = s_Services->GetSpriteRenderData(sprite);
    // Fewer than 2 bytes cannot hold one 16-bit index.
    if (data.indexBytes < 2 || data.indices == nullptr)
        return;
    // 12 bytes give 6 indices, that is two triangles.
    const uint32_t indexCount = data.indexBytes / 2;
    const uint32_t vertexCount = data.vertices ? data.vertexBytes / uint32_t(sizeof(SpriteVertex)) : 0;
    // The colour is converted once here, with the device's swizzle setting, because
    // DrawSpriteGeometry takes it ready for the vertex.
    DrawSpriteGeometry(channels, s_Services->CalculateSpriteChannelMask(channels), data.vertices, vertexCount, data.indices, indexCount,
                       ToVertexColor(color, gGraphicsCaps.needsToSwizzleVertexColors));
}

bool DrawSpriteGeometry(const ChannelAssigns& channels, uint32_t channelMask, const SpriteVertex* vertices, uint32_t vertexCount,
                        const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    // When no chunk was handed out there is nothing to release, so this path returns at once.
    // After a successful GetChunk, both paths below release the chunk.
    if (!vbo.GetChunk(channelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vb, &ib))
        return false;
    // A missing vertex pointer only matters when there are vertices to write; the index pointer is
    // needed in any case.
    if (!ib || (!vb && vertexCount > 0))
    {
        // Gives the chunk back with nothing used and skips DrawChunk.
        vbo.ReleaseChunk(0, 0);
        return false;
    }
    // The null argument stands where a matrix would go, so positions are written untransformed.
    TransformSprite(static_cast<unsigned char*>(vb), static_cast<uint16_t*>(ib), channelMask, nullptr, vertices, vertexCount, indices,
                    indexCount, color, 0);
    // The release states how much was filled and must come before DrawChunk, which draws the chunk
    // just released.
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(channels);
    return true;
}
} // namespace DrawUtil
