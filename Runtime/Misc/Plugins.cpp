#include "Runtime/Misc/Plugins.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
std::vector<TovixPlugin>& Plugins()
{
    static std::vector<TovixPlugin> plugins;
    return plugins;
}

void DeviceEvent(void* device, int deviceType, int eventType)
{
    PluginsSetGraphicsDevice(device, deviceType, GfxDeviceEventType(eventType));
}
} // namespace

const char* FindAndLoadTovixPlugin(const char* name)
{
    static std::string s_Tried;
    const char* executable = FindPluginExecutable(name != nullptr ? name : "");
    if (executable == nullptr || *executable == '\0')
    {
        s_Tried = name != nullptr ? name : "";
        return s_Tried.c_str();
    }
    s_Tried = executable;
    void* handle = dlopen(s_Tried.c_str(), RTLD_NOW);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        ErrorString(("Failed to load native plugin " + s_Tried + ": " + (reason ? reason : "unknown error")).c_str());
        return s_Tried.c_str();
    }
    for (const TovixPlugin& plugin : Plugins())
        if (plugin.handle == handle)
        {
            dlclose(handle); // already loaded: drop the extra reference
            return s_Tried.c_str();
        }
    RegisterPlugin(handle, reinterpret_cast<TovixSetGraphicsDeviceFunc>(dlsym(handle, "TovixSetGraphicsDevice")),
                   reinterpret_cast<TovixRenderEventFunc>(dlsym(handle, "TovixRenderEvent")));
    return s_Tried.c_str();
}

void RegisterPlugin(void* handle, TovixSetGraphicsDeviceFunc setDevice, TovixRenderEventFunc renderEvent)
{
    for (const TovixPlugin& plugin : Plugins())
        if (plugin.handle == handle)
            return;
    Plugins().push_back(TovixPlugin{handle, setDevice, renderEvent});
    if (setDevice != nullptr && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        setDevice(device.GetNativeGfxDevice(), int(device.GetRenderer()), kGfxDeviceEventInitialize);
    }
}

void PluginsSetGraphicsDevice(void* device, int deviceType, GfxDeviceEventType eventType)
{
    for (const TovixPlugin& plugin : Plugins())
        if (plugin.setGraphicsDevice != nullptr)
            plugin.setGraphicsDevice(device, deviceType, eventType);
}

void PluginsRenderMarker(int eventID)
{
    // The client and real device are one on this platform: no render thread to hop to.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    for (const TovixPlugin& plugin : Plugins())
    {
        if (plugin.renderEvent == nullptr)
            continue;
        device.BeforePluginRender();
        plugin.renderEvent(eventID);
        device.AfterPluginRender();
    }
}

void UnloadAllPlugins()
{
    for (const TovixPlugin& plugin : Plugins())
        if (plugin.handle != nullptr)
            dlclose(plugin.handle);
    Plugins().clear();
}

int GetRegisteredPluginCount()
{
    return int(Plugins().size());
}

void InstallPluginDeviceCallbacks()
{
    GfxDevice::SetDeviceEventCallback(&DeviceEvent);
    GfxDevice::SetRenderMarkerCallback(&PluginsRenderMarker);
}
