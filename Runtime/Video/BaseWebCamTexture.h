#pragma once
// A video texture fed by a camera: what a script asks for (device, size,
// frame rate) and the pixel reads. Also the process-wide registry through
// which other code adds camera devices with a texture factory of their own.
// Main thread.

#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Video/BaseVideoTexture.h"

#include <string>
#include <vector>

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    typedef BaseVideoTexture Super;
    BaseWebCamTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~BaseWebCamTexture() override {}

    // A capture is set up (frames may still be missing).
    virtual bool IsRunning() const = 0;

    // The named device, else the first camera's name, else "no camera available.".
    std::string GetDevice() const;
    ColorRGBAf GetPixel(int x, int y) const;
    // Leaves colors as they are when it cannot read.
    bool GetPixelBlock(int x, int y, int width, int height, ColorRGBAf* colors) const;
    bool GetPixels(int format, void* destination, unsigned long size) const;

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0;
    std::string m_DeviceName;

protected:
    // The reads' checks: running, a frame there, readable (logs why not).
    bool CanReadPixels() const;
};

// The record a script receives for one device (the managed WebCamDevice).
struct MonoWebCamDevice
{
    MonoString* name;
    int flags; // bit 0: front facing
};

typedef BaseWebCamTexture* (*WebCamTextureFactory)();
void RegisterWebCamDevice(const std::string& name, bool frontFacing, WebCamTextureFactory factory);
void UnregisterWebCamDevice(const std::string& name);
bool IsWebCamDeviceRegistered(const std::string& name);
BaseWebCamTexture* CreateWebCamTexture(const std::string& name);
// Appends the registered devices not yet in the list, in registration order.
void GetRegisteredWebCamDevices(std::vector<MonoWebCamDevice>& devices);
