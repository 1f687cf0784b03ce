// Fixed-function texture units: binding, enables, texture matrices,
// coordinate generation and sampling parameters, each guarded by the shadow
// state of the unit.
#include "External/tessaline/Library/ShaderStateValues.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/TextureStageSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Drives the fixed-function texture units and records in m_State.textureUnits what each was last
// given, so that repeated settings cost no GL calls. In that record texDim is 0 for a unit that is
// off, -1 when its enables are unknown, and otherwise the enabled dimension. SetTexture is the
// common binding path, also used to edit texture parameters. SetTextureCombiners evaluates the
// stage data from the properties and SetTextureCombinersThreadable applies it unit by unit.
// Texture matrix, coordinate generation and combiner calls act on the unit currently selected, so
// selection has to come first.
static const GLenum kTexDimTableGL[kTexDimCount] = {0, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, 0};
static const GLenum kWrapModeGL[kTexWrapCount] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Each of these filters reads mipmaps, so SetTextureParams uses them only for textures that have
// some.
static const GLenum kMinFilterGL[kTexFilterCount] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

static void SelectUnit(int unit)
{
    // With a single unit, or without the entry point, unit 0 is the only one and needs no
    // selecting.
    if (gGraphicsCaps.maxTexImageUnits > 1 && TOVIXGL_glActiveTextureARB != nullptr)
        TOVIXGL_glActiveTextureARB(GL_TEXTURE0 + unit);
}

// Passing 0 keeps none, as no target has that value. The 3D target is left alone where
// unsupported, since naming it would raise a GL error.
static void DisableAllTargetsBut(GLenum keep)
{
    const GLenum targets[4] = {GL_TEXTURE_2D, GL_TEXTURE_1D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D};
    for (GLenum target : targets)
    {
        if (target == keep || (target == GL_TEXTURE_3D && !gGraphicsCaps.has3DTexture))
            continue;
        glDisable(target);
    }
}

static bool ValidTextureDim(TextureDimension dim)
{
    // Excludes the two ends of the range, for which kTexDimTableGL holds 0 instead of a target.
    return dim > kTexDimNone && dim < kTexDimAny;
}

void GfxDeviceGL::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float bias)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGL || !ValidTextureDim(dim))
        return;
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    // A texture without a GL name leaves the unit as it was, including its previous binding.
    if (name == 0)
        return;
    DeviceStateGL::TextureUnitStateGL& state = m_State.textureUnits[unit];
    SelectUnit(unit);
    const GLenum target = kTexDimTableGL[dim];
    // A fragment program ignores the fixed-function enables, so they are left alone and marked
    // unknown. The first bind without a program then sees -1 and disables every other target
    // before enabling its own.
    if (IsShaderActive(kShaderFragment))
        state.texDim = -1;
    else
    {
        if (state.texDim == -1)
            DisableAllTargetsBut(target);
        else if (state.texDim != 0 && state.texDim != dim)
            glDisable(kTexDimTableGL[state.texDim]);
        if (state.texDim != dim)
            glEnable(target);
        state.texDim = dim;
    }
    // The name alone is enough to compare, because GL ties a texture name to the target it was
    // first bound to.
    if (state.texName != name)
    {
        glBindTexture(target, name);
        state.texName = name;
    }
    m_Stats.AddUsedTexture(texture);
    uint32_t bits;
    memcpy(&bits, &bias, sizeof(bits));
    // Infinity or NaN: the caller only binds.
    if ((bits & 0x7f800000u) == 0x7f800000u)
        return;
    if (bits != state.biasBits && gGraphicsCaps.hasMipLevelBias)
    {
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
        state.biasBits = bits;
    }
}

