/*
 * Unpacks 32-bit combiner words into glTexEnv calls on the active texture unit. Create first turns
 * down stage lists the hardware cannot run; ApplyCombinerGL then compares a stage's colour and
 * alpha words with the caller's caches and sends those that changed through ApplyWord. Colour and
 * alpha share that one decoder, which takes its GL names and operand table from a CombinerNames
 * value. Three-argument functions other than the lerp need an ATI or NV extension, so the same
 * word can end in different GL calls.
 */
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"

#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/ShaderStateValues.h"
#include "External/tessaline/Runtime/TextureStageSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

// Word layout: bits 0-1 source and 2-3 operand of argument 1; 8-15 the
// function byte; 16-17 source and 18-19 operand of argument 0; 24-31 scale.
// A function byte with its top bit set is a three-argument function: bits 0-1
// source and bit 3 operand (alpha or one minus alpha) of argument 2, bits 5-6
// the blend function.
static const GLenum kCombinerSourceTable[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
static const GLenum kCombinerOperandTable[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
// An alpha combiner reads alpha operands alone, so the two colour operands of the table above map
// to their alpha counterparts at the same index.
static const GLenum kCombinerAlphaOperandTable[4] = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
static const GLenum kCombinerFuncTable[8] = {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED,
                                             GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};
static const GLenum kCombinerBlendFuncTableATI[4] = {GL_INTERPOLATE, GL_MODULATE_ADD_ATI, GL_MODULATE_SIGNED_ADD_ATI,
                                                     GL_MODULATE_SUBTRACT_ATI};
// Indexed like the ATI table. Multiply-subtract has no entry, and IsCombineModeSupported refuses
// it where this table would be used.
static const GLenum kCombinerBlendFuncTableNV[4] = {GL_INTERPOLATE, GL_ADD, GL_ADD_SIGNED, 0};

enum
{
    kBlendLerp = 0,
    kBlendMultiplySubtract = 3
};

static bool IsThreeArgument(uint32_t word)
{
    return (word & 0x8000u) != 0;
}

static int BlendFunction(uint32_t word)
{
    // Bits 5-6 of the function byte are bits 13-14 of the word. Function byte 0xA1, or 0xA100 in
    // the word, gives 5 after the shift and 1 after the mask: multiply-add.
    return int((word >> 13) & 3);
}

bool TextureCombinersGL::IsCombineModeSupported(uint32_t combiner)
{
    // Two-argument functions and the lerp are taken as plain combine modes, so no extension is
    // asked for.
    if (!IsThreeArgument(combiner) || BlendFunction(combiner) == kBlendLerp)
        return true;
    if (gGraphicsCaps.hasTextureEnvCombine3ATI)
        return true;
    return gGraphicsCaps.hasTextureEnvCombine4NV && BlendFunction(combiner) != kBlendMultiplySubtract;
}

TextureCombinersGL* TextureCombinersGL::Create(int count, const Tessaline::TextureBinding* texEnvs, const Tessaline::PropertySheet* props)
{
    // Zero stages are valid, even with a null array; a null array with stages is not.
    if (count < 0 || count > gGraphicsCaps.maxTexUnits || (count > 0 && texEnvs == nullptr))
        return nullptr;
    // Only the colour words decide; alpha words are applied as they come.
    if (!gGraphicsCaps.hasTextureEnvCombine3ATI)
        for (int i = 0; i < count; ++i)
            if (!IsCombineModeSupported(texEnvs[i].colorCombiner))
                return nullptr;
    if (props != nullptr && !Tessaline::AreStageTexturesSupported(count, texEnvs, props))
        return nullptr;
    return new TextureCombinersGL{count, texEnvs};
}

namespace
{
// The GL names of one half (colour or alpha) of the environment.
struct CombinerNames
{
    GLenum combine;
    GLenum source[4];
    GLenum operand[4];
    GLenum scale;
    const GLenum* operandTable;
    // Operand that turns GL_ZERO into one, since 1 - 0 = 1; the four-operand mode uses it as a
    // constant factor.
    GLenum constantOneOperand;
};

const CombinerNames kColorNames = {GL_COMBINE_RGB,
                                   {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_SOURCE3_RGB_NV},
                                   {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV},
                                   GL_RGB_SCALE,
                                   kCombinerOperandTable,
                                   GL_ONE_MINUS_SRC_COLOR};
const CombinerNames kAlphaNames = {GL_COMBINE_ALPHA,
                                   {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_SOURCE3_ALPHA_NV},
                                   {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_OPERAND3_ALPHA_NV},
                                   GL_ALPHA_SCALE,
                                   kCombinerAlphaOperandTable,
                                   GL_ONE_MINUS_SRC_ALPHA};

void SetArgument(const CombinerNames& names, int slot, GLenum source, GLenum operand)
{
    glTexEnvi(GL_TEXTURE_ENV, names.source[slot], GLint(source));
    glTexEnvi(GL_TEXTURE_ENV, names.operand[slot], GLint(operand));
}

// Example: 0x01040101 has scale 1, argument 0 with source 0 and operand 1 (the previous stage's
// alpha), function 1, and argument 1 with source 1 and operand 0. For the colour half that is
// previous alpha times texture colour.
void ApplyWord(const CombinerNames& names, uint32_t word)
{
    const GLenum source0 = kCombinerSourceTable[(word >> 16) & 3];
    const GLenum operand0 = names.operandTable[(word >> 18) & 3];
    const GLenum source1 = kCombinerSourceTable[word & 3];
    const GLenum operand1 = names.operandTable[(word >> 2) & 3];
    const uint32_t function = (word >> 8) & 0xFF;
    if (!IsThreeArgument(word))
    {
        // Function bytes past the table come only from damaged data: replace.
        glTexEnvi(GL_TEXTURE_ENV, names.combine, GLint(function < 8 ? kCombinerFuncTable[function] : GL_REPLACE));
        SetArgument(names, 0, source0, operand0);
        SetArgument(names, 1, source1, operand1);
    }
    else
    {
        const GLenum source2 = kCombinerSourceTable[function & 3];
        const GLenum operand2 = (function & 8) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        const int blend = BlendFunction(word);
        if (blend == kBlendLerp || gGraphicsCaps.hasTextureEnvCombine3ATI)
        {
            SetArgument(names, 0, source0, operand0);
            SetArgument(names, 1, source1, operand1);
            glTexEnvi(GL_TEXTURE_ENV, names.combine, GLint(kCombinerBlendFuncTableATI[blend]));
            SetArgument(names, 2, source2, operand2);
        }
        else
        {
            // arg0 × arg2 + arg1 × 1 through the four-operand mode.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
            SetArgument(names, 0, source0, operand0);
            // Here GL computes slot 0 × slot 1 + slot 2 × slot 3, so argument 1 moves to slot 2
            // and argument 2 to slot 1, with the constant one in slot 3.
            SetArgument(names, 2, source1, operand1);
            glTexEnvi(GL_TEXTURE_ENV, names.combine, GLint(kCombinerBlendFuncTableNV[blend]));
            SetArgument(names, 1, source2, operand2);
            SetArgument(names, 3, GL_ZERO, names.constantOneOperand);
        }
    }
    glTexEnvf(GL_TEXTURE_ENV, names.scale, float(word >> 24));
}
} // namespace

void ApplyCombinerGL(uint32_t& cachedColor, uint32_t& cachedAlpha, uint32_t color, uint32_t alpha)
{
    if (color != cachedColor)
    {
        // An earlier word may have left the four-operand mode set, so the mode is sent again with
        // a changed colour word.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        ApplyWord(kColorNames, color);
        cachedColor = color;
    }
    if (alpha != cachedAlpha)
    {
        uint32_t decoded = alpha;
        // A dot-product function has no alpha form: replace.
        if (((alpha >> 8) & 7) == 6)
            decoded &= ~0xFF00u;
        ApplyWord(kAlphaNames, decoded);
        // The cache keeps the word as given, not the decoded one; otherwise a dot-product word
        // would differ on the next call and be sent again.
        cachedAlpha = alpha;
    }
}
