/*
 * Finds shaders by name, both for general look-ups and for names met inside shader text.
 * NameToObjectMap keeps two maps in step, name to shaders and shader to name, and ScriptMapper
 * puts a table of renamed shaders behind it. FindShaderAsset searches either the mapper or a
 * shader's recorded dependencies, and parses a dropped shader before returning it. That parse can
 * happen while another shader is being parsed, so the global holding the last parsed name is saved
 * and restored around it.
 */
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Shaders/Assets/Shader.h"

#include <algorithm>
#include <cstring>

namespace Tessaline
{
extern std::string g_LastParsedShaderName;
}

namespace
{
// A mask of three bits (8 + 4 + 1) that must all be set for a match: flags of 12 give 12 & 13 =
// 12, which does not count as hidden.
const int kHideAndDontSave = 13;

struct RenamedShader
{
    const char* oldName;
    const char* currentName;
};

// Old names are compared exactly, so the leading spaces matter. The look-up takes one step and
// does not look up its result again.
const RenamedShader kBackwardsCompatShaderNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};

// The live object, else the one read from its file; null when neither exists
// or the entry names something else.
Shader* ResolveShader(PPtr<Shader> reference)
{
    return reference;
}

void ParseIfNeeded(Shader& shader)
{
    if (!shader.GetNeedsParsing())
        return;
    // Parsing can overwrite this global, and the caller may be in the middle of parsing another
    // shader that still relies on it.
    const std::string savedName = Tessaline::g_LastParsedShaderName;
    shader.Parse(shader.GetScript().c_str(), shader.GetScript().size());
    shader.PostLoad();
    Tessaline::g_LastParsedShaderName = savedName;
}
} // namespace

const char* FindBackwardsCompatShaderName(const std::string& oldName)
{
    for (const RenamedShader& row : kBackwardsCompatShaderNames)
        if (std::strcmp(row.oldName, oldName.c_str()) == 0)
            return row.currentName;
    return nullptr;
}

// ---- NameToObjectMap --------------------------------------------------------

void NameToObjectMap::Add(const std::string& name, PPtr<Shader> shader)
{
    // Adding a shader again renames it: its old entry goes first, so it is not found under two
    // names.
    Remove(shader);
    m_ObjectToName.insert(std::make_pair(shader, name));
    // The upper_bound hint puts the new entry after those with the same name, so equal names stay
    // in the order they were added.
    m_NameToObject.insert(m_NameToObject.upper_bound(name), std::make_pair(name, shader));
}

bool NameToObjectMap::Remove(PPtr<Shader> shader)
{
    bool removed = false;
    // The map is ordered by name, so finding a shader takes a full scan. This also works when the
    // shader's own name has changed since it was added.
    for (auto it = m_NameToObject.begin(); it != m_NameToObject.end();)
    {
        if (it->second == shader)
        {
            it = m_NameToObject.erase(it);
            removed = true;
        }
        else
            ++it;
    }
    m_ObjectToName.erase(shader);
    return removed;
}

Shader* NameToObjectMap::Find(const std::string& name) const
{
    Shader* found = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = ResolveShader(it->second);
        if (shader == nullptr)
            continue;
        // The first shader that resolves is taken whatever its flags, then replaced by any later
        // one that is not hidden. Hidden A, normal B, normal C gives C; hidden A, hidden B gives
        // A.
        if (found == nullptr || (shader->GetHideFlags() & kHideAndDontSave) != kHideAndDontSave)
            found = shader;
    }
    return found;
}

void NameToObjectMap::Rebuild()
{
    // The shader-to-name map is the source here. Shaders with equal names end up in that map's
    // order, which can change which one Find returns.
    m_NameToObject.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.insert(m_NameToObject.upper_bound(entry.second), std::make_pair(entry.second, entry.first));
}

// ---- ScriptMapper -----------------------------------------------------------

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

ScriptMapper::~ScriptMapper() = default;

void ScriptMapper::AddShader(Shader& shader)
{
    m_Shaders.Add(shader.GetName(), PPtr<Shader>(&shader));
}

void ScriptMapper::AddBuiltinShader(const std::string& name, PPtr<Shader> shader)
{
    // The caller supplies the name, so the shader need not be loaded or parsed to be registered.
    m_Shaders.Add(name, shader);
}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // A registered shader wins over the rename table, so one really called "Lightmapped/Diffuse"
    // is still found. Otherwise " Glossy" is looked up again as "Specular".
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    const char* current = FindBackwardsCompatShaderName(name);
    return current ? m_Shaders.Find(current) : nullptr;
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

ScriptMapper& GetScriptMapper()
{
    return static_cast<ScriptMapper&>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

ScriptMapper* GetScriptMapperPtr()
{
    // FindShaderAsset uses this form, and finds nothing when it returns null.
    return static_cast<ScriptMapper*>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
}

// ---- Names inside shader text ----------------------------------------------

Shader* FindShaderAsset(const std::string& name, ShaderDependencyList* dependencies, bool listOnly)
{
    const std::string savedName = Tessaline::g_LastParsedShaderName;
    Shader* result = nullptr;
    if (listOnly)
    {
        // This mode searches the recorded dependencies alone, without the mapper, and adds nothing
        // to them.
        const char* current = FindBackwardsCompatShaderName(name);
        if (dependencies != nullptr)
            for (size_t i = 0; i < dependencies->shaders.size() && result == nullptr; ++i)
            {
                // Copied: parsing may grow the list.
                Shader* shader = ResolveShader(dependencies->shaders[i]);
                if (shader == nullptr)
                    continue;
                // Parsed ahead of the comparison, so that the name tested is the one the shader
                // has after parsing.
                ParseIfNeeded(*shader);
                // Both names are tested on each entry, so the first entry matching either one
                // wins, even if a later entry has the exact name.
                if (shader->GetShaderName() == name || (current != nullptr && shader->GetShaderName() == current))
                    result = shader;
            }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        result = mapper->FindShader(name);
    Tessaline::g_LastParsedShaderName = savedName;

    if (result != nullptr)
    {
        // Covers a shader found through the mapper; one from the list was already parsed in the
        // loop.
        ParseIfNeeded(*result);
        if (!listOnly && dependencies != nullptr)
        {
            const PPtr<Shader> reference(result);
            // A shader named twice in the text is recorded once, at its first position.
            if (std::find(dependencies->shaders.begin(), dependencies->shaders.end(), reference) == dependencies->shaders.end())
                dependencies->shaders.push_back(reference);
        }
    }
    return result;
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)
IMPLEMENT_CLASS(ScriptMapper)
