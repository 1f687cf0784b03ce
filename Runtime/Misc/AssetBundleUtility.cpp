/*
 * Container files are registered as streams with the persistent manager, and the bundle object is
 * then looked up in the first of them. The web stream path registers decompressed memory blocks,
 * the path for uncompressed bundles registers ranges of a file on disk. Both turn down names that
 * are already loaded and take back their own registrations when one fails. They meet in
 * InitializeAssetBundle, which attaches what backs the bundle and tests whether it fits the
 * runtime. The queued request splits the memory path: Perform feeds and waits, IntegrateMainThread
 * extracts. Failure comes back as null or as instance ID 0.
 */
#include "Runtime/Misc/AssetBundleUtility.h"

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStreamHeader.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <memory>

const char kBuildPlayerPrefix[] = "BuildPlayer-";
const char kCustomAssetBundlePrefix[] = "CustomAssetBundle";
const char kCABPrefix[] = "CAB";

namespace
{
// Bundles from memory have no path, so this name takes its place in error texts and stream
// registration.
const char kUnknownBundleName[] = "<unknown>";
// What a bundle file must hold at its offset before the header is looked at.
const std::uint32_t kUncompressedHeaderProbeSize = 43;
const std::uint32_t kUncompressedOffsetAlignment = 4;
// Bytes per level entry in the stored header. The entries are only skipped, so their number
// matters but not their contents.
const std::uint32_t kLevelEntrySize = 8;
// Stored header and directory sizes past this are not a bundle's: nothing
// is allocated for them.
const std::uint32_t kMaxUncompressedHeaderSize = 0x1000000;

bool HasPrefix(const std::string& name, const char* prefix)
{
    // compare stops at the end of a shorter name, so "CA" against "CAB" is simply unequal, and an
    // empty name gives false without throwing.
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

// The uncompressed path asks this of its first file only. It has no counterpart to the
// second-place rule in LooksLikeBundle.
bool HasBundleFilePrefix(const std::string& name)
{
    return HasPrefix(name, kBuildPlayerPrefix) || HasPrefix(name, kCustomAssetBundlePrefix) ||
           HasPrefix(name, kCABPrefix);
}

// The directory of a web stream looks like a bundle's.
bool LooksLikeBundle(const std::vector<std::string>& names)
{
    if (names.empty())
        return false;
    if (HasPrefix(names[0], kBuildPlayerPrefix))
        return true;
    // Only the scene prefix may also stand in second place: {"x", "BuildPlayer-A"} passes, {"x",
    // "CAB-1"} does not.
    if (names.size() >= 2 && HasPrefix(names[1], kBuildPlayerPrefix))
        return true;
    return HasPrefix(names[0], kCustomAssetBundlePrefix) || HasPrefix(names[0], kCABPrefix);
}

std::string SameFilesError(const std::string& name)
{
    return Format("The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded",
                  name.c_str());
}

std::string WrongVersionError(const std::string& name)
{
    return Format("The asset bundle '%s' can't be loaded because it was not built with the right version or build target.",
                  name.c_str());
}

// Reads a 0-terminated text at position; false when it does not end before end.
bool ReadTerminated(const std::uint8_t* bytes, std::uint32_t end, std::uint32_t& position, std::string& out)
{
    // The position is compared first because end - position would wrap for a position past the
    // end. It moves only on success, and then past the terminator: a text of 3 characters at
    // position 13 leaves it at 17.
    const void* zero = position < end ? std::memchr(bytes + position, 0, end - position) : nullptr;
    if (zero == nullptr)
        return false;
    const std::uint32_t length = std::uint32_t(static_cast<const std::uint8_t*>(zero) - (bytes + position));
    out.assign(reinterpret_cast<const char*>(bytes + position), length);
    position += length + 1;
    return true;
}

bool ReadValue(const std::uint8_t* bytes, std::uint32_t end, std::uint32_t& position, std::uint32_t& out)
{
    // Testing end < 4 first keeps end - 4 from wrapping, and the subtraction keeps a large
    // position from overflowing as position + 4 could. With end = 43 the last position that can be
    // read is 39.
    if (end < 4 || position > end - 4)
        return false;
    out = ReadBigEndian32(bytes + position);
    position += 4;
    return true;
}

// Files are below 2 GiB (their length is an int): callers check position + count against it.
bool ReadAt(File& file, std::uint64_t position, std::vector<std::uint8_t>& out, std::uint32_t count)
{
    // The buffer gets its full size before the read, so its contents mean nothing after a false
    // result. A short read counts as failure, while a count of 0 succeeds without touching the
    // file.
    out.resize(count);
    return count == 0 || file.Read(int(position), out.data(), int(count)) == int(count);
}

AssetBundle* FindBundleObject(const std::string& firstFilePath)
{
    PersistentManager& persistent = GetPersistentManager();
    for (int localID = 1; localID <= 2; ++localID)
    {
        // The class is looked up before any object is resolved. The first identifier with the
        // bundle class decides: if its object cannot be had, the result is null and the next
        // identifier is not tried.
        if (persistent.GetClassIDFromPathAndFileID(firstFilePath, localID) != ClassID(AssetBundle))
            continue;
        const int instanceID = persistent.GetInstanceIDFromPathAndFileID(firstFilePath, localID);
        return dynamic_cast<AssetBundle*>(PPtrToObject(instanceID));
    }
    return nullptr;
}
} // namespace

namespace
{
// A stream of memory bytes, not fed yet, decompressing at the loading thread's priority.
TovixWebStream* NewMemoryWebStream()
{
    // The stream starts without bytes so that the priority is set before feeding, and so that the
    // queued request can leave the feeding to the loading thread.
    TovixWebStream* stream = TOVIX_NEW_AS_ROOT(TovixWebStream(nullptr, 0, 0), kMemFile, "WebStream", "");
    // This is the reference the caller ends up holding and has to give back with Release.
    stream->Retain();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        stream->SetDecompressionPriority(preload->GetThreadPriority());
    return stream;
}
} // namespace

TovixWebStream* CreateWebStreamFromMemory(const std::uint8_t* bytes, size_t length)
{
    TovixWebStream* stream = NewMemoryWebStream();
    stream->FeedDownloadData(bytes, length, true);
    return stream;
}

namespace
{
// The header test both memory paths make before a stream exists.
bool CheckMemoryHeader(const std::uint8_t* bytes, size_t length)
{
    // Only the parse result is used and the header itself is dropped. Any result but a complete
    // header refuses the bytes.
    TovixWebStreamHeader header;
    const int result = ParseStreamHeader(header, bytes, bytes + length);
    if (result == kParseHeaderNotAContainer)
        ErrorString("Error parsing asset bundle");
    else if (result == kParseHeaderNeedsMoreData)
        ErrorString("Asset bundle is incomplete");
    return result == kParseHeaderComplete;
}
} // namespace

AssetBundle* ExtractAssetBundle(const std::uint8_t* bytes, size_t length, bool enableCompatibilityChecks)
{
    if (bytes == nullptr || length == 0)
        return nullptr;
    if (!CheckMemoryHeader(bytes, length))
        return nullptr;
    TovixWebStream* stream = CreateWebStreamFromMemory(bytes, length);
    // Extraction works on the stream's finished files, so this call blocks its thread until
    // decompression ends. The queued request does the same wait in Perform, off the main thread.
    stream->WaitForThreadDecompression();
    AssetBundle* bundle = ExtractAssetBundle(stream, kUnknownBundleName, enableCompatibilityChecks);
    // The creation reference goes on success and on failure alike. Whatever needs the stream for
    // longer must hold a reference of its own.
    stream->Release();
    return bundle;
}

AssetBundle* ExtractAssetBundle(TovixWebStream* stream, const std::string& name, bool enableCompatibilityChecks)
{
    if (stream == nullptr)
        return nullptr;
    if (stream->HasError())
    {
        ErrorString((stream->GetError()).c_str());
        return nullptr;
    }
    FileStream* sink = stream->GetFileStream();
    if (sink == nullptr)
        return nullptr;
    const std::vector<FileStream::Data> files = sink->GetFiles();
    // A repeated extraction returns the bundle whose instance ID InitializeAssetBundle stored in
    // the stream. Without this the call would go on to the check for loaded files and fail on the
    // files it registered itself. If that bundle object no longer exists, the stream is treated as
    // on a first extraction.
    if (!files.empty() && stream->GetAssetBundleInstanceID() != 0)
    {
        if (AssetBundle* bundle = dynamic_cast<AssetBundle*>(PPtrToObject(stream->GetAssetBundleInstanceID())))
            return bundle;
    }
    std::vector<std::string> names;
    for (const FileStream::Data& file : files)
        names.push_back(file.name);
    if (!LooksLikeBundle(names))
    {
        ErrorString("The tovix3d file is not a valid asset bundle.");
        return nullptr;
    }
    PersistentManager& persistent = GetPersistentManager();
    // One lock covers the name check and the registrations, so no other thread can load a file of
    // the same name in between. Each way out below has to unlock, and does so before logging.
    persistent.Lock();
    // All names are checked before the first one is registered, so a clash leaves nothing to undo.
    for (const std::string& file : names)
    {
        if (persistent.IsStreamLoaded(file))
        {
            persistent.Unlock();
            ErrorString((SameFilesError(name)).c_str());
            return nullptr;
        }
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        const FileStream::Data& file = files[i];
        // Disk sinks keep no blocks: their files load from the cache. The
        // stream reads [start, end) of the blocks.
        if (file.blocks == nullptr ||
            !persistent.LoadMemoryBlockStream(file.name, file.blocks, file.start, file.end, name.c_str()))
        {
            // What this call registered goes again: a failed bundle leaves no file loaded.
            for (size_t j = 0; j < i; ++j)
                persistent.UnloadStream(files[j].name);
            persistent.Unlock();
            ErrorString((WrongVersionError(name)).c_str());
            return nullptr;
        }
    }
    persistent.Unlock();
    // The first file is the one searched for the bundle object. No file list is passed because the
    // stream backs these files.
    return InitializeAssetBundle(name, names[0], nullptr, stream, enableCompatibilityChecks);
}

AssetBundle* InitializeAssetBundle(const std::string& name, const std::string& firstFilePath,
                                   std::vector<AssetBundle::UncompressedFileInfo>* list, TovixWebStream* stream,
                                   bool enableCompatibilityChecks)
{
    AssetBundle* bundle = FindBundleObject(firstFilePath);
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle), 0, kMemBaseObject, kCreateObjectDefault));
        bundle->Reset();
        bundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // Without its object the bundle was built for another format: a
        // checked extraction refuses it.
        bundle->m_RuntimeCompatibility = 0;
    }
    // The list and the stream are attached before the test, so that a refused bundle already knows
    // its backing files when UnloadAssetBundle asks for them.
    bundle->SetUncompressedFiles(list);
    if (stream != nullptr)
    {
        bundle->SetWebStream(stream);
        // Lets a later extraction of the same stream find this bundle instead of loading it again.
        stream->SetAssetBundleInstanceID(bundle->GetInstanceID());
    }
    // Without the checks even the empty bundle made above is returned, although its
    // m_RuntimeCompatibility is 0.
    if (!enableCompatibilityChecks)
        return bundle;
    std::string error;
    if (!TestAssetBundleCompatibility(*bundle, name, error))
    {
        ErrorString((error).c_str());
        // The callers hand this function's result straight on and undo nothing, so the files they
        // registered have to be unloaded here together with the bundle.
        UnloadAssetBundle(*bundle, true);
        return nullptr;
    }
    return bundle;
}

