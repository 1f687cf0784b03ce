// Binding GPU programs, per-draw shader constants and property blocks.
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>
#include <cstring>

namespace
{
// The slots the program kind can occupy: GLSL the vertex slot alone.
bool CanOccupySlot(ShaderImplType type, int slot)
{
    if (type == kShaderImplBoth)
        return slot == kShaderVertex;
    return slot == kShaderVertex || slot == kShaderFragment;
}

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < kShaderTypeCount;
}

void SetARBMatrixRows(GLenum target, bool envParams, int index, const float* m)
{
    // The matrix is column-major while a program register holds one row, so row r gathers every
    // fourth float. With index 8 and r = 1, register 9 gets m[1], m[5], m[9] and m[13]; the
    // translation in m[12..14] thus lands in the w parts of the first three registers.
    for (int r = 0; r < 4; ++r)
    {
        if (envParams)
            TOVIXGL_glProgramEnvParameter4fARB(target, GLuint(index + r), m[r], m[4 + r], m[8 + r], m[12 + r]);
        else
            TOVIXGL_glProgramLocalParameter4fARB(target, GLuint(index + r), m[r], m[4 + r], m[8 + r], m[12 + r]);
    }
}
}

bool GfxDeviceGL::IsShaderActive(ShaderType type) const
{
    return IsValidSlot(type) && m_State.shaders[type].implType != kShaderImplUndefined;
}

// Forgets what the slot holds without touching GL. The name -1 equals neither 0 nor a name that GL
// hands out, so the next InternalSetShader cannot take its shortcut and issues the GL calls again,
// even for a null program.
void GfxDeviceGL::InvalidateActiveShaderState(ShaderType type)
{
    if (IsValidSlot(type))
        m_State.shaders[type] = DeviceStateGL::ShaderSlotStateGL{nullptr, nullptr, -1, -1};
}

// ARB programs go on and off by an enable per target, GLSL by having program object 0 in use,
// hence a different call for each kind.
void GfxDeviceGL::SwitchOffShaderSlot(ShaderType slot, int implType)
{
    switch (implType)
    {
        case kShaderImplVertex: glDisable(GL_VERTEX_PROGRAM_ARB); break;
        case kShaderImplFragment: glDisable(GL_FRAGMENT_PROGRAM_ARB); break;
        case kShaderImplBoth: TOVIXGL_glUseProgramObjectARB(0); break;
        case kShaderImplUndefined:
            // Not known: whatever may be on for this slot goes off.
            if (gGraphicsCaps.hasGLSL)
                TOVIXGL_glUseProgramObjectARB(0);
            if (slot == kShaderFragment)
                glDisable(GL_FRAGMENT_PROGRAM_ARB);
            else if (slot == kShaderVertex)
                glDisable(GL_VERTEX_PROGRAM_ARB);
            break;
        default: break;
    }
}

// Brings one slot to the given program with as few GL calls as the tracked state allows: a change
// of kind switches the old kind off and the new one on, a change of name only rebinds, and an
// equal name binds nothing. The slot indexes m_State.shaders unchecked, so it has to be valid.
void GfxDeviceGL::InternalSetShader(ShaderType slot, GpuProgram* program, const GpuProgramParameters* params, Tessaline::FogMode fog)
{
    DeviceStateGL::ShaderSlotStateGL& state = m_State.shaders[slot];
    if (program != nullptr)
    {
        const ShaderImplType type = program->GetImplType();
        GLuint name = 0;
        if (type == kShaderImplBoth)
        {
            // A variant made here fills the given parameters; without any,
            // what it finds is dropped.
            GpuProgramParameters scratch;
            GpuProgramParameters& fogParams = params ? const_cast<GpuProgramParameters&>(*params) : scratch;
            // The name depends on the fog mode, so one program can have several names and a fog
            // change alone can cause a rebind below.
            name = static_cast<GlslGpuProgram*>(program)->GetGLProgram(fog, fogParams);
        }
        else
            name = static_cast<ArbGpuProgram*>(program)->GetGLProgram(fog);
        const GLenum target = GetGLShaderImplTarget(type);
        if (state.implType != type)
        {
            // The old kind goes off before the new one is bound, because a GLSL program object in
            // use takes precedence over ARB programs, which would then be enabled without effect.
            SwitchOffShaderSlot(slot, state.implType);
            if (type == kShaderImplBoth)
                TOVIXGL_glUseProgramObjectARB(name);
            else
            {
                glEnable(target);
                TOVIXGL_glBindProgramARB(target, name);
            }
            state.implType = type;
            state.glProgram = int(name);
        }
        else if (state.glProgram != int(name))
        {
            if (type == kShaderImplBoth)
                TOVIXGL_glUseProgramObjectARB(name);
            else
                TOVIXGL_glBindProgramARB(target, name);
            state.glProgram = int(name);
        }
    }
    else if (state.glProgram != 0)
    {
        SwitchOffShaderSlot(slot, state.glProgram == -1 ? kShaderImplUndefined : state.implType);
        state.implType = kShaderImplUndefined;
        state.glProgram = 0;
    }
    // Stored even when no bind was needed, because SetShadersThreadable and
    // ApplyMaterialPropertyBlockValues read the program and its parameters from here.
    state.program = program;
    state.params = params;
}

