// The client's state mirror and render state: matrices, viewport, scissor,
// lights, fog, interned state objects, textures, combiners and programs.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/ShaderStateValues.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/ShaderGraphicsHelper.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "External/tessaline/Runtime/TextureStageSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Math/Vector4.h"

using Tessaline::FastPropertyName;

namespace
{
// Valid light indices are 0 to 7. SetLight and DisableLights test against this before they touch
// the mirrored light parameters.
enum
{
    kMaxLights = 8
};

GfxCmdMatrix ToMatrixItem(const float* m)
{
    GfxCmdMatrix item;
    // The item's own size decides how much is read, so the source must hold a whole matrix.
    std::memcpy(item.m, m, sizeof(item.m));
    return item;
}

GfxCmdVector ToVectorItem(const float* v)
{
    GfxCmdVector item;
    std::memcpy(item.v, v, sizeof(item.v));
    return item;
}

// Wraps an index that is already resolved; no string is looked up.
FastPropertyName NameOf(int index)
{
    FastPropertyName name;
    name.index = index;
    return name;
}

// One float slot of a recorded command: the value of now, and a patch when
// it comes from a property that may change before the list is called.
void RecordFloat(DisplayListContext& context, const Tessaline::FloatVal& value, float& destination, const Tessaline::PropertySheet* props)
{
    // The slot and the start of the buffer are handed over together and must belong to the same
    // buffer. Nothing may therefore be written to the queue between reserving a slot and this
    // call, as a buffer that grows may move.
    context.patchInfo.AddPatchableFloat(value.value, NameOf(value.nameId), destination, context.commandQueue.GetBuffer(), props);
}

// A vector can come from one property as a whole or from a property for each component, so the
// vector's name, the four component names and the four constants are all passed on.
void RecordVector(DisplayListContext& context, const Tessaline::VectorVal& value, float* destination, const Tessaline::PropertySheet* props)
{
    float constants[4];
    FastPropertyName names[4];
    for (int i = 0; i < 4; ++i)
    {
        constants[i] = value.val[i].value;
        names[i] = NameOf(value.val[i].nameId);
    }
    // The destination is treated as one Vector4f, so it must be the first of four consecutive
    // floats in the reserved item.
    context.patchInfo.AddPatchableVector(NameOf(value.vectorNameId), constants, names, *reinterpret_cast<Vector4f*>(destination),
                                         context.commandQueue.GetBuffer(), props);
}
}

// View, device projection and their product live among the built-in shader parameters; world, raw
// projection and world-view are members. All six are reset together, so the products agree with
// their factors.
void GfxDeviceClient::ResetMatrices()
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();
}

void GfxDeviceClient::InvalidateState()
{
    ResetMatrices();
    // The bits are 1 for world, 2 for view and 4 for projection, so 7 marks all three as changed.
    m_MatrixDirtyFlags = 7;
    // A negative mode means that the fog state is not known. SetShadersMainThread takes it as 0
    // when it picks the parameters.
    m_CurrentFogMode = -1;
    if (!m_Serialize)
    {
        m_RealDevice->InvalidateState();
        return;
    }
    WriteCommand(kGfxCmd_InvalidateState);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (!m_Serialize)
        return m_RealDevice->SetUserBackfaceMode(enable);
    WriteCommand(kGfxCmd_SetUserBackfaceMode);
    Write(GfxCmdInt{enable});
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    // The mirror is updated before the path is chosen, so this object holds the new value even
    // while the command is still queued.
    m_Wireframe = wire;
    if (!m_Serialize)
        return m_RealDevice->SetWireframe(wire);
    WriteCommand(kGfxCmd_SetWireframe);
    Write(GfxCmdInt{wire});
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // Repeated values are dropped before either path, so the mirrored flag has to stay in step
    // with the device. SetProjectionMatrix reads this flag when it builds the device projection.
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (!m_Serialize)
        return m_RealDevice->SetInvertProjectionMatrix(enable);
    WriteCommand(kGfxCmd_SetInvertProjectionMatrix);
    Write(GfxCmdInt{enable});
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
        return m_RealDevice->SetSRGBWrite(enable);
    WriteCommand(kGfxCmd_SetSRGBWrite);
    Write(GfxCmdInt{enable});
}

