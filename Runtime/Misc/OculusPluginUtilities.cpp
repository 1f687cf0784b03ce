/*
 * Guards access to the head-mounted-display plug-in. Each device or camera probe first passes
 * PluginReady, which asks the build settings and then the load result remembered from the first
 * attempt, and only then calls through a hook. The hooks live in one shared structure that must be
 * filled before the first probe. The early preload is separate and leaves the remembered result
 * alone.
 */
#include "Runtime/Misc/OculusPluginUtilities.h"

#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/Plugins.h"

namespace
{
bool s_OculusCheckedForPlugin = false;
bool s_OculusPluginLoaded = false;
int s_HSWDismissCounter = 10;

// The device type the initialisation library is told before any device exists.
const int kOculusPreloadDeviceType = 4;

bool FindScript(const char* name)
{
    // Without this hook every script counts as missing, and LoadOculusPlugin would remember that
    // answer.
    OculusScriptHooks& hooks = GetOculusScriptHooks();
    return hooks.findRuntimeScript != nullptr && hooks.findRuntimeScript(name);
}

bool PluginReady()
{
    // The build setting comes first, so a build without the plug-in does not use up the single
    // load attempt.
    return HasOculusPlugin() && LoadOculusPlugin(true);
}
} // namespace

OculusScriptHooks& GetOculusScriptHooks()
{
    static OculusScriptHooks hooks;
    return hooks;
}

void PreloadOculusPluginIfNecessary()
{
    if (!HasOculusPlugin())
        return;
    // The library is loaded before the event is sent, so that it can be there to hear it; the
    // device is null because none exists yet.
    FindAndLoadTovixPlugin("OculusInitPlugin");
    PluginsSetGraphicsDevice(nullptr, kOculusPreloadDeviceType, kGfxDeviceEventInitialize);
}

bool HasOculusPlugin()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->hasOculusPlugin;
}

bool LoadOculusPlugin(bool)
{
    if (s_OculusCheckedForPlugin)
        return s_OculusPluginLoaded;
    // Set before the work, so a failure is remembered too and a nested call does not load again.
    s_OculusCheckedForPlugin = true;
    FindAndLoadTovixPlugin("OculusPlugin");
    // All three are looked up, so each missing one is known to the script runtime's log.
    const bool manager = FindScript("OVRManager");
    const bool display = FindScript("OVRDisplay");
    const bool rig = FindScript("OVRCameraRig");
    s_OculusPluginLoaded = manager && display && rig;
    return s_OculusPluginLoaded;
}

bool HasOculusHMD()
{
    if (!PluginReady())
        return false;
    OculusScriptHooks& hooks = GetOculusScriptHooks();
    return hooks.isDisplayPresent != nullptr && hooks.isDisplayPresent();
}

bool IsOculusHealthAndSafetyScreenDismissed()
{
    if (!PluginReady())
        return false;
    // Once the count reaches 0 the answer stays true and the hook is no longer asked.
    if (s_HSWDismissCounter <= 0)
        return s_HSWDismissCounter == 0;
    OculusScriptHooks& hooks = GetOculusScriptHooks();
    // A missing hook counts as displayed, so the count stands still.
    const bool displayed = hooks.isHSWDisplayed == nullptr || hooks.isHSWDisplayed();
    // Calls are counted, not time, and need not be consecutive. From 10, the tenth call that sees
    // no notice brings the count to 0 and is the first to return true.
    if (!displayed)
        --s_HSWDismissCounter;
    return s_HSWDismissCounter == 0;
}

Tovix::GameObject* CreateOculusCamera()
{
    if (!PluginReady())
        return nullptr;
    OculusScriptHooks& hooks = GetOculusScriptHooks();
    return hooks.createCamera != nullptr ? hooks.createCamera() : nullptr;
}

void ClearOculusCameras(const ColorRGBAf& color)
{
    if (!PluginReady())
        return;
    OculusScriptHooks& hooks = GetOculusScriptHooks();
    if (hooks.clearCameras != nullptr)
        hooks.clearCameras(color);
}

void ResetOculusPluginStateForTesting()
{
    // The hooks are left as they are; only the load result and the count start again.
    s_OculusCheckedForPlugin = false;
    s_OculusPluginLoaded = false;
    s_HSWDismissCounter = 10;
}
