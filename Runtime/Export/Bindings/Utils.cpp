// Internal calls of TovixEngine.WWW, TovixEngine.Caching and
// TovixEngine.TovixLogWriter: downloads made and disposed by scripts, their
// state and bytes (as bytes, text, textures and bundles), the download
// cache's settings and queries, and writes to the player log. The managed
// download owns one reference to the native one; the finaliser's release
// runs on the collector's thread, and the count is atomic.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/ThreadPriorityArgument.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/WWW/WWW.h"
#include "Runtime/Graphics/Image/ImageConversion.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

#include <mono/metadata/object.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace
{
const char kDisposedMessage[] = "WWW class has already been disposed.";
// Compared with a delay in seconds: 12960000 / 86400 is 150 days. It is used only when there is no
// current cache to take the value.
const int kMaxExpirationDelay = 12960000;

// The download of the managed object; raises when it was disposed. The
// raise happens before anything of the binding's own is alive.
typedef ScriptingObjectWithIntPtrField<WWW> WWWArg;

// The managed object keeps the native pointer in a field, which DestroyWWW sets to null. The
// reference returned is borrowed: no count is added, so it must not be kept or released by the
// caller. The code after the raise relies on the raise not returning.
WWW& DownloadOf(WWWArg self)
{
    WWW* download = self.GetPtr();
    if (download == nullptr)
        Scripting::RaiseNullException("%s", kDisposedMessage);
    return *download;
}

// Cached downloads hand out only their bundle.
bool RefusedAsCached(WWW& download)
{
    // Asked by the calls that hand out bytes, text-like data, images, sound or movies. Size,
    // progress, error and the bundle are given for cached downloads too, without this test.
    if (download.GetType() != WWW::kWWWTypeCached)
        return false;
    // Reports an error and returns instead of raising, so the script carries on with the null or
    // the untouched texture its call gives back.
    ErrorString(kWWWCachedAccessError);
    return true;
}

MonoArray* NewByteArray(const unsigned char* data, size_t size)
{
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().byte, 1, size);
    // An empty array has no element 0 to point to, so nothing may be copied then. With no data but
    // a size, the array stays as the runtime made it, filled with zeros.
    if (size != 0 && data != nullptr)
        std::memcpy(scripting_array_element_ptr(array, 0, 1), data, size);
    return array;
}

// Hands the caller's reference over to the managed object. The exchange returns what the field
// held before, so running a constructor twice on one object releases the first download instead of
// leaking it.
void StoreDownload(WWWArg self, WWW* download)
{
    if (WWW* previous = static_cast<WWW*>(ExchangeScriptingIntPtrField(self.GetScriptingObject(), download)))
        previous->Release();
}

void WWW_CUSTOM_InitWWW(WWWArg self, ICallString url, MonoArray* postData, MonoArray* headers)
{
    TOVIX_BINDING_MAIN_THREAD("InitWWW");
    // The address is passed on below as a C string, which would end at an embedded NUL; such an
    // address is refused instead of being cut short.
    RequireNoNul("WWW", url);
    WWW::WWWHeaders headerMap;
    // Unsigned, which is why the loop tests i + 1 < count: with no headers, count - 1 would wrap
    // round to a huge number.
    const size_t count = scripting_array_length_safe(headers);
    // Pairs while two elements remain: an odd last one is ignored.
    for (size_t i = 0; i + 1 < count; i += 2)
    {
        // The array is flat: name, value, name, value. Five elements give the pairs (0, 1) and (2,
        // 3), and element 4 is left over.
        MonoString* name = Scripting::GetScriptingArrayStringElementNoRefImpl(headers, int(i));
        MonoString* value = Scripting::GetScriptingArrayStringElementNoRefImpl(headers, int(i + 1));
        // A null name or value is stored as an empty string. When a name comes twice, the later
        // value replaces the earlier one.
        headerMap[name != nullptr ? scripting_cpp_string_for(name) : std::string()] =
            value != nullptr ? scripting_cpp_string_for(value) : std::string();
    }
    const char* data = nullptr;
    // A null pointer with length -1 means that there is nothing to post, and GetURL below passes
    // the same pair. It is distinct from posting an empty body, which has length 0.
    int length = -1;
    if (postData != nullptr)
    {
        length = int(scripting_array_length_safe(postData));
        // An empty array has no first element to take the address of, so it gets a pointer to an
        // empty literal: non-null with length 0, and thus still a post.
        data = length != 0 ? static_cast<const char*>(scripting_array_element_ptr(postData, 0, 1)) : "";
    }
    // Held in a variable so that the c_str() pointer stays valid for the whole of the Create call.
    const std::string text = url.AsUTF8();
    StoreDownload(self, WWW::Create(text.c_str(), data, length, headerMap));
}