void GfxDeviceClient::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_WorldMatrix.m_Data, matrix, sizeof(m_WorldMatrix.m_Data));
    // Only the change is noted here. GetMatrix forms the world-view product when someone asks for
    // it, so setting many world matrices in a row costs no multiplication on this side.
    m_MatrixDirtyFlags |= 1;
    if (!m_Serialize)
        return m_RealDevice->SetWorldMatrix(matrix);
    WriteCommand(kGfxCmd_SetWorldMatrix);
    Write(ToMatrixItem(matrix));
}

void GfxDeviceClient::SetViewMatrix(const float matrix[16])
{
    // Bits 1 and 2 together, because this call changes the view and also resets the world matrix
    // further down.
    m_MatrixDirtyFlags |= 3;
    Matrix4x4f& view = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView);
    std::memcpy(view.m_Data, matrix, sizeof(view.m_Data));
    // The product uses the projection held at this moment. SetProjectionMatrix does not refresh
    // it, so code that reads the combined matrix should set the projection first and the view
    // second.
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &view, &m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj));
    // Setting a view drops the world matrix, so a caller that needs one must set it again
    // afterwards.
    m_WorldMatrix.SetIdentity();
    if (!m_Serialize)
        return m_RealDevice->SetViewMatrix(matrix);
    WriteCommand(kGfxCmd_SetViewMatrix);
    Write(ToMatrixItem(matrix));
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirtyFlags |= 4;
    // Two versions are kept: the matrix as given in m_ProjectionMatrix, and the one adjusted for
    // the device's conventions and the invert flag among the shader parameters.
    // GetDeviceProjectionMatrix returns the second.
    m_ProjectionMatrix = matrix;
    Matrix4x4f& device = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
    device = matrix;
    CalculateDeviceProjectionMatrix(device, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    if (!m_Serialize)
        return m_RealDevice->SetProjectionMatrix(matrix);
    WriteCommand(kGfxCmd_SetProjectionMatrix);
    // The matrix goes out as the caller gave it, on both paths. Sending the adjusted copy would
    // hand the receiver a matrix that has already been converted.
    Write(ToMatrixItem(matrix.m_Data));
}

void GfxDeviceClient::GetMatrix(float outMatrix[16]) const
{
    // Const for the caller, yet it updates the cached product and the flags. With flags 7, the
    // test finds 3, view times world is computed and 4 remains, so a changed projection stays
    // marked. A second call without a new matrix only copies.
    if (m_MatrixDirtyFlags & 3)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatView), &m_WorldMatrix, &m_WorldViewMatrix);
        m_MatrixDirtyFlags &= ~3;
    }
    std::memcpy(outMatrix, m_WorldViewMatrix.m_Data, sizeof(m_WorldViewMatrix.m_Data));
}

const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    if (!m_Serialize)
        return m_RealDevice->SetInverseScale(invScale);
    // The base class has stored the scale by now, so both sides keep it.
    WriteCommand(kGfxCmd_SetInverseScale);
    Write(GfxCmdFloat{invScale});
}

void GfxDeviceClient::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (!m_Serialize)
        return m_RealDevice->SetNormalizationBackface(mode, backface);
    WriteCommand(kGfxCmd_SetNormalizationBackface);
    GfxCmdNormalizationBackface item = {};
    item.mode = mode;
    item.backface = backface;
    Write(item);
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if (!m_Serialize)
        return m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
    WriteCommand(kGfxCmd_SetFFLighting);
    GfxCmdFFLighting item = {};
    item.on = on;
    item.separateSpecular = separateSpecular;
    item.colorMaterial = colorMaterial;
    Write(item);
}

