/*
 * Maps built-in shader parameter names to fixed indices and back, one set of names for each kind
 * of parameter. The constant tables give index to name directly; for the other direction each
 * table, with its synonyms where it has them, is copied into a sorted list and searched by
 * halving. The queries by name for an index pass through Built, which fills all five lists under a
 * mutex before the first search and costs one atomic load afterwards. Searches take no lock, so
 * the lists must stay unchanged while anyone reads them.
 */
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// The position is the index, and the header's constants repeat some positions as numbers
// (kShaderVecTime is 63, "_Time"), so inserting or reordering entries shifts them. The count must
// grow with the table: an entry left without an initialiser is null, and the sort would hand it to
// strcmp.
const char* const kVectorNames[kShaderVecCount] = {
    "tovix_LightColor0", "tovix_LightColor1", "tovix_LightColor2", "tovix_LightColor3",
    "tovix_LightColor4", "tovix_LightColor5", "tovix_LightColor6", "tovix_LightColor7",
    "tovix_LightPosition0", "tovix_LightPosition1", "tovix_LightPosition2", "tovix_LightPosition3",
    "tovix_LightPosition4", "tovix_LightPosition5", "tovix_LightPosition6", "tovix_LightPosition7",
    "tovix_SpotDirection0", "tovix_SpotDirection1", "tovix_SpotDirection2", "tovix_SpotDirection3",
    "tovix_SpotDirection4", "tovix_SpotDirection5", "tovix_SpotDirection6", "tovix_SpotDirection7",
    "tovix_LightAtten0", "tovix_LightAtten1", "tovix_LightAtten2", "tovix_LightAtten3",
    "tovix_LightAtten4", "tovix_LightAtten5", "tovix_LightAtten6", "tovix_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange",
    "tovix_Ambient", "tovix_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1",
    "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData", "tovix_LightShadowBias",
    "_LightSplitsNear", "_LightSplitsFar", "tovix_ShadowSplitSpheres0", "tovix_ShadowSplitSpheres1",
    "tovix_ShadowSplitSpheres2", "tovix_ShadowSplitSpheres3", "tovix_ShadowSplitSqRadii", "tovix_ShadowFadeCenterAndType",
    "tovix_SHAr", "tovix_SHAg", "tovix_SHAb", "tovix_SHBr", "tovix_SHBg", "tovix_SHBb", "tovix_SHC",
    "_Time", "_SinTime", "_CosTime", "_PiTime", "tovix_DeltaTime",
    "tovix_4LightPosX0", "tovix_4LightPosY0", "tovix_4LightPosZ0", "tovix_4LightAtten0", "tovix_LightmapST",
    "tovix_FogStart", "tovix_FogEnd", "tovix_FogDensity", "tovix_FogColor", "tovix_ColorSpaceGrey", "tovix_NPOTScale",
    "tovix_CameraWorldClipPlanes0", "tovix_CameraWorldClipPlanes1", "tovix_CameraWorldClipPlanes2",
    "tovix_CameraWorldClipPlanes3", "tovix_CameraWorldClipPlanes4", "tovix_CameraWorldClipPlanes5",
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
    "tovix_Lightmap_TexelSize", "tovix_LightmapInd_TexelSize", "tovix_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "tovix_RandomRotation16_TexelSize",
};

// The four shadow matrices must stay adjacent at 5 to 8, since kShaderMatWorldToShadow and the
// synonyms below rely on those positions.
const char* const kMatrixNames[kShaderMatCount] = {
    "tovix_MatrixV", "glstate_matrix_projection", "tovix_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "tovix_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};

// The two spellings of grey are separate entries with their own indices (3 and 4), not synonyms of
// one.
const char* const kTexEnvNames[kShaderTexEnvCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump",
    "lightmap", "tovix_Lightmap", "tovix_LightmapInd", "tovix_LightmapThird", "_DitherMaskLOD",
    "tovix_RandomRotation16",
};

