// Internal calls of TovixEngine.Graphics: meshes queued for the next scene
// rendering, meshes drawn at once with the pass a script set up last,
// procedural draws, screen-space textures, blits, render and random-write
// targets and fixed-function vertex lights. Missing objects are passed on as
// null unless a call says otherwise.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/DrawingGraphicsBindings.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/ScriptingCurrentPass.h"
#include "Runtime/Graphics/Textures/ScriptingRenderBuffer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <vector>

namespace
{
typedef ReadOnlyScriptingObjectOfType<Mesh> MeshArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Texture> TextureArg;
typedef ReadOnlyScriptingObjectOfType<RenderTexture> RenderTextureArg;
typedef ReadOnlyScriptingObjectOfType<Light> LightArg;
typedef ScriptingObjectWithIntPtrField<MaterialPropertyBlock> BlockArg;
typedef ScriptingObjectWithIntPtrField<ComputeBuffer> ComputeBufferArg;

// The argument records, laid out as the managed structs (booleans are 32-bit).
struct MonoInternal_DrawMeshTRArguments
{
    int layer;
    int submeshIndex;
    Quaternionf rotation;
    Vector3f position;
    int castShadows;
    int receiveShadows;
};

struct MonoInternal_DrawMeshMatrixArguments
{
    int layer;
    int submeshIndex;
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};

struct MonoInternalDrawTextureArguments
{
    Rectf screenRect;
    MonoObject* texture;
    Rectf sourceRect;
    int leftBorder;
    int rightBorder;
    int topBorder;
    int bottomBorder;
    ColorRGBA32 color;
    MonoObject* material;
};
static_assert(offsetof(MonoInternalDrawTextureArguments, texture) == 16 &&
                  offsetof(MonoInternalDrawTextureArguments, leftBorder) == 40 &&
                  offsetof(MonoInternalDrawTextureArguments, material) == 64,
              "the managed struct's layout");

// The engine object of a reference, null unless it is of class T or derived,
// even when the reference caches its pointer.
template<class T>
T* ResolveOfClass(MonoObject* wrapper)
{
    Object* object = scripting_detail::ResolveWrapper<Object>(wrapper);
    if (object == nullptr || !object->IsDerivedFrom(T::GetClassIDStatic()))
        return nullptr;
    return static_cast<T*>(object);
}

RenderTexture* RenderTextureOfBuffer(const ScriptingRenderBuffer& buffer)
{
    if (buffer.m_RenderTextureInstanceID == 0)
        return nullptr;
    return static_cast<RenderTexture*>(
        scripting_detail::ResolveInstanceIDOfClass(buffer.m_RenderTextureInstanceID, ClassID(RenderTexture)));
}

RenderSurfaceHandle SurfaceOfBuffer(const ScriptingRenderBuffer& buffer)
{
    return RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(buffer.m_BufferPtr));
}

void QueueMesh(const Matrix4x4f& matrix, int layer, int submeshIndex, bool castShadows, bool receiveShadows, BlockArg properties,
               MaterialArg material, MeshArg mesh, CameraArg camera)
{
    Camera* target = camera.GetPtr();
    IntermediateRenderers* list = target != nullptr ? &target->GetIntermediateRenderers() : nullptr;
    BaseRenderer* renderer = AddMeshIntermediateRenderer(matrix, mesh.GetPtr(), PPtr<Tovix::Material>(material.GetInstanceID()),
                                                         layer, castShadows, receiveShadows, submeshIndex, list);
    // The queued draw keeps a copy: later changes of the script's block do not reach it.
    if (const MaterialPropertyBlock* block = properties.GetPtr())
        if (renderer != nullptr)
            static_cast<IntermediateRenderer*>(renderer)->SetPropertyBlock(*block);
}

// False (logged) while no script pass is set or its shader is gone.
bool HasScriptingPass()
{
    if (s_ScriptingCurrentShader == 0 ||
        scripting_detail::ResolveInstanceIDOfClass(s_ScriptingCurrentShader, ClassID(Shader)) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return false;
    }
    return true;
}

