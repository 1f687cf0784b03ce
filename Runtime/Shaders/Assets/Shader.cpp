/*
 * Turns shader text into a runtime shader, answers pass, dependency and level-of-detail queries
 * from it, and manages the error shader that stands in when parsing fails. Parse replaces the
 * runtime shader, then PostLoad finds the shadow passes in it, so the two run in that order. A
 * failed parse leaves the object pointing at one runtime shader shared through a file-level
 * global, and pointer comparison with that global decides both support and ownership. Recorded
 * display lists are invalidated before a runtime shader is destroyed. The last part installs the
 * callbacks through which the parser gets back to shader assets.
 */
#include "Runtime/Shaders/Assets/Shader.h"

#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ParseShader.h"
#include "External/tessaline/Runtime/ShaderAssetHooks.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace Tessaline
{
extern std::string g_LastParsedShaderName;
}

namespace
{
const char* const kErrorShaderName = "Internal-ErrorShader.shader";
const char* const kClearShaderName = "Internal-Clear.shader";

Shader* gDefaultShader = nullptr;
// Borrowed by each shader that fell back to it. Code that frees a runtime shader compares with
// this pointer first; the shared one is destroyed only in UnloadDefaultTessalineShader.
Tessaline::IntShader* gDefaultTessalineShader = nullptr;
Shader* s_ClearShader = nullptr;
// Instance IDs, not pointers, so a shader destroyed while queued resolves to null instead of
// dangling. 0 stands for an error reported without a shader.
std::vector<int> s_ShadersWithErrors;

const ProfilerInformation gSetPassProfile("Shader.SetPass", kProfilerRender);
const ProfilerInformation gParseProfile("Shader.Parse", kProfilerRender);

GfxDeviceRenderer CurrentRenderer()
{
    // Parsing needs a renderer value even before a device exists, so OpenGL is the answer until
    // then.
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererOpenGL;
}

// The first pass of the whole shader whose LightMode names the type.
Tessaline::Pass* FindLightModePass(const Tessaline::IntShader& shader, int type)
{
    const int lightModeTagID = Tessaline::GetShaderTagID("LIGHTMODE");
    for (int s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        const Tessaline::SubShader& sub = shader.GetSubShader(s);
        for (int p = 0; p < sub.GetTotalPassCount(); ++p)
        {
            Tessaline::Pass* pass = sub.GetPass(p);
            const int value = pass->GetTag(lightModeTagID);
            // -1 means the pass has no LightMode tag and must not be looked up as a tag name. The
            // comparison ignores case.
            if (value != -1 && StrICmp(Tessaline::GetShaderTagName(value), Tessaline::kPassLightModeTypeNames[type]) == 0)
                return pass;
        }
    }
    return nullptr;
}

void DestroyIntShader(Tessaline::IntShader* shader)
{
    shader->MainThreadCleanup();
    delete shader;
}

template<class T>
std::vector<T*> AllObjectsOfClass()
{
    std::vector<T*> objects;
    Object::FindObjectsOfType(objects);
    return objects;
}
} // namespace

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_TessalineShader(nullptr), m_ShadowCasterPass(nullptr), m_ShadowCollectorPass(nullptr),
      m_ShaderIsBaked(false), m_NeedsParsing(false)
{
    // The initialiser of a function-local static runs once, so the comma expression installs the
    // hooks with the first shader constructed, before any text can be parsed.
    static const bool hooksInstalled = (InstallShaderAssetHooks(), true);
    (void)hooksInstalled;
    if (gDefaultTessalineShader == nullptr)
        Tessaline::InitTessaline();
    // Until its own text is parsed, a new shader borrows the shared runtime shader, which is null
    // while the error shader itself is being loaded.
    m_TessalineShader = gDefaultTessalineShader;
    // PostLoad is left out for objects created off the main thread; AwakeFromLoad runs it for them
    // later.
    if (mode != kCreateObjectFromNonMainThread)
        PostLoad();
}