// Same order as ShaderInstanceMatrixParam; texture matrix n sits at kShaderInstanceMatTexture0 +
// n, so "glstate_matrix_texture3" is 6 + 3 = 9.
const char* const kInstanceMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7",
};

const char* const kInstanceVectorNames[kShaderInstanceVecCount] = {"tovix_Scale"};

// Bare names without a number. Most are no entry of the look-ups themselves; "tovix_World2Shadow"
// is also a matrix synonym.
const char* const kArrayBaseNames[] = {
    "glstate_matrix_texture", "tovix_LightColor", "tovix_LightPosition", "tovix_LightAtten",
    "tovix_World2Shadow", "tovix_ShadowSplitSpheres", "_ShadowOffsets", "tovix_CameraWorldClipPlanes",
};

// Serves both the synonym tables and the sorted lists. The name is borrowed, not copied, so it
// must outlive the list; string literals do.
struct Synonym
{
    const char* name;
    int index;
};

// The indices are plain positions in kVectorNames that nothing checks, so they must follow any
// change there. "glstate_light2_position" gives 8 + 2 = 10, which turns back into
// "tovix_LightPosition2".
const Synonym kVectorSynonyms[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8}, {"glstate_light1_position", 9}, {"glstate_light2_position", 10}, {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

// The name without a number and the one ending in 0 both mean the first shadow matrix, index 5.
const Synonym kMatrixSynonyms[] = {
    {"tovix_World2Shadow", 5}, {"tovix_World2Shadow0", 5}, {"tovix_World2Shadow1", 6},
    {"tovix_World2Shadow2", 7}, {"tovix_World2Shadow3", 8},
};

// (name, index) pairs sorted by strcmp.
class NameLookup
{
public:
    // Replaces the earlier contents. With a synonymCount of 0 the synonyms pointer is never read
    // and may be null.
    void Build(const char* const* names, int count, const Synonym* synonyms, int synonymCount)
    {
        m_Pairs.clear();
        m_Pairs.reserve(count + synonymCount);
        for (int i = 0; i < count; ++i)
            m_Pairs.push_back(Synonym{names[i], i});
        for (int i = 0; i < synonymCount; ++i)
            m_Pairs.push_back(synonyms[i]);
        // Find needs this exact byte order. A name must appear once among table and synonyms
        // together: with duplicates the sort leaves open which index is found.
        std::sort(m_Pairs.begin(), m_Pairs.end(),
                  [](const Synonym& a, const Synonym& b) { return std::strcmp(a.name, b.name) < 0; });
    }

    // Swapping with an empty vector gives the memory back, which clear() alone would not do.
    void Clear() { std::vector<Synonym>().swap(m_Pairs); }

    // The match is exact and case-sensitive, and name must not be null. On failure *index keeps
    // its value.
    bool Find(const char* name, int* index) const
    {
        auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), name,
                                   [](const Synonym& a, const char* n) { return std::strcmp(a.name, n) < 0; });
        // lower_bound yields the first entry not less than name, which need not be equal: among
        // the matrices "tovix_MatrixP" stops at "tovix_MatrixV" and is rejected here, while
        // "tovix_World2Shadow4" runs to the end.
        if (it == m_Pairs.end() || std::strcmp(it->name, name) != 0)
            return false;
        if (index)
            *index = it->index;
        return true;
    }

private:
    std::vector<Synonym> m_Pairs;
};

NameLookup s_VectorLookup, s_MatrixLookup, s_TexEnvLookup, s_InstanceMatrixLookup, s_InstanceVectorLookup;

// Every look-up builds the tables first: a GPU program may register its
// uniforms (on the render thread, too) before any property name is interned.
std::atomic<bool> s_Built{false};
std::mutex s_BuildMutex;