void WWW_CUSTOM_WWW(WWWArg self, ICallString url, int version, unsigned crc)
{
    TOVIX_BINDING_MAIN_THREAD(".ctor");
    RequireNoNul("WWW.LoadFromCacheOrDownload", url);
    const std::string text = url.AsUTF8();
    // The new object's reference goes straight to the managed object, as in InitWWW. Version and
    // crc are passed on unchanged.
    StoreDownload(self, new WWWCached(text.c_str(), version, crc));
}

// From finalisers too: no main-thread rule; the pointer is taken once.
void WWW_CUSTOM_DestroyWWW(WWWArg self, ScriptingBool cancel)
{
    // Ignored, not raised: disposing has to be harmless when there is nothing to dispose.
    if (self.IsNull())
        return;
    // Reading and clearing the field are one step. When a script disposes and the finaliser comes
    // later, the second caller finds null and stops, so the reference is given up once.
    WWW* download = static_cast<WWW*>(ExchangeScriptingIntPtrField(self.GetScriptingObject(), nullptr));
    if (download == nullptr)
        return;
    // Cancelling has to come before the release, which may drop the last reference and leave the
    // pointer dead. Without the flag the managed side just lets go.
    if (cancel)
        download->Cancel();
    // A release, not a delete: a movie made from this download can still be holding it.
    download->Release();
}

// Answers false for every caller, without looking at a download or asking for the main thread.
ScriptingBool WWW_Get_Custom_PropEnforceWebSecurityRestrictions()
{
    return false;
}

MonoString* WWW_Get_Custom_PropResponseHeadersString(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_responseHeadersString");
    WWW& download = DownloadOf(self);
    return MonoStringNew(download.GetResponseHeaders());
}

// There are three outcomes besides the raise: null for a cached download, an empty array when the
// bytes cannot be had, and otherwise a managed copy that outlives the download.
MonoArray* WWW_Get_Custom_PropBytes(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_bytes");
    WWW& download = DownloadOf(self);
    if (RefusedAsCached(download))
        return nullptr;
    if (!download.HasDownloadedOrMayBlock())
        return NewByteArray(nullptr, 0);
    const unsigned char* data = download.GetData();
    return NewByteArray(data, download.GetSize());
}

int WWW_Get_Custom_PropSize(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_size");
    WWW& download = DownloadOf(self);
    // Gives 0 unless the download is complete, so it does not show partial progress;
    // get_bytesDownloaded does.
    if (!download.HasDownloadedOrMayBlock())
        return 0;
    return int(download.GetSize());
}

MonoString* WWW_Get_Custom_PropError(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_error");
    WWW& download = DownloadOf(self);
    const std::string error = download.GetError();
    // No error is null on the managed side, not an empty string, so scripts can test it against
    // null.
    return error.empty() ? nullptr : MonoStringNew(error);
}

MonoObject* WWW_CUSTOM_GetTexture(WWWArg self, ScriptingBool markNonReadable)
{
    TOVIX_BINDING_MAIN_THREAD("GetTexture");
    WWW& download = DownloadOf(self);
    if (RefusedAsCached(download))
        return nullptr;
    // Made before the download is asked for its bytes, so any download that is not cached yields a
    // texture, even one that failed.
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (download.HasDownloadedOrMayBlock())
    {
        const unsigned char* data = download.GetData();
        LoadMemoryBufferIntoTexture(*texture, data, download.GetSize(), kNoCompression, markNonReadable != 0);
    }
    else
        // No bytes: the placeholder image.
        LoadMemoryBufferIntoTexture(*texture, nullptr, 0, kNoCompression, markNonReadable != 0);
    return Scripting::ScriptingWrapperFor(texture);
}