Shader::~Shader()
{
    // Frees only a runtime shader of its own. When the error shader dies, the shared one survives,
    // since other shaders may still point to it.
    DropRuntimeShader();
    if (gDefaultShader == this)
        gDefaultShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
}

void Shader::ClearShadowPasses()
{
    // Both point into passes held by the runtime shader and own nothing, so they must be cleared
    // whenever that shader is replaced or freed.
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

// Recorded display lists carry the programs of the runtime shader: they go first.
void Shader::DropRuntimeShader()
{
    if (m_TessalineShader != nullptr && m_TessalineShader != gDefaultTessalineShader)
    {
        InvalidateAllDisplayLists();
        DestroyIntShader(m_TessalineShader);
    }
    // Runs for the shared runtime shader too: the borrower lets go of it without freeing it.
    m_TessalineShader = nullptr;
    ClearShadowPasses();
}

void Shader::MainThreadCleanup()
{
    if (m_TessalineShader != nullptr && m_TessalineShader != gDefaultTessalineShader)
        m_TessalineShader->MainThreadCleanup();
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ObjectAllocationRootScope root(this);
    Super::AwakeFromLoad(mode);
    Parse(m_Script.c_str(), m_Script.size());
    PostLoad();
}

void Shader::AwakeFromLoadThreaded()
{
    // Swaps the borrowed fallback for null and flags the text as unparsed; a shader that already
    // has a runtime shader of its own is left alone.
    if (m_TessalineShader == gDefaultTessalineShader)
    {
        m_TessalineShader = nullptr;
        ClearShadowPasses();
        m_NeedsParsing = true;
    }
}

bool Shader::SetScript(const std::string& text)
{
    SetScriptDontDirty(text);
    ClearShadowPasses();
    Parse(m_Script.c_str(), m_Script.size());
    PostLoad();
    return IsSupported();
}

void Shader::Parse(const char* text, size_t length)
{
    ProfilerScope sample(gParseProfile, this);
    ObjectAllocationRootScope root(this);
    // The old runtime shader goes before the device check, so on the early return below the shader
    // holds none, and the methods that use it have to accept null.
    DropRuntimeShader();
    // Building passes asks the device for its state objects; without one the
    // text waits and is parsed once a device exists.
    if (!IsGfxDevice())
    {
        ErrorStringObject("A shader cannot be parsed without a graphics device; it stays unparsed until one exists.",
                          GetInstanceID());
        m_NeedsParsing = true;
        return;
    }
    m_NeedsParsing = false;
    // A baked shader keeps its stored dependency list; otherwise the list is emptied here and
    // handed to the parser afresh, so entries from earlier text do not linger.
    if (!m_ShaderIsBaked)
        m_Dependencies.shaders.clear();

    ShaderErrors errors;
    Tessaline::ParserShader* tree = nullptr;
    m_TessalineShader =
        Tessaline::ParseShader(text, length, &m_Dependencies, m_ShaderIsBaked, &tree, errors, CurrentRenderer(), this);
    // The syntax tree is handed over by the parser and not needed once the runtime shader exists.
    // Deleting null is harmless if no tree was made.
    delete tree;
    ClearShadowPasses();
    // The parser leaves the name in a global that the next parse can overwrite, so it is copied at
    // once. The warnings below print it.
    m_ShaderName = Tessaline::g_LastParsedShaderName;

    // Without fixed-function hardware the active subshader may be left with shadow passes alone
    // and nothing visible to draw. It then borrows the first pass of the error shader's active
    // subshader.
    if (!gGraphicsCaps.hasFixedFunction && m_TessalineShader != nullptr && gDefaultTessalineShader != nullptr)
    {
        Tessaline::SubShader& active = m_TessalineShader->GetSubShader(m_TessalineShader->GetActiveSubShaderIndex());
        if (active.GetOnlyShadowPassesLeft())
        {
            printf_console("WARNING: Shader ");
            printf_console("Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str());
            const Tessaline::SubShader& fallback = gDefaultTessalineShader->GetActiveSubShader();
            if (fallback.GetTotalPassCount() > 0)
                active.InsertDefaultPass(fallback.GetPass(0)); // which takes its own reference
        }
    }
    if (m_TessalineShader == nullptr)
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // Still null when no shared runtime shader exists, as when the error shader's own text
        // fails to parse.
        m_TessalineShader = gDefaultTessalineShader;
    }
}

void Shader::PostLoad()
{
    if (m_TessalineShader == nullptr)
    {
        ClearShadowPasses();
        return;
    }
    m_TessalineShader->PostLoad();
    // The search covers all subshaders in order, not just the active one. The result serves as the
    // fallback for subshaders without a shadow pass of their own.
    m_ShadowCasterPass = FindLightModePass(*m_TessalineShader, Tessaline::kPassShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(*m_TessalineShader, Tessaline::kPassShadowCollector);
}

Tessaline::PropertySheet* Shader::MakeProperties() const
{
    return m_TessalineShader ? m_TessalineShader->MakeProperties() : nullptr;
}

// The subshader index comes first here, the reverse of Material::SetPass. Both are plain ints, so
// swapped arguments still compile. Neither index is checked in this method.
const ChannelAssigns* Shader::SetPass(int subShaderIndex, int passIndex, unsigned stateKey, const Tessaline::PropertySheet* props)
{
    if (m_TessalineShader == nullptr)
        return nullptr;
    ProfilerScope sample(gSetPassProfile, this);
    Tessaline::Pass* pass = m_TessalineShader->GetSubShader(subShaderIndex).GetPass(passIndex);
    return pass->ApplyPass(stateKey, props, this);
}

bool Shader::CanPassBeRecorded(const Tessaline::Pass* pass)
{
    // Recording suits passes whose result can be replayed without applying them again; grab passes
    // and passes reading undeclared properties are refused.
    return pass != nullptr && pass->GetType() != Tessaline::Pass::kPassGrab && !pass->GetState().ReadsUndeclaredProperties();
}

bool Shader::CanPassBeRecorded(int subShaderIndex, int passIndex) const
{
    if (m_TessalineShader == nullptr)
        return false;
    return CanPassBeRecorded(m_TessalineShader->GetSubShader(subShaderIndex).GetPass(passIndex));
}

Tessaline::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex) const
{
    if (m_TessalineShader == nullptr)
        return nullptr;
    const Tessaline::SubShader& sub = m_TessalineShader->GetSubShader(subShaderIndex);
    // This test comes first: a subshader that casts no shadows gets null even when another
    // subshader has a caster pass.
    if (!sub.GetCastsShadows())
        return nullptr;
    // A negative index means the subshader has no caster of its own. Index 2 returns its pass 2;
    // -1 falls through to the shader-wide pass found by PostLoad.
    if (sub.GetShadowCasterPass() >= 0)
        return sub.GetPass(sub.GetShadowCasterPass());
    return m_ShadowCasterPass;
}

Tessaline::Pass* Shader::GetShadowCollectorPassToUse(int subShaderIndex) const
{
    if (m_TessalineShader == nullptr)
        return nullptr;
    const Tessaline::SubShader& sub = m_TessalineShader->GetSubShader(subShaderIndex);
    // Unlike the caster lookup, this one does not ask whether the subshader casts shadows.
    if (sub.GetShadowCollectorPass() >= 0)
        return sub.GetPass(sub.GetShadowCollectorPass());
    return m_ShadowCollectorPass;
}

int Shader::GetActiveSubShaderIndex() const
{
    // 0 is also the answer without a runtime shader, so it does not prove that a subshader 0
    // exists.
    return m_TessalineShader ? m_TessalineShader->GetActiveSubShaderIndex() : 0;
}

int Shader::GetPassCount() const
{
    if (m_TessalineShader == nullptr || m_TessalineShader->GetSubShaderCount() == 0)
        return 0;
    // Counts the valid passes of the active subshader, which is a different count from the total
    // that FindLightModePass walks.
    return m_TessalineShader->GetActiveSubShader().GetValidPassCount();
}

bool Shader::IsSupported() const
{
    // Tests identity with the shared fallback, which is what Parse leaves behind after a failure.
    return m_TessalineShader != gDefaultTessalineShader;
}

int Shader::GetSubShaderWithTagValue(int tagId, int valueId) const
{
    if (m_TessalineShader == nullptr)
        return -1;
    for (int s = 0; s < m_TessalineShader->GetSubShaderCount(); ++s)
        if (m_TessalineShader->GetSubShader(s).GetTag(tagId) == valueId)
            return s;
    return -1;
}

bool Shader::IsDependentOn(PPtr<Shader> shader) const
{
    std::vector<int> visiting;
    return IsDependentOn(shader, visiting);
}

// Stored dependency lists may form cycles: a shader already met is not
// entered again. An explicit stack, since a stored chain may be any length.
bool Shader::IsDependentOn(PPtr<Shader> shader, std::vector<int>& visiting) const
{
    // Example: A lists B, B lists A, and the question is C. A is marked and opened; B is not C, so
    // it is marked and opened; B's entry A is already marked and skipped; the stack is empty and
    // the answer is false.
    visiting.push_back(GetInstanceID());
    std::vector<const Shader*> open{this};
    while (!open.empty())
    {
        const Shader* each = open.back();
        open.pop_back();
        for (const PPtr<Shader>& dependency : each->m_Dependencies.shaders)
        {
            // Compared before the visited check and before resolving, so a listed target counts
            // even if it cannot be loaded, and a cycle leading back to the start makes a shader
            // dependent on itself.
            if (dependency == shader)
                return true;
            if (std::find(visiting.begin(), visiting.end(), dependency.GetInstanceID()) != visiting.end())
                continue;
            if (const Shader* resolved = dependency)
            {
                // Marked when pushed, not when popped, so a shader listed by two others is stacked
                // only once.
                visiting.push_back(resolved->GetInstanceID());
                open.push_back(resolved);
            }
        }
    }
    return false;
}

Shader* Shader::GetDependency(const std::string& name)
{
    if (m_TessalineShader == nullptr)
        return nullptr;
    const std::string* shaderName = m_TessalineShader->GetDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    // Uses the same dependency list and baked flag as the parser's own lookups.
    return FindShaderAsset(*shaderName, &m_Dependencies, m_ShaderIsBaked);
}

void Shader::SetMaximumShaderLOD(int lod)
{
    if (m_TessalineShader != nullptr && m_TessalineShader->GetMaximumShaderLOD() != lod)
        m_TessalineShader->SetMaximumShaderLOD(lod);
}

int Shader::GetMaximumShaderLOD() const
{
    return m_TessalineShader ? m_TessalineShader->GetMaximumShaderLOD() : -1;
}

// ---- Process-wide ----------------------------------------------------------

Shader* Shader::GetDefault()
{
    if (gDefaultShader == nullptr)
    {
        // A failed lookup leaves the global null, so the next call tries again.
        gDefaultShader = dynamic_cast<Shader*>(GetBuiltinResourceOfClass(ClassID(Shader), kErrorShaderName));
        if (gDefaultShader != nullptr)
            gDefaultTessalineShader = gDefaultShader->m_TessalineShader;
    }
    return gDefaultShader;
}

void Shader::UseAsDefault(Shader* shader)
{
    // Both globals change together, because fallback checks compare with the runtime shader and
    // not with the asset. Null clears both.
    gDefaultShader = shader;
    gDefaultTessalineShader = shader ? shader->m_TessalineShader : nullptr;
}

void Shader::LoadDefaultShaders()
{
    if (gDefaultShader == nullptr)
        GetDefault();
}

Shader* Shader::GetScreenClearShader()
{
    // Looked up on first use and kept; the destructor resets the pointer, so a later call fetches
    // the shader anew.
    if (s_ClearShader == nullptr)
        s_ClearShader = dynamic_cast<Shader*>(GetBuiltinResourceOfClass(ClassID(Shader), kClearShaderName));
    return s_ClearShader;
}

Tessaline::IntShader* Shader::GetDefaultTessalineShader()
{
    return gDefaultTessalineShader;
}

// Every shader falling back shares the error shader's runtime shader: none
// may keep the freed one, or a later drop would free it again.
void Shader::UnloadDefaultTessalineShader()
{
    if (gDefaultTessalineShader == nullptr)
        return;
    // The order matters: recorded lists go first, then each borrower lets go, and only then is the
    // shared runtime shader destroyed.
    InvalidateAllDisplayLists();
    for (Shader* shader : AllObjectsOfClass<Shader>())
        if (shader->m_TessalineShader == gDefaultTessalineShader)
        {
            shader->m_TessalineShader = nullptr;
            shader->ClearShadowPasses();
            // Everyone but the error shader is flagged for parsing; LoadDefaultTessalineShader
            // restores that one itself.
            shader->m_NeedsParsing = shader != gDefaultShader;
        }
    DestroyIntShader(gDefaultTessalineShader);
    gDefaultTessalineShader = nullptr;
}

void Shader::LoadDefaultTessalineShader()
{
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceOfClass(ClassID(Shader), kErrorShaderName));
    gDefaultTessalineShader = shader ? shader->m_TessalineShader : nullptr;
    if (gDefaultShader == nullptr)
        gDefaultShader = shader;
    if (gDefaultShader == nullptr)
        return; // no error shader: failed shaders keep no runtime shader
    gDefaultShader->m_TessalineShader = gDefaultTessalineShader;
    // A freshly loaded error shader already has a runtime shader and only needs its passes found
    // again. After an unload the asset is still there but its pointer is null, so the other branch
    // parses its text again and publishes the result.
    if (gDefaultTessalineShader != nullptr)
        gDefaultShader->PostLoad();
    else
    {
        gDefaultShader->AwakeFromLoad(kDefaultAwakeFromLoad);
        gDefaultTessalineShader = gDefaultShader->m_TessalineShader;
    }
}