void EnsureBuilt()
{
    // The acquire pairs with the release store below: a thread that sees true also sees the
    // finished lists, without taking the mutex.
    if (s_Built.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(s_BuildMutex);
    // Another thread may have built the lists while this one waited for the mutex. Relaxed is
    // enough because the mutex already orders the accesses.
    if (s_Built.load(std::memory_order_relaxed))
        return;
    s_VectorLookup.Build(kVectorNames, kShaderVecCount, kVectorSynonyms, int(sizeof(kVectorSynonyms) / sizeof(kVectorSynonyms[0])));
    s_MatrixLookup.Build(kMatrixNames, kShaderMatCount, kMatrixSynonyms, int(sizeof(kMatrixSynonyms) / sizeof(kMatrixSynonyms[0])));
    s_TexEnvLookup.Build(kTexEnvNames, kShaderTexEnvCount, nullptr, 0);
    s_InstanceMatrixLookup.Build(kInstanceMatrixNames, kShaderInstanceMatCount, nullptr, 0);
    s_InstanceVectorLookup.Build(kInstanceVectorNames, kShaderInstanceVecCount, nullptr, 0);
    // Must come last; set earlier, it would let other threads search half-built lists.
    s_Built.store(true, std::memory_order_release);
}

// The argument is bound before the build runs, which is harmless because it is a reference to the
// list that gets filled, not a copy.
const NameLookup& Built(const NameLookup& lookup)
{
    EnsureBuilt();
    return lookup;
}
}

void InitializeBuiltinShaderParamNames()
{
    EnsureBuilt();
}

void CleanupBuiltinShaderParamNames()
{
    // The mutex keeps the release from overlapping a build, but readers do not take it.
    std::lock_guard<std::mutex> lock(s_BuildMutex);
    s_Built.store(false, std::memory_order_release);
    s_VectorLookup.Clear();
    s_MatrixLookup.Clear();
    s_TexEnvLookup.Clear();
    s_InstanceMatrixLookup.Clear();
    s_InstanceVectorLookup.Clear();
}

bool IsVectorBuiltinParam(const char* name, int* index) { return Built(s_VectorLookup).Find(name, index); }
bool IsMatrixBuiltinParam(const char* name, int* index) { return Built(s_MatrixLookup).Find(name, index); }
bool IsTexEnvBuiltinParam(const char* name, int* index) { return Built(s_TexEnvLookup).Find(name, index); }

int FindVectorBuiltinParam(const char* name)
{
    int index = -1;
    return IsVectorBuiltinParam(name, &index) ? index : -1;
}

int FindMatrixBuiltinParam(const char* name)
{
    int index = -1;
    return IsMatrixBuiltinParam(name, &index) ? index : -1;
}

// An index past a table names nothing.
const char* GetBuiltinVectorParamName(int index) { return index >= 0 && index < kShaderVecCount ? kVectorNames[index] : "<noninit>"; }
const char* GetBuiltinMatrixParamName(int index) { return index >= 0 && index < kShaderMatCount ? kMatrixNames[index] : "<noninit>"; }
const char* GetBuiltinTexEnvParamName(int index) { return index >= 0 && index < kShaderTexEnvCount ? kTexEnvNames[index] : "<noninit>"; }

bool IsShaderInstanceMatrixParam(const char* name, int* index) { return Built(s_InstanceMatrixLookup).Find(name, index); }
bool IsShaderInstanceVectorParam(const char* name, int* index) { return Built(s_InstanceVectorLookup).Find(name, index); }

// Unlike the getters above, these two index the table directly: the caller must pass 0 to 13 here
// and only 0 for the vector.
const char* GetShaderInstanceMatrixParamName(int index) { return kInstanceMatrixNames[index]; }
const char* GetShaderInstanceVectorParamName(int index) { return kInstanceVectorNames[index]; }

// Compares whole names, so "tovix_LightColor" is accepted and "tovix_LightColor0" is not. It needs
// no built look-ups.
bool IsBuiltinArrayName(const char* name)
{
    for (const char* base : kArrayBaseNames)
        if (std::strcmp(base, name) == 0)
            return true;
    return false;
}
