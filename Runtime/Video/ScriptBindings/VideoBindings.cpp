// Internal calls of movie textures and web-camera textures. Every call runs
// on the main thread only. The audio module registers them.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/WebCamTexture.h"

#include <mono/metadata/object.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Movie calls take their exact class, while camera calls take any texture and leave the narrowing
// to WebCamOrRaise.
typedef ReadOnlyScriptingObjectOfType<MovieTexture> MovieArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Texture> TextureArg;

// The camera texture of a script object: any texture class that is one.
BaseWebCamTexture& WebCamOrRaise(TextureArg self)
{
    // A dynamic_cast of null gives null, so a script object without a native texture and one whose
    // texture is no camera end in the same raise. The dereference below relies on that raise not
    // returning.
    BaseWebCamTexture* texture = dynamic_cast<BaseWebCamTexture*>(self.GetPtr());
    if (texture == nullptr)
        Scripting::RaiseNullObject(self.GetScriptingObject());
    return *texture;
}

// ---- MovieTexture

void MovieTexture_CUSTOM_INTERNAL_CALL_Play(MovieArg self)
{
    // Each registered call starts with this guard, before the script object is resolved, so a call
    // from another thread is refused without touching the texture. The text given here is the name
    // that appears in the exception message.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Play");
    GetRefOrRaise(self).Play();
}

void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(MovieArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Stop");
    GetRefOrRaise(self).Stop();
}

void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(MovieArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Pause");
    GetRefOrRaise(self).Pause();
}

MonoObject* MovieTexture_Get_Custom_PropAudioClip(MovieArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_audioClip");
    // A movie without a sound track clip hands null to the wrapper lookup.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetMovieAudioClip());
}

ScriptingBool MovieTexture_Get_Custom_PropLoop(MovieArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_loop");
    return GetRefOrRaise(self).GetLoop();
}

void MovieTexture_Set_Custom_PropLoop(MovieArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_loop");
    // Any nonzero value from the script counts as true.
    GetRefOrRaise(self).SetLoop(value != 0);
}

ScriptingBool MovieTexture_Get_Custom_PropIsPlaying(MovieArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isPlaying");
    // This goes through the override, which asks the playback, so it turns false when a
    // non-looping movie ends even though nobody called Stop.
    return GetRefOrRaise(self).IsPlaying();
}

ScriptingBool MovieTexture_Get_Custom_PropIsReadyToPlay(MovieArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isReadyToPlay");
    // More than a plain read: it may load the movie, and for a download of unknown length it may
    // store an estimated duration in the playback.
    return GetRefOrRaise(self).ReadyToPlay();
}

float MovieTexture_Get_Custom_PropDuration(MovieArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_duration");
    // For a download this can be the estimate that an earlier ReadyToPlay call stored, so the
    // value may change between reads.
    return GetRefOrRaise(self).GetMovieDuration();
}

// ---- WebCamTexture

