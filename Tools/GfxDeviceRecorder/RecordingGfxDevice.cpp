/*
 * Turns device calls into lines of text and answers queries from a small copy of the state. Text
 * reaches m_Calls by two paths: Record formats a line into a fixed buffer, and RecordFloats joins
 * a name and a run of numbers for calls that carry values while m_RecordValues is on. The two
 * buffer classes hold a reference to the device and write through the same Record, so buffer draws
 * and device calls share one list in the order they were made. Surfaces, texture combiners and
 * VBOs are small heap objects that live until the matching destroy or delete call.
 */
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"
#include "Runtime/Shaders/VBO.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Stands in for a back end's surface object; handles point at it.
RenderSurfaceBase* NewSurface(TextureID texture, int width, int height, int samples, bool color)
{
    // The handle is the only thing that refers to this object, as the device keeps no list of
    // surfaces. DestroyRenderSurface deletes it.
    RenderSurfaceBase* surface = new RenderSurfaceBase;
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->colorSurface = color;
    return surface;
}

// Keeps the sizes of the last uploads but none of their contents. The sizes feed
// GetRuntimeMemorySize; the draw functions write down the ranges they are given without comparing
// them with those sizes.
class RecordingVBO : public VBO
{
public:
    explicit RecordingVBO(RecordingGfxDevice& device) : m_Device(device), m_VertexBytes(0), m_IndexCount(0) {}

    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        m_VertexBytes = int(buffer.bufferSize);
        m_Device.Record("VBO.UpdateVertexData %d", m_VertexBytes);
    }
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        // The count is kept for the memory size and the topology mask is written in hex: 6 indices
        // with mask 1 give "VBO.UpdateIndexData 6 1".
        m_IndexCount = int(buffer.count);
        m_Device.Record("VBO.UpdateIndexData %u %x", buffer.count, buffer.topologyMask);
    }
    void DrawVBO(const ChannelAssigns&, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override
    {
        m_Device.Record("VBO.DrawVBO %u %u %d %u %u", firstIndexByte, indexCount, int(topology), firstVertex, vertexCount);
        m_Device.GetFrameStats().AddDrawCall(topology, int(indexCount), int(vertexCount));
    }
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t indexCount, GfxPrimitiveType topology, uint32_t begin,
                           uint32_t end, uint32_t drawVertexCount) override
    {
        // The index pointer is not read, so two draws that differ only in their index values leave
        // the same line.
        m_Device.Record("VBO.DrawCustomIndexed %u %d %u %u %u", indexCount, int(topology), begin, end, drawVertexCount);
        m_Device.GetFrameStats().AddDrawCall(topology, int(indexCount), int(drawVertexCount));
    }
    // False tells the caller that no memory was mapped, so vertex data can reach this buffer only
    // through UpdateVertexData.
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    // Counts two bytes per index: 400 vertex bytes and 6 indices give 400 + 6 * 2 = 412.
    int GetRuntimeMemorySize() const override { return m_VertexBytes + m_IndexCount * 2; }

private:
    RecordingGfxDevice& m_Device;
    int m_VertexBytes;
    int m_IndexCount;
};