void WWW_CUSTOM_LoadImageIntoTexture(WWWArg self, ReadOnlyScriptingObjectOfType<Texture2D> textureObject)
{
    TOVIX_BINDING_MAIN_THREAD("LoadImageIntoTexture");
    WWW& download = DownloadOf(self);
    // Leaves the texture untouched when there is nothing to load; unlike GetTexture, it puts no
    // placeholder in it.
    if (RefusedAsCached(download) || !download.HasDownloadedOrMayBlock())
        return;
    Texture2D* texture = textureObject.GetPtr();
    // Tested only after the download, so a null texture goes unnoticed while the download has no
    // bytes to give.
    if (texture == nullptr)
        Scripting::RaiseNullObject(textureObject.GetScriptingObject());
    // Read before loading, since it describes the texture as the script made it and decides how
    // the new image is stored.
    const int format = texture->GetTextureFormat();
    // A texture in one of these three formats gets the image compressed again, with dithering; one
    // in any other format gets it uncompressed.
    const bool dxt = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    const unsigned char* data = download.GetData();
    LoadMemoryBufferIntoTexture(*texture, data, download.GetSize(), dxt ? kCompressDithered : kNoCompression);
}

// Sound and movies come from the audio module, when there is one.
MonoObject* WWW_CUSTOM_GetAudioClipInternal(WWWArg self, ScriptingBool threeD, ScriptingBool stream, ScriptingBool compressed, int audioType)
{
    TOVIX_BINDING_MAIN_THREAD("GetAudioClipInternal");
    WWW& download = DownloadOf(self);
    IAudio* audio = GetIAudio();
    // The module is looked for first, so without one the call gives null and no error about cached
    // downloads. The bytes are not waited for, as get_oggVorbis does: a clip can be asked for
    // while they are still arriving.
    if (audio == nullptr || RefusedAsCached(download))
        return nullptr;
    AudioClip* clip = audio->CreateAudioClipFromWWW(download, threeD != 0, stream != 0, compressed != 0, FMOD_SOUND_TYPE(audioType));
    return Scripting::ScriptingWrapperFor(clip);
}

// The movie of each download, by instance ID: every read of `movie` hands
// out the same texture rather than a new one per read. A movie holds its
// download, so while it lives no other download takes that address.
std::map<WWW*, int>& MoviesOfDownloads()
{
    // Made at the first call and kept from then on. It has no lock; its one user, get_movie, is
    // bound to the main thread.
    static std::map<WWW*, int> movies;
    return movies;
}

MonoObject* WWW_Get_Custom_PropMovie(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_movie");
    WWW& download = DownloadOf(self);
    if (RefusedAsCached(download))
        return nullptr;
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return Scripting::ScriptingWrapperFor(nullptr);
    // The sweep runs on every read and has to come before the lookup: once a movie is gone, its
    // download's address may belong to a new download, which would then match the dead entry.
    // Storing IDs instead of pointers is what lets a destroyed movie be noticed.
    std::map<WWW*, int>& movies = MoviesOfDownloads();
    // Destroyed movies are forgotten: their downloads may be gone too.
    for (auto it = movies.begin(); it != movies.end();)
        it = Object::IDToPointer(it->second) == nullptr ? movies.erase(it) : std::next(it);
    const auto found = movies.find(&download);
    // After the sweep an entry that is found belongs to a movie that still exists.
    if (found != movies.end())
        return Scripting::ScriptingWrapperFor(Object::IDToPointer(found->second));
    MovieTexture* movie = audio->CreateMovieTextureFromWWW(download);
    // Only a movie that was made is remembered. After a failure the next read tries again.
    if (movie != nullptr)
        movies[&download] = movie->GetInstanceID();
    return Scripting::ScriptingWrapperFor(movie);
}