// Does not select the unit: the matrix and generation calls reach whichever one is active, so the
// caller must have selected it. The matrix mode returns to modelview afterwards for code that
// loads matrices without setting it.
void GfxDeviceGL::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen, bool, const float* matrix)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGL)
        return;
    if (unit < gGraphicsCaps.maxTexUnits && matrix != nullptr)
    {
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(matrix);
        glMatrixMode(GL_MODELVIEW);
    }
    // An active vertex program writes the texture coordinates itself, so generation is recorded
    // and set as off.
    const int mode = IsShaderActive(kShaderVertex) ? 0 : int(texGen);
    DeviceStateGL::TextureUnitStateGL& state = m_State.textureUnits[unit];
    if (mode == state.texGen)
        return;
    state.texGen = mode;
    GLint genMode = 0;
    switch (mode)
    {
        case 0:
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            return;
        case 1:
            // Sphere mapping yields only S and T, and GL does not accept it for R, so R is
            // switched off.
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            return;
        case 2:
        {
            genMode = GL_OBJECT_LINEAR;
            // The initial R plane in GL is all zero, so R is given the object's z. With the
            // initial S and T planes, position (3, 4, 5) generates coordinates (3, 4, 5).
            const float plane[4] = {0, 0, 1, 0};
            glTexGenfv(GL_R, GL_OBJECT_PLANE, plane);
            break;
        }
        case 3: genMode = GL_EYE_LINEAR; break;
        case 4: genMode = GL_REFLECTION_MAP; break;
        case 5: genMode = GL_NORMAL_MAP; break;
        default: return;
    }
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, genMode);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, genMode);
    glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, genMode);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
}

void GfxDeviceGL::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                                   int anisoLevel, bool hasMipMap, TextureColorSpace)
{
    // Filter and wrap mode index the tables above, so values out of range are refused before any
    // lookup.
    if (!ValidTextureDim(texDim) || filter < 0 || filter >= kTexFilterCount || wrap < 0 || wrap >= kTexWrapCount)
    {
        ErrorString("SetTextureParams: invalid texture dimension, filter or wrap mode");
        return;
    }
    // A texture seen for the first time gets its GL name here; without one SetTexture would return
    // before binding, and the parameters would go to another texture.
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, intptr_t(name));
    }
    // Parameters apply to the bound texture, so it is bound to unit 0 and stays there. The
    // infinite bias leaves that unit's LOD bias alone.
    SetTexture(kShaderFragment, 0, 0, texture, texDim, INFINITY);
    const GLenum target = kTexDimTableGL[texDim];
    // A request for 16 on hardware limited to 8 sets 8.
    if (gGraphicsCaps.hasAnisoFilter && texDim != kTexDim3D)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel)));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, kWrapModeGL[wrap]);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, kWrapModeGL[wrap]);
    if (texDim == kTexDim3D || texDim == kTexDimCUBE)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, kWrapModeGL[wrap]);
    if (filter == kTexFilterTrilinear && !hasMipMap)
        filter = kTexFilterBilinear;
    const GLint mag = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
    // A mipmap filter on a texture without mipmaps would make it incomplete in GL, so the plain
    // magnification filter is used for both.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMap ? GLint(kMinFilterGL[filter]) : mag);
}

void GfxDeviceGL::ClearTextureUnitGL(int unit)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGL)
        return;
    DeviceStateGL::TextureUnitStateGL& state = m_State.textureUnits[unit];
    if (state.texDim == 0)
        return;
    // With a fragment program active the enables do not matter, so the unit is only marked unknown
    // and the GL work is put off until a later call without one.
    if (IsShaderActive(kShaderFragment))
    {
        state.texDim = -1;
        return;
    }
    SelectUnit(unit);
    if (state.texDim == -1)
        DisableAllTargetsBut(0);
    else
        glDisable(kTexDimTableGL[state.texDim]);
    // texName is kept, because disabling a target does not unbind its texture.
    state.texDim = 0;
}

// Texture generation modes that read the vertex position (object and eye
// linear) or the normal (sphere map and the two cube modes).
static bool TexGenNeedsPosition(int mode)
{
    // The mode numbers here and in TexGenNeedsNormal are those of the switch in
    // SetTextureTransform and have to change together with it.
    return mode == 2 || mode == 3;
}
static bool TexGenNeedsNormal(int mode)
{
    return mode == 1 || mode == 4 || mode == 5;
}

bool GfxDeviceGL::IsPositionRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < kMaxSupportedTextureUnitsGL && TexGenNeedsPosition(m_State.textureUnits[unit].texGen);
}

bool GfxDeviceGL::IsNormalRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < kMaxSupportedTextureUnitsGL && TexGenNeedsNormal(m_State.textureUnits[unit].texGen);
}

// Only recorded modes count. Under a vertex program SetTextureTransform records 0, so such units
// ask for nothing.
bool GfxDeviceGL::IsPositionRequiredForTexGen() const
{
    for (int unit = 0; unit < gGraphicsCaps.maxTexUnits && unit < kMaxSupportedTextureUnitsGL; ++unit)
        if (IsPositionRequiredForTexGen(unit))
            return true;
    return false;
}

