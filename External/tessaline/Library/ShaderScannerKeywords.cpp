/*
 * Turns the keyword lists of the scanner modes into hash tables and looks words up in them. The
 * lists are constant data; the tables are filled from them once, on the first lookup, and only
 * read after that. Where two lists of a mode share a word, the one added first wins. An entry
 * carries the token kind, its value and the mode to switch to, which the caller has to apply,
 * since a lookup changes no scanner state. Words must arrive already lowered and hashed in the
 * same way as the tables were.
 */
#include "External/tessaline/Library/ShaderScannerKeywords.h"

#include <cstring>

namespace Tessaline
{
namespace
{
// A next mode that changes nothing. It is negative so that it cannot equal a ShaderScannerMode,
// whose values start at 0.
const int8_t kSame = -1;
// Has to differ from kSame, because kSame is itself a real override: the stencil table uses it to
// cancel the mode change of the comparison words.
const int8_t kNoOverride = -2;

// Recognised in ModeInitial and in every inclusive mode.
const ScannerKeyword kCommonKeywords[] = {
    {"Shader", kTokShader, 0, kSame, false},
    {"SubShader", kTokSubShader, 0, kSame, false},
    {"Category", kTokCategory, 0, kSame, false},
    {"Properties", kTokProperties, 0, kSame, false},
    {"Range", kTokRange, 0, kSame, false},
    {"Tags", kTokTags, 0, kSame, false},
    {"LOD", kTokLOD, 0, kSame, false},
    {"Fallback", kTokFallback, 0, kSame, false},
    {"Dependency", kTokDependency, 0, kSame, false},
    {"CustomEditor", kTokCustomEditor, 0, kSame, false},
    {"Name", kTokName, 0, kSame, false},
    {"Offset", kTokOffset, 0, kSame, false},
    {"ZWrite", kTokZWrite, 0, kSame, false},
    {"SeparateSpecular", kTokSeparateSpecular, 0, kSame, false},
    {"AlphaToMask", kTokAlphaToMask, 0, kSame, false},
    {"Cull", kTokCull, 0, kSame, false},
    {"Material", kTokMaterial, 0, kSame, false},
    {"Ambient", kTokAmbient, 0, kSame, false},
    {"Diffuse", kTokDiffuse, 0, kSame, false},
    {"Specular", kTokSpecular, 0, kSame, false},
    {"Emission", kTokEmission, 0, kSame, false},
    {"Shininess", kTokShininess, 0, kSame, false},
    {"Color", kTokColor, 0, kSame, false},
    {"Lighting", kTokLighting, 0, kSame, false},
    {"BindChannels", kTokBindChannels, 0, kSame, false},
    {"GpuProgramID", kTokGpuProgramID, 0, kSame, false},
    {"On", kTokOn, 0, kSame, false},
    {"True", kTokOn, 0, kSame, false},
    {"Off", kTokOff, 0, kSame, false},
    {"False", kTokOff, 0, kSame, false},
    {"Front", kTokCullMode, 1, kSame, false},
    {"Back", kTokCullMode, 2, kSame, false},
    {"Bind", kTokBind, 0, ModeBind, false},
    {"ZTest", kTokZTest, 0, ModeCompare, false},
    {"AlphaTest", kTokAlphaTest, 0, ModeCompare, false},
    {"Fog", kTokFog, 0, ModeFog, false},
    {"Stencil", kTokStencil, 0, ModeStencil, false},
    {"ColorMask", kTokColorMask, 0, ModeColorMask, false},
    {"ColorMaterial", kTokColorMaterial, 0, ModeColorMaterial, false},
    {"Blend", kTokBlend, 0, ModeInitial, false},
    {"BlendOp", kTokBlendOp, 0, ModeInitial, false},
    {"Pass", kTokPass, 0, ModeInitial, false},
    {"GrabPass", kTokGrabPass, 0, ModeInitial, false},
    {"UsePass", kTokUsePass, 0, ModeInitial, false},
    {"Program", kTokProgram, 0, ModeInitial, false},
    {"SubProgram", kTokSubProgram, 0, ModeInitial, false},
    {"Zero", kTokBlendFactor, 0, kSame, false},
    {"One", kTokBlendFactor, 1, kSame, false},
    {"DstColor", kTokBlendFactor, 2, kSame, false},
    {"SrcColor", kTokBlendFactor, 3, kSame, false},
    {"OneMinusDstColor", kTokBlendFactor, 4, kSame, false},
    {"SrcAlpha", kTokBlendFactor, 5, kSame, false},
    {"OneMinusSrcColor", kTokBlendFactor, 6, kSame, false},
    {"DstAlpha", kTokBlendFactor, 7, kSame, false},
    {"OneMinusDstAlpha", kTokBlendFactor, 8, kSame, false},
    {"SrcAlphaSaturate", kTokBlendFactor, 9, kSame, false},
    {"OneMinusSrcAlpha", kTokBlendFactor, 10, kSame, false},
    // The constant factors stand for One and Zero.
    {"ConstantColor", kTokBlendFactor, 1, kSame, false},
    {"OneMinusConstantColor", kTokBlendFactor, 0, kSame, false},
    {"ConstantAlpha", kTokBlendFactor, 1, kSame, false},
    {"OneMinusConstantAlpha", kTokBlendFactor, 0, kSame, false},
    {"Add", kTokBlendOperation, 0, kSame, false},
    {"Sub", kTokBlendOperation, 1, kSame, false},
    {"RevSub", kTokBlendOperation, 2, kSame, false},
    {"Min", kTokBlendOperation, 3, kSame, false},
    {"Max", kTokBlendOperation, 4, kSame, false},
    {"LogicalClear", kTokBlendOperation, 5, kSame, false},
    {"LogicalSet", kTokBlendOperation, 6, kSame, false},
    {"LogicalCopy", kTokBlendOperation, 7, kSame, false},
    {"LogicalCopyInverted", kTokBlendOperation, 8, kSame, false},
    {"LogicalNoop", kTokBlendOperation, 9, kSame, false},
    {"LogicalInvert", kTokBlendOperation, 10, kSame, false},
    {"LogicalAnd", kTokBlendOperation, 11, kSame, false},
    {"LogicalNand", kTokBlendOperation, 12, kSame, false},
    {"LogicalOr", kTokBlendOperation, 13, kSame, false},
    {"LogicalNor", kTokBlendOperation, 14, kSame, false},
    {"LogicalXor", kTokBlendOperation, 15, kSame, false},
    {"LogicalEquiv", kTokBlendOperation, 16, kSame, false},
    {"LogicalAndReverse", kTokBlendOperation, 17, kSame, false},
    {"LogicalAndInverted", kTokBlendOperation, 18, kSame, false},
    {"LogicalOrReverse", kTokBlendOperation, 19, kSame, false},
    {"LogicalOrInverted", kTokBlendOperation, 20, kSame, false},
};

// ModeInitial and ModeTexStage only.
const ScannerKeyword kInitialAndStageKeywords[] = {
    {"SetTexture", kTokSetTexture, 0, ModeTexStage, false},
    {"2D", kTokTexDimension, 2, ModeTexStage, false},
    {"Rect", kTokTexDimension, 2, ModeTexStage, false},
    {"3D", kTokTexDimension, 3, ModeTexStage, false},
    {"Cube", kTokTexDimension, 4, ModeTexStage, false},
    {"Any", kTokTexDimension, 5, ModeTexStage, false},
    {"Float", kTokFloat, 0, kSame, false},
    {"Int", kTokFloat, 0, kSame, false},
    {"Vector", kTokVector, 0, kSame, false},
    {"Matrix", kTokMatrix, 0, kSame, false},
    {"MatrixHalf", kTokMatrixHalf, 0, kSame, false},
    {"Keywords", kTokKeywords, 0, kSame, false},
    {"ConstBuffer", kTokConstBuffer, 0, kSame, false},
    {"BindCB", kTokBindCB, 0, kSame, false},
    {"SetBuffer", kTokSetBuffer, 0, kSame, false},
    {"VectorInt", kTokVectorInt, 0, kSame, false},
    {"ScalarInt", kTokScalarInt, 0, kSame, false},
    {"VectorBool", kTokVectorBool, 0, kSame, false},
    {"ScalarBool", kTokScalarBool, 0, kSame, false},
    {"VectorHalf", kTokVectorHalf, 0, kSame, false},
    {"ScalarHalf", kTokScalarHalf, 0, kSame, false},
    {"VectorShort", kTokVectorShort, 0, kSame, false},
    {"ScalarShort", kTokScalarShort, 0, kSame, false},
};

// The common list is not part of ModeTexStage, so here One is kTokOne rather than blend factor 1,
// and ConstantColor is a keyword without a value. Bind keeps the mode, where the common Bind would
// switch to ModeBind.
const ScannerKeyword kTexStageKeywords[] = {
    {"Bind", kTokBind, 0, kSame, false},
    {"ConstantColor", kTokConstantColor, 0, kSame, false},
    {"combine", kTokCombine, 0, kSame, false},
    {"One", kTokOne, 0, kSame, false},
    {"Quad", kTokQuad, 0, kSame, false},
    {"Double", kTokDouble, 0, kSame, false},
    {"lerp", kTokLerp, 0, kSame, false},
    {"dot3", kTokDot3, 0, kSame, false},
    {"dot3rgba", kTokDot3rgba, 0, kSame, false},
    {"LightmapMode", kTokLightmapMode, 0, kSame, false},
    {"previous", kTokCombinerSource, 0, kSame, true},
    {"texture", kTokCombinerSource, 1, kSame, true},
    {"constant", kTokCombinerSource, 2, kSame, true},
    {"primary", kTokCombinerSource, 3, kSame, true},
    {"TexGen", kTokTexGen, 0, ModeTexGen, false},
};

// TexGen is a keyword in ModeTexStage alone, so a mode word goes back there and not to
// ModeInitial; the rest of the stage block is then read with the stage's own words.
const ScannerKeyword kTexGenKeywords[] = {
    {"SphereMap", kTokTexGenMode, 1, ModeTexStage, false},
    {"ObjectLinear", kTokTexGenMode, 2, ModeTexStage, false},
    {"EyeLinear", kTokTexGenMode, 3, ModeTexStage, false},
    {"CubeReflect", kTokTexGenMode, 4, ModeTexStage, false},
    {"CubeNormal", kTokTexGenMode, 5, ModeTexStage, false},
};

// ModeFog has this list alone, so Color and Range are repeated from the common list to stay
// keywords inside the block. Off is fog mode 0 here and not kTokOff. Global gives -1, so the value
// field has to be signed.
const ScannerKeyword kFogKeywords[] = {
    {"Color", kTokColor, 0, kSame, false},
    {"Mode", kTokMode, 0, kSame, false},
    {"Density", kTokDensity, 0, kSame, false},
    {"Range", kTokRange, 0, kSame, false},
    {"Off", kTokFogMode, 0, kSame, false},
    {"Linear", kTokFogMode, 1, kSame, false},
    {"Exp", kTokFogMode, 2, kSame, false},
    {"Exp2", kTokFogMode, 3, kSame, false},
    {"Global", kTokFogMode, -1, kSame, false},
};

// In "AlphaTest Greater", AlphaTest switches to ModeCompare, and Greater gives value 5 and
// switches back to ModeInitial. The stencil table takes the same list with the next mode
// overridden, so a change to a word or value here reaches both uses.
const ScannerKeyword kCompareKeywords[] = {
    {"Never", kTokCompareFunc, 1, ModeInitial, false},
    {"Less", kTokCompareFunc, 2, ModeInitial, false},
    {"Equal", kTokCompareFunc, 3, ModeInitial, false},
    {"LEqual", kTokCompareFunc, 4, ModeInitial, false},
    {"Greater", kTokCompareFunc, 5, ModeInitial, false},
    {"NotEqual", kTokCompareFunc, 6, ModeInitial, false},
    {"GEqual", kTokCompareFunc, 7, ModeInitial, false},
    {"Always", kTokCompareFunc, 8, ModeInitial, false},
};

// Pass and Zero change meaning inside a stencil block: Pass is kTokStencilPass and leaves the mode
// alone, and Zero is stencil operation 1 and not blend factor 0. They do not meet the common
// entries, since that list is not added to ModeStencil.
const ScannerKeyword kStencilKeywords[] = {
    {"Ref", kTokRef, 0, kSame, false},
    {"ReadMask", kTokReadMask, 0, kSame, false},
    {"WriteMask", kTokWriteMask, 0, kSame, false},
    {"Comp", kTokComp, 0, kSame, false},
    {"CompFront", kTokCompFront, 0, kSame, false},
    {"CompBack", kTokCompBack, 0, kSame, false},
    {"Pass", kTokStencilPass, 0, kSame, false},
    {"Fail", kTokFail, 0, kSame, false},
    {"ZFail", kTokZFail, 0, kSame, false},
    {"PassFront", kTokPassFront, 0, kSame, false},
    {"FailFront", kTokFailFront, 0, kSame, false},
    {"ZFailFront", kTokZFailFront, 0, kSame, false},
    {"PassBack", kTokPassBack, 0, kSame, false},
    {"FailBack", kTokFailBack, 0, kSame, false},
    {"ZFailBack", kTokZFailBack, 0, kSame, false},
    {"Keep", kTokStencilOp, 0, kSame, false},
    {"Zero", kTokStencilOp, 1, kSame, false},
    {"Replace", kTokStencilOp, 2, kSame, false},
    {"IncrSat", kTokStencilOp, 3, kSame, false},
    {"DecrSat", kTokStencilOp, 4, kSame, false},
    {"Invert", kTokStencilOp, 5, kSame, false},
    {"IncrWrap", kTokStencilOp, 6, kSame, false},
    {"DecrWrap", kTokStencilOp, 7, kSame, false},
};

// The values are not the digits in the words. TexCoord without a digit is 4, so TexCoordN is N + 5
// (TexCoord3 gives 8), and AttrN is N + 13 (Attr15 gives 28). Color and Color0 are the same
// channel. Each word ends ModeBind, so the next channel word needs another Bind before it.
const ScannerKeyword kBindKeywords[] = {
    {"Vertex", kTokChannel, 1, ModeInitial, false},
    {"Color", kTokChannel, 2, ModeInitial, false},
    {"Color0", kTokChannel, 2, ModeInitial, false},
    {"Normal", kTokChannel, 3, ModeInitial, false},
    {"TexCoord", kTokChannel, 4, ModeInitial, false},
    {"TexCoord0", kTokChannel, 5, ModeInitial, false},
    {"TexCoord1", kTokChannel, 6, ModeInitial, false},
    {"TexCoord2", kTokChannel, 7, ModeInitial, false},
    {"TexCoord3", kTokChannel, 8, ModeInitial, false},
    {"TexCoord4", kTokChannel, 9, ModeInitial, false},
    {"TexCoord5", kTokChannel, 10, ModeInitial, false},
    {"TexCoord6", kTokChannel, 11, ModeInitial, false},
    {"TexCoord7", kTokChannel, 12, ModeInitial, false},
    {"Attr0", kTokChannel, 13, ModeInitial, false},
    {"Attr1", kTokChannel, 14, ModeInitial, false},
    {"Attr2", kTokChannel, 15, ModeInitial, false},
    {"Attr3", kTokChannel, 16, ModeInitial, false},
    {"Attr4", kTokChannel, 17, ModeInitial, false},
    {"Attr5", kTokChannel, 18, ModeInitial, false},
    {"Attr6", kTokChannel, 19, ModeInitial, false},
    {"Attr7", kTokChannel, 20, ModeInitial, false},
    {"Attr8", kTokChannel, 21, ModeInitial, false},
    {"Attr9", kTokChannel, 22, ModeInitial, false},
    {"Attr10", kTokChannel, 23, ModeInitial, false},
    {"Attr11", kTokChannel, 24, ModeInitial, false},
    {"Attr12", kTokChannel, 25, ModeInitial, false},
    {"Attr13", kTokChannel, 26, ModeInitial, false},
    {"Attr14", kTokChannel, 27, ModeInitial, false},
    {"Attr15", kTokChannel, 28, ModeInitial, false},
};

// A list with its length, so that Add can take arrays of different sizes without being a template.
// It points at the constant arrays above and owns nothing.
struct KeywordList
{
    const ScannerKeyword* entries;
    int count;
};

// Takes the length from the array type, so a row can be added to a list without a count to update.
template <int N>
KeywordList List(const ScannerKeyword (&entries)[N])
{
    return {entries, N};
}

// Open addressing, at most a quarter full, so a lookup is nearly always one probe.
const int kSlotCount = 512;

// One place in a table. A null keyword.word marks it as free, which is why the tables have to
// start zeroed.
struct Slot
{
    ScannerKeyword keyword; // a copy, so one list can serve modes that leave differently