void GfxDeviceClient::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
    WriteCommand(kGfxCmd_SetMaterial);
    GfxCmdMaterial item;
    // All four colours are read in full, so each pointer must refer to four floats; null is not
    // accepted on this path.
    std::memcpy(item.ambient, ambient, sizeof(item.ambient));
    std::memcpy(item.diffuse, diffuse, sizeof(item.diffuse));
    std::memcpy(item.specular, specular, sizeof(item.specular));
    std::memcpy(item.emissive, emissive, sizeof(item.emissive));
    item.shininess = shininess;
    Write(item);
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (!m_Serialize)
        return m_RealDevice->SetColor(color);
    WriteCommand(kGfxCmd_SetColor);
    Write(ToVectorItem(color));
}

// The Record methods write commands without asking m_Serialize, so they are for use while commands
// go to the stream. They produce the same layout as their plain counterparts, here SetBlendState,
// so one reader serves both.
void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const Tessaline::FloatVal& alphaRef, const Tessaline::PropertySheet* props)
{
    WriteCommand(kGfxCmd_SetBlendState);
    Write(GfxCmdRef{state});
    // The slot is reserved in the stream and filled in place instead of being built on the stack,
    // because a patch needs the value's final position. m_CommandQueue and the list's own
    // commandQueue must be the same queue here, as the position is taken relative to the latter's
    // buffer.
    GfxCmdFloat* slot = static_cast<GfxCmdFloat*>(m_CommandQueue->GetWriteDataPointer(sizeof(GfxCmdFloat), GfxItemAlignment<GfxCmdFloat>()));
    RecordFloat(*m_CurrentDisplayList, alphaRef, slot->value, props);
}

void GfxDeviceClient::RecordSetMaterial(const Tessaline::VectorVal& ambient, const Tessaline::VectorVal& diffuse, const Tessaline::VectorVal& specular,
                                        const Tessaline::VectorVal& emissive, const Tessaline::FloatVal& shininess, const Tessaline::PropertySheet* props)
{
    WriteCommand(kGfxCmd_SetMaterial);
    // The whole item is reserved once, and the five patches below point into it. No other write to
    // the queue may come in between, or item could point into an old buffer.
    GfxCmdMaterial* item = static_cast<GfxCmdMaterial*>(m_CommandQueue->GetWriteDataPointer(sizeof(GfxCmdMaterial), GfxItemAlignment<GfxCmdMaterial>()));
    DisplayListContext& context = *m_CurrentDisplayList;
    RecordVector(context, ambient, item->ambient, props);
    RecordVector(context, diffuse, item->diffuse, props);
    RecordVector(context, specular, item->specular, props);
    RecordVector(context, emissive, item->emissive, props);
    RecordFloat(context, shininess, item->shininess, props);
}

void GfxDeviceClient::RecordSetColor(const Tessaline::VectorVal& color, const Tessaline::PropertySheet* props)
{
    WriteCommand(kGfxCmd_SetColor);
    GfxCmdVector* item = static_cast<GfxCmdVector*>(m_CommandQueue->GetWriteDataPointer(sizeof(GfxCmdVector), GfxItemAlignment<GfxCmdVector>()));
    // Fills the slot with today's colour and notes its names, so a later call of the list can
    // bring in a new one.
    RecordVector(*m_CurrentDisplayList, color, item->v, props);
}

void GfxDeviceClient::RecordEnableFog(Tessaline::FogMode fogMode, const Tessaline::FloatVal& fogStart, const Tessaline::FloatVal& fogEnd,
                                      const Tessaline::FloatVal& fogDensity, const Tessaline::VectorVal& fogColor, const Tessaline::PropertySheet* props)
{
    WriteCommand(kGfxCmd_EnableFog);
    DisplayListContext& context = *m_CurrentDisplayList;
    GfxFogParams* fog = static_cast<GfxFogParams*>(m_CommandQueue->GetWriteDataPointer(sizeof(GfxFogParams), GfxItemAlignment<GfxFogParams>()));
    // Kept as an offset from the start of the buffer, not as a pointer, so it stays right when the
    // buffer moves. A block that starts 48 bytes in is stored as 48.
    context.fogParamsOffset = int32_t(reinterpret_cast<char*>(fog) - m_CommandQueue->GetBuffer());
    // The mode is written as it is, as a fixed part of the list; the colour and the three numbers
    // can be patched.
    fog->mode = fogMode;
    RecordVector(context, fogColor, fog->color, props);
    RecordFloat(context, fogStart, fog->start, props);
    RecordFloat(context, fogEnd, fog->end, props);
    RecordFloat(context, fogDensity, fog->density, props);
    // Set during recording too, so that shaders set later in the same list choose their parameters
    // for this fog mode.
    m_CurrentFogMode = fogMode;
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (!m_Serialize)
        return m_RealDevice->SetViewport(x, y, width, height);
    WriteCommand(kGfxCmd_SetViewport);
    Write(GfxCmdRect{x, y, width, height});
}