MonoObject* WWW_Get_Custom_PropOggVorbis(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_oggVorbis");
    WWW& download = DownloadOf(self);
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // The platform is asked before the download, so an unsupported format is reported for cached
    // downloads as well.
    if (!audio->IsFormatSupportedByPlatform("ogg"))
    {
        ErrorString("Streaming of 'ogg' on this platform is not supported");
        return nullptr;
    }
    // Needs the finished download, and gives null until it can be had.
    if (RefusedAsCached(download) || !download.HasDownloadedOrMayBlock())
        return nullptr;
    return Scripting::ScriptingWrapperFor(audio->CreateAudioClipOGGFromWWW(download));
}

// Only asks for the state and does not wait, so a script can poll it every frame; the progress
// calls below work the same way.
ScriptingBool WWW_Get_Custom_PropIsDone(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isDone");
    return DownloadOf(self).IsDone();
}

float WWW_Get_Custom_PropProgress(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_progress");
    return DownloadOf(self).GetProgress();
}

float WWW_Get_Custom_PropUploadProgress(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_uploadProgress");
    return DownloadOf(self).GetUploadProgress();
}

int WWW_Get_Custom_PropBytesDownloaded(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_bytesDownloaded");
    // The size as it stands now, without asking whether the download is complete, so it can grow
    // from one read to the next.
    return int(DownloadOf(self).GetSize());
}

MonoString* WWW_Get_Custom_PropUrl(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_url");
    return scripting_string_new(DownloadOf(self).GetUrl());
}

MonoObject* WWW_Get_Custom_PropAssetBundle(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_assetBundle");
    WWW& download = DownloadOf(self);
    // There is no test for cached downloads here, as the bundle is the one thing they do hand out.
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    return Scripting::ScriptingWrapperFor(ExtractAssetBundle(download));
}

// Loads nothing: once the download is complete it only logs its address, and before that it does
// nothing at all.
void WWW_CUSTOM_LoadTovixWeb(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("LoadTovixWeb");
    WWW& download = DownloadOf(self);
    if (download.HasDownloadedOrMayBlock())
        LogString(Format("Requested loading tovix web file %s. This will only be loaded in the web player.",
                         download.GetUrl())
                      .c_str());
}

int WWW_Get_Custom_PropThreadPriority(WWWArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_threadPriority");
    return DownloadOf(self).GetThreadPriority();
}

void WWW_Set_Custom_PropThreadPriority(WWWArg self, int priority)
{
    TOVIX_BINDING_MAIN_THREAD("set_threadPriority");
    // Tested before the cast, so that no number outside the accepted ones is turned into a
    // ThreadPriority. It also comes before the disposed check, so a bad priority is reported
    // first.
    RequireThreadPriority("WWW.threadPriority", priority);
    DownloadOf(self).SetThreadPriority(ThreadPriority(priority));
}

MonoString* WWW_CUSTOM_GetURL(ICallString url)
{
    TOVIX_BINDING_MAIN_THREAD("GetURL");
    // Declared outside the block so that it is all that remains when the managed string is made;
    // the address and the download are gone by then.
    std::string text;
    {
        const std::string address = url.AsUTF8();
        // No managed object owns this download. The reference belongs to this function, and the
        // release at the end of the block must be reached on success and failure alike.
        WWW* download = WWW::Create(address.c_str(), nullptr, -1, WWW::WWWHeaders());
        if (download->HasDownloadedOrMayBlock())
        {
            const unsigned char* data = download->GetData();
            // Copied with its length, so zero bytes in the data do not cut it short, and copied
            // before the release that may free the data. A failed download leaves the text empty
            // and raises nothing.
            text.assign(reinterpret_cast<const char*>(data), download->GetSize());
        }
        download->Release();
    }
    return MonoStringNew(text);
}

ScriptingBool Caching_CUSTOM_CleanCache()
{
    TOVIX_BINDING_MAIN_THREAD("CleanCache");
    Cache* cache = GetCachingManager().GetCurrentCache();
    // With no current cache nothing is cleaned and the answer is false.
    return cache != nullptr && cache->CleanCache();
}