void Graphics_CUSTOM_Internal_DrawMeshTR(const MonoInternal_DrawMeshTRArguments& arguments, BlockArg properties, MaterialArg material,
                                         MeshArg mesh, CameraArg camera)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_DrawMeshTR");
    Matrix4x4f matrix;
    matrix.SetTR(arguments.position, arguments.rotation);
    QueueMesh(matrix, arguments.layer, arguments.submeshIndex, arguments.castShadows != 0, arguments.receiveShadows != 0, properties,
              material, mesh, camera);
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(const MonoInternal_DrawMeshMatrixArguments& arguments, BlockArg properties,
                                             MaterialArg material, MeshArg mesh, CameraArg camera)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_DrawMeshMatrix");
    QueueMesh(arguments.matrix, arguments.layer, arguments.submeshIndex, arguments.castShadows != 0, arguments.receiveShadows != 0,
              properties, material, mesh, camera);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(MeshArg mesh, const Vector3f& position, const Quaternionf& rotation,
                                                         int materialIndex)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_DrawMeshNow1");
    if (!HasScriptingPass())
        return;
    Mesh& drawn = GetRefOrRaise(mesh);
    // A pass that yielded no channels has nothing to draw with.
    if (s_ScriptingCurrentChannels != nullptr)
        DrawUtil::DrawMesh(*s_ScriptingCurrentChannels, drawn, position, rotation, materialIndex);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(MeshArg mesh, const Matrix4x4f& matrix, int materialIndex)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_DrawMeshNow2");
    if (!HasScriptingPass())
        return;
    Mesh& drawn = GetRefOrRaise(mesh);
    if (s_ScriptingCurrentChannels != nullptr)
        DrawUtil::DrawMesh(*s_ScriptingCurrentChannels, drawn, matrix, materialIndex);
}

void Graphics_CUSTOM_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    TOVIX_BINDING_MAIN_THREAD("DrawProcedural");
    DrawUtil::DrawProcedural(GfxPrimitiveType(topology), vertexCount, instanceCount);
}

void Graphics_CUSTOM_DrawProceduralIndirect(int topology, ComputeBufferArg bufferWithArgs, int argsOffset)
{
    TOVIX_BINDING_MAIN_THREAD("DrawProceduralIndirect");
    DrawUtil::DrawProceduralIndirect(GfxPrimitiveType(topology), bufferWithArgs.GetPtr(), unsigned(argsOffset));
}

void Graphics_CUSTOM_DrawTexture(const MonoInternalDrawTextureArguments& arguments)
{
    TOVIX_BINDING_MAIN_THREAD("DrawTexture");
    Tovix::Texture* texture = ResolveOfClass<Tovix::Texture>(arguments.texture);
    // Null draws with the default GUI texture material.
    Tovix::Material* material = ResolveOfClass<Tovix::Material>(arguments.material);
    DrawGUITexture(arguments.screenRect, texture, arguments.sourceRect, arguments.leftBorder, arguments.rightBorder, arguments.topBorder,
                   arguments.bottomBorder, arguments.color, material);
}

void Graphics_CUSTOM_Blit(TextureArg source, RenderTextureArg dest)
{
    TOVIX_BINDING_MAIN_THREAD("Blit");
    ImageFilters::Blit(source.GetPtr(), dest.GetPtr());
}

void Graphics_CUSTOM_Internal_BlitMaterial(TextureArg source, RenderTextureArg dest, MaterialArg material, int pass, ScriptingBool setRT)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_BlitMaterial");
    Tovix::Material* mat = material.GetPtr();
    if (mat == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::Blit(source.GetPtr(), dest.GetPtr(), mat, pass, setRT != 0);
}

void Graphics_CUSTOM_Internal_BlitMultiTap(TextureArg source, RenderTextureArg dest, MaterialArg material, MonoArray* offsets)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_BlitMultiTap");
    Tovix::Material* mat = material.GetPtr();
    if (mat == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    // The blitter reads the first offset whatever the count.
    const uintptr_t count = scripting_array_length_safe(offsets);
    if (count == 0)
    {
        ErrorString("Graphics.BlitMultiTap: the offsets array is null or empty");
        return;
    }
    const Vector2f* first = static_cast<const Vector2f*>(scripting_array_element_ptr(offsets, 0, sizeof(Vector2f)));
    ImageFilters::BlitMultiTap(source.GetPtr(), dest.GetPtr(), mat, int(count), first);
}