void GfxDeviceClient::GetViewport(int* values) const
{
    // Answered from the mirror, so the caller sees its latest SetViewport without waiting for the
    // render thread.
    for (int i = 0; i < 4; ++i)
        values[i] = m_Viewport[i];
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    m_ScissorEnabled = 1;
    if (!m_Serialize)
        return m_RealDevice->SetScissorRect(x, y, width, height);
    WriteCommand(kGfxCmd_SetScissorRect);
    Write(GfxCmdRect{x, y, width, height});
}

void GfxDeviceClient::DisableScissor()
{
    // Only the flag is cleared. GetScissorRect goes on returning the last rectangle, so a caller
    // must not take its values as proof that scissoring is on.
    m_ScissorEnabled = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableScissor();
    WriteCommand(kGfxCmd_DisableScissor);
}

void GfxDeviceClient::GetScissorRect(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_ScissorRect[i];
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    if (!m_Serialize)
        return m_RealDevice->SetConstantBufferInfo(id, size);
    WriteCommand(kGfxCmd_SetConstantBufferInfo);
    Write(GfxCmdInt{id});
    Write(GfxCmdInt{size});
}

void GfxDeviceClient::DisableLights(int startLight)
{
    // Outside 0..7 nothing is cleared (a negative index would reach before the table).
    if (startLight >= 0 && startLight < kMaxLights)
        for (int i = startLight; i < kMaxLights; ++i)
            m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Diffuse + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    if (!m_Serialize)
        return m_RealDevice->DisableLights(startLight);
    WriteCommand(kGfxCmd_DisableLights);
    Write(GfxCmdInt{startLight});
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    // A light outside 0 to 7 is dropped completely: neither the mirror nor the device hears of it,
    // whereas DisableLights forwards any index.
    if (light < 0 || light >= kMaxLights)
        return;
    // The shader parameters are derived here on the calling thread, while the command carries the
    // light as it was given.
    SetupVertexLightParams(light, data);
    if (!m_Serialize)
        return m_RealDevice->SetLight(light, data);
    WriteCommand(kGfxCmd_SetLight);
    Write(GfxCmdInt{light});
    Write(data);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
    if (!m_Serialize)
        return m_RealDevice->SetAmbient(ambient);
    WriteCommand(kGfxCmd_SetAmbient);
    Write(ToVectorItem(ambient));
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_CurrentFogMode = fog.mode;
    if (!m_Serialize)
        return m_RealDevice->EnableFog(fog);
    WriteCommand(kGfxCmd_EnableFog);
    // The offset is taken after the command code and before the parameters, at the aligned
    // position where Write will put them. Moving this line up or down would make it point at
    // something else.
    if (m_RecordDepth > 0)
        m_CurrentDisplayList->fogParamsOffset = int32_t(AlignStreamPosition(m_CommandQueue->GetCurrentSize(), GfxItemAlignment<GfxFogParams>()));
    Write(fog);
}

void GfxDeviceClient::DisableFog()
{
    // Mode 0 stands for no fog, in contrast to the -1 of InvalidateState.
    m_CurrentFogMode = 0;
    if (m_RecordDepth > 0)
        m_CurrentDisplayList->fogParamsOffset = -2;
    if (!m_Serialize)
        return m_RealDevice->DisableFog();
    WriteCommand(kGfxCmd_DisableFog);
}

void GfxDeviceClient::SetStereoTarget(StereoscopicEye eye)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoTarget(eye);
    WriteCommand(kGfxCmd_SetStereoTarget);
    Write(GfxCmdInt{eye});
}

