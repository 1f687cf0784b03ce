/*
 * Gives scripts checked reads of a camera's current picture and keeps the process-wide registry of
 * added camera devices. The three reads pass CanReadPixels first and then work on the CPU buffer
 * of the base class, using its padded row length. In the registry a name is the key: registering
 * stores a factory under it, CreateWebCamTexture calls that factory, and
 * GetRegisteredWebCamDevices merges the names into a script's device list.
 */
#include "Runtime/Video/BaseWebCamTexture.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/WebCamTexture.h"

#include <algorithm>

// The image reads (Runtime/Graphics/Image/ImageOperations.h, whose wrap-mode
// type clashes with the texture one): wrap 0 repeats, other values clamp.
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, int format, int wrap, int x, int y);
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                        ColorRGBAf* colors);

namespace
{
struct WebCamDeviceRecord
{
    std::string name;
    bool frontFacing;
    WebCamTextureFactory factory;
};

std::vector<WebCamDeviceRecord>& Registry()
{
    static std::vector<WebCamDeviceRecord> devices;
    return devices;
}
} // namespace

std::string BaseWebCamTexture::GetDevice() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    // Asks for the device names on each call while no name is set, so the answer can change as
    // cameras come and go.
    const std::vector<std::string> names = WebCamTexture::GetUniqueDeviceNames();
    return names.empty() ? std::string("no camera available.") : names.front();
}

bool BaseWebCamTexture::CanReadPixels() const
{
    // Between Play and the first frame there is no buffer yet: as not running.
    if (!IsRunning() || m_ImageBuffer == nullptr)
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return false;
    }
    if (!m_IsReadable)
    {
        ErrorString("Cannot get pixels when webcam is non-readable");
        return false;
    }
    return true;
}

// Coordinates refer to the padded image, so with 641 padded columns x = 640 is the spare column. A
// failed check gives transparent black; bytes are scaled so that 255 becomes 1.0.
ColorRGBAf BaseWebCamTexture::GetPixel(int x, int y) const
{
    if (!CanReadPixels())
        return ColorRGBAf(0, 0, 0, 0);
    const ColorRGBA32 c = GetImagePixel(reinterpret_cast<const std::uint8_t*>(m_ImageBuffer), m_PaddedWidth, m_PaddedHeight,
                                        GetBufferTextureFormat(), m_TextureSettings.m_WrapMode, x, y);
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

bool BaseWebCamTexture::GetPixelBlock(int x, int y, int width, int height, ColorRGBAf* colors) const
{
    if (!CanReadPixels())
        return false;
    return GetImagePixelBlock(reinterpret_cast<const std::uint8_t*>(m_ImageBuffer), m_PaddedWidth, m_PaddedHeight, GetBufferTextureFormat(), x,
                              y, width, height, colors);
}

bool BaseWebCamTexture::GetPixels(int format, void* destination, unsigned long size) const
{
    if (!CanReadPixels())
        return false;
    const int rowBytes = GetRowBytesFromWidthAndFormat(GetDataWidth(), format);
    // Rows in the destination are tightly packed: 640 x 480 at four bytes a pixel needs 2560 * 480
    // = 1228800 bytes. A negative height counts as 0 instead of turning into a huge unsigned
    // number.
    if (destination == nullptr || size < (unsigned long)(rowBytes) * (unsigned long)(std::max(GetDataHeight(), 0)))
    {
        ErrorString("Buffer is too small to get image data");
        return false;
    }
    // Source and target differ in stride: the source steps over the spare column, the target has
    // no gap between rows.
    ImageReference source(GetDataWidth(), GetDataHeight(), m_PaddedWidth * 4, std::uint32_t(GetBufferTextureFormat()), m_ImageBuffer);
    ImageReference target(GetDataWidth(), GetDataHeight(), rowBytes, std::uint32_t(format), destination);
    target.BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

void RegisterWebCamDevice(const std::string& name, bool frontFacing, WebCamTextureFactory factory)
{
    // The first registration of a name wins; a later one is ignored, its factory included.
    if (!IsWebCamDeviceRegistered(name))
        Registry().push_back({name, frontFacing, factory});
}

void UnregisterWebCamDevice(const std::string& name)
{
    std::vector<WebCamDeviceRecord>& devices = Registry();
    // An unknown name changes nothing. Textures already created by the factory are not touched.
    devices.erase(std::remove_if(devices.begin(), devices.end(), [&](const WebCamDeviceRecord& d) { return d.name == name; }), devices.end());
}

bool IsWebCamDeviceRegistered(const std::string& name)
{
    for (const WebCamDeviceRecord& device : Registry())
        if (device.name == name)
            return true;
    return false;
}

BaseWebCamTexture* CreateWebCamTexture(const std::string& name)
{
    // Returns straight after the factory call, so the loop does not go on over a registry the
    // factory may have changed. An unknown name or a null factory gives null.
    for (const WebCamDeviceRecord& device : Registry())
        if (device.name == name)
            return device.factory != nullptr ? device.factory() : nullptr;
    return nullptr;
}

void GetRegisteredWebCamDevices(std::vector<MonoWebCamDevice>& devices)
{
    for (const WebCamDeviceRecord& device : Registry())
    {
        // Names are compared as C++ strings, and entries with a null name are passed over. The
        // list is searched again for each device, so entries appended in this call count too.
        const bool listed = std::any_of(devices.begin(), devices.end(), [&](const MonoWebCamDevice& d) {
            return d.name != nullptr && scripting_cpp_string_for(d.name) == device.name;
        });
        if (!listed)
            devices.push_back({scripting_string_new(device.name.c_str()), device.frontFacing ? 1 : 0});
    }
}
