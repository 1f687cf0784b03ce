#include "Runtime/Mono/MonoScriptManager.h"

#include "Runtime/Mono/MonoScript.h"

namespace
{
// Walks the set in instance-ID order, erasing entries whose asset is gone or
// is not a script (the set is read from a file); visit returns true to stop
// at the current asset.
template<class Visit>
MonoScript* FindScript(MonoScriptManager::Scripts& scripts, Visit visit)
{
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        auto current = it++;
        MonoScript* script =
            current->GetInstanceID() != 0 ? ResolveReferenceOfClass<MonoScript>(current->GetInstanceID()) : nullptr;
        if (script == nullptr)
        {
            scripts.erase(current);
            continue;
        }
        if (visit(*script))
            return script;
    }
    return nullptr;
}
} // namespace

void MonoScriptManager::RegisterRuntimeScript(MonoScript& script)
{
    m_RuntimeScripts.insert(PPtr<MonoScript>(&script));
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className)
{
    return FindScript(m_RuntimeScripts, [&](MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className, const std::string& nameSpace,
                                                 const std::string& assemblyName)
{
    return FindScript(m_RuntimeScripts, [&](MonoScript& script) {
        return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
               script.GetAssemblyName() == assemblyName;
    });
}

MonoScript* MonoScriptManager::FindRuntimeScript(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindScript(m_RuntimeScripts, [&](MonoScript& script) { return script.GetClass() == klass; });
}

std::set<MonoScript*> MonoScriptManager::GetAllRuntimeScripts()
{
    std::set<MonoScript*> all;
    FindScript(m_RuntimeScripts, [&](MonoScript& script) {
        all.insert(&script);
        return false;
    });
    return all;
}
