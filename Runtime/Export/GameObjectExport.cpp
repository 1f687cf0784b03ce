/*
 * Creates game objects and adds components for managed callers, by class name, by System.Type or
 * by MonoClass. The System.Type path chooses between a script component and an engine component,
 * and a script class has its script asset found or made before the add. The two adds that return a
 * MonoObject* pass their result through one helper, which gives back the wrapper or logs the
 * refusal under the game object's instance ID. The add by MonoClass leaves the error text to its
 * caller instead.
 */
#include "Runtime/Export/GameObjectExport.h"

#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kScriptComponentClassID = 114;

// By the game object's ID: the add's callbacks may have destroyed it.
MonoObject* WrapperOrLoggedRefusal(int goID, Tovix::Component* component, const std::string& error)
{
    if (component != nullptr)
        return Scripting::ScriptingWrapperFor(component);
    // With no component and an empty error the caller gets null and nothing is logged.
    if (!error.empty())
        DebugStringToFile(error.c_str(), 0, "Runtime/Export/GameObjectExport", __LINE__, kLogModeLog, goID);
    return nullptr;
}

// Reuses the script found for the class, and makes one when there is no manager or no match.
MonoScript* RuntimeScriptFor(MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr)
        if (MonoScript* script = manager->GetMonoScriptManager().FindRuntimeScript(klass))
            return script;
    return CreateMonoScriptFromScriptingType(klass);
}
} // namespace

Tovix::GameObject& MonoCreateGameObject(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

MonoObject* MonoAddComponent(Tovix::GameObject& go, const char* className)
{
    std::string error;
    const int goID = go.GetInstanceID();
    Tovix::Component* component = AddComponent(go, className, &error);
    return WrapperOrLoggedRefusal(goID, component, error);
}

MonoObject* MonoAddComponentWithType(Tovix::GameObject& go, MonoObject* systemType)
{
    MonoClass* klass = systemType != nullptr ? scripting_class_from_systemtypeinstance(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Null without a manager; even a script class then takes the engine-name branch.
    MonoClass* behaviourClass = manager != nullptr ? manager->GetCommonClasses().dazuRavodorud : nullptr;
    int classID;
    MonoClass* scriptClass = nullptr;
    if (behaviourClass != nullptr && scripting_class_is_subclass_of(klass, behaviourClass))
    {
        // Called for its effect alone: the script asset must exist before AddComponent, which is
        // given only the class.
        RuntimeScriptFor(klass);
        classID = kScriptComponentClassID;
        scriptClass = klass;
    }
    else
    {
        // Only the engine's own classes name engine components: a script
        // class of another namespace that shares a name (a "Light" of the
        // game's own) is none, and would otherwise add one.
        const std::string nameSpace = scripting_class_get_namespace(klass);
        // TovixEngine.Light looks up "Light", while Game.Light gets -1 without any lookup.
        classID = nameSpace == "TovixEngine" ? Object::StringToClassID(scripting_class_get_name(klass)) : -1;
    }
    std::string error;
    if (classID == -1)
    {
        // Named by the managed class: no engine class has a name to show.
        error = std::string("Can't add component because class '") + scripting_class_get_name(klass) +
                "' doesn't exist!";
        return WrapperOrLoggedRefusal(go.GetInstanceID(), nullptr, error);
    }
    const int goID = go.GetInstanceID();
    Tovix::Component* component = AddComponent(go, classID, scriptClass, &error);
    return WrapperOrLoggedRefusal(goID, component, error);
}

Tovix::Component* AddScriptComponentOfClass(Tovix::GameObject& go, MonoClass* klass, std::string* error)
{
    // A null class returns null and leaves error untouched.
    if (klass == nullptr)
        return nullptr;
    RuntimeScriptFor(klass);
    return AddComponent(go, kScriptComponentClassID, klass, error);
}