void WebCamTexture_CUSTOM_Internal_CreateWebCamTexture(MonoObject* self, ICallString device, int requestedWidth, int requestedHeight,
                                                      int maxFramerate)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateWebCamTexture");
    std::string name = device;
    // A registered device name gets the texture that its registration creates. An unregistered
    // name, or a creation that yields null, falls through to the plain WebCamTexture below.
    BaseWebCamTexture* texture = IsWebCamDeviceRegistered(name) ? CreateWebCamTexture(name) : nullptr;
    if (texture == nullptr)
    {
        texture = static_cast<BaseWebCamTexture*>(Object::Produce(ClassID(WebCamTexture), 0, kMemBaseObject, kCreateObjectDefault));
        // An ID is assigned only where Produce left it at 0, so an object that already has one
        // keeps it.
        if (texture->GetInstanceID() == 0)
            Object::AllocateAndAssignInstanceID(texture);
    }
    // The order matters: the object is reset, tied to the script object that is being constructed,
    // and awakened. The requested size, rate and device name are written last, so neither Reset
    // nor AwakeFromLoad can overwrite what the script asked for.
    texture->Reset();
    Scripting::ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(AwakeFromLoadMode(4));
    texture->m_RequestedWidth = requestedWidth;
    texture->m_RequestedHeight = requestedHeight;
    texture->m_RequestedFPS = float(maxFramerate);
    // A script that names no device gets the one the texture itself reports, so the stored name
    // tells which camera was picked. With the cameras \"Fake Cam\" and \"Fake Cam 1\" present, an
    // empty name becomes \"Fake Cam\".
    if (name.empty())
        name = texture->GetDevice();
    texture->m_DeviceName = name;
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Play(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Play");
    WebCamOrRaise(self).Play();
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Pause(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Pause");
    WebCamOrRaise(self).Pause();
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Stop(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Stop");
    WebCamOrRaise(self).Stop();
}

ScriptingBool WebCamTexture_Get_Custom_PropIsPlaying(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isPlaying");
    // The qualified name bypasses virtual dispatch, so this reports the base class's answer even
    // where a camera class overrides IsPlaying.
    return WebCamOrRaise(self).BaseVideoTexture::IsPlaying();
}

MonoString* WebCamTexture_Get_Custom_PropDeviceName(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_deviceName");
    // Reads through GetDevice, whereas the setter writes m_DeviceName directly. The script
    // receives a newly made managed string.
    return scripting_string_new(WebCamOrRaise(self).GetDevice().c_str());
}

// A running capture keeps its camera until Stop and the next Play.
void WebCamTexture_Set_Custom_PropDeviceName(TextureArg self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_deviceName");
    WebCamOrRaise(self).m_DeviceName = value;
}

float WebCamTexture_Get_Custom_PropRequestedFPS(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_requestedFPS");
    return WebCamOrRaise(self).m_RequestedFPS;
}

void WebCamTexture_Set_Custom_PropRequestedFPS(TextureArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_requestedFPS");
    // Handed to the capture device as its frame rate when the camera starts.
    RequireFinite("WebCamTexture.requestedFPS", value);
    WebCamOrRaise(self).m_RequestedFPS = value;
}

int WebCamTexture_Get_Custom_PropRequestedWidth(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_requestedWidth");
    // This is the width asked for, not the one delivered: a request for 800 x 600 can run at 640 x
    // 480. Code that sizes pixel arrays needs the data size, as GetPixels32 uses.
    return WebCamOrRaise(self).m_RequestedWidth;
}

void WebCamTexture_Set_Custom_PropRequestedWidth(TextureArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_requestedWidth");
    // Only stores the request; nothing here restarts or resizes a capture that is already running.
    WebCamOrRaise(self).m_RequestedWidth = value;
}

int WebCamTexture_Get_Custom_PropRequestedHeight(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_requestedHeight");
    return WebCamOrRaise(self).m_RequestedHeight;
}

void WebCamTexture_Set_Custom_PropRequestedHeight(TextureArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_requestedHeight");
    WebCamOrRaise(self).m_RequestedHeight = value;
}

MonoArray* WebCamTexture_Get_Custom_PropDevices()
{
    TOVIX_BINDING_MAIN_THREAD("get_devices");
    std::vector<MonoWebCamDevice> devices;
    // Both sources write to the same vector, so the script sees one list whatever kind of camera
    // stands behind an entry.
    WebCamTexture::GetDeviceNames(devices, true);
    GetRegisteredWebCamDevices(devices);
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().webCamDevice, sizeof(MonoWebCamDevice), devices.size());
    for (size_t i = 0; i < devices.size(); ++i)
    {
        // The stride has to equal the managed struct's size, which the static_assert near the end
        // of the file holds at 16 bytes. Element 2 therefore starts 32 bytes after element 0.
        MonoWebCamDevice* element = static_cast<MonoWebCamDevice*>(scripting_array_element_ptr(array, int(i), sizeof(MonoWebCamDevice)));
        // The name is a managed reference stored inside a heap array, so it goes through the write
        // barrier to let the garbage collector see the store. The flags are a plain integer and
        // need none.
        mono_gc_wbarrier_generic_store(&element->name, reinterpret_cast<MonoObject*>(devices[i].name));
        element->flags = devices[i].flags;
    }
    return array;
}

void WebCamTexture_CUSTOM_GetPixel(TextureArg self, int x, int y, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixel");
    // The colour goes back through a reference to the caller's storage instead of a return value.
    value = WebCamOrRaise(self).GetPixel(x, y);
}

MonoArray* WebCamTexture_CUSTOM_GetPixels(TextureArg self, int x, int y, int blockWidth, int blockHeight)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixels");
    // The product is taken in 64 bits: 100000 x 100000 is 10000000000, which would overflow an int
    // and could slip past the limit below.
    long long count = (long long)blockWidth * (long long)blockHeight;
    // A script's absurd block must not become an unbounded allocation.
    if (count > 0x7FFFFFFFLL / (long long)sizeof(ColorRGBAf))
    {
        // The limit keeps the array's byte size within a signed 32-bit value; with a 16-byte
        // colour that is 134217727 colours. A larger block is logged and yields an empty array,
        // not an exception.
        ErrorString(Format("GetPixels block of %d x %d colours is too large", blockWidth, blockHeight).c_str());
        count = 0;
    }
    // A block of -2 x 3 counts -6 and also becomes an empty array, this time without a message.
    MonoArray* array =
        scripting_array_new(GetScriptingManager().GetCommonClasses().color, sizeof(ColorRGBAf), count > 0 ? size_t(count) : 0u);
    // Returning here avoids taking the address of element 0 in an empty array. The texture has not
    // been resolved yet, so an empty block returns normally even for a destroyed texture.
    if (blockWidth == 0 || blockHeight == 0 || count <= 0)
        return array;
    BaseWebCamTexture& texture = WebCamOrRaise(self);
    texture.GetPixelBlock(x, y, blockWidth, blockHeight, static_cast<ColorRGBAf*>(scripting_array_element_ptr(array, 0, sizeof(ColorRGBAf))));
    return array;
}