// Binds the slots first, then in a second pass uploads each program's values and sets its built-in
// parameter indices, which BeforeDrawCall reads. The order matters: a bind may create a fog
// variant and fill the very parameters that the second pass looks at.
void GfxDeviceGL::SetShadersThreadable(const ChannelAssigns*, GpuProgram* programs[kShaderTypeCount],
                                       const GpuProgramParameters* params[kShaderTypeCount],
                                       const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    const int fogMode = m_State.fogMode;
    // A fog mode out of range counts as disabled, so it cannot ask for a variant that does not
    // exist; kFogModeCount itself, for example, becomes kFogDisabled.
    const Tessaline::FogMode fog =
        fogMode > Tessaline::kFogDisabled && fogMode < Tessaline::kFogModeCount ? Tessaline::FogMode(fogMode) : Tessaline::kFogDisabled;
    GpuProgram* vertex = programs[kShaderVertex];
    // A GLSL program is bound through the vertex slot alone, so programs[kShaderFragment] is not
    // looked at. The null fragment program then makes the loop below reset that slot's built-in
    // indices.
    if (vertex != nullptr && vertex->GetImplType() == kShaderImplBoth)
    {
        InternalSetShader(kShaderVertex, vertex, params[kShaderVertex], fog);
        // GL keeps an ARB fragment program enabled until that slot is bound again.
        m_State.shaders[kShaderFragment].program = nullptr;
    }
    else
    {
        InternalSetShader(kShaderVertex, vertex, params[kShaderVertex], fog);
        InternalSetShader(kShaderFragment, programs[kShaderFragment], params[kShaderFragment], fog);
    }

    for (int slot = 0; slot < kShaderTypeCount; ++slot)
    {
        const bool bindable = slot == kShaderVertex || slot == kShaderFragment;
        GpuProgram* program = bindable ? m_State.shaders[slot].program : nullptr;
        const GpuProgramParameters* slotParams = m_State.shaders[slot].params;
        // Indices left from an earlier program would make BeforeDrawCall write matrices to places
        // that the current program uses for something else.
        if (program == nullptr || slotParams == nullptr)
        {
            SetBuiltinParamIndices(ShaderType(slot), nullptr);
            continue;
        }
        // A fog variant made by this bind has just filled its parameters: the
        // buffer was prepared for none of them, so it waits for the next draw.
        const bool hasValues = paramsBuffer[slot] != nullptr || slotParams->GetValuesSize() == 0;
        if (slotParams->GetStatus() == GpuProgramParameters::kReady && hasValues)
        {
            program->ApplyGpuProgram(*slotParams, paramsBuffer[slot]);
            ++m_PassStateChanges; // the program's values, which m_State does not hold
        }
        SetBuiltinParamIndices(ShaderType(slot), &slotParams->GetBuiltinParams());
    }
}

// GetGLProgram is called for its side effect, creating the variant for this fog mode, and the
// returned name is dropped. A null fogParams is allowed.
void GfxDeviceGL::CreateShaderParameters(GpuProgram* program, Tessaline::FogMode fog, GpuProgramParameters* fogParams)
{
    if (program == nullptr)
        return;
    if (program->GetImplType() == kShaderImplBoth)
    {
        GpuProgramParameters scratch;
        static_cast<GlslGpuProgram*>(program)->GetGLProgram(fog, fogParams ? *fogParams : scratch);
    }
    else if (program->GetImplType() == kShaderImplVertex || program->GetImplType() == kShaderImplFragment)
        static_cast<ArbGpuProgram*>(program)->GetGLProgram(fog);
}

void GfxDeviceGL::CreateShaderParameters(Tessaline::SubProgram* program, Tessaline::FogMode fogMode)
{
    if (program == nullptr)
        return;
    GpuProgramParameters& params = program->GetParams(fogMode);
    CreateShaderParameters(program->GetGpuProgram(), fogMode, &params);
    // Comes after the variant has been created, since a GLSL variant may just have filled params.
    params.MakeReady();
}

