#pragma once
// Native render plug-ins: shared libraries in the plug-in folder that may
// export TovixSetGraphicsDevice (told when the graphics device is created or
// about to go) and TovixRenderEvent (render events that scripts issue). Each
// call into a plug-in is wrapped so that it may change device state freely.
// Registration and device events on the main thread; render events where the
// real device runs, never while plug-ins are being registered.

enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0, // the device now exists
    kGfxDeviceEventShutdown = 1    // the device is about to go
};

typedef void (*TovixSetGraphicsDeviceFunc)(void* device, int deviceType, int eventType);
typedef void (*TovixRenderEventFunc)(int eventID);

struct TovixPlugin
{
    void* handle;
    TovixSetGraphicsDeviceFunc setGraphicsDevice; // may be null
    TovixRenderEventFunc renderEvent;             // may be null
};

// Loads "<name>.so" from the plug-in folder only; a name with "/" or ".." is
// refused. Returns the library path tried, or the name itself when there is no
// such library. A library that does not open is ignored.
const char* FindAndLoadTovixPlugin(const char* name);
// A handle already registered is ignored. A plug-in registered while a device
// exists is told about it at once.
void RegisterPlugin(void* handle, TovixSetGraphicsDeviceFunc setDevice, TovixRenderEventFunc renderEvent);
void PluginsSetGraphicsDevice(void* device, int deviceType, GfxDeviceEventType eventType);
void PluginsRenderMarker(int eventID);
// Closes every library and forgets them.
void UnloadAllPlugins();
int GetRegisteredPluginCount();

// Routes the device's creation and destruction events and its custom markers
// to the plug-ins. Called once at engine start-up, before the device exists.
void InstallPluginDeviceCallbacks();