void Shader::DeleteAllShaders(std::vector<int>& shaders)
{
    // Filled with the IDs of all shaders found, including those skipped below, because
    // RecreateAllShaders works from the same list.
    shaders.clear();
    Object::FindAllDerivedObjects(ClassID(Shader), &shaders, false);
    InvalidateAllDisplayLists();
    for (int id : shaders)
    {
        Shader* shader = dynamic_cast<Shader*>(Object::IDToPointer(id));
        // Shaders on the shared fallback own nothing to delete and keep pointing to it, so the
        // error shader stays usable in between.
        if (shader == nullptr || shader->m_TessalineShader == gDefaultTessalineShader)
            continue;
        shader->DropRuntimeShader();
        shader->m_NeedsParsing = true;
    }
}

void Shader::RecreateAllShaders(const std::vector<int>& shaders)
{
    for (int id : shaders)
    {
        Shader* shader = dynamic_cast<Shader*>(Object::IDToPointer(id));
        // The error shader keeps its runtime shader, since others may borrow it during this loop.
        // Shaders that had fallen back do get another try at parsing.
        if (shader == nullptr || shader == gDefaultShader)
            continue;
        shader->Parse(shader->m_Script.c_str(), shader->m_Script.size());
        shader->PostLoad();
    }
    // New passes may read other properties than the old ones did, so the hashes are recomputed
    // once every shader has been parsed.
    for (Tovix::Material* material : AllObjectsOfClass<Tovix::Material>())
        material->UpdateHashes();
}