// Lends out real memory, because callers write their vertices through the pointers they get. The
// order is GetChunk, ReleaseChunk with the counts really used, then DrawChunk, which reads those
// counts and the render mode back from the inherited m_Last... fields.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(RecordingGfxDevice& device) : m_Device(device) {}

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVB, void** outIB) override
    {
        m_LastChunkShaderChannelMask = channelMask;
        m_LastChunkStride = GetVertexSize(channelMask);
        m_LastRenderMode = mode;
        // Sized for the most the caller may write: 4 vertices of 24 bytes need 96. The next
        // GetChunk may resize the vectors and move their memory, so pointers from an earlier chunk
        // must not be used after it.
        m_Vertices.resize(size_t(maxVertices) * m_LastChunkStride);
        m_Indices.resize(maxIndices);
        *outVB = m_Vertices.data();
        // A caller without indices may pass no outIB at all. If it does pass one and asks for zero
        // indices, it gets a null pointer instead of the address of an empty vector.
        if (outIB)
            *outIB = maxIndices ? m_Indices.data() : nullptr;
        m_IsChunkLocked = true;
        return true;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        // The counts here may be smaller than the maxima given to GetChunk; these are the ones
        // that DrawChunk records and adds to the statistics.
        m_LastChunkVertices = actualVertices;
        m_LastChunkIndices = actualIndices;
        m_IsChunkLocked = false;
    }
    void DrawChunk(const ChannelAssigns&) override
    {
        // Indexed by the RenderMode value, so the entries must stay in the order of that enum, and
        // a new mode needs an entry here before it can be drawn.
        static const GfxPrimitiveType kTopology[] = {kPrimitiveTriangles, kPrimitiveTriangleStrip, kPrimitiveQuads,
                                                     kPrimitiveTriangleStrip, kPrimitiveLines, kPrimitivePoints};
        // The modes without indices lie between kDrawIndexedTriangles and
        // kDrawIndexedTriangleStrip in the enum, hence one equality test and one lower bound.
        const bool indexed = m_LastRenderMode == kDrawIndexedTriangles || m_LastRenderMode >= kDrawIndexedTriangleStrip;
        // The statistics want the number of elements drawn: 4 vertices with 6 indices count as 6
        // in an indexed mode, while 4 vertices drawn as quads count as 4.
        const int count = int(indexed ? m_LastChunkIndices : m_LastChunkVertices);
        m_Device.Record("DynamicVBO.DrawChunk %d %u %u", int(m_LastRenderMode), m_LastChunkVertices, m_LastChunkIndices);
        m_Device.GetFrameStats().AddDrawCall(kTopology[m_LastRenderMode], count, int(m_LastChunkVertices));
    }

private:
    RecordingGfxDevice& m_Device;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};
}

// The current state pointers start as null, so the first state object of each kind is recorded
// whatever it holds.
RecordingGfxDevice::RecordingGfxDevice()
    : m_InvalidateCount(0), m_CurrentBlend(nullptr), m_CurrentAlphaRef(0.0f), m_CurrentDepth(nullptr), m_CurrentStencil(nullptr),
      m_CurrentStencilRef(0), m_CurrentRaster(nullptr), m_SRGBWrite(false), m_Wireframe(false), m_ScissorEnabled(false),
      m_ImmediateType(kPrimitiveTriangles), m_ImmediateVertices(0), m_DynamicVBO(nullptr)
{
    // Runs before the assignments below, so the values set here are the ones that stay.
    OnCreate();
    // Behaves as the OpenGL device does towards its callers.
    m_Renderer = kGfxRendererNull;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_MaxBufferedFrames = -1;
    m_FramebufferDepthFormat = kDepthFormat24;
    // With identity matrices and zeroed rectangles, the getters give defined answers before the
    // first setter has run.
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    m_DeviceProjection.SetIdentity();
    std::memset(m_Viewport, 0, sizeof(m_Viewport));
    std::memset(m_Scissor, 0, sizeof(m_Scissor));
    // The buffer only stores the reference to the device here and does not call back into it.
    m_DynamicVBO = new RecordingDynamicVBO(*this);
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Only the dynamic buffer belongs to the device. Buffers from CreateVBO belong to their
    // callers and have to go through DeleteVBO while the device still exists.
    delete m_DynamicVBO;
}

void RecordingGfxDevice::Record(const char* format, ...)
{
    // vsnprintf never writes past the buffer and ends it with a zero, so a line longer than 511
    // characters is cut there. Longer runs of numbers go through RecordFloats, which has no such
    // limit.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    m_Calls.push_back(line);
}

void RecordingGfxDevice::RecordFloats(const char* name, const float* values, int count)
{
    // Grows a string instead of filling a fixed buffer, so the count is free. Each number follows
    // a space and has up to six significant digits: the name "SetMaterial" with 1 and 0.5 would
    // give "SetMaterial 1 0.5". Values that differ only beyond the sixth digit read the same.
    std::string line = name;
    char number[32];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(number, sizeof(number), " %g", values[i]);
        line += number;
    }
    m_Calls.push_back(line);
}

