/*
 * Turns the blend, depth, raster and stencil values of a pass, which may be constants or named
 * properties, into device state objects and applies them together with fog, programs and colours.
 * Records of those objects are kept by key: BuildDeviceStates adds lasting ones, while
 * BuildHashedDeviceStates fills a bounded list for values of undeclared properties.
 * FindPropsAffectingStateBlocks has to run before that second path can work, since it notes which
 * properties to hash and whether one is undeclared. ApplyShaderState then picks the programs,
 * finds the record for the key and sets everything on the device.
 */
#include "External/tessaline/Runtime/ShaderState.h"
#include "External/MurmurHash/MurmurHash2.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderAssetHooks.h"
#include "External/tessaline/Runtime/ShaderGraphicsHelper.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Tessaline
{
namespace
{
int ClampedInt(const FloatVal& v, const PropertySheet* props, int lo, int hi)
{
    // A property can hold any float, so the value is first brought into int range and then
    // clamped: with limits 0 and 10, a 12 becomes 10 and a -3 becomes 0.
    return std::clamp(SaturatingFloatToInt(EvaluateFloatVal(v, props)), lo, hi);
}

bool IsConstantEqual(const FloatVal& v, float value)
{
    // A value read from a property never counts as equal, whatever it holds now, because it can
    // change after this test.
    return v.nameId == -1 && v.value == value;
}
}

namespace
{
// False (nothing written) for a face at its default.
bool WriteStencilFace(const ShaderStencilFace& face, const PropertySheet* props, int32_t& func, int32_t& pass, int32_t& fail, int32_t& zFail)
{
    // A face with even one property-driven value is written and so turns stencil on, also when it
    // evaluates to the default numbers.
    if (face.IsDefault())
        return false;
    func = ClampedInt(face.func, props, 0, 8);
    pass = ClampedInt(face.pass, props, 0, 7);
    fail = ClampedInt(face.fail, props, 0, 7);
    zFail = ClampedInt(face.zFail, props, 0, 7);
    return true;
}
}

void ShaderBlendStateDesc::ToGfxBlendState(const PropertySheet* props, GfxBlendState& out) const
{
    out.srcBlend = ClampedInt(srcBlend, props, 0, 10);
    out.dstBlend = ClampedInt(dstBlend, props, 0, 10);
    out.srcBlendAlpha = ClampedInt(srcBlendAlpha, props, 0, 10);
    out.dstBlendAlpha = ClampedInt(dstBlendAlpha, props, 0, 10);
    out.blendOp = ClampedInt(blendOp, props, 0, 20);
    out.blendOpAlpha = ClampedInt(blendOpAlpha, props, 0, 20);
    out.renderTargetWriteMask = ClampedInt(colorMask, props, 0, 15);
    out.alphaTest = ClampedInt(alphaTest, props, 0, 8);
    out.alphaToMask = EvaluateFloatVal(alphaToMask, props) != 0.0f;
}

void ShaderDepthStateDesc::ToGfxDepthState(const PropertySheet* props, GfxDepthState& out) const
{
    out.depthWrite = EvaluateFloatVal(depthWrite, props) != 0.0f;
    out.depthFunc = ClampedInt(depthFunc, props, 0, 8);
}

void ShaderRasterStateDesc::ToGfxRasterState(const PropertySheet* props, GfxRasterState& out) const
{
    out.cullMode = ClampedInt(cullMode, props, 0, 2);
    out.depthBias = SaturatingFloatToInt(EvaluateFloatVal(depthBias, props));
    out.slopeScaledDepthBias = EvaluateFloatVal(slopeDepthBias, props);
}

bool ShaderStencilFace::IsDefault() const
{
    return IsConstantEqual(func, 8) && IsConstantEqual(pass, 0) && IsConstantEqual(fail, 0) && IsConstantEqual(zFail, 0);
}

void ShaderStencilStateDesc::ToGfxStencilState(const PropertySheet* props, const GfxRasterState& raster, GfxStencilState& out) const
{
    out.readMask = uint8_t(SaturatingFloatToInt(EvaluateFloatVal(readMask, props)));
    out.writeMask = uint8_t(SaturatingFloatToInt(EvaluateFloatVal(writeMask, props)));
    const ShaderStencilFace* frontFace = &front;
    const ShaderStencilFace* backFace = &back;
    // The shared face replaces the side that culling leaves visible, or both sides with culling
    // off; the other side keeps its own values. With kCullFront only back faces are drawn, so it
    // goes to the back.
    if (!both.IsDefault())
    {
        if (raster.cullMode == kCullOff)
            frontFace = backFace = &both;
        else if (raster.cullMode == kCullFront)
            backFace = &both;
        else
            frontFace = &both;
    }
    // A face left at its default keeps compare always and keep ops.
    out.stencilEnable |= WriteStencilFace(*frontFace, props, out.stencilFuncFront, out.stencilPassOpFront, out.stencilFailOpFront,
                                          out.stencilZFailOpFront);
    // Adding to the flag keeps stencil on when either face has values; a plain assignment would
    // let a default back face undo what the front face enabled.
    out.stencilEnable |= WriteStencilFace(*backFace, props, out.stencilFuncBack, out.stencilPassOpBack, out.stencilFailOpBack,
                                          out.stencilZFailOpBack);
}

ShaderState::ShaderState()
    : color(0, 0, 0, 1), diffuse(0, 0, 0, 1), ambient(0, 0, 0, 1), specular(0, 0, 0, 1), emission(0, 0, 0, 1), m_NextReplaced(0),
      m_Programs{}, m_HasUnsupportedProgram(false), m_ReadsUndeclaredProperties(false)
{
}

ShaderState::~ShaderState()
{
    MainThreadCleanup();
}

ShaderState::DeviceStates ShaderState::CreateDeviceStates(uint32_t key, const PropertySheet* props) const
{
    GfxBlendState blendState;
    blend.ToGfxBlendState(props, blendState);
    GfxDepthState depthState;
    depth.ToGfxDepthState(props, depthState);
    // The raster state is converted before the stencil state, which reads its clamped cull mode to
    // choose the faces.
    GfxRasterState rasterState;
    raster.ToGfxRasterState(props, rasterState);
    GfxStencilState stencilState;
    stencil.ToGfxStencilState(props, rasterState, stencilState);

    GfxDevice& device = GetGfxDevice();
    DeviceStates record;
    record.key = key;
    record.blend = device.CreateBlendState(blendState);
    record.depth = device.CreateDepthState(depthState);
    record.raster = device.CreateRasterState(rasterState);
    record.stencil = device.CreateStencilState(stencilState);
    return record;
}

// Both builders ask this first and it searches both lists, so a key has a record in at most one of
// them.
bool ShaderState::HasDeviceStates(uint32_t key) const
{
    auto hasKey = [key](const DeviceStates& record) { return record.key == key; };
    return std::any_of(m_DeviceStates.begin(), m_DeviceStates.end(), hasKey) ||
           std::any_of(m_HashedDeviceStates.begin(), m_HashedDeviceStates.end(), hasKey);
}

void ShaderState::BuildDeviceStates(uint32_t key, const PropertySheet* props)
{
    // Materials build their record once and rely on it at every pass, so
    // these records stay for the state's life.
    if (!HasDeviceStates(key))
        m_DeviceStates.push_back(CreateDeviceStates(key, props));
}

void ShaderState::BuildHashedDeviceStates(uint32_t key, const PropertySheet* props)
{
    if (HasDeviceStates(key))
        return;
    // Animated values of undeclared properties would otherwise add a record
    // every frame; the device objects stay interned either way.
    if (m_HashedDeviceStates.size() >= kMaxHashedStateRecords)
    {
        // Once the list is full its slots are reused in turn, starting at 0 and wrapping after the
        // last, so the oldest record goes first. A key that lost its record gets a new one when
        // ApplyShaderState next needs it.
        m_HashedDeviceStates[m_NextReplaced] = CreateDeviceStates(key, props);
        m_NextReplaced = (m_NextReplaced + 1) % kMaxHashedStateRecords;
        return;
    }
    m_HashedDeviceStates.push_back(CreateDeviceStates(key, props));
}

// An unknown key gets the first lasting record, so m_DeviceStates must not be empty in that case.
// The reference points into a vector and is good only until another record is added or replaced.
const ShaderState::DeviceStates& ShaderState::FindDeviceStates(uint32_t key) const
{
    for (const DeviceStates& record : m_DeviceStates)
        if (record.key == key)
            return record;
    for (const DeviceStates& record : m_HashedDeviceStates)
        if (record.key == key)
            return record;
    return m_DeviceStates[0];
}

void ShaderState::FindPropsAffectingStateBlocks(const PropertySheet* defaults, std::vector<int>& shaderIds)
{
    m_PropsAffectingStates.clear();
    m_ReadsUndeclaredProperties = false;
    // Each value that goes into the state objects must be listed. If one were left out, a change
    // of its property would not alter the hash and an old record would be applied. stencilRef and
    // alphaTestRef are absent because ApplyShaderState passes them along at each call instead of
    // storing them in a record.
    const FloatVal* values[] = {&blend.alphaTest, &blend.srcBlend, &blend.dstBlend, &blend.srcBlendAlpha, &blend.dstBlendAlpha,
                                &blend.colorMask, &blend.alphaToMask, &blend.blendOp, &blend.blendOpAlpha, &depth.depthWrite,
                                &depth.depthFunc, &raster.cullMode, &raster.depthBias, &raster.slopeDepthBias, &stencil.readMask,
                                &stencil.writeMask, &stencil.both.func, &stencil.both.pass, &stencil.both.fail, &stencil.both.zFail,
                                &stencil.front.func, &stencil.front.pass, &stencil.front.fail, &stencil.front.zFail,
                                &stencil.back.func, &stencil.back.pass, &stencil.back.fail, &stencil.back.zFail};
    for (const FloatVal* v : values)
    {
        const int id = v->nameId;
        // Constants carry the id -1 and have nothing to track; ids with built-in kind bits are
        // passed over as well.
        if (id == -1 || (uint32_t(id) & kFastPropertyBuiltinKindMask) != 0)
            continue;
        if (std::find(m_PropsAffectingStates.begin(), m_PropsAffectingStates.end(), id) == m_PropsAffectingStates.end())
            m_PropsAffectingStates.push_back(id);
        // Without defaults, each property that gets this far counts as undeclared. A single one is
        // enough to make ApplyShaderState compute its own key from the current values.
        if (defaults == nullptr || defaults->GetFloatsMap().Find(id) == nullptr)
            m_ReadsUndeclaredProperties = true;
    }
    // shaderIds may already hold ids from other states, so only new ones are appended: {3, 7}
    // followed by a state using {7, 9} gives {3, 7, 9}.
    for (int id : m_PropsAffectingStates)
        if (std::find(shaderIds.begin(), shaderIds.end(), id) == shaderIds.end())
            shaderIds.push_back(id);
}

int ShaderState::SetProgram(ShaderType type, Program* program)
{
    if (program == nullptr)
        return 0;
    // An unsupported program is not stored, but the flag stays set and makes
    // IsShaderStateSupported refuse the whole state.
    if (!program->IsSupported())
    {
        m_HasUnsupportedProgram = true;
        return 0;
    }
    if (m_Programs[type] != nullptr)
        m_Programs[type]->Release();
    // The state takes a reference of its own, and the caller keeps the one it had. The mask
    // returned below joins the mesh channels read by all variants of the program.
    program->AddRef();
    m_Programs[type] = program;
    return program->ComputeMeshComponentsAndShadows();
}

bool ShaderState::IsShaderStateSupported() const
{
    if (m_HasUnsupportedProgram)
        return false;
    // Without a record there are no evaluated blend values to judge, so the state passes.
    // Otherwise the first lasting record is the one judged, with the property values it was built
    // from.
    if (m_DeviceStates.empty())
        return true;
    const GfxBlendState& b = m_DeviceStates[0].blend->sourceState;
    const char* reason = nullptr;
    auto isSub = [](int op) { return op == kBlendOpSub || op == kBlendOpRevSub; };
    auto isMinMax = [](int op) { return op == kBlendOpMin || op == kBlendOpMax; };
    // The first failing check supplies the reason that is printed. In the separate alpha check one
    // difference is enough: equal factors with a blendOpAlpha unlike blendOp already need the
    // capability.
    if ((b.srcBlend == 3 || b.srcBlend == 6 || b.dstBlend == 2 || b.dstBlend == 4) && !gGraphicsCaps.hasBlendSquare)
        reason = "GPU does not have basic blending capabilities";
    else if (!gGraphicsCaps.hasSeparateAlphaBlend &&
             (b.srcBlendAlpha != b.srcBlend || b.dstBlendAlpha != b.dstBlend || b.blendOpAlpha != b.blendOp))
        reason = "GPU does not support separate alpha blending";
    else if ((isSub(b.blendOp) || isSub(b.blendOpAlpha)) && !gGraphicsCaps.hasBlendSub)
        reason = "GPU does not support subtract blending";
    else if ((isMinMax(b.blendOp) || isMinMax(b.blendOpAlpha)) && !gGraphicsCaps.hasBlendMinMax)
        reason = "GPU does not support min/max blending";
    else if (b.blendOp >= kBlendOpLogicalFirst && b.blendOp <= kBlendOpLogicalLast && !gGraphicsCaps.hasBlendLogicOps)
        reason = "GPU does not support logical blend operations";
    if (reason == nullptr)
        return true;
    printf_console("Shader is not supported: %s\n", reason);
    return false;
}

void ShaderState::FindSubProgramsToUse(Shader* shader, SubProgram* out[kShaderTypeCount]) const
{
    // The global set is copied once, so all stages are matched against the same keywords.
    const ShaderKeywordSet wanted = g_ShaderKeywords;
    for (int i = 0; i < kShaderTypeCount; ++i)
        out[i] = m_Programs[i] ? m_Programs[i]->GetMatchingSubProgram(wanted) : nullptr;
    SubProgram* fragment = out[kShaderFragment];
    if (out[kShaderVertex] != nullptr || fragment == nullptr || fragment->GetGpuProgram() == nullptr ||
        fragment->GetGpuProgram()->GetImplType() != kShaderImplBoth)
        return;
    // A GLSL program needs its vertex half: draw with the default shader's.
    for (int i = 0; i < kShaderTypeCount; ++i)
        out[i] = nullptr;
    MarkShaderHasErrors(shader);
    const IntShader* defaultShader = GetDefaultIntShader();
    // An early return from here on leaves all stages null, and the draw then goes ahead without
    // programs.
    if (defaultShader == nullptr || defaultShader->GetActiveSubShaderIndex() >= defaultShader->GetSubShaderCount())
        return;
    const SubShader& sub = defaultShader->GetSubShader(defaultShader->GetActiveSubShaderIndex());
    if (sub.GetValidPassCount() == 0)
        return;
    const ShaderState& state = sub.GetPass(0)->GetState();
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        // The first variant is taken without matching keywords, and a stage the default shader
        // does not have stays null.
        const Program* program = state.m_Programs[i];
        out[i] = program && program->GetSubProgramCount() > 0 ? program->GetSubProgram(0) : nullptr;
    }
}