    // Compared first, so that a different word in the same probe run is usually rejected without
    // reading its letters.
    uint32_t hash;
    int length;
    // Not zero-terminated: length says how much is used. Add copies the whole word into it, so a
    // new keyword may have at most kLongestShaderKeyword characters; the longest now, such as
    // OneMinusConstantColor, have 21.
    char lowered[kLongestShaderKeyword];
};

// A hash table with linear probing and no removal. Add and Find loop until they meet the word or a
// free slot, so a table must never become full. The fullest is ModeBind with 110 different words:
// 29 channel words and 82 common ones, with Color in both.
struct ModeTable
{
    Slot slots[kSlotCount];

    // The first entry for a word wins, so a mode lists its own words first.
    // A next mode other than kNoOverride replaces the list's own.
    void Add(const KeywordList& list, int8_t nextModeOverride = kNoOverride)
    {
        for (int i = 0; i < list.count; ++i)
        {
            const ScannerKeyword& keyword = list.entries[i];
            Slot candidate = {};
            candidate.keyword = keyword;
            // The override goes into the copy, so the shared list keeps its own next mode for the
            // other tables.
            if (nextModeOverride != kNoOverride)
                candidate.keyword.nextMode = nextModeOverride;
            candidate.length = int(std::strlen(keyword.word));
            uint32_t hash = kKeywordHashSeed;
            for (int c = 0; c < candidate.length; ++c)
            {
                // Lowers ASCII letters only and keeps digits: "TexCoord0" is stored as
                // "texcoord0". Find compares bytes with this form, so the scanner has to lower its
                // words by the same rule.
                char ch = keyword.word[c];
                if (ch >= 'A' && ch <= 'Z')
                    ch = char(ch - 'A' + 'a');
                candidate.lowered[c] = ch;
                hash = HashKeywordChar(hash, (unsigned char)ch);
            }
            candidate.hash = hash;
            // The mask works as a modulo because kSlotCount is a power of two: a hash of 1000
            // starts at slot 488, and slot 511 is followed by slot 0.
            for (uint32_t at = hash & (kSlotCount - 1);; at = (at + 1) & (kSlotCount - 1))
            {
                Slot& slot = slots[at];
                if (slot.keyword.word == nullptr)
                {
                    slot = candidate;
                    break;
                }
                // The word is there already, so this entry is dropped. In ModeBind that drops the
                // common Color and keeps the one for channel 2.
                if (slot.hash == hash && slot.length == candidate.length &&
                    std::memcmp(slot.lowered, candidate.lowered, size_t(candidate.length)) == 0)
                    break;
            }
        }
    }