int RecordingGfxDevice::CountCalls(const char* prefix) const
{
    // A prefix also matches longer names that begin with it: "SetTexture" counts
    // "SetTextureParams" and "SetTextureName" lines too, while "SetTexture " with the space at its
    // end counts only SetTexture. An empty prefix counts the whole list.
    int n = 0;
    const size_t length = std::strlen(prefix);
    for (const std::string& call : m_Calls)
        if (call.compare(0, length, prefix) == 0)
            ++n;
    return n;
}

void RecordingGfxDevice::InvalidateState()
{
    // Forgets which state objects are current, so the next set of each kind is recorded even if it
    // repeats the last one. The two reference values can stay, since a null pointer already fails
    // the comparison. Matrices, viewport and scissor keep their values.
    ++m_InvalidateCount;
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
    Record("InvalidateState");
}

void RecordingGfxDevice::Clear(unsigned clearFlags, const float* color, float depth, int stencil)
{
    // A missing colour is written as four zeros, so it reads the same as a given colour of all
    // zeros: flags 7, depth 1 and stencil 0 without a colour give "Clear 7 0 0 0 0 1 0".
    Record("Clear %u %g %g %g %g %g %d", clearFlags, color ? color[0] : 0.0f, color ? color[1] : 0.0f, color ? color[2] : 0.0f,
           color ? color[3] : 0.0f, depth, stencil);
}

DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    // SetBlendState compares pointers and not contents, so it recognises equal settings as already
    // current only when both calls pass the same object from this cache. The depth, stencil and
    // raster states follow the same rule.
    return m_BlendStates.Intern(state, nullptr);
}

DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    return m_DepthStates.Intern(state, nullptr);
}

DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    return m_StencilStates.Intern(state, nullptr);
}

DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    return m_RasterStates.Intern(state, nullptr);
}

void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // A null state changes nothing and leaves no line. The alpha reference is part of the
    // comparison: the same state with 0.5 and then 0.25 gives two lines, and a second 0.25 gives
    // none.
    if (!state || (state == m_CurrentBlend && alphaRef == m_CurrentAlphaRef))
        return;
    m_CurrentBlend = state;
    m_CurrentAlphaRef = alphaRef;
    Record("SetBlendState %d %d %g", state->sourceState.srcBlend, state->sourceState.dstBlend, alphaRef);
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    if (!state || state == m_CurrentRaster)
        return;
    m_CurrentRaster = state;
    Record("SetRasterState %d %d %g", state->sourceState.cullMode, state->sourceState.depthBias, state->sourceState.slopeScaledDepthBias);
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    if (!state || state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    Record("SetDepthState %d %d", int(state->sourceState.depthWrite), state->sourceState.depthFunc);
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value is not part of the state object, so the same object with a new
    // stencilRef still has to be recorded.
    if (!state || (state == m_CurrentStencil && stencilRef == m_CurrentStencilRef))
        return;
    m_CurrentStencil = state;
    m_CurrentStencilRef = stencilRef;
    Record("SetStencilState %d %d", int(state->sourceState.stencilEnable), stencilRef);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    // Recorded on every call, repeats included; the comparison with the current value is made only
    // for the four kinds of state objects.
    m_SRGBWrite = enable;
    Record("SetSRGBWrite %d", int(enable));
}

void RecordingGfxDevice::SetUserBackfaceMode(bool enable)
{
    Record("SetUserBackfaceMode %d", int(enable));
}

void RecordingGfxDevice::SetStereoTarget(StereoscopicEye eye)
{
    Record("SetStereoTarget %d", int(eye));
}

void RecordingGfxDevice::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    Record("SetWireframe %d", int(wire));
}

void RecordingGfxDevice::SetWorldMatrix(const float matrix[16])
{
    m_World = Matrix4x4f(matrix);
    if (m_RecordValues)
        return RecordFloats("SetWorldMatrix", matrix, 16);
    Record("SetWorldMatrix");
}

