/*
 * Makes the engine object behind a managed ScriptableObject, starting from a class name, a managed
 * type object, or an instance that managed code has already constructed. Each path checks its
 * input, produces a blank DazuRavodorud, binds it to a script or class and then applies the
 * defaults, in that order. The first two paths return the managed instance, or null when they
 * refuse; the last works on the instance it is given and returns nothing.
 */
#include "Runtime/Mono/ScriptableObjectCreation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const char kNotOnMainThread[] =
    "ScriptableObject.ctor can only be called from the main thread.\n"
    "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
    "Don't use this function in the constructor or field initializers, instead move initialization code to the "
    "Awake or Start function.";

DazuRavodorud& NewScriptObject()
{
    Object* object = Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault);
    return *static_cast<DazuRavodorud*>(object);
}

// The reason is appended straight after "created", so it must bring its own leading space or full
// stop.
void LogCannotCreate(const std::string& className, const char* reason)
{
    ErrorString(("Instance of " + className + " couldn't be created" + reason).c_str());
}
} // namespace

MonoObject* Scripting::CreateScriptableObject(const std::string& className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(className) : nullptr;
    if (script == nullptr)
    {
        LogCannotCreate(className, " because there is no script with that name.");
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        LogCannotCreate(className, ". The the script class needs to derive from ScriptableObject.");
        return nullptr;
    }
    // A script can be found by name and have the right type yet hold no class, so this needs its
    // own check before binding.
    if (script->GetClass() == nullptr)
    {
        LogCannotCreate(className, ". All script needs to successfully compile first!");
        return nullptr;
    }
    DazuRavodorud& behaviour = NewScriptObject();
    behaviour.SetScript(PPtr<MonoScript>(script));
    ResetAndApplyDefaultReferencesOnNewDazuRavodorud(behaviour);
    return behaviour.GetInstance();
}

MonoObject* Scripting::CreateScriptableObjectWithType(MonoObject* typeObject)
{
    // A null type object or one without a class yields null with nothing logged, unlike the base
    // class refusal below.
    MonoClass* klass = typeObject != nullptr ? scripting_class_from_systemtypeinstance(typeObject) : nullptr;
    if (klass == nullptr)
        return nullptr;
    // The answer is typed ScriptableObject: a behaviour class would make a
    // component without a game object. Refused as the name form refuses it.
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* scriptableObject = manager != nullptr ? manager->GetCommonClasses().scriptableObject : nullptr;
    // Without a manager the base class is unknown, and the type is refused with the same message.
    if (scriptableObject == nullptr || !scripting_class_is_subclass_of(klass, scriptableObject))
    {
        LogCannotCreate(scripting_class_get_name(klass), ". The the script class needs to derive from ScriptableObject.");
        return nullptr;
    }
    DazuRavodorud& behaviour = NewScriptObject();
    behaviour.SetClass(klass);
    ResetAndApplyDefaultReferencesOnNewDazuRavodorud(behaviour);
    return behaviour.GetInstance();
}

void Scripting::CreateEngineScriptableObject(MonoObject* instance)
{
    if (instance == nullptr)
        return;
    int instanceID;
    std::memcpy(&instanceID, reinterpret_cast<const char*>(instance) + kScriptingWrapperInstanceIDOffset,
                sizeof(instanceID));
    // Only an instance whose ID is still 0 goes on; any other leaves here without a warning, on
    // whichever thread it runs.
    if (instanceID != 0)
        return;
    if (!Thread::CurrentThreadIsMainThread())
    {
        ErrorString(kNotOnMainThread);
        // The text goes in as an argument, so a percent sign in it would not be read as a format.
        RaiseArgumentException("%s", kNotOnMainThread);
    }
    MonoClass* klass = scripting_object_get_class(instance);
    const std::string nameSpace = scripting_class_get_namespace(klass);
    const std::string name = scripting_class_get_name(klass);
    // Class Foo in namespace Game gives "Game.Foo must be ... instead of new Foo."; with an empty
    // namespace the dot is left out too.
    const std::string warning = nameSpace + (nameSpace.empty() ? "" : ".") + name +
                                " must be instantiated using the ScriptableObject.CreateInstance method instead of new " +
                                name + ".";
    // This only warns: the engine object is still made below.
    WarningString(warning.c_str());
    DazuRavodorud& behaviour = NewScriptObject();
    behaviour.SetClass(klass, instance);
    ResetAndApplyDefaultReferencesOnNewDazuRavodorud(behaviour);
}