bool TestAssetBundleCompatibility(AssetBundle& bundle, const std::string& name, std::string& error)
{
    error.clear();
    bool scriptsFit = true;
    ScriptingManager* scripting = GetScriptingManagerPtr();
    // Every mismatching script is logged before the test fails, so one attempt shows them all. The
    // class loop below works the same way, but is not reached when a script has failed.
    for (const AssetBundleScriptInfo& info : bundle.m_ScriptCompatibility)
    {
        MonoScript* script = scripting != nullptr
            ? scripting->GetMonoScriptManager().FindRuntimeScript(info.className, info.nameSpace, info.assemblyName)
            : nullptr;
        // Only a script that is found with a different hash counts as a mismatch. One that the
        // running program does not have, or a missing scripting manager, passes.
        if (script == nullptr || script->GetPropertiesHash() == info.hash)
            continue;
        WarningString((Format("AssetBundle loading failed because the %s script serialization hash does not match. Supported: %08x, loading: %08x\n",
                             script->GetScriptFullClassName().c_str(), script->GetPropertiesHash(), info.hash)).c_str());
        scriptsFit = false;
    }
    if (!scriptsFit)
    {
        error = Format("The asset bundle '%s' could not be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                       name.c_str());
        return false;
    }
    bool classesFit = true;
    const BuildSettings* settings = GetBuildSettingsPtr();
    for (const std::pair<int, unsigned>& record : bundle.m_ClassCompatibility)
    {
        const std::uint32_t supported = settings != nullptr ? settings->GetHashOfClass(record.first) : 0;
        // A supported hash of 0 means there is nothing to compare with, which is also the case
        // without build settings. Supported 0x12 against a recorded 0x13 fails, supported 0 passes
        // with any record.
        if (supported == 0 || supported == record.second)
            continue;
        WarningString((Format("AssetBundle loading failed because the %s class serialization hash does not match. Supported: %08x, loading: %08x\n",
                             Object::ClassIDToString(record.first).c_str(), supported, record.second)).c_str());
        classesFit = false;
    }
    if (!classesFit)
    {
        error = Format("The asset bundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.",
                       name.c_str());
        return false;
    }
    // This also catches the bundle InitializeAssetBundle makes when the files hold none: it sets
    // the field to 0 for this purpose.
    if (bundle.m_RuntimeCompatibility == 0)
    {
        error = Format("The asset bundle '%s' could not be loaded because it is not compatible with this newer version of the Tovix runtime. Rebuild the AssetBundle to fix this error.",
                       name.c_str());
        return false;
    }
    return true;
}

bool ParseUncompressedFileHeader(std::vector<AssetBundle::UncompressedFileInfo>& list, const std::uint8_t* begin,
                                 const std::uint8_t* end, std::uint32_t headerSize)
{
    list.clear();
    const std::uint32_t size = std::uint32_t(end - begin);
    std::uint32_t position = 0;
    std::uint32_t count = 0;
    if (!ReadValue(begin, size, position, count))
        return false;
    // The stored count is not used to reserve memory. A count larger than the data ends at the
    // first entry that cannot be read, and the list is emptied so that no caller sees part of a
    // directory.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        AssetBundle::UncompressedFileInfo info;
        std::uint32_t offset = 0;
        std::uint32_t fileSize = 0;
        if (!ReadTerminated(begin, size, position, info.path) || !ReadValue(begin, size, position, offset) ||
            !ReadValue(begin, size, position, fileSize))
        {
            list.clear();
            return false;
        }
        // Offsets and sizes stay signed 32-bit, end included, counted from
        // the start of the container; a name that would leave its folder is
        // no file of ours.
        const std::uint64_t fileEnd = std::uint64_t(offset) + headerSize + fileSize;
        // The cleaned name replaces the stored one, so the later prefix check, the loaded-file
        // check and the registration all use the same name.
        info.path = ContainerFileNameOrEmpty(info.path);
        if (fileEnd > std::uint64_t(FileStream::kMaxTotalSize - 1) || info.path.empty())
        {
            list.clear();
            return false;
        }
        // Stored offsets count from the end of the header: with a header of 60 bytes a stored 100
        // becomes 160. The range check above has to come first, since it keeps the sum and the
        // size within an int.
        info.offset = int(offset + headerSize);
        info.size = int(fileSize);
        list.push_back(info);
    }
    return true;
}