void RecordingGfxDevice::SetViewMatrix(const float matrix[16])
{
    m_View = Matrix4x4f(matrix);
    // Setting the view drops the world matrix, so a caller must set the view first and the world
    // after it. Until then GetMatrix returns the view matrix alone.
    m_World.SetIdentity();
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, m_View);
    if (m_RecordValues)
        return RecordFloats("SetViewMatrix", matrix, 16);
    Record("SetViewMatrix");
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    // CalculateDeviceProjectionMatrix works in place, so it gets a copy. m_Projection, the shader
    // parameter and the recorded line all keep the matrix as the caller gave it.
    m_DeviceProjection = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    if (m_RecordValues)
        return RecordFloats("SetProjectionMatrix", matrix.GetPtr(), 16);
    Record("SetProjectionMatrix");
}

void RecordingGfxDevice::GetMatrix(float outMatrix[16]) const
{
    Matrix4x4f modelView;
    // View times world, computed on each call, so no stored product has to be kept up to date when
    // either matrix changes.
    MultiplyMatrices4x4(&m_View, &m_World, &modelView);
    std::memcpy(outMatrix, modelView.GetPtr(), sizeof(float) * 16);
}

void RecordingGfxDevice::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    Record("SetNormalizationBackface %d %d", int(mode), int(backface));
}

void RecordingGfxDevice::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    Record("SetFFLighting %d %d %d", int(on), int(separateSpecular), int(colorMaterial));
}

void RecordingGfxDevice::SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive, float shininess)
{
    if (m_RecordValues)
    {
        // The four colours are laid end to end, four floats each, with the shininess last at index
        // 16. With values off, the colour pointers are not read and the line holds the shininess
        // alone.
        float values[17];
        for (int i = 0; i < 4; ++i)
        {
            values[i] = ambient[i];
            values[4 + i] = diffuse[i];
            values[8 + i] = specular[i];
            values[12 + i] = emissive[i];
        }
        values[16] = shininess;
        return RecordFloats("SetMaterial", values, 17);
    }
    Record("SetMaterial %g", shininess);
}

void RecordingGfxDevice::SetColor(const float color[4])
{
    Record("SetColor %g %g %g %g", color[0], color[1], color[2], color[3]);
}

void RecordingGfxDevice::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    Record("SetViewport %d %d %d %d", x, y, width, height);
}

void RecordingGfxDevice::GetViewport(int* values) const
{
    std::memcpy(values, m_Viewport, sizeof(m_Viewport));
}

void RecordingGfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    // Setting a rectangle also switches the scissor on. DisableScissor clears only this flag, so
    // GetScissorRect still answers with the last rectangle afterwards.
    m_ScissorEnabled = true;
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    Record("SetScissorRect %d %d %d %d", x, y, width, height);
}

void RecordingGfxDevice::DisableScissor()
{
    m_ScissorEnabled = false;
    Record("DisableScissor");
}

void RecordingGfxDevice::GetScissorRect(int values[4]) const
{
    std::memcpy(values, m_Scissor, sizeof(m_Scissor));
}

TextureCombinersHandle RecordingGfxDevice::CreateTextureCombiners(int count, const Tessaline::TextureBinding*, const Tessaline::PropertySheet*, bool, bool)
{
    Record("CreateTextureCombiners %d", count);
    // Any stage list combines here; the handle owns a record of its stage count.
    return TextureCombinersHandle(new int(count));
}

void RecordingGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    // The handle has lost the type, so the cast must name the int that CreateTextureCombiners
    // allocated. The handle comes in by reference, and resetting it leaves the caller without a
    // pointer to freed memory.
    delete static_cast<int*>(textureCombiners.object);
    textureCombiners.Reset();
    Record("DeleteTextureCombiners");
}

void RecordingGfxDevice::SetTextureCombiners(TextureCombinersHandle, const Tessaline::PropertySheet*)
{
    Record("SetTextureCombiners");
}

void RecordingGfxDevice::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias)
{
    // Each call is counted and recorded, also when the same texture is already bound to the unit.
    m_Stats.AddUsedTexture(texture);
    Record("SetTexture %d %d %d %d %d %g", int(shaderType), unit, samplerUnit, texture.m_ID, int(dim), bias);
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                                          int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace)
{
    Record("SetTextureParams %d %d %d %d %d %d %d", texture.m_ID, int(texDim), int(filter), int(wrap), anisoLevel, int(hasMipMap), int(colorSpace));
}