bool GfxDeviceGL::IsNormalRequiredForTexGen() const
{
    for (int unit = 0; unit < gGraphicsCaps.maxTexUnits && unit < kMaxSupportedTextureUnitsGL; ++unit)
        if (IsNormalRequiredForTexGen(unit))
            return true;
    return false;
}

bool GfxDeviceGL::IsCombineModeSupported(unsigned combiner)
{
    return TextureCombinersGL::IsCombineModeSupported(combiner);
}

void GfxDeviceGL::ApplyCombiner(int unit, uint32_t color, uint32_t alpha)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGL)
        return;
    DeviceStateGL::TextureUnitStateGL& state = m_State.textureUnits[unit];
    // ApplyCombinerGL is not told the unit, so the caller must have selected it.
    ApplyCombinerGL(state.colorCombiner, state.alphaCombiner, color, alpha);
}

TextureCombinersHandle GfxDeviceGL::CreateTextureCombiners(int count, const Tessaline::TextureBinding* texEnvs,
                                                           const Tessaline::PropertySheet* props, bool, bool)
{
    return TextureCombinersHandle(TextureCombinersGL::Create(count, texEnvs, props));
}

void GfxDeviceGL::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    // Deleted through its real type so that the destructor runs; the reference parameter lets the
    // caller's own handle be reset.
    delete static_cast<TextureCombinersGL*>(textureCombiners.object);
    textureCombiners.Reset();
}

// Units this device can drive for a handle of count stages.
static int UsableStageCount(int count)
{
    // Six stages on a device with four units give 4; the last two stages are not applied.
    return std::min(std::min(count, gGraphicsCaps.maxTexUnits), int(kMaxSupportedTextureUnitsGL));
}

void GfxDeviceGL::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tessaline::PropertySheet* props)
{
    const TextureCombinersGL* combiners = static_cast<const TextureCombinersGL*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    // At most one record per unit the device drives: 3 KB, on the stack.
    TexEnvData texEnvData[kMaxSupportedTextureUnitsGL];
    Vector4f texColors[kMaxSupportedTextureUnitsGL];
    const int count = UsableStageCount(combiners->count);
    for (int i = 0; i < count; ++i)
    {
        const Tessaline::TextureBinding& binding = combiners->texEnvs[i];
        Tessaline::TexEnv* texEnv = Tessaline::GetTexEnvForBinding(binding, props);
        Tessaline::FastPropertyName matrixName;
        matrixName.index = binding.matrixName;
        texEnv->PrepareData(binding.textureName, matrixName, props, &texEnvData[i]);
        texColors[i] = binding.constantColor.Get(props);
    }
    // Both arrays live on this stack frame, so they have to be used up before the call returns.
    SetTextureCombinersThreadable(textureCombiners, texEnvData, texColors);
}

void GfxDeviceGL::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData,
                                                const Vector4f* texColors)
{
    // Both arrays need an entry for each usable stage, since they are indexed by unit without a
    // check.
    const TextureCombinersGL* combiners = static_cast<const TextureCombinersGL*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    const int count = UsableStageCount(combiners->count);
    for (int i = 0; i < count; ++i)
    {
        // Selected first: a stage whose texture has no GL name binds nothing,
        // and its matrix and environment still belong to unit i.
        SelectUnit(i);
        ApplyTexEnvData(unsigned(i), unsigned(i), texEnvData[i]);
        DeviceStateGL::TextureUnitStateGL& state = m_State.textureUnits[i];
        memcpy(state.texColor, texColors[i].GetPtr(), sizeof(state.texColor));
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, state.texColor);
        const Tessaline::TextureBinding& binding = combiners->texEnvs[i];
        ApplyCombinerGL(state.colorCombiner, state.alphaCombiner, binding.colorCombiner, binding.alphaCombiner);
    }
    // Units past the last stage are cleared, or textures of an earlier pass would still be blended
    // in. After four stages, a handle with two clears units 2 and 3.
    for (int unit = count; unit < gGraphicsCaps.maxTexUnits && unit < kMaxSupportedTextureUnitsGL; ++unit)
        ClearTextureUnitGL(unit);
    // Leaves unit 0 active, so code that does not select a unit starts from a known one.
    if (gGraphicsCaps.maxTexImageUnits > 1)
        SelectUnit(0);
}