void Graphics_CUSTOM_Internal_SetRT(RenderTextureArg rt, int mipLevel, int face)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetRT");
    // A face that names no side of a cube map is no face: the texture's whole surface.
    const CubemapFace side = face >= kCubeFacePX && face <= kCubeFaceNZ ? CubemapFace(face) : kCubeFaceUnknown;
    RenderTexture::SetActive(rt.GetPtr(), mipLevel, side, 0);
}

// False (logged) when colour and depth come from different kinds of target;
// else screen tells whether both are the screen's.
// A buffer taken before its texture was released or destroyed names a freed
// surface, or by now another texture's. Screen buffers (no texture ID) are
// the mix checks'.
bool IsCurrentSurfaceOfItsTexture(const ScriptingRenderBuffer& buffer)
{
    const RenderTexture* texture = RenderTextureOfBuffer(buffer);
    if (texture != nullptr ? texture->HasSurface(buffer.m_BufferPtr)
                           : buffer.m_RenderTextureInstanceID == 0 || buffer.m_BufferPtr == nullptr)
        return true;
    ErrorString("SetRenderTarget: the buffer is no longer a surface of its RenderTexture (it was released or recreated).");
    return false;
}

bool CheckTargetMix(RenderTexture* colorTexture, const ScriptingRenderBuffer& depth, bool& screen)
{
    const bool depthFromScreen = RenderTextureOfBuffer(depth) == nullptr;
    if (colorTexture != nullptr && depthFromScreen)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the screen.");
        return false;
    }
    if (colorTexture == nullptr && !depthFromScreen)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the screen.");
        return false;
    }
    screen = colorTexture == nullptr;
    return true;
}

void Graphics_CUSTOM_Internal_SetRTBuffer(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetRTBuffer");
    RenderTexture* colorTexture = RenderTextureOfBuffer(color);
    bool screen = false;
    if (!CheckTargetMix(colorTexture, depth, screen))
        return;
    if (screen)
    {
        RenderTexture::SetActive(nullptr, 0, kCubeFaceUnknown, 0);
        return;
    }
    if (!IsCurrentSurfaceOfItsTexture(color) || !IsCurrentSurfaceOfItsTexture(depth))
        return;
    RenderSurfaceHandle colorSurface = SurfaceOfBuffer(color);
    RenderTexture::SetActive(1, &colorSurface, SurfaceOfBuffer(depth), &colorTexture, 0, kCubeFaceUnknown, 0);
}

void Graphics_CUSTOM_Internal_SetRTBuffers(MonoArray* colors, const ScriptingRenderBuffer& depth)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetRTBuffers");
    const uintptr_t count = scripting_array_length_safe(colors);
    if (count < 1 || count > kMaxSupportedRenderTargets)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    auto element = [colors](int index) -> const ScriptingRenderBuffer& {
        return *static_cast<const ScriptingRenderBuffer*>(scripting_array_element_ptr(colors, index, sizeof(ScriptingRenderBuffer)));
    };
    bool screen = false;
    if (!CheckTargetMix(RenderTextureOfBuffer(element(0)), depth, screen))
        return;
    if (screen)
    {
        RenderTexture::SetActive(nullptr, 0, kCubeFaceUnknown, 0);
        return;
    }
    if (!IsCurrentSurfaceOfItsTexture(depth))
        return;
    for (int i = 0; i < int(count); ++i)
        if (!IsCurrentSurfaceOfItsTexture(element(i)))
            return;
    RenderSurfaceHandle surfaces[kMaxSupportedRenderTargets];
    RenderTexture* textures[kMaxSupportedRenderTargets];
    for (int i = 0; i < int(count); ++i)
    {
        textures[i] = RenderTextureOfBuffer(element(i));
        surfaces[i] = SurfaceOfBuffer(element(i));
    }
    RenderTexture::SetActive(int(count), surfaces, SurfaceOfBuffer(depth), textures, 0, kCubeFaceUnknown, 0);
}

void Graphics_CUSTOM_GetActiveColorBuffer(ScriptingRenderBuffer& result)
{
    TOVIX_BINDING_MAIN_THREAD("GetActiveColorBuffer");
    RenderTexture* active = RenderTexture::GetActive();
    result.m_RenderTextureInstanceID = active != nullptr ? active->GetInstanceID() : 0;
    result.m_BufferPtr = active != nullptr ? GetGfxDevice().GetActiveRenderColorSurface(0).object : nullptr;
}