// Interning: one record per distinct description; the real object is made
// once, by the command that carries the record.
#define GFX_CLIENT_CREATE_STATE(Name, Desc, Record, Map, Code)                 \
    Device##Name* GfxDeviceClient::Create##Name(const Desc& state)             \
    {                                                                          \
        auto found = Map.find(state);                                          \
        if (found != Map.end())                                                \
            return &found->second;                                             \
        Record& record = Map.emplace(state, Record()).first->second;           \
        record.sourceState = state;                                            \
        if (m_Serialize)                                                       \
        {                                                                      \
            WriteCommand(Code);                                                \
            Write(GfxCmdRef{&record});                                         \
            SubmitCommands();                                                  \
        }                                                                      \
        else                                                                   \
            record.internalState = m_RealDevice->Create##Name(state);          \
        return &record;                                                        \
    }

// Callers and queued commands hold the address of a map element, so the maps must keep their
// elements in place as they grow, and an entry must not be erased while a command or caller can
// still refer to it. A repeated description returns before anything is written, which makes equal
// states share one pointer.
GFX_CLIENT_CREATE_STATE(BlendState, GfxBlendState, ClientDeviceBlendState, m_BlendStateMap, kGfxCmd_CreateBlendState)
GFX_CLIENT_CREATE_STATE(DepthState, GfxDepthState, ClientDeviceDepthState, m_DepthStateMap, kGfxCmd_CreateDepthState)
GFX_CLIENT_CREATE_STATE(StencilState, GfxStencilState, ClientDeviceStencilState, m_StencilStateMap, kGfxCmd_CreateStencilState)
GFX_CLIENT_CREATE_STATE(RasterState, GfxRasterState, ClientDeviceRasterState, m_RasterStateMap, kGfxCmd_CreateRasterState)
#undef GFX_CLIENT_CREATE_STATE

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Callers hold client records, so the real device's object is taken out of the record here.
    // Null passes through as null.
    if (!m_Serialize)
        return m_RealDevice->SetBlendState(state ? static_cast<const ClientDeviceBlendState*>(state)->internalState : nullptr, alphaRef);
    WriteCommand(kGfxCmd_SetBlendState);
    // The record itself is sent, not its internalState: the command that creates the real object
    // may still be waiting in the stream, so that field cannot be relied on in this thread yet.
    Write(GfxCmdRef{state});
    Write(GfxCmdFloat{alphaRef});
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_Serialize)
        return m_RealDevice->SetDepthState(state ? static_cast<const ClientDeviceDepthState*>(state)->internalState : nullptr);
    WriteCommand(kGfxCmd_SetDepthState);
    Write(GfxCmdRef{state});
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!m_Serialize)
        return m_RealDevice->SetStencilState(state ? static_cast<const ClientDeviceStencilState*>(state)->internalState : nullptr, stencilRef);
    WriteCommand(kGfxCmd_SetStencilState);
    Write(GfxCmdRef{state});
    // The reference value is kept out of the interned state, so states that differ in nothing else
    // share one record.
    Write(GfxCmdInt{stencilRef});
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_Serialize)
        return m_RealDevice->SetRasterState(state ? static_cast<const ClientDeviceRasterState*>(state)->internalState : nullptr);
    WriteCommand(kGfxCmd_SetRasterState);
    Write(GfxCmdRef{state});
}

void GfxDeviceClient::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias)
{
    if (!m_Serialize)
        return m_RealDevice->SetTexture(shaderType, unit, samplerUnit, texture, dim, bias);
    WriteCommand(kGfxCmd_SetTexture);
    Write(GfxCmdSetTexture{shaderType, unit, samplerUnit, texture, dim, bias});
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                                       int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    WriteCommand(kGfxCmd_SetTextureParams);
    // Zeroed first, so padding and fields not set below hold known values in the stream.
    GfxCmdSetTextureParams item = {};
    item.texture = texture;
    item.dimension = texDim;
    item.filter = filter;
    item.wrap = wrap;
    item.anisoLevel = anisoLevel;
    item.hasMipMap = hasMipMap;
    item.colorSpace = colorSpace;
    Write(item);
    // Sent at once, unlike SetTexture, which leaves its command in the stream for a later submit.
    SubmitCommands();
}

