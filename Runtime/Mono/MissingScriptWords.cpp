/*
 * Builds the warning text for a behaviour without a usable script class, choosing between a
 * missing script and a missing class by whether the script's assembly is loaded.
 */
#include "Runtime/Mono/MissingScriptWords.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"

namespace
{
bool IsAssemblyLoaded(const std::string& name)
{
    const MonoManager* manager = GetMonoManagerPtr();
    const int index = manager != nullptr ? manager->GetAssemblyIndexFromAssemblyName(name) : -1;
    // Being listed is not enough: an assembly that failed to load keeps its index but has no
    // image. Without a manager the index is -1, so the pointer is never followed.
    return index >= 0 && manager->GetAssembly(index) != nullptr;
}
} // namespace

std::string MissingScriptWarning(const MonoScript* script, const Tovix::GameObject* gameObject)
{
    const std::string where = gameObject != nullptr ? std::string("game object '") + gameObject->GetName() + "'" : "";
    const std::string missing = FormatScriptTypeError(kScriptTypeScriptMissing, std::string());
    // With no script there is nothing to name but the place: "… (on game object 'Door')", or the
    // bare message without a game object.
    if (script == nullptr)
        return where.empty() ? missing : missing + " (on " + where + ")";
    const std::string onWhere = where.empty() ? "" : ", on " + where;
    if (IsAssemblyLoaded(script->GetAssemblyName()))
        return FormatScriptTypeError(kScriptTypeClassNotFound, script->GetScriptFullClassName()) + " (assembly '" +
               script->GetAssemblyName() + "'" + onWhere + ")";
    return missing + " (script '" + script->GetScriptFullClassName() + "' of '" + script->GetAssemblyName() + "'" +
           onWhere + ")";
}