AssetBundle* ExtractAssetBundle(const std::string& path, std::uint64_t offset)
{
    File file;
    // A file that cannot be opened gives null without a message, unlike the checks that follow.
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return nullptr;
    if (offset % kUncompressedOffsetAlignment != 0)
    {
        ErrorString((Format("Error while reading asset bundle '%s'. The offset must be a multiple of '%ud'", path.c_str(),
                           kUncompressedOffsetAlignment)).c_str());
        return nullptr;
    }
    // More than 43 bytes have to follow the offset. In a file of 100 bytes offset 56 leaves 44 and
    // passes, offset 60 leaves 40 and is refused.
    const std::uint64_t fileLength = std::uint64_t(file.GetFileLength());
    // Compared without the sum, which a script's offset could overflow; past
    // this check the offset lies inside the file.
    if (offset >= fileLength || fileLength - offset <= kUncompressedHeaderProbeSize)
    {
        ErrorString((Format("Error while reading asset bundle header. File '%s' is too small!", path.c_str())).c_str());
        return nullptr;
    }
    std::vector<std::uint8_t> probe;
    if (!ReadAt(file, offset, probe, kUncompressedHeaderProbeSize))
    {
        ErrorString((Format("Error while reading asset bundle header in file '%s'!", path.c_str())).c_str());
        return nullptr;
    }
    std::uint32_t position = 0;
    std::string signature, playerVersion, engineVersion;
    std::uint32_t streamVersion = 0, unused = 0, headerSize = 0, levelsToDownload = 0, levelCount = 0;
    // The fields are read in stored order, each read moving position for the next. The signature
    // is judged only after all of them have parsed, so a file of another kind may already end
    // here, without a message.
    if (!ReadTerminated(probe.data(), kUncompressedHeaderProbeSize, position, signature) ||
        !ReadValue(probe.data(), kUncompressedHeaderProbeSize, position, streamVersion) ||
        !ReadTerminated(probe.data(), kUncompressedHeaderProbeSize, position, playerVersion) ||
        !ReadTerminated(probe.data(), kUncompressedHeaderProbeSize, position, engineVersion) ||
        !ReadValue(probe.data(), kUncompressedHeaderProbeSize, position, unused) ||
        !ReadValue(probe.data(), kUncompressedHeaderProbeSize, position, headerSize) ||
        !ReadValue(probe.data(), kUncompressedHeaderProbeSize, position, levelsToDownload) ||
        !ReadValue(probe.data(), kUncompressedHeaderProbeSize, position, levelCount))
        return nullptr;
    if (signature != kTovixRawSignature)
    {
        ErrorString((Format("This asset bundle '%s' was not created with UncompressedAssetBundle flag, expected id 'TovixRaw', got '%s'",
                           path.c_str(), signature.c_str())).c_str());
        return nullptr;
    }
    // A header past the file, or whose level entries cannot fit in it, is
    // not read: nothing is sized from stored counts the file cannot hold.
    if (headerSize > kMaxUncompressedHeaderSize || std::uint64_t(offset) + headerSize > fileLength ||
        std::uint64_t(levelCount) * kLevelEntrySize > headerSize)
        return nullptr;
    // The whole header is read again from the container's start, probe included, so positions in
    // it count from that start.
    std::vector<std::uint8_t> header;
    if (!ReadAt(file, offset, header, headerSize))
        return nullptr;
    // The level entries are skipped from the end of the probe: two of them put the next value at
    // 43 + 2 * 8 = 59. The product cannot wrap, because the check above holds it to headerSize.
    position = kUncompressedHeaderProbeSize + levelCount * kLevelEntrySize;
    std::uint32_t completeFileSize = 0, directorySize = 0;
    if (position < kUncompressedHeaderProbeSize || !ReadValue(header.data(), headerSize, position, completeFileSize) ||
        !ReadValue(header.data(), headerSize, position, directorySize))
        return nullptr;
    // The stored size counts from the container's start, so a container of 500 bytes at offset 100
    // needs a file of at least 600. Data after the container is allowed.
    if (std::uint64_t(offset) + completeFileSize > fileLength)
    {
        ErrorString((Format("Error while reading asset bundle file '%s'. File is too small!", path.c_str())).c_str());
        return nullptr;
    }
    // The directory lies inside the container: one past it is a broken file.
    std::vector<std::uint8_t> directory;
    if (directorySize > kMaxUncompressedHeaderSize || std::uint64_t(headerSize) + directorySize > completeFileSize ||
        !ReadAt(file, std::uint64_t(offset) + headerSize, directory, directorySize))
    {
        ErrorString((Format("Failed to parsed asset bundle header in file '%s'", path.c_str())).c_str());
        return nullptr;
    }
    // Everything needed has been read by now. The streams below are registered by path and do not
    // use this handle.
    file.Close();

    // The list comes from TOVIX_NEW, so each failure path below releases it from the pointer and
    // frees it with TOVIX_DELETE. A new early return has to do the same.
    std::unique_ptr<std::vector<AssetBundle::UncompressedFileInfo>> list(
        TOVIX_NEW(std::vector<AssetBundle::UncompressedFileInfo>, kMemFile)());
    bool parsed = ParseUncompressedFileHeader(*list, directory.data(), directory.data() + directory.size(), headerSize);
    // Every file lies inside the container.
    for (size_t i = 0; parsed && i < list->size(); ++i)
        parsed = std::uint64_t((*list)[i].offset) + std::uint64_t((*list)[i].size) <= completeFileSize;
    if (!parsed)
    {
        ErrorString((Format("Failed to parsed asset bundle header in file '%s'", path.c_str())).c_str());
        TOVIX_DELETE(list.release(), kMemFile);
        return nullptr;
    }
    // An empty directory is refused here too, which is what allows the first entry to be used
    // without a check further down.
    if (list->empty() || !HasBundleFilePrefix((*list)[0].path))
    {
        ErrorString((Format("The file at path '%s' is not a valid asset bundle.", path.c_str())).c_str());
        TOVIX_DELETE(list.release(), kMemFile);
        return nullptr;
    }
    PersistentManager& persistent = GetPersistentManager();
    // As in the stream path, the lock is held from the first name check to the last registration,
    // and nothing is registered until all names have passed.
    persistent.Lock();
    for (const AssetBundle::UncompressedFileInfo& info : *list)
    {
        if (persistent.IsStreamLoaded(info.path))
        {
            persistent.Unlock();
            ErrorString((SameFilesError(path)).c_str());
            TOVIX_DELETE(list.release(), kMemFile);
            return nullptr;
        }
    }
    for (size_t i = 0; i < list->size(); ++i)
    {
        const AssetBundle::UncompressedFileInfo& info = (*list)[i];
        // The container's place in the file and the entry's place in the container add up: 4096
        // and 160 give 4256. The sum stays within the file's length, because the entry was checked
        // against the container and the container against the file.
        if (!persistent.LoadExternalStream(info.path, path, kSerializedFromFile, std::uint32_t(offset) + std::uint32_t(info.offset)))
        {
            // What this call registered goes again: a failed bundle leaves no file loaded.
            for (size_t j = 0; j < i; ++j)
                persistent.UnloadStream((*list)[j].path);
            persistent.Unlock();
            ErrorString((WrongVersionError(path)).c_str());
            TOVIX_DELETE(list.release(), kMemFile);
            return nullptr;
        }
    }
    persistent.Unlock();
    // The name is copied because the list changes owner in the next call and may be gone before
    // that call is done with the name.
    const std::string firstFile = (*list)[0].path;
    return InitializeAssetBundle(path, firstFile, list.release(), nullptr, true);
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    std::vector<std::string> paths;
    // The paths are collected while the bundle still exists. A bundle without backing files passes
    // null on, not an empty list.
    const bool hasFiles = bundle.GetBackingFiles(paths);
    UnloadAssetBundle(bundle.GetInstanceID(), hasFiles ? &paths : nullptr, unloadAllLoadedObjects);
}