void GfxDeviceClient::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureTransform(unit, dim, texGen, identity, matrix);
    WriteCommand(kGfxCmd_SetTextureTransform);
    GfxCmdSetTextureTransform item = {};
    item.unit = unit;
    item.dimension = dim;
    item.texGen = texGen;
    item.identity = identity;
    // The matrix is copied whatever identity says, so on this path the pointer must be valid even
    // for an identity transform.
    std::memcpy(item.matrix, matrix, sizeof(item.matrix));
    Write(item);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureName(texture, name);
    // The terminator is counted and sent: "sky" gives a length of 4. The reader can then use the
    // bytes as a C string. The name must not be null.
    const size_t length = std::strlen(name) + 1;
    WriteCommand(kGfxCmd_SetTextureName);
    Write(GfxCmdSetTextureName{texture, int32_t(length)});
    void* dest = m_CommandQueue->GetWriteDataPointer(length, 1);
    if (dest != nullptr)
        std::memcpy(dest, name, length);
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterialProperties(block);
    typedef MaterialPropertyBlock::Property Property;
    const MaterialPropertyBlock::Range<Property> properties = block.GetProperties();
    WriteCommand(kGfxCmd_SetMaterialProperties);
    // The header holds element counts, not bytes. A block with 2 properties and 20 floats writes 2
    // and 20, followed by two Property structs and then 80 bytes of values.
    Write(GfxCmdMaterialPropertiesHeader{int32_t(properties.size()), int32_t(block.GetBufferSize())});
    const size_t propertyBytes = properties.size() * sizeof(Property);
    const size_t floatBytes = block.GetBufferSize() * sizeof(float);
    // Both arrays are reserved with alignment 1, so they follow the header without gaps, and the
    // reader must take them the same way. A reservation is made even for zero bytes; the copy is
    // then skipped.
    if (void* dest = m_CommandQueue->GetWriteDataPointer(propertyBytes, 1); dest != nullptr && propertyBytes > 0)
        std::memcpy(dest, properties.begin(), propertyBytes);
    if (void* dest = m_CommandQueue->GetWriteDataPointer(floatBytes, 1); dest != nullptr && floatBytes > 0)
        std::memcpy(dest, block.GetBufferBegin(), floatBytes);
}

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Tessaline::TextureBinding* texEnvs, const Tessaline::PropertySheet* props,
                                                               bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    // Limited by the hardware and by the client's own maximum. An invalid handle is the answer to
    // every refusal in this method, so the caller must test for it. Zero stages are allowed and
    // give a record without bindings.
    if (count > gGraphicsCaps.maxTexUnits || count > kMaxSupportedTextureUnitsClient || count < 0)
        return TextureCombinersHandle();
    for (int i = 0; i < count; ++i)
        if (!m_RealDevice->IsCombineModeSupported(texEnvs[i].colorCombiner))
            return TextureCombinersHandle();
    // The render thread cannot answer a refusal back: decide here what the device would.
    if (m_Serialize && props != nullptr && !Tessaline::AreStageTexturesSupported(count, texEnvs, props))
        return TextureCombinersHandle();
    ClientDeviceTextureCombiners* record = TOVIX_NEW(ClientDeviceTextureCombiners, kMemGfxThread);
    record->count = count;
    record->bindings = count > 0 ? TOVIX_NEW(Tessaline::TextureBinding, kMemGfxThread)[count] : nullptr;
    // The record keeps its own copy of the bindings. SetTextureCombiners reads them on each later
    // call, when the caller's array may be gone.
    for (int i = 0; i < count; ++i)
        record->bindings[i] = texEnvs[i];
    if (m_Serialize)
    {
        // A display list must not create objects.
        m_CurrentDisplayList->recordFailed = true;
        WriteCommand(kGfxCmd_CreateTextureCombiners);
        Write(GfxCmdRef{record});
        GfxCmdCombinerFlags flags = {};
        flags.count = count;
        flags.hasVertexColorOrLighting = hasVertexColorOrLighting;
        flags.usesAddSpecular = usesAddSpecular;
        Write(flags);
    }
    else
    {
        record->internalHandle = m_RealDevice->CreateTextureCombiners(count, record->bindings, props, hasVertexColorOrLighting, usesAddSpecular);
        // A refusal of the device is the caller's to see, not a handle to nothing.
        if (!record->internalHandle.IsValid())
        {
            FreeClientTextureCombiners(record);
            return TextureCombinersHandle();
        }
    }
    return TextureCombinersHandle(record);
}