void Shader::ReloadAllShaders()
{
    std::vector<int> shaders;
    DeleteAllShaders(shaders);
    RecreateAllShaders(shaders);
}

void Shader::InvalidateAllDisplayLists()
{
    // Covers all materials, whichever shader they use, so the cost grows with the number loaded.
    for (Tovix::Material* material : AllObjectsOfClass<Tovix::Material>())
        material->InvalidateDisplayLists();
}

void Shader::SetGLobalMaximumShaderLOD(int lod)
{
    if (Tessaline::g_GlobalMaximumShaderLOD == lod)
        return;
    Tessaline::g_GlobalMaximumShaderLOD = lod;
    // Each runtime shader runs its own PostLoad again under the new limit; the text is not parsed
    // again.
    for (Shader* shader : AllObjectsOfClass<Shader>())
        if (shader->m_TessalineShader != nullptr)
            shader->m_TessalineShader->PostLoad();
}

int Shader::GetGlobalMaximumShaderLOD()
{
    return Tessaline::g_GlobalMaximumShaderLOD;
}

void Shader::MarkShaderHasErrors(Shader* shader)
{
    // Only queues the ID. The runtime shader stays alive until HandleShadersWithErrors, as the
    // caller may still be using it.
    s_ShadersWithErrors.push_back(shader ? shader->GetInstanceID() : 0);
}