void RecordingGfxDevice::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float*)
{
    // The matrix is left out of the line even with values on; only the identity flag tells
    // something about it.
    Record("SetTextureTransform %d %d %d %d", unit, int(dim), int(texGen), int(identity));
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    // A null name must not reach %s, so it is written as an empty one. The name is an argument and
    // not the format, so a percent sign in it is copied as it is.
    Record("SetTextureName %d %s", texture.m_ID, name ? name : "");
}

void RecordingGfxDevice::DestroySubProgram(Tessaline::SubProgram* subprogram)
{
    Record("DestroySubProgram");
    // The device takes ownership with this call, and the caller must not use the sub-program
    // afterwards.
    delete subprogram;
}

void RecordingGfxDevice::SetShadersThreadable(const ChannelAssigns*, GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount],
                                              const uint8_t* const buffers[kShaderTypeCount])
{
    // Cleared in a loop of its own: a program that covers both stages sets two flags at once, and
    // clearing stage by stage in the loop below could wipe the second one again.
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_ShaderActive[i] = false;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        // The flags follow the program's own type and not the slot it came in. A kShaderImplBoth
        // program in the vertex slot alone makes both stages active, while the line still shows
        // the slots as "SetShaders 1 0". An empty slot gives -1 and sets no flag.
        const int type = programs[i] ? int(programs[i]->GetImplType()) : -1;
        if (type == kShaderImplBoth)
            m_ShaderActive[kShaderVertex] = m_ShaderActive[kShaderFragment] = true;
        else if (type >= 0 && type < kShaderTypeCount)
            m_ShaderActive[type] = true;
    }
    if (m_RecordValues)
    {
        // FNV-1a over every stage's value block.
        uint32_t hash = 2166136261u;
        // The blocks are hashed in stage order as one run of bytes, and a stage without parameters
        // or without a buffer adds nothing. If no stage has bytes, the hash keeps its start value
        // and the line ends in "811c9dc5". The 32-bit arithmetic wraps by design.
        for (int i = 0; i < kShaderTypeCount; ++i)
            if (params[i] != nullptr && buffers[i] != nullptr)
                for (int b = 0; b < params[i]->GetValuesSize(); ++b)
                    hash = (hash ^ buffers[i][b]) * 16777619u;
        Record("SetShaders %d %d %08x", int(programs[kShaderVertex] != nullptr), int(programs[kShaderFragment] != nullptr), hash);
        return;
    }
    Record("SetShaders %d %d", int(programs[kShaderVertex] != nullptr), int(programs[kShaderFragment] != nullptr));
}

void RecordingGfxDevice::DisableLights(int startLight)
{
    Record("DisableLights %d", startLight);
}

void RecordingGfxDevice::SetLight(int light, const GfxVertexLight& data)
{
    // Lights 0 to 7 are accepted; other indices change no parameter and leave no line.
    if (light < 0 || light >= 8)
        return;
    SetupVertexLightParams(light, data);
    // Writes the whole struct as floats starting at position, so position has to stay its first
    // member. The temporary string lives until the call is over, and RecordFloats copies it.
    if (m_RecordValues)
        return RecordFloats(("SetLight " + std::to_string(light)).c_str(), &data.position[0], int(sizeof(GfxVertexLight) / sizeof(float)));
    Record("SetLight %d", light);
}

void RecordingGfxDevice::SetAmbient(const float ambient[4])
{
    Record("SetAmbient %g %g %g %g", ambient[0], ambient[1], ambient[2], ambient[3]);
}

void RecordingGfxDevice::EnableFog(const GfxFogParams& fog)
{
    m_CurrentFogMode = fog.mode;
    if (m_RecordValues)
    {
        const float values[7] = {fog.color[0], fog.color[1], fog.color[2], fog.color[3], fog.start, fog.end, fog.density};
        // The mode goes into the name, so both forms of the line begin alike, as in "EnableFog 1",
        // and CountCalls finds them with the same prefix.
        return RecordFloats(("EnableFog " + std::to_string(fog.mode)).c_str(), values, 7);
    }
    Record("EnableFog %d", fog.mode);
}

void RecordingGfxDevice::DisableFog()
{
    m_CurrentFogMode = 0;
    Record("DisableFog");
}

