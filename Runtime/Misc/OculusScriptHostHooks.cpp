/*
 * Answers the plug-in probes by calling the game's own managed scripts. Script classes are looked
 * up by name on each call and not kept, and property getters run through ScriptingInvocation.
 * Installing the hooks has to come before the first probe, because a failed script look-up there
 * is remembered.
 */
#include "Runtime/Misc/OculusScriptHostHooks.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/OculusPluginUtilities.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

#include <vector>

namespace
{
// The class of the runtime script of that name; null when the game carries none.
MonoClass* RuntimeScriptClass(const char* name)
{
    // A missing scripting manager gives null just as a missing script does, so callers need only
    // one test.
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(name) : nullptr;
    return script != nullptr ? script->GetClass() : nullptr;
}

bool FindRuntimeScript(const char* name)
{
    return RuntimeScriptClass(name) != nullptr;
}

// Property x is reached through its accessor method get_x. A null target is for static getters; a
// null result can mean a missing class or a getter that returned null.
MonoObject* CallGetter(MonoClass* klass, MonoObject* target, const char* getter)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingInvocation call(klass, getter);
    call.object = target;
    return call.Invoke();
}

bool IsDisplayPresent()
{
    MonoObject* manager = CallGetter(RuntimeScriptClass("OVRManager"), nullptr, "get_instance");
    // The display is asked for only when there is an instance, since a null target would stand for
    // a static call.
    MonoObject* display = manager != nullptr ? CallGetter(RuntimeScriptClass("OVRManager"), manager, "get_display") : nullptr;
    MonoClass* displayClass = RuntimeScriptClass("OVRDisplay");
    if (display == nullptr || displayClass == nullptr)
        return false;
    // The result is a plain bool rather than an object, so this does not go through CallGetter.
    ScriptingInvocation present(displayClass, "get_isPresent");
    present.object = display;
    return present.Invoke<bool>();
}

bool IsHSWDisplayed()
{
    MonoClass* manager = RuntimeScriptClass("OVRManager");
    // Unknown counts as shown: the notice is never taken for dismissed without an answer.
    if (manager == nullptr)
        return true;
    // No object is set because the property belongs to the class, not to an instance.
    ScriptingInvocation displayed(manager, "get_isHSWDisplayed");
    return displayed.Invoke<bool>();
}

Tovix::GameObject* CreateCamera()
{
    // The first string names the object, the following ones its components, and the null ends the
    // list.
    return &CreateGameObject("camera", "Transform", "OVRManager", "OVRCameraRig", nullptr);
}

void ClearCameras(const ColorRGBAf& color)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Collected first: a clear may run scripts that change the lists.
    std::vector<PPtr<Camera>> cameras;
    // Copies of the PPtr are kept rather than camera pointers, so a camera destroyed during the
    // loop below leaves no dangling pointer.
    for (const PPtr<Camera>& camera : manager->GetOnscreenCameras())
        cameras.push_back(camera);
    for (const PPtr<Camera>& camera : manager->GetOffscreenCameras())
        cameras.push_back(camera);
    // Each camera is looked up again by ID just before use; one that an earlier clear destroyed
    // comes back null and is skipped.
    for (const PPtr<Camera>& entry : cameras)
        if (Camera* camera = dynamic_cast<Camera*>(Object::IDToPointer(entry.GetInstanceID())))
        {
            // The colour is set before the clear that is to use it, and it stays on the camera
            // afterwards.
            camera->SetBackgroundColor(color);
            camera->Clear();
        }
}
} // namespace

// Overwrites all five entries; a second call stores the same functions again.
void InstallOculusScriptHostHooks()
{
    OculusScriptHooks& hooks = GetOculusScriptHooks();
    hooks.findRuntimeScript = &FindRuntimeScript;
    hooks.isDisplayPresent = &IsDisplayPresent;
    hooks.isHSWDisplayed = &IsHSWDisplayed;
    hooks.createCamera = &CreateCamera;
    hooks.clearCameras = &ClearCameras;
}