AssetBundleCreateRequest::AssetBundleCreateRequest(const std::uint8_t* bytes, size_t length)
    : m_WebStream(nullptr), m_Bytes(nullptr), m_Length(0), m_AssetBundle(0), m_EnableCompatibilityChecks(true)
{
    if (bytes == nullptr || length == 0 || !CheckMemoryHeader(bytes, length))
    {
        // A refused request is completed here and never queued. It keeps a null stream and
        // instance ID 0, and a caller waiting for it sees it done at once.
        Complete(1.0f);
        return;
    }
    // Feeding waits on the stream's buffers, that is on its decompression:
    // the loading thread does it from a copy (the caller's bytes may go).
    m_Bytes = static_cast<std::uint8_t*>(TOVIX_MALLOC_NULL(kMemFile, length));
    if (m_Bytes == nullptr)
    {
        ErrorString(Format("Asset bundle of %zu bytes could not be copied: out of memory", length).c_str());
        Complete(1.0f);
        return;
    }
    std::memcpy(m_Bytes, bytes, length);
    m_Length = length;
    m_WebStream = NewMemoryWebStream();
    // Queueing comes last because the loading thread may call Perform from here on, and Perform
    // reads the stream, the bytes and the length. The compatibility flag is read only in
    // IntegrateMainThread, so it can still be turned off after construction.
    GetPreloadManager().AddToQueue(this);
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    // The copy is still there only if Perform never fed it, as Perform clears the pointer after
    // freeing.
    TOVIX_FREE(kMemFile, m_Bytes);
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

void AssetBundleCreateRequest::Perform()
{
    if (m_WebStream == nullptr)
        return;
    if (m_Bytes != nullptr)
    {
        m_WebStream->FeedDownloadData(m_Bytes, m_Length, true);
        // Freed before the wait below, so the copy of the container is not held through the rest
        // of the decompression. Clearing the pointer keeps the destructor from freeing it a second
        // time.
        TOVIX_FREE(kMemFile, m_Bytes);
        m_Bytes = nullptr;
    }
    m_WebStream->WaitForThreadDecompression();
}

void AssetBundleCreateRequest::IntegrateMainThread()
{
    // Perform has already waited for the stream, so this does not wait for decompression. A failed
    // extraction leaves 0 and still completes the request.
    AssetBundle* bundle = ExtractAssetBundle(m_WebStream, kUnknownBundleName, m_EnableCompatibilityChecks);
    m_AssetBundle = bundle != nullptr ? bundle->GetInstanceID() : 0;
    Complete(1.0f);
}

float AssetBundleCreateRequest::GetProgress()
{
    // Without a stream there is nothing to measure, and after completion the value set by Complete
    // has to stand.
    if (m_WebStream == nullptr || IsDone())
        return PreloadManagerOperation::GetProgress();
    m_WebStream->UpdateProgress();
    const float progress = m_WebStream->GetProgressUntilLoadable();
    SetProgress(progress);
    return progress;
}

AssetBundle* AssetBundleCreateRequest::GetAssetBundle() const
{
    // The object is resolved from its instance ID on each call. The request keeps no pointer that
    // could outlive an unloaded bundle.
    return dynamic_cast<AssetBundle*>(PPtrToObject(m_AssetBundle));
}