VBO* RecordingGfxDevice::CreateVBO()
{
    VBO* vbo = new RecordingVBO(*this);
    // Registers the buffer with the base class; DeleteVBO undoes this with OnDeleteVBO while the
    // object still exists and only then frees it.
    OnCreateVBO(vbo);
    Record("CreateVBO");
    return vbo;
}

void RecordingGfxDevice::DeleteVBO(VBO* vbo)
{
    OnDeleteVBO(vbo);
    delete vbo;
    Record("DeleteVBO");
}

DynamicVBO& RecordingGfxDevice::GetDynamicVBO()
{
    return *m_DynamicVBO;
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int,
                                                                 TextureDimension, RenderTextureFormat format, uint32_t)
{
    Record("CreateRenderColorSurface %d %d %d %d %d", textureID.m_ID, width, height, samples, int(format));
    return RenderSurfaceHandle(NewSurface(textureID, width, height, samples, true));
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                                 TextureDimension, DepthBufferFormat depthFormat, uint32_t)
{
    Record("CreateRenderDepthSurface %d %d %d %d %d", textureID.m_ID, width, height, samples, int(depthFormat));
    return RenderSurfaceHandle(NewSurface(textureID, width, height, samples, false));
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    // An empty handle is left alone and not recorded, so destroying the same handle variable twice
    // does no harm: the first call resets it.
    if (!rs.IsValid())
        return;
    // A surface may be destroyed while it is bound. The bound copies are cleared first, while rs
    // still identifies the surface, so that the active surface getters do not hand out a pointer
    // to freed memory. Other copies held by callers are not cleared.
    for (RenderSurfaceHandle& active : m_ActiveColor)
        if (active == rs)
            active.Reset();
    if (m_ActiveDepth == rs)
        m_ActiveDepth.Reset();
    delete rs.object;
    rs.Reset();
    Record("DestroyRenderSurface");
}

void RecordingGfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face)
{
    // Slots from count upwards are emptied, so no target of an earlier call stays bound: after
    // three targets, a call with one leaves slots 1 and 2 empty. With a count of 0 the array is
    // not read.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? colorHandles[i] : RenderSurfaceHandle();
    m_ActiveDepth = depthHandle;
    if (m_Stats.IsEnabled())
        ++m_Stats.GetStateStats().renderTexture;
    Record("SetRenderTargets %d %d %d", count, mipLevel, int(face));
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle)
{
    Record("ResolveColorSurface");
}

void RecordingGfxDevice::DiscardContents(RenderSurfaceHandle&)
{
    Record("DiscardContents");
}

RenderSurfaceHandle RecordingGfxDevice::GetActiveRenderColorSurface(int index) const
{
    // An index outside the slots gives an empty handle instead of reading past the array.
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : RenderSurfaceHandle();
}

void RecordingGfxDevice::SetSurfaceFlags(RenderSurfaceHandle, uint32_t flags, uint32_t keepFlags)
{
    Record("SetSurfaceFlags %u %u", flags, keepFlags);
}

void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle)
{
    Record("ResolveDepthIntoTexture");
}

void RecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t*, int srcSize, int width, int height,
                                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode, TextureColorSpace)
{
    // The pixel pointer, the usage mode and the colour space are not written, so uploads of the
    // same shape with different pixels give equal lines.
    Record("UploadTexture2D %d %d %d %d %d %d %d %u %d", texture.m_ID, int(dimension), srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels);
}

void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, uint8_t*, int srcSize, int mipLevel, int x, int y, int width, int height,
                                                int format, TextureColorSpace)
{
    Record("UploadTextureSubData2D %d %d %d %d %d %d %d %d", texture.m_ID, srcSize, mipLevel, x, y, width, height, format);
}

void RecordingGfxDevice::UploadTextureCube(TextureID texture, uint8_t*, int srcSize, int faceDataSize, int size, int format,
                                           int mipCount, uint32_t, TextureColorSpace)
{
    Record("UploadTextureCube %d %d %d %d %d %d", texture.m_ID, srcSize, faceDataSize, size, format, mipCount);
}