void Shader::HandleShadersWithErrors()
{
    if (s_ShadersWithErrors.empty())
        return;
    std::vector<int> queued;
    // Swapping empties the shared queue before any work, so an error reported during the loop
    // waits for the next call instead of changing the vector being walked.
    queued.swap(s_ShadersWithErrors);
    InvalidateAllDisplayLists();
    for (int id : queued)
    {
        if (id == 0)
            continue;
        Shader* shader = dynamic_cast<Shader*>(Object::IDToPointer(id));
        // Also absorbs duplicates: with 7, 0, 7 queued, the first 7 is moved to the fallback, 0 is
        // skipped, and the second 7 already has the fallback.
        if (shader == nullptr || shader->m_TessalineShader == gDefaultTessalineShader)
            continue;
        shader->DropRuntimeShader();
        shader->m_TessalineShader = gDefaultTessalineShader;
    }
}

void CleanupShaders()
{
    // Runs before the library's own cleanup, so that the shared runtime shader is destroyed while
    // the library is still up.
    Shader::UnloadDefaultTessalineShader();
    s_ShadersWithErrors.clear();
    s_ShadersWithErrors.shrink_to_fit();
    Tessaline::CleanupTessaline();
}

// ---- What the runtime shaders reach through hooks -------------------------

namespace
{
Tessaline::IntShader* FindIntShaderForParser(const std::string& name, ShaderDependencyList* dependencies, bool isBaked)
{
    Shader* shader = FindShaderAsset(name, dependencies, isBaked);
    // The result is borrowed: it remains the property of the shader asset, or is the shared
    // fallback if that asset failed to parse.
    return shader ? shader->GetTessalineShader() : nullptr;
}

void MarkErrorsForParser(Shader* shader)
{
    Shader::MarkShaderHasErrors(shader);
}
} // namespace

void InstallShaderAssetHooks()
{
    // The runtime library reaches assets only through these function pointers: lookup by name, the
    // shared fallback, and error reporting into the queue above.
    Tessaline::ShaderAssetHooks hooks;
    hooks.findShader = &FindIntShaderForParser;
    hooks.getDefaultShader = &Shader::GetDefaultTessalineShader;
    hooks.markShaderHasErrors = &MarkErrorsForParser;
    Tessaline::SetShaderAssetHooks(hooks);
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)
IMPLEMENT_CLASS(Shader)