ScriptingBool Caching_CUSTOM_CleanNamedCache(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("CleanNamedCache");
    // Goes by name alone and does not ask for the manager's current cache.
    return CachingManager::CleanCache(name.AsUTF8());
}

ScriptingBool Caching_CUSTOM_DeleteFromCache(ICallString)
{
    TOVIX_BINDING_MAIN_THREAD("DeleteFromCache");
    // Nothing is deleted: the answer is false whatever the name.
    return false;
}

int Caching_CUSTOM_GetVersionFromCache(ICallString)
{
    TOVIX_BINDING_MAIN_THREAD("GetVersionFromCache");
    // The answer is -1 whatever the name.
    return -1;
}

ScriptingBool Caching_CUSTOM_IsVersionCached(ICallString url, int version)
{
    TOVIX_BINDING_MAIN_THREAD("IsVersionCached");
    return GetCachingManager().IsCached(url.AsUTF8(), version);
}

ScriptingBool Caching_CUSTOM_MarkAsUsed(ICallString url, int version)
{
    TOVIX_BINDING_MAIN_THREAD("MarkAsUsed");
    return GetCachingManager().MarkAsUsed(url.AsUTF8(), version);
}

// CacheIndex as the managed struct lays it out.
struct ManagedCacheIndex
{
    // The order and sizes of these fields have to match the managed struct, as the array holds the
    // structs themselves and not references. With 8-byte pointers an entry takes 8 + 4 + 4 = 16
    // bytes, so entry 2 starts at byte 32.
    MonoString* name;
    int bytesUsed;
    int expires;
};

MonoArray* Caching_Get_Custom_PropIndex()
{
    TOVIX_BINDING_MAIN_THREAD("get_index");
    // Read from the global manager, where the other cache calls ask GetCachingManager().
    const std::vector<Cache*>& caches = GetGlobalCachingManager().GetCacheIndices();
    MonoArray* array =
        scripting_array_new(GetScriptingManager().GetCommonClasses().cacheIndex, sizeof(ManagedCacheIndex), caches.size());
    for (size_t i = 0; i < caches.size(); ++i)
    {
        // Points into the array itself, so the assignments below fill the managed entry in place.
        ManagedCacheIndex* entry =
            static_cast<ManagedCacheIndex*>(scripting_array_element_ptr(array, int(i), sizeof(ManagedCacheIndex)));
        // A reference into the array: stored with the runtime's write barrier.
        mono_gc_wbarrier_generic_store(&entry->name, reinterpret_cast<MonoObject*>(MonoStringNew(caches[i]->GetName())));
        // The managed field has 32 bits, so the low 32 bits of the count are kept: 4294967306
        // reads as 10.
        entry->bytesUsed = int(std::uint32_t(caches[i]->GetBytesUsed()));
        entry->expires = int(caches[i]->GetExpires());
    }
    return array;
}

std::int64_t Caching_Get_Custom_PropSpaceFree()
{
    TOVIX_BINDING_MAIN_THREAD("get_spaceFree");
    return std::int64_t(GetCachingManager().GetCachingDiskSpaceFree());
}

std::int64_t Caching_Get_Custom_PropSpaceAvailable()
{
    TOVIX_BINDING_MAIN_THREAD("get_spaceAvailable");
    // The same figure as get_spaceFree; the managed class offers it under two names.
    return std::int64_t(GetCachingManager().GetCachingDiskSpaceFree());
}

std::int64_t Caching_Get_Custom_PropSpaceOccupied()
{
    TOVIX_BINDING_MAIN_THREAD("get_spaceOccupied");
    return std::int64_t(GetCachingManager().GetCachingDiskSpaceUsed());
}

std::int64_t Caching_Get_Custom_PropSpaceUsed()
{
    TOVIX_BINDING_MAIN_THREAD("get_spaceUsed");
    // The same figure as get_spaceOccupied, again under a second name.
    return std::int64_t(GetCachingManager().GetCachingDiskSpaceUsed());
}