void GfxDeviceGL::DestroySubProgram(Tessaline::SubProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    // The slots keep plain pointers to the program and its parameters, so they must let go before
    // the delete.
    if (subprogram->GetGpuProgram() != nullptr)
        ForgetGpuProgram(*subprogram->GetGpuProgram());
    delete subprogram;
}

// GL may hand out a deleted name again. If a slot still recorded it, InternalSetShader would take
// the new program for the bound one and skip the bind, so the name of each fog variant is checked
// against the slots.
void GfxDeviceGL::ForgetGpuProgram(const GpuProgram& program)
{
    const ShaderImplType type = program.GetImplType();
    if (type != kShaderImplVertex && type != kShaderImplFragment && type != kShaderImplBoth)
        return;
    const GpuProgramGL& programGL = static_cast<const GpuProgramGL&>(program);
    for (int fog = 0; fog < Tessaline::kFogModeCount; ++fog)
    {
        const uint32_t name = programGL.GetCreatedGLProgram(Tessaline::FogMode(fog));
        // A variant that was not created has name 0, which is also what a switched-off slot
        // records, so it must not be compared.
        if (name == 0)
            continue;
        for (int slot = kShaderVertex; slot <= kShaderFragment; ++slot)
            if (CanOccupySlot(type, slot) && m_State.shaders[slot].glProgram == int(name))
                InvalidateActiveShaderState(ShaderType(slot));
    }
}

// The meaning of index depends on the kind: a uniform location for GLSL, the first of four
// consecutive registers for ARB. Uniforms and local parameters belong to the bound program, so
// that program has to be bound before the call.
void GfxDeviceGL::GLSetShaderMatrixConstant(ShaderImplType type, int index, const float* matrix)
{
    switch (type)
    {
        case kShaderImplBoth: TOVIXGL_glUniformMatrix4fvARB(index, 1, GL_FALSE, matrix); break;
        case kShaderImplVertex: SetARBMatrixRows(GL_VERTEX_PROGRAM_ARB, false, index, matrix); break;
        case kShaderImplFragment:
            // The rows are written straight to environment parameters, past the cache that
            // SetFPEnvParamCachedGL works with, so their entries are dropped first; index 8 drops
            // 8 to 11. A stale entry could otherwise pass for the current value.
            if (gGraphicsCaps.buggyProgramLocalParams)
                InvalidateFPParamCacheEntriesGL(index, 4);
            SetARBMatrixRows(GL_FRAGMENT_PROGRAM_ARB, gGraphicsCaps.buggyProgramLocalParams, index, matrix);
            break;
        default: break;
    }
}

void GfxDeviceGL::GLSetShaderVectorConstant(int paramType, ShaderImplType type, int index, int count, const Vector4f& value)
{
    switch (type)
    {
        case kShaderImplBoth: SetGLSLUniformVector(ShaderParamType(paramType), index, count, value.GetPtr()); break;
        case kShaderImplVertex: TOVIXGL_glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(index), value.GetPtr()); break;
        case kShaderImplFragment:
            if (gGraphicsCaps.buggyProgramLocalParams)
                SetFPEnvParamCachedGL(index, value);
            else
                TOVIXGL_glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(index), value.GetPtr());
            break;
        default: break;
    }
}

// Sends the per-draw values through the indices that SetShadersThreadable set. The property block
// goes last, so its values win over built-in ones written to the same place.
void GfxDeviceGL::BeforeDrawCall(bool)
{
    const ShaderType slots[2] = {kShaderVertex, kShaderFragment};
    bool needsInverse = false;
    for (ShaderType slot : slots)
    {
        const BuiltinShaderParamIndices& indices = GetBuiltinParamIndices(slot);
        const int world = indices.mat[kShaderInstanceMatM].gpuIndex;
        if (world != -1)
            GLSetShaderMatrixConstant(ShaderImplType(m_State.shaders[slot].implType), world, m_WorldMatrix.GetPtr());
        needsInverse |= indices.mat[kShaderInstanceMatInvM].gpuIndex != -1;
    }

    const Vector4f& scale = m_BuiltinParamValues.GetInstanceVectorParam();
    // One inverse serves both slots and is computed only if at least one of them uses it.
    if (needsInverse)
    {
        float m[16];
        std::memcpy(m, m_WorldMatrix.GetPtr(), sizeof(m));
        // The three axis columns are multiplied by scale.w before inverting, while the translation
        // in m[12..14] stays as it is: an axis entry of 2 with scale.w 0.5 becomes 1. Working on a
        // copy keeps m_WorldMatrix unchanged.
        if (m_State.normalization == kNormalizationScale)
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    m[column * 4 + row] *= scale.w;
        float inverse[16];
        InvertMatrix4x4_General3D(m, inverse);
        for (ShaderType slot : slots)
        {
            const int index = GetBuiltinParamIndices(slot).mat[kShaderInstanceMatInvM].gpuIndex;
            if (index != -1)
                GLSetShaderMatrixConstant(ShaderImplType(m_State.shaders[slot].implType), index, inverse);
        }
    }

    for (ShaderType slot : slots)
    {
        const BuiltinShaderParamIndices::VectorParamData& data = GetBuiltinParamIndices(slot).vec[kShaderInstanceVecScale];
        if (data.gpuIndex != -1)
            GLSetShaderVectorConstant(kShaderParamFloat, ShaderImplType(m_State.shaders[slot].implType), data.gpuIndex, data.dim, scale);
    }

    if (!m_MaterialProperties.IsEmpty())
        ApplyMaterialPropertyBlockValues();
}

