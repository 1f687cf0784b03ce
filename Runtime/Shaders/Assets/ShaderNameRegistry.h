#pragma once
// Shaders by the name their text gives them. The ScriptMapper (manager slot
// kScriptMapper, loaded from "mainData") stores one name per shader object;
// a name index is rebuilt after every read. Names of earlier engine versions
// resolve through a fixed one-step rename table. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <map>
#include <string>

class Shader;
struct ShaderDependencyList;

struct PPtrShaderLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

class NameToObjectMap
{
public:
    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Add(const std::string& name, PPtr<Shader> shader);
    // Whether the name index lost an entry.
    bool Remove(PPtr<Shader> shader);
    // The last registered live shader of the name that is not hidden and
    // unsaved; the first live one when every later one is.
    Shader* Find(const std::string& name) const;
    void Rebuild();
    const std::map<PPtr<Shader>, std::string, PPtrShaderLess>& GetObjectToName() const { return m_ObjectToName; }

private:
    std::map<PPtr<Shader>, std::string, PPtrShaderLess> m_ObjectToName;
    std::multimap<std::string, PPtr<Shader>> m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    void AddShader(Shader& shader);
    void AddBuiltinShader(const std::string& name, PPtr<Shader> shader);
    // Then the rename table's current name for an old one; null when neither is registered.
    Shader* FindShader(const std::string& name) const;
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

private:
    NameToObjectMap m_Shaders;
};

ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();

// The current name an old shader name maps to, or null.
const char* FindBackwardsCompatShaderName(const std::string& oldName);

// A shader found by a name inside shader text. listOnly: only the given list
// is searched; else the registry, and a found shader joins the list once. A
// found shader whose runtime shader was dropped is parsed first.
Shader* FindShaderAsset(const std::string& name, ShaderDependencyList* dependencies, bool listOnly);

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Keys change under remapping: rebuild the ordered map from the remapped pairs.
        std::vector<std::pair<PPtr<Shader>, std::string>> entries(m_ObjectToName.begin(), m_ObjectToName.end());
        transfer.Transfer(entries, "m_ObjectToName");
        m_ObjectToName.clear();
        for (auto& entry : entries)
            m_ObjectToName.insert(entry);
    }
    else
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if constexpr (TransferFunction::IsReading())
        Rebuild();
}