std::int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace()
{
    TOVIX_BINDING_MAIN_THREAD("get_maximumAvailableDiskSpace");
    return std::int64_t(GetCachingManager().GetMaximumDiskSpaceAvailable());
}

void Caching_Set_Custom_PropMaximumAvailableDiskSpace(std::int64_t bytes)
{
    TOVIX_BINDING_MAIN_THREAD("set_maximumAvailableDiskSpace");
    // The managed side has a signed number and the manager an unsigned one. The cast keeps the
    // bits, so -1 arrives as 18446744073709551615, the largest limit there is.
    GetCachingManager().SetMaximumDiskSpaceAvailable(std::uint64_t(bytes));
}

int Caching_Get_Custom_PropExpirationDelay()
{
    TOVIX_BINDING_MAIN_THREAD("get_expirationDelay");
    // Read from the manager, while the setter below writes to the current cache.
    return GetCachingManager().GetExpirationDelay();
}

void Caching_Set_Custom_PropExpirationDelay(int seconds)
{
    TOVIX_BINDING_MAIN_THREAD("set_expirationDelay");
    // A current cache gets the value as given, and any limit is its own to apply. Without one the
    // value is not kept; only a delay such as 12960001, above the maximum, brings an error, and a
    // smaller one passes silently.
    if (Cache* cache = GetCachingManager().GetCurrentCache())
        cache->SetExpirationDelay(seconds);
    else if (seconds > kMaxExpirationDelay)
        ErrorString(Format("Cache expiration may not be higher then %d", kMaxExpirationDelay).c_str());
}

ScriptingBool Caching_Get_Custom_PropEnabled()
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    return GetCachingManager().GetEnabled();
}

void Caching_Set_Custom_PropEnabled(ScriptingBool enabled)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    GetCachingManager().SetEnabled(enabled != 0);
}

ScriptingBool Caching_Get_Custom_PropReady()
{
    TOVIX_BINDING_MAIN_THREAD("get_ready");
    return GetCachingManager().GetIsReady();
}

// From any thread: written exactly as given, without a line end.
void TovixLogWriter_CUSTOM_WriteStringToTovixLog(ICallString text)
{
    // A null text writes nothing and is no error.
    if (text.IsNull())
        return;
    // The text is an argument and never the format, so percent signs in it are printed and not
    // interpreted.
    printf_console("%s", text.AsUTF8().c_str());
}
} // namespace