// Looks up each property by name in every slot that has a program and parameters, and skips those
// the program does not use. Offsets count floats, and the checks against valueCount keep reads
// inside the block's buffer.
void GfxDeviceGL::ApplyMaterialPropertyBlockValues()
{
    ++m_PassStateChanges; // values over those of the programs' passes
    const float* values = m_MaterialProperties.GetBufferBegin();
    const size_t valueCount = m_MaterialProperties.GetBufferSize();
    for (const MaterialPropertyBlock::Property& property : m_MaterialProperties.GetProperties())
    {
        Tessaline::FastPropertyName name;
        name.index = property.nameIndex;
        for (int slot = kShaderVertex; slot < kShaderTypeCount; ++slot)
        {
            const DeviceStateGL::ShaderSlotStateGL& state = m_State.shaders[slot];
            if (state.program == nullptr || state.params == nullptr)
                continue;
            const ShaderImplType type = ShaderImplType(state.implType);
            if (property.texDim != 0)
            {
                const GpuProgramParameters::TextureParameter* texture =
                    state.params->FindTextureParam(name, TextureDimension(property.texDim));
                if (texture == nullptr || property.offset + 1 > valueCount)
                    continue;
                // The integer ID sits in the bits of one float; memcpy takes them over unchanged,
                // where a numeric conversion would alter them.
                int32_t textureID = 0;
                std::memcpy(&textureID, values + property.offset, sizeof(textureID));
                const TextureID id(textureID);
                int unit = texture->m_Index;
                if (type == kShaderImplBoth)
                {
                    // GLSL texture parameters: location above bit 8, unit below.
                    unit = texture->m_Index & 0xFF;
                    // An m_Index of 0x0302 means location 3 and unit 2. The uniform has to be
                    // given the unit, because a GLSL sampler holds a unit number and not a texture
                    // name.
                    const GLint unitValue = unit;
                    TOVIXGL_glUniform1ivARB(texture->m_Index >> 8, 1, &unitValue);
                }
                SetTexture(ShaderType(slot), unit, texture->m_SamplerIndex, id, texture->m_Dim, INFINITY);
                continue;
            }
            const GpuProgramParameters::ValueParameter* param = state.params->FindParam(name);
            if (param == nullptr)
                continue;
            if (property.rows == 4 && property.offset + 16 <= valueCount)
                GLSetShaderMatrixConstant(type, param->m_Index, values + property.offset);
            else if (property.rows == 1 && property.offset + property.cols <= valueCount && property.cols >= 1)
            {
                const float* v = values + property.offset;
                const Vector4f value = property.cols == 4 ? Vector4f(v[0], v[1], v[2], v[3]) : Vector4f(v[0], 0.0f, 0.0f, 0.0f);
                GLSetShaderVectorConstant(param->m_Type, type, param->m_Index, property.cols, value);
            }
        }
    }
    // A block applies to one draw only.
    m_MaterialProperties.Clear();
}

// Null programs take the normal binding path, so the slots are switched off, the tracked state
// follows, and the built-in indices are reset together.
void GfxDeviceGL::UnbindObjects()
{
    for (int unit = 0; unit < gGraphicsCaps.maxTexUnits && unit < kMaxSupportedTextureUnitsGL; ++unit)
        ClearTextureUnitGL(unit);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    SetShadersThreadable(nullptr, programs, params, buffers);
    UnbindVertexBuffersGL();
    InvalidateChannelStateGL();
}