MonoArray* WebCamTexture_CUSTOM_GetPixels32(TextureArg self, MonoArray* colors)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixels32");
    BaseWebCamTexture& texture = WebCamOrRaise(self);
    // These are the dimensions of the picture data, which can differ from the requested ones and
    // can change once the camera runs. A script that keeps an array for reuse must compare sizes
    // again after Play.
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const long long wanted = (long long)width * (long long)height;
    if (colors != nullptr)
    {
        // A supplied array is filled in place and returned, which saves an allocation per frame.
        // It has to match exactly: a longer array is refused like a shorter one, with a message
        // and a null result, and its contents stay as they were.
        const int length = int(scripting_array_length_safe(colors));
        if (length != wanted)
        {
            ErrorString(Format("Input color array length needs to match width * height, but %d != %d * %d", length, width, height).c_str());
            return nullptr;
        }
    }
    else
        colors = scripting_array_new(GetScriptingManager().GetCommonClasses().color32, sizeof(ColorRGBA32), wanted > 0 ? size_t(wanted) : 0u);
    // In both branches the length now equals width * height. At four bytes per colour, 640 x 480
    // gives 307200 colours and a buffer of 1228800 bytes.
    const size_t length = scripting_array_length_safe(colors);
    // If the camera is not running, the read logs an error and the array is still returned; a
    // newly made one then holds only zeros.
    texture.GetPixels(kTexFormatRGBA32, scripting_array_element_ptr(colors, 0, sizeof(ColorRGBA32)), (unsigned long)(length * 4));
    return colors;
}

int WebCamTexture_Get_Custom_PropVideoRotationAngle(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_videoRotationAngle");
    return WebCamOrRaise(self).GetVideoRotationAngle();
}

ScriptingBool WebCamTexture_Get_Custom_PropVideoVerticallyMirrored(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_videoVerticallyMirrored");
    return WebCamOrRaise(self).IsVideoVerticallyMirrored();
}

ScriptingBool WebCamTexture_Get_Custom_PropDidUpdateThisFrame(TextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_didUpdateThisFrame");
    return WebCamOrRaise(self).DidUpdateThisFrame();
}

// Each entry pairs the full managed name with its function. Mono finds internal calls by that
// text, so it must match the script declaration exactly, and the parameters must match the managed
// signature. A binding test expects nine entries here.
#define TOVIX_MOVIE_ICALLS(X)                                                                       \
    X("TovixEngine.MovieTexture::INTERNAL_CALL_Play", MovieTexture_CUSTOM_INTERNAL_CALL_Play)       \
    X("TovixEngine.MovieTexture::INTERNAL_CALL_Stop", MovieTexture_CUSTOM_INTERNAL_CALL_Stop)       \
    X("TovixEngine.MovieTexture::INTERNAL_CALL_Pause", MovieTexture_CUSTOM_INTERNAL_CALL_Pause)     \
    X("TovixEngine.MovieTexture::get_audioClip", MovieTexture_Get_Custom_PropAudioClip)             \
    X("TovixEngine.MovieTexture::get_loop", MovieTexture_Get_Custom_PropLoop)                       \
    X("TovixEngine.MovieTexture::set_loop", MovieTexture_Set_Custom_PropLoop)                       \
    X("TovixEngine.MovieTexture::get_isPlaying", MovieTexture_Get_Custom_PropIsPlaying)             \
    X("TovixEngine.MovieTexture::get_isReadyToPlay", MovieTexture_Get_Custom_PropIsReadyToPlay)     \
    X("TovixEngine.MovieTexture::get_duration", MovieTexture_Get_Custom_PropDuration)