// Registers each call by hand where the other bindings use a table. The names are not checked
// against the functions by the compiler, so a changed parameter list has to be matched in the
// managed declaration.
void ExportUtils()
{
    RegisterInternalCall("TovixEngine.WWW::InitWWW", &WWW_CUSTOM_InitWWW);
    // The managed constructor is itself the native call, so its name is the runtime's name for
    // constructors.
    RegisterInternalCall("TovixEngine.WWW::.ctor", &WWW_CUSTOM_WWW);
    RegisterInternalCall("TovixEngine.WWW::DestroyWWW", &WWW_CUSTOM_DestroyWWW);
    RegisterInternalCall("TovixEngine.WWW::get_enforceWebSecurityRestrictions",
                         &WWW_Get_Custom_PropEnforceWebSecurityRestrictions);
    RegisterInternalCall("TovixEngine.WWW::get_responseHeadersString", &WWW_Get_Custom_PropResponseHeadersString);
    RegisterInternalCall("TovixEngine.WWW::get_bytes", &WWW_Get_Custom_PropBytes);
    RegisterInternalCall("TovixEngine.WWW::get_size", &WWW_Get_Custom_PropSize);
    RegisterInternalCall("TovixEngine.WWW::get_error", &WWW_Get_Custom_PropError);
    RegisterInternalCall("TovixEngine.WWW::GetTexture", &WWW_CUSTOM_GetTexture);
    RegisterInternalCall("TovixEngine.WWW::LoadImageIntoTexture", &WWW_CUSTOM_LoadImageIntoTexture);
    RegisterInternalCall("TovixEngine.WWW::GetAudioClipInternal", &WWW_CUSTOM_GetAudioClipInternal);
    RegisterInternalCall("TovixEngine.WWW::get_movie", &WWW_Get_Custom_PropMovie);
    RegisterInternalCall("TovixEngine.WWW::get_oggVorbis", &WWW_Get_Custom_PropOggVorbis);
    RegisterInternalCall("TovixEngine.WWW::get_isDone", &WWW_Get_Custom_PropIsDone);
    RegisterInternalCall("TovixEngine.WWW::get_progress", &WWW_Get_Custom_PropProgress);
    RegisterInternalCall("TovixEngine.WWW::get_uploadProgress", &WWW_Get_Custom_PropUploadProgress);
    RegisterInternalCall("TovixEngine.WWW::get_bytesDownloaded", &WWW_Get_Custom_PropBytesDownloaded);
    RegisterInternalCall("TovixEngine.WWW::get_url", &WWW_Get_Custom_PropUrl);
    RegisterInternalCall("TovixEngine.WWW::get_assetBundle", &WWW_Get_Custom_PropAssetBundle);
    RegisterInternalCall("TovixEngine.WWW::LoadTovixWeb", &WWW_CUSTOM_LoadTovixWeb);
    RegisterInternalCall("TovixEngine.WWW::get_threadPriority", &WWW_Get_Custom_PropThreadPriority);
    RegisterInternalCall("TovixEngine.WWW::set_threadPriority", &WWW_Set_Custom_PropThreadPriority);
    RegisterInternalCall("TovixEngine.WWW::GetURL", &WWW_CUSTOM_GetURL);
    RegisterInternalCall("TovixEngine.Caching::CleanCache", &Caching_CUSTOM_CleanCache);
    RegisterInternalCall("TovixEngine.Caching::CleanNamedCache", &Caching_CUSTOM_CleanNamedCache);
    RegisterInternalCall("TovixEngine.Caching::DeleteFromCache", &Caching_CUSTOM_DeleteFromCache);
    RegisterInternalCall("TovixEngine.Caching::GetVersionFromCache", &Caching_CUSTOM_GetVersionFromCache);
    RegisterInternalCall("TovixEngine.Caching::IsVersionCached", &Caching_CUSTOM_IsVersionCached);
    RegisterInternalCall("TovixEngine.Caching::MarkAsUsed", &Caching_CUSTOM_MarkAsUsed);
    RegisterInternalCall("TovixEngine.Caching::get_index", &Caching_Get_Custom_PropIndex);
    RegisterInternalCall("TovixEngine.Caching::get_spaceFree", &Caching_Get_Custom_PropSpaceFree);
    RegisterInternalCall("TovixEngine.Caching::get_spaceAvailable", &Caching_Get_Custom_PropSpaceAvailable);
    RegisterInternalCall("TovixEngine.Caching::get_spaceOccupied", &Caching_Get_Custom_PropSpaceOccupied);
    RegisterInternalCall("TovixEngine.Caching::get_spaceUsed", &Caching_Get_Custom_PropSpaceUsed);
    RegisterInternalCall("TovixEngine.Caching::get_maximumAvailableDiskSpace",
                         &Caching_Get_Custom_PropMaximumAvailableDiskSpace);
    RegisterInternalCall("TovixEngine.Caching::set_maximumAvailableDiskSpace",
                         &Caching_Set_Custom_PropMaximumAvailableDiskSpace);
    RegisterInternalCall("TovixEngine.Caching::get_expirationDelay", &Caching_Get_Custom_PropExpirationDelay);
    RegisterInternalCall("TovixEngine.Caching::set_expirationDelay", &Caching_Set_Custom_PropExpirationDelay);
    RegisterInternalCall("TovixEngine.Caching::get_enabled", &Caching_Get_Custom_PropEnabled);
    RegisterInternalCall("TovixEngine.Caching::set_enabled", &Caching_Set_Custom_PropEnabled);
    RegisterInternalCall("TovixEngine.Caching::get_ready", &Caching_Get_Custom_PropReady);
    RegisterInternalCall("TovixEngine.TovixLogWriter::WriteStringToTovixLog",
                         &TovixLogWriter_CUSTOM_WriteStringToTovixLog);
}