void FreeClientTextureCombiners(ClientDeviceTextureCombiners* record)
{
    // Frees only the client's memory. The real device's combiners must have been deleted before,
    // as their handle is lost with the record.
    delete[] record->bindings;
    TOVIX_DELETE(record, kMemGfxThread);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    if (!textureCombiners.IsValid())
        return;
    ClientDeviceTextureCombiners* record = static_cast<ClientDeviceTextureCombiners*>(textureCombiners.object);
    if (m_Serialize)
    {
        // The record is not freed here, since commands queued earlier may still refer to it;
        // ownership goes along with this command.
        WriteCommand(kGfxCmd_DeleteTextureCombiners);
        Write(GfxCmdRef{record});
    }
    else
    {
        m_RealDevice->DeleteTextureCombiners(record->internalHandle);
        FreeClientTextureCombiners(record);
    }
    // The caller's handle is cleared on both paths. Other copies of it are not, and must not be
    // used any more.
    textureCombiners.Reset();
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tessaline::PropertySheet* props)
{
    if (!textureCombiners.IsValid())
        return;
    ClientDeviceTextureCombiners* record = static_cast<ClientDeviceTextureCombiners*>(textureCombiners.object);
    if (!m_Serialize)
        return m_RealDevice->SetTextureCombiners(record->internalHandle, props);
    // The stream holds the record, then one TexEnvData for each stage, then one colour for each
    // stage. For two stages that is a reference, two environments and two colours, so the two
    // loops below cannot be merged without changing the reader.
    WriteCommand(kGfxCmd_SetTextureCombiners);
    Write(GfxCmdRef{record});
    const int count = record->count;
    DisplayListContext& context = *m_CurrentDisplayList;
    for (int i = 0; i < count; ++i)
    {
        const Tessaline::TextureBinding& binding = record->bindings[i];
        TexEnvData* data = static_cast<TexEnvData*>(m_CommandQueue->GetWriteDataPointer(sizeof(TexEnvData), GfxItemAlignment<TexEnvData>()));
        // Reserved stream memory has no known content, so it is cleared before the stage data is
        // filled in.
        std::memset(static_cast<void*>(data), 0, sizeof(TexEnvData));
        TextureDimension dim;
        TexGenMode texGen;
        Tessaline::shaderprops::GetTexEnvInfo(props, NameOf(binding.textureName), dim, texGen);
        // While a list is recorded, the texture may change before the list is called, so the stage
        // is registered for patching, and a stage that cannot be patched makes the whole list
        // unusable. Otherwise the texture environment is resolved now and its data written
        // directly.
        if (m_RecordDepth > 0)
        {
            if (!context.patchInfo.AddPatchableTexEnv(NameOf(binding.textureName), NameOf(binding.matrixName), dim, data, m_CommandQueue->GetBuffer(), props))
                context.recordFailed = true;
        }
        else
        {
            Tessaline::shaderprops::PropertyLocation location;
            Tessaline::TexEnv* texEnv = Tessaline::shaderprops::GetTexEnv(props, NameOf(binding.textureName), kTexDimAny, location);
            texEnv->PrepareData(binding.textureName, NameOf(binding.matrixName), props, data);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        // Colours are resolved to plain values at this point, also while recording; no patch is
        // registered for them.
        const Vector4f color = record->bindings[i].constantColor.Get(props);
        Write(ToVectorItem(color.GetPtr()));
    }
    SubmitCommands();
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    // Reads the flags that SetShadersMainThread or UpdateShadersActive left in the current
    // context. The type must be below kShaderTypeCount.
    return m_CurrentDisplayList->shadersActive[type];
}

void GfxDeviceClient::SetShadersMainThread(Tessaline::SubProgram* programs[kShaderTypeCount], const Tessaline::PropertySheet* props)
{
    // The fog mode selects the parameter set of each program, so fog has to be set before the
    // shaders.
    const Tessaline::FogMode fog = Tessaline::FogMode(m_CurrentFogMode < 0 ? 0 : m_CurrentFogMode);
    DisplayListContext& context = *m_CurrentDisplayList;
    GfxCmdSetShaders item = {};
    GpuProgramParameters* params[kShaderTypeCount] = {};
    // Cleared in a loop of its own, before the next one sets flags: a program may activate a stage
    // other than its own slot, and clearing on the way would undo that.
    for (int i = 0; i < kShaderTypeCount; ++i)
        context.shadersActive[i] = false;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        Tessaline::SubProgram* sub = programs[i];
        if (sub == nullptr)
            continue;
        GpuProgramParameters& subParams = sub->GetParams(fog);
        // Parameters are made on first use for this fog mode. They have to be ready before
        // GetValuesSize is read, since that size decides how much of the stream is reserved.
        if (subParams.GetStatus() != GpuProgramParameters::kReady)
        {
            CreateShaderParameters(sub, fog);
            subParams.MakeReady();
        }
        item.programs[i] = sub->GetGpuProgram();
        item.params[i] = params[i] = &subParams;
        item.sizes[i] = subParams.GetValuesSize();
        // The active stages follow from the program's kind and not from its slot. One program of
        // the combined kind turns on vertex and fragment together; a slot without a program object
        // turns on nothing.
        const int implType = item.programs[i] ? item.programs[i]->GetImplType() : kShaderImplUndefined;
        if (implType == kShaderImplBoth)
            context.shadersActive[kShaderVertex] = context.shadersActive[kShaderFragment] = true;
        else if (implType >= 0 && implType < kShaderTypeCount)
            context.shadersActive[implType] = true;
    }
    context.hasSetShaders = true;
    // The direct path leaves here with the flags and the context already updated, so
    // IsShaderActive answers alike on both paths.
    if (!m_Serialize)
        return GraphicsHelper::SetShaders(*m_RealDevice, programs, props);
    WriteCommand(kGfxCmd_SetShaders);
    Write(item);
    const bool recording = m_RecordDepth > 0;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        // Stages without values have no block. Sizes of 64, 0 and 32 in the first three slots give
        // 64 bytes followed directly by 32, and the reader finds them through the sizes in the
        // item.
        if (item.sizes[i] <= 0)
            continue;
        uint8_t* dest = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer(size_t(item.sizes[i]), 1));
        if (dest == nullptr)
            continue;
        // While recording, values taken from properties are also noted in the patch list relative
        // to the buffer, and recordFailed is passed along to report a value that cannot be
        // patched. Outside a recording the values are simply final.
        if (recording)
            params[i]->PrepareValues(props, dest, reinterpret_cast<const uint8_t*>(m_CommandQueue->GetBuffer()), &context.patchInfo, &context.recordFailed);
        else
            params[i]->PrepareValues(props, dest);
    }
}

void GfxDeviceClient::DestroySubProgram(Tessaline::SubProgram* subprogram)
{
    // The sub-program's destructor reaches the main thread's device, so it
    // runs here, with the device taken for the call.
    OwnedCall owned(*this);
    m_RealDevice->DestroySubProgram(subprogram);
}

void GfxDeviceClient::UpdateFogDisabled()
{
    // Changes the mirror alone: no command is written and the device is not called. It is for fog
    // that was changed by other means, so that the next shaders still pick the matching
    // parameters.
    m_CurrentFogMode = 0;
}

void GfxDeviceClient::UpdateFogEnabled(const GfxFogParams& fog)
{
    m_CurrentFogMode = fog.mode;
}

void GfxDeviceClient::UpdateShadersActive(const bool shadersActive[kShaderTypeCount])
{
    // Overwrites all flags of the current context without a command, so the array must hold
    // kShaderTypeCount entries.
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_CurrentDisplayList->shadersActive[i] = shadersActive[i];
}