const ChannelAssigns* ShaderState::ApplyShaderState(uint32_t key, const PropertySheet* props, Shader* shader)
{
    GfxDevice& device = GetGfxDevice();
    // kFogUnknown means the state names no mode of its own, so the global one applies; an explicit
    // kFogDisabled still turns fog off.
    const int mode = fogMode == kFogUnknown ? int(g_GlobalFogMode) : fogMode;
    if (mode != kFogDisabled)
        GraphicsHelper::EnableFog(device, FogMode(mode), fogStart, fogEnd, fogDensity, fogColor, props);
    else
        device.DisableFog();

    SubProgram* subPrograms[kShaderTypeCount];
    // The programs are chosen before the material is set, because a vertex program needs the
    // material values sent even when lighting is off.
    FindSubProgramsToUse(shader, subPrograms);
    GraphicsHelper::SetShaders(device, subPrograms, props);

    device.SetFFLighting(lighting, separateSpecular, ColorMaterialMode(colorMaterial));
    if (lighting || subPrograms[kShaderVertex] != nullptr)
        GraphicsHelper::SetMaterial(device, ambient, diffuse, specular, emission, shininess, props);
    GraphicsHelper::SetColor(device, color, props);

    if (m_ReadsUndeclaredProperties)
    {
        // The caller's key is replaced by a hash of the values read now, so the record fits what
        // props holds at this moment. Unchanged values give the same key and find the earlier
        // record again.
        key = ComputeStateBlockValuesHash(m_PropsAffectingStates, props);
        BuildHashedDeviceStates(key, props);
    }
    // FindDeviceStates falls back to the first lasting record, so a state that has none gets one
    // here, built from the global properties under key 0.
    if (m_DeviceStates.empty())
        BuildDeviceStates(0, g_GlobalProperties);
    // The record is looked up after both build steps, because adding one can move the contents of
    // the vector this reference points into.
    const DeviceStates& record = FindDeviceStates(key);
    GraphicsHelper::SetBlendState(device, record.blend, alphaTestRef, props);
    device.SetDepthState(record.depth);
    device.SetRasterState(record.raster);
    // With the switch off, no stencil call is made and the device keeps the stencil state it had.
    // The reference value is evaluated at each apply, so changing it needs no new record.
    if (g_GlobalAllowShaderStencil)
        device.SetStencilState(record.stencil, SaturatingFloatToInt(EvaluateFloatVal(stencilRef, props)));
    // Null tells Pass::ApplyPass to fall back to the channels of the pass itself.
    return subPrograms[kShaderVertex] ? &subPrograms[kShaderVertex]->GetChannels() : nullptr;
}

bool ShaderState::GetSupportsFullForwardShadows() const
{
    for (const Program* program : m_Programs)
        if (program && program->GetSupportsFullForwardShadows())
            return true;
    return false;
}

void ShaderState::MainThreadCleanup()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        // Clearing the slot lets the destructor run this again after an explicit call without
        // releasing a program twice.
        program = nullptr;
    }
}

uint32_t ComputeStateBlockValuesHash(const std::vector<int>& ids, const PropertySheet* props)
{
    // An empty list gives 0, the same key ApplyShaderState uses when it has to build a first
    // record itself.
    if (ids.empty())
        return 0;
    std::vector<float> values(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = EvaluateFloatVal(FloatVal::Property(ids[i]), props);
    // Only the values are hashed, in list order and without their ids, so two hashes can be
    // compared only if they come from the same list. Two ids give 8 bytes of input.
    return MurmurHash2A(values.data(), int(values.size() * sizeof(float)), 0x9747B28C);
}
}