// Works like the movie list. The same test expects twenty entries, so adding or removing a call
// means changing that number too.
#define TOVIX_WEBCAM_ICALLS(X)                                                                                    \
    X("TovixEngine.WebCamTexture::Internal_CreateWebCamTexture", WebCamTexture_CUSTOM_Internal_CreateWebCamTexture) \
    X("TovixEngine.WebCamTexture::INTERNAL_CALL_Play", WebCamTexture_CUSTOM_INTERNAL_CALL_Play)                   \
    X("TovixEngine.WebCamTexture::INTERNAL_CALL_Pause", WebCamTexture_CUSTOM_INTERNAL_CALL_Pause)                 \
    X("TovixEngine.WebCamTexture::INTERNAL_CALL_Stop", WebCamTexture_CUSTOM_INTERNAL_CALL_Stop)                   \
    X("TovixEngine.WebCamTexture::get_isPlaying", WebCamTexture_Get_Custom_PropIsPlaying)                         \
    X("TovixEngine.WebCamTexture::get_deviceName", WebCamTexture_Get_Custom_PropDeviceName)                       \
    X("TovixEngine.WebCamTexture::set_deviceName", WebCamTexture_Set_Custom_PropDeviceName)                       \
    X("TovixEngine.WebCamTexture::get_requestedFPS", WebCamTexture_Get_Custom_PropRequestedFPS)                   \
    X("TovixEngine.WebCamTexture::set_requestedFPS", WebCamTexture_Set_Custom_PropRequestedFPS)                   \
    X("TovixEngine.WebCamTexture::get_requestedWidth", WebCamTexture_Get_Custom_PropRequestedWidth)               \
    X("TovixEngine.WebCamTexture::set_requestedWidth", WebCamTexture_Set_Custom_PropRequestedWidth)               \
    X("TovixEngine.WebCamTexture::get_requestedHeight", WebCamTexture_Get_Custom_PropRequestedHeight)             \
    X("TovixEngine.WebCamTexture::set_requestedHeight", WebCamTexture_Set_Custom_PropRequestedHeight)             \
    X("TovixEngine.WebCamTexture::get_devices", WebCamTexture_Get_Custom_PropDevices)                             \
    X("TovixEngine.WebCamTexture::GetPixel", WebCamTexture_CUSTOM_GetPixel)                                       \
    X("TovixEngine.WebCamTexture::GetPixels", WebCamTexture_CUSTOM_GetPixels)                                     \
    X("TovixEngine.WebCamTexture::GetPixels32", WebCamTexture_CUSTOM_GetPixels32)                                 \
    X("TovixEngine.WebCamTexture::get_videoRotationAngle", WebCamTexture_Get_Custom_PropVideoRotationAngle)       \
    X("TovixEngine.WebCamTexture::get_videoVerticallyMirrored", WebCamTexture_Get_Custom_PropVideoVerticallyMirrored) \
    X("TovixEngine.WebCamTexture::get_didUpdateThisFrame", WebCamTexture_Get_Custom_PropDidUpdateThisFrame)

// Expands each list into a table, and the first argument supplies the middle of the register
// function's name that the export functions below call.
TOVIX_ICALL_TABLES(MovieTextureBindings, TOVIX_MOVIE_ICALLS)
TOVIX_ICALL_TABLES(WebCamTextureBindings, TOVIX_WEBCAM_ICALLS)

static_assert(sizeof(MonoWebCamDevice) == 16, "the managed WebCamDevice: a string reference, int32 flags, padding");
} // namespace

// Stands outside the unnamed namespace so that the audio module can link to it; the bindings
// themselves stay private and are reached through the table.
void ExportMovieTextureBindings()
{
    RegisterMovieTextureBindingsTable();
}

// Registers the camera calls alone. The movie calls have their own entry point, so a caller that
// wants both must call both.
void ExportTovixEngineWebCamTexture()
{
    RegisterWebCamTextureBindingsTable();
}