    // Walks the same probe sequence as Add. The result points into the table, so it is valid as
    // long as the table is.
    const ScannerKeyword* Find(const char* lowered, int length, uint32_t hash) const
    {
        for (uint32_t at = hash & (kSlotCount - 1);; at = (at + 1) & (kSlotCount - 1))
        {
            const Slot& slot = slots[at];
            // Entries are never removed, so a free slot proves that the word is not further along.
            if (slot.keyword.word == nullptr)
                return nullptr;
            // The length is tested before memcmp, which keeps the compare inside the stored
            // letters: a word longer than all the stored ones matches no slot.
            if (slot.hash == hash && slot.length == length && std::memcmp(slot.lowered, lowered, size_t(length)) == 0)
                return &slot.keyword;
        }
    }
};

struct KeywordTables
{
    // The empty braces zero every slot, which gives Add the null words it takes for free slots.
    ModeTable modes[kScannerModeCount] = {};

    KeywordTables()
    {
        modes[ModeInitial].Add(List(kCommonKeywords));
        modes[ModeInitial].Add(List(kInitialAndStageKeywords));
        // The exclusive modes ModeTexStage, ModeFog and ModeStencil leave the common list out, so
        // a word such as Cull is no keyword there.
        modes[ModeTexStage].Add(List(kTexStageKeywords));
        modes[ModeTexStage].Add(List(kInitialAndStageKeywords));
        modes[ModeFog].Add(List(kFogKeywords));
        modes[ModeStencil].Add(List(kStencilKeywords));
        // Inside a stencil block the comparison words do not leave its mode.
        modes[ModeStencil].Add(List(kCompareKeywords), kSame);
        modes[ModeTexGen].Add(List(kTexGenKeywords));
        modes[ModeTexGen].Add(List(kCommonKeywords));
        // The channel words go first so that Color after Bind means channel 2. With the two calls
        // swapped it would be kTokColor and would not end the mode.
        modes[ModeBind].Add(List(kBindKeywords));
        modes[ModeBind].Add(List(kCommonKeywords));
        // A common word found in this mode keeps its own next mode: Cull stays in ModeCompare,
        // while Pass goes back to ModeInitial.
        modes[ModeCompare].Add(List(kCompareKeywords));
        modes[ModeCompare].Add(List(kCommonKeywords));
        // The mask letters are in no list, so looking up "rgba" here gives null.
        modes[ModeColorMask].Add(List(kCommonKeywords));
        // ModeColorMaterial scans its two words itself.
    }
};

const KeywordTables& GetKeywordTables()
{
    // Built on the first call; the language runs this initialisation once even if several threads
    // arrive together.
    static const KeywordTables tables;
    return tables;
}
}

// Hands out a pointer into the static tables, so the caller frees nothing. The mode is used as an
// index and has to be below kScannerModeCount. The hash has to belong to exactly these lowered
// bytes: with another value the search starts in the wrong slot and can miss a keyword whose
// letters agree.
const ScannerKeyword* FindScannerKeyword(ShaderScannerMode mode, const char* lowered, int length, uint32_t hash)
{
    return GetKeywordTables().modes[mode].Find(lowered, length, hash);
}
}