void Graphics_CUSTOM_GetActiveDepthBuffer(ScriptingRenderBuffer& result)
{
    TOVIX_BINDING_MAIN_THREAD("GetActiveDepthBuffer");
    RenderTexture* active = RenderTexture::GetActive();
    result.m_RenderTextureInstanceID = active != nullptr ? active->GetInstanceID() : 0;
    result.m_BufferPtr = active != nullptr ? GetGfxDevice().GetActiveRenderDepthSurface().object : nullptr;
}

void Graphics_CUSTOM_ClearRandomWriteTargets()
{
    TOVIX_BINDING_MAIN_THREAD("ClearRandomWriteTargets");
    GetGfxDevice().ClearRandomWriteTargets();
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetRT(int index, RenderTextureArg uav)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetRandomWriteTargetRT");
    RenderTexture* rt = uav.GetPtr();
    GetGfxDevice().SetRandomWriteTargetTexture(index, rt != nullptr ? rt->GetTextureID() : TextureID());
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int index, ComputeBufferArg uav)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetRandomWriteTargetBuffer");
    GetGfxDevice().SetRandomWriteTargetBuffer(index, uav.GetRef().GetBufferHandle());
}

void Graphics_CUSTOM_SetupVertexLights(MonoArray* lights)
{
    TOVIX_BINDING_MAIN_THREAD("SetupVertexLights");
    const uintptr_t count = scripting_array_length_safe(lights);
    std::vector<Light*> resolved;
    resolved.reserve(count);
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(lights, int(i));
        resolved.push_back(scripting_detail::ResolveWrapper<Light>(element));
    }
    SetupVertexLights(resolved);
}

#define TOVIX_GRAPHICS_ICALLS(X)                                                                                       \
    X("TovixEngine.Graphics::Internal_DrawMeshTR", Graphics_CUSTOM_Internal_DrawMeshTR)                                \
    X("TovixEngine.Graphics::Internal_DrawMeshMatrix", Graphics_CUSTOM_Internal_DrawMeshMatrix)                        \
    X("TovixEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1", Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1) \
    X("TovixEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2", Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2) \
    X("TovixEngine.Graphics::DrawProcedural", Graphics_CUSTOM_DrawProcedural)                                          \
    X("TovixEngine.Graphics::DrawProceduralIndirect", Graphics_CUSTOM_DrawProceduralIndirect)                          \
    X("TovixEngine.Graphics::DrawTexture", Graphics_CUSTOM_DrawTexture)                                                \
    X("TovixEngine.Graphics::Blit", Graphics_CUSTOM_Blit)                                                              \
    X("TovixEngine.Graphics::Internal_BlitMaterial", Graphics_CUSTOM_Internal_BlitMaterial)                            \
    X("TovixEngine.Graphics::Internal_BlitMultiTap", Graphics_CUSTOM_Internal_BlitMultiTap)                            \
    X("TovixEngine.Graphics::Internal_SetRT", Graphics_CUSTOM_Internal_SetRT)                                          \
    X("TovixEngine.Graphics::Internal_SetRTBuffer", Graphics_CUSTOM_Internal_SetRTBuffer)                              \
    X("TovixEngine.Graphics::Internal_SetRTBuffers", Graphics_CUSTOM_Internal_SetRTBuffers)                            \
    X("TovixEngine.Graphics::GetActiveColorBuffer", Graphics_CUSTOM_GetActiveColorBuffer)                              \
    X("TovixEngine.Graphics::GetActiveDepthBuffer", Graphics_CUSTOM_GetActiveDepthBuffer)                              \
    X("TovixEngine.Graphics::ClearRandomWriteTargets", Graphics_CUSTOM_ClearRandomWriteTargets)                        \
    X("TovixEngine.Graphics::Internal_SetRandomWriteTargetRT", Graphics_CUSTOM_Internal_SetRandomWriteTargetRT)        \
    X("TovixEngine.Graphics::Internal_SetRandomWriteTargetBuffer", Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer) \
    X("TovixEngine.Graphics::SetupVertexLights", Graphics_CUSTOM_SetupVertexLights)

TOVIX_ICALL_TABLES(GraphicsDrawingBindings, TOVIX_GRAPHICS_ICALLS)
} // namespace

void RegisterGraphicsCalls()
{
    RegisterGraphicsDrawingBindingsTable();
}