void RecordingGfxDevice::UploadTexture3D(TextureID texture, uint8_t*, int srcSize, int width, int height, int depth, int format, int mipCount, uint32_t)
{
    Record("UploadTexture3D %d %d %d %d %d %d %d", texture.m_ID, srcSize, width, height, depth, format, mipCount);
}

GfxSparseTileSize RecordingGfxDevice::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                                          TextureColorSpace colorSpace)
{
    Record("CreateSparseTexture %d %d %d %d %d %d", texture.m_ID, width, height, format, mipCount, int(colorSpace));
    return m_SparseTile;
}

void RecordingGfxDevice::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData,
                                                 int srcSize, int srcPitch)
{
    // Whether there is data is written as a word, since a printed address could differ from run to
    // run and spoil a comparison.
    Record("UploadSparseTextureTile %d %d %d %d %s %d %d", texture.m_ID, tileX, tileY, mip, srcData != nullptr ? "data" : "null",
           srcSize, srcPitch);
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    Record("DeleteTexture %d", texture.m_ID);
}

void RecordingGfxDevice::BeginFrame()
{
    // The flag is set before the line is written, and EndFrame clears it in the same way.
    m_InsideFrame = true;
    Record("BeginFrame");
}

void RecordingGfxDevice::EndFrame()
{
    m_InsideFrame = false;
    Record("EndFrame");
}

void RecordingGfxDevice::PresentFrame()
{
    Record("PresentFrame");
}

void RecordingGfxDevice::FinishRendering()
{
    Record("FinishRendering");
}

void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    // Counts towards the draw that ImmediateEnd reports; normals, colours and texture coordinates
    // are recorded but not counted.
    ++m_ImmediateVertices;
    Record("ImmediateVertex %g %g %g", x, y, z);
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record("ImmediateNormal %g %g %g", x, y, z);
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record("ImmediateColor %g %g %g %g", r, g, b, a);
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record("ImmediateTexCoordAll %g %g %g", x, y, z);
}

void RecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record("ImmediateTexCoord %d %g %g %g", unit, x, y, z);
}

void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediateType = type;
    // Starts the count again, so vertices sent before this call do not enter the next draw.
    m_ImmediateVertices = 0;
    Record("ImmediateBegin %d", int(type));
}

void RecordingGfxDevice::ImmediateEnd()
{
    // Comes first, as before a real draw, so "BeforeDrawCall 1" stands ahead of the "ImmediateEnd"
    // line. Three vertices since ImmediateBegin give "ImmediateEnd 3", with 3 passed to the
    // statistics both as element count and as vertex count.
    BeforeDrawCall(true);
    m_Stats.AddDrawCall(m_ImmediateType, m_ImmediateVertices, m_ImmediateVertices);
    Record("ImmediateEnd %d", m_ImmediateVertices);
}

bool RecordingGfxDevice::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    // A refused request returns before anything is written or recorded.
    if (width <= 0 || height <= 0 || !rgba32)
        return false;
    // Four bytes per pixel, so a 2 by 3 picture clears 24 bytes, and the caller's buffer must hold
    // that many. The factors are widened first so that the product is not computed in int.
    std::memset(rgba32, 0, size_t(width) * size_t(height) * 4);
    Record("CaptureScreenshot %d %d %d %d", left, bottom, width, height);
    return true;
}

bool RecordingGfxDevice::ReadbackImage(ImageReference&, int left, int bottom, int width, int height, int destX, int destY)
{
    Record("ReadbackImage %d %d %d %d %d %d", left, bottom, width, height, destX, destY);
    // The attempt is recorded, but the image is left untouched and false says that no pixels were
    // read.
    return false;
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int x, int y, int width, int height)
{
    Record("GrabIntoRenderTexture %d %d %d %d", x, y, width, height);
}

void RecordingGfxDevice::BeforeDrawCall(bool immediateMode)
{
    Record("BeforeDrawCall %d", int(immediateMode));
}

void RecordingGfxDevice::SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData*, const Vector4f*)
{
    // The same line as the main-thread form: both bind the same stages.
    Record("SetTextureCombiners");
}

void RecordingGfxDevice::WaitOnCPUFence(uint32_t fence)
{
    // Returns at once: nothing runs behind this device that would have to be waited for.
    Record("WaitOnCPUFence %u", fence);
}
