#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

const char* const kEngineVersionString = "4.6.0f1";
const char* const kOlderEngineVersionWorkaroundPrefix = "2.6.";
const char* const kAssetBundleVersionNumber = "1";

namespace
{
const int kAcceptedBuildTargets[] = {2, 3, 4, 5, 6, 7, 14, 16, 17, 19, 21, 22, 23, 24, 25, 27};
const int kScriptBehaviourClassID = 114;
const int kMeshClassID = 43;
const int kAllHideFlags = 15;

// Every message of the file reader goes out as an error with this file and line.
void LogFileError(const std::string& message, int line)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, line, kLogModeError);
}

UInt32 ReadBigEndianUInt32(const std::uint8_t* bytes)
{
    return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
}

// A cursor over the metadata block. Fixed-width reads that would pass the end
// fail the whole parse; strings stop at the end.
template<bool kSwap>
class MetadataCursor
{
public:
    MetadataCursor(const std::uint8_t* begin, const std::uint8_t* end) : m_Cursor(begin), m_End(end) {}

    template<class T>
    bool Read(T& value)
    {
        if (size_t(m_End - m_Cursor) < sizeof(T))
            return false;
        std::memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        if constexpr (kSwap)
            SwapEndianBytes(value);
        return true;
    }

    void ReadString(std::string& text)
    {
        // An empty block may have no storage at all.
        if (m_Cursor == m_End)
        {
            text.clear();
            return;
        }
        const std::uint8_t* terminator = static_cast<const std::uint8_t*>(std::memchr(m_Cursor, 0, size_t(m_End - m_Cursor)));
        const std::uint8_t* stop = terminator != nullptr ? terminator : m_End;
        text.assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
        m_Cursor = stop == m_End ? m_End : stop + 1;
    }

    size_t BytesLeft() const { return size_t(m_End - m_Cursor); }
    const std::uint8_t*& Cursor() { return m_Cursor; }
    const std::uint8_t* End() const { return m_End; }

private:
    const std::uint8_t* m_Cursor;
    const std::uint8_t* m_End;
};

// Files stored without type trees are bound to one engine version.
bool IsVersionStringAccepted(const std::string& stored)
{
    const size_t newline = stored.find('\n');
    if (newline != std::string::npos)
        return stored.compare(newline + 1, std::string::npos, kAssetBundleVersionNumber) == 0;
    return stored == kEngineVersionString;
}
} // namespace

bool IsBuildTargetCompatible(int buildTarget)
{
    return std::find(std::begin(kAcceptedBuildTargets), std::end(kAcceptedBuildTargets), buildTarget) != std::end(kAcceptedBuildTargets);
}

bool IsSerializedFileTextFile(const std::string& path)
{
    static const char kTextMagic[] = "%YAML 1.1";
    char start[sizeof(kTextMagic) - 1];
    if (!ReadFromFile(path, start, 0, int(sizeof(start))))
        return false;
    return std::memcmp(start, kTextMagic, sizeof(start)) == 0;
}

SerializedFile::SerializedFile() = default;

SerializedFile::~SerializedFile()
{
    ReleaseReader();
    for (ResourceImage*& image : m_ResourceImageGroup.resourceImages)
    {
        delete image;
        image = nullptr;
    }
}

void SerializedFile::ReleaseReader()
{
    delete m_Reader;
    m_Reader = nullptr;
}

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& images, int cacheSize,
                                    int cacheBlocks, int options, UInt32 readOffset)
{
    m_ResourceImageGroup = images;
    m_ReadOffset = readOffset;
    m_Options = options | kSerializedFromFile;
    FileCacherRead* reader = new FileCacherRead(path, cacheSize, cacheBlocks);
    m_Reader = reader;
    if (!reader->IsOpen())
        return Refuse("it could not be opened");
    return ReadHeader();
}

bool SerializedFile::InitializeMemoryBlocks(const std::string& path, std::uint8_t** blocks, size_t length,
                                            UInt32 readOffset, int options)
{
    m_ReadOffset = readOffset;
    m_Options = options | kSerializedFromFile;
    m_MemoryStream = true;
    m_DebugPath = path;
    m_Reader = new MemoryCacherReadBlocks(blocks, length, kMemoryBlockStreamBlockSize);
    return ReadHeader();
}

bool SerializedFile::FinalizeInit(int options)
{
    m_Options = options | kSerializedFromFile;
    if (m_Reader == nullptr)
        return true;
    return ReadHeader();
}

bool SerializedFile::Refuse(const std::string& why) const
{
    LogFileError("Failed to read file '" + m_Reader->GetPathName() + "' because " + why + ".", __LINE__);
    return false;
}

bool SerializedFile::ReadHeader()
{
    // 64-bit arithmetic throughout: no stored sum may wrap around.
    const std::uint64_t fileLength = m_Reader->GetFileLength();
    if (fileLength < kSerializedFileHeaderSize || std::uint64_t(m_ReadOffset) + kSerializedFileHeaderSize > fileLength)
        return Refuse(Format("it is too short for its %d-byte header (%llu bytes from offset %u)", int(kSerializedFileHeaderSize),
                             static_cast<unsigned long long>(fileLength), unsigned(m_ReadOffset)));

    std::uint8_t header[kSerializedFileHeaderSize];
    m_Reader->DirectRead(header, m_ReadOffset, sizeof(header));
    const UInt32 metadataSize = ReadBigEndianUInt32(header + 0);
    const UInt32 fileSize = ReadBigEndianUInt32(header + 4);
    const UInt32 version = ReadBigEndianUInt32(header + 8);
    UInt32 dataOffset = ReadBigEndianUInt32(header + 12);

    if (metadataSize == 0xFFFFFFFFu)
        return Refuse("its header's metadata size is invalid (0xFFFFFFFF)");
    if (version == 1 || version > kSerializedFileNewestVersion)
        return Refuse(Format("its format version %u is not supported", unsigned(version)));
    const std::string fileSizeText = Format("its header's file size (%u bytes)", unsigned(fileSize));
    if (std::uint64_t(m_ReadOffset) + fileSize > fileLength)
        return Refuse(fileSizeText + Format(" reaches past the end of the file (%llu bytes)", static_cast<unsigned long long>(fileLength)));

    std::uint64_t metadataStart;
    std::uint64_t metadataLength;
    UInt32 dataEnd;
    std::uint8_t byteOrder;
    if (version >= 9)
    {
        if (dataOffset > fileSize)
            return Refuse(Format("its data offset (%u) lies past ", unsigned(dataOffset)) + fileSizeText);
        // The metadata must lie inside the file it describes.
        if (std::uint64_t(kSerializedFileHeaderSize) + metadataSize > fileSize)
            return Refuse(Format("its metadata (%u bytes after the header) does not fit in ", unsigned(metadataSize)) + fileSizeText);
        byteOrder = header[16];
        metadataStart = kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        dataEnd = fileSize;
    }
    else
    {
        if (metadataSize == 0)
            return Refuse("its header gives a metadata size of 0");
        if (metadataSize > fileSize)
            return Refuse(Format("its metadata (%u bytes) does not fit in ", unsigned(metadataSize)) + fileSizeText);
        const UInt32 start = fileSize - metadataSize;
        m_Reader->DirectRead(&byteOrder, std::uint64_t(m_ReadOffset) + start, 1);
        metadataStart = std::uint64_t(start) + 1;
        metadataLength = metadataSize - 1;
        dataOffset = 0;
        dataEnd = start;
    }
    if (byteOrder > 1)
        return Refuse(Format("its byte-order byte is %u (0 or 1 expected)", unsigned(byteOrder)));

    m_Version = int(version);
    m_SwapEndian = byteOrder == 1;
    m_Types.clear();
    m_Objects.clear();
    m_Externals.clear();

    // One read of the whole block; its size is bounded by the file's length.
    std::vector<std::uint8_t> metadata(static_cast<size_t>(metadataLength));
    if (metadataLength > 0)
        m_Reader->DirectRead(metadata.data(), std::uint64_t(m_ReadOffset) + metadataStart, size_t(metadataLength));
    // Refusals that log no message of their own say why after the corrupted message.
    std::string why;
    const bool parsed = m_SwapEndian ? ReadMetadata<true>(metadata.data(), metadata.size(), dataOffset, dataEnd, why)
                                     : ReadMetadata<false>(metadata.data(), metadata.size(), dataOffset, dataEnd, why);
    if (!parsed)
    {
        LogFileError("Failed to read file '" + m_Reader->GetPathName() + "' because it is corrupted." + (why.empty() ? "" : " " + why),
                     __LINE__);
        m_Types.clear();
        m_Objects.clear();
        m_Externals.clear();
        return false;
    }
    return true;
}

template<bool kSwap>
bool SerializedFile::ReadMetadata(const std::uint8_t* data, size_t size, UInt32 dataOffset, UInt32 dataEnd, std::string& why)
{
    MetadataCursor<kSwap> cursor(data, data + size);
    // Every fixed-width field that would pass the end of the block.
    const auto truncated = [&why](const char* field) {
        why = std::string("Its metadata ends inside ") + field + ".";
        return false;
    };

    m_EngineVersion.clear();
    if (m_Version >= 7)
        cursor.ReadString(m_EngineVersion);

    if (m_Version >= 8)
    {
        SInt32 target = 0;
        if (!cursor.Read(target))
            return truncated("the build target");
        m_BuildTarget = target;
        if (!IsBuildTargetCompatible(target))
        {
            char message[400];
            std::snprintf(message, sizeof(message),
                          "The file can not be loaded because it was created for another build target that is not "
                          "compatible with this platform.\nPlease make sure to build asset bundles using the build "
                          "target platform that it is used by.\nFile's Build target is: %d\n",
                          target);
            LogFileError(message, __LINE__);
            return false;
        }
    }

    SInt32 typeCount = 0;
    if (!cursor.Read(typeCount))
        return truncated("the type-tree count");
    for (SInt32 i = 0; i < typeCount; ++i)
    {
        SInt32 typeID = 0;
        if (!cursor.Read(typeID))
            return truncated("the type-tree list");
        typeID = RemapClassIDToNewClassID(typeID);
        std::unique_ptr<TypeTree> tree(new TypeTree());
        if (!ReadTypeTree(*tree, cursor.Cursor(), cursor.End(), m_Version, kSwap))
            return false;
        m_Types[typeID].SetOldType(tree.release());
    }

    SInt32 bigIDEnabled = 0;
    if (m_Version >= 7 && !cursor.Read(bigIDEnabled))
        return truncated("the big-identifier flag");

    UInt32 objectCount = 0;
    if (!cursor.Read(objectCount))
        return truncated("the object count");
    // A count the block cannot hold is refused before anything is reserved.
    const size_t entrySize = (bigIDEnabled != 0 ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    if (objectCount > cursor.BytesLeft() / entrySize)
    {
        why = Format("Its object count (%u) is more than its metadata can hold.", unsigned(objectCount));
        return false;
    }
    m_Objects.reserve(objectCount);
    for (UInt32 i = 0; i < objectCount; ++i)
    {
        SInt32 localID = 0;
        if (bigIDEnabled != 0)
        {
            std::int64_t bigID = 0;
            if (!cursor.Read(bigID))
                return truncated("the object table");
            localID = SInt32(UInt32(std::uint64_t(bigID)));
        }
        else if (!cursor.Read(localID))
            return truncated("the object table");
        UInt32 byteStart = 0;
        ObjectInfo info;
        if (!cursor.Read(byteStart) || !cursor.Read(info.byteSize) || !cursor.Read(info.typeID) ||
            !cursor.Read(info.classID) || !cursor.Read(info.isDestroyed))
            return truncated("the object table");
        const std::int64_t absoluteStart = std::int64_t(byteStart) + dataOffset;
        if (absoluteStart > INT32_MAX || info.byteSize > UInt32(INT32_MAX) ||
            absoluteStart + std::int64_t(info.byteSize) > std::int64_t(dataEnd))
        {
            why = Format("The data of the object with local identifier %d (%u bytes at %u) lies outside the file's data.",
                         int(localID), unsigned(info.byteSize), unsigned(byteStart));
            return false;
        }
        info.byteStart = UInt32(absoluteStart);
        info.typeID = RemapClassIDToNewClassID(info.typeID);
        info.classID = SInt16(RemapClassIDToNewClassID(info.classID));
        m_Objects.push_back(std::make_pair(localID, info));
    }
    // Every lookup is a binary search by identifier. The engine's own writer
    // stores the table in that order; a table stored otherwise is put in order
    // here (a stable sort, so a sorted table keeps its own), and one that names
    // an identifier twice cannot be read whole.
    const auto byID = [](const ObjectMap::value_type& a, const ObjectMap::value_type& b) { return a.first < b.first; };
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(), byID))
        std::stable_sort(m_Objects.begin(), m_Objects.end(), byID);
    const auto twice = std::adjacent_find(m_Objects.begin(), m_Objects.end(),
                                          [](const ObjectMap::value_type& a, const ObjectMap::value_type& b) { return a.first == b.first; });
    if (twice != m_Objects.end())
    {
        why = Format("Its object table names the local identifier %d twice.", int(twice->first));
        return false;
    }

    if (!m_Objects.empty() && m_Types.empty() && (m_Options & kIsBuiltinResourcesFile) == 0 &&
        !IsVersionStringAccepted(m_EngineVersion))
    {
        LogFileError("Invalid serialized file version. File: \"" + m_Reader->GetPathName() + "\". Expected version: " +
                         kEngineVersionString + ". Actual version: " + m_EngineVersion + ".",
                     __LINE__);
        return false;
    }
    if (m_EngineVersion.compare(0, std::strlen(kOlderEngineVersionWorkaroundPrefix), kOlderEngineVersionWorkaroundPrefix) == 0)
        m_Options |= kWorkaroundOlderEngineVersion;

    SInt32 externalCount = 0;
    if (!cursor.Read(externalCount))
        return truncated("the external reference count");
    // Every entry takes at least one byte of the block.
    if (externalCount < 0 || size_t(externalCount) > cursor.BytesLeft())
    {
        why = Format("Its external reference count (%d) is more than its metadata can hold.", int(externalCount));
        return false;
    }
    m_Externals.resize(size_t(externalCount));
    for (FileIdentifier& external : m_Externals)
    {
        if (m_Version >= 6)
        {
            std::string skipped;
            cursor.ReadString(skipped);
        }
        if (m_Version >= 5)
        {
            for (std::uint32_t& word : external.guid.data)
                if (!cursor.Read(word))
                    return truncated("the external references");
            if (!cursor.Read(external.type))
                return truncated("the external references");
        }
        cursor.ReadString(external.pathName);
    }

    if (m_Version >= 5)
    {
        std::string trailing;
        cursor.ReadString(trailing);
    }
    return true;
}

SerializedFile::ObjectMap::const_iterator SerializedFile::Find(SInt32 id) const
{
    ObjectMap::const_iterator it = std::lower_bound(m_Objects.begin(), m_Objects.end(), id,
                                                    [](const ObjectMap::value_type& entry, SInt32 key) { return entry.first < key; });
    return it != m_Objects.end() && it->first == id ? it : m_Objects.end();
}

bool SerializedFile::IsAvailable(SInt32 id) const
{
    ObjectMap::const_iterator it = Find(id);
    return it != m_Objects.end() && it->second.isDestroyed == 0;
}

int SerializedFile::GetClassID(SInt32 id) const
{
    ObjectMap::const_iterator it = Find(id);
    return it != m_Objects.end() ? it->second.classID : -1;
}

void SerializedFile::GetClassIDs(const std::vector<SInt32>& ids, std::vector<int>& classIDs) const
{
    classIDs.resize(ids.size());
    const auto before = [](const ObjectMap::value_type& entry, SInt32 key) { return entry.first < key; };
    // Ascending IDs search only past the previous one; the file's own order
    // finds each at the cursor.
    ObjectMap::const_iterator from = m_Objects.begin();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const SInt32 id = ids[i];
        if (i > 0 && id < ids[i - 1])
            from = m_Objects.begin();
        ObjectMap::const_iterator it = from;
        if (it == m_Objects.end() || it->first != id)
            it = std::lower_bound(from, m_Objects.end(), id, before);
        const bool found = it != m_Objects.end() && it->first == id;
        classIDs[i] = found && it->second.isDestroyed == 0 ? it->second.classID : -1;
        // The cursor stays on the match so that a repeated ID finds it again.
        from = it;
    }
}

UInt32 SerializedFile::GetByteStart(SInt32 id) const
{
    ObjectMap::const_iterator it = Find(id);
    return it != m_Objects.end() ? it->second.byteStart : 0;
}

UInt32 SerializedFile::GetByteSize(SInt32 id) const
{
    ObjectMap::const_iterator it = Find(id);
    return it != m_Objects.end() ? it->second.byteSize : 0;
}

const TypeTree* SerializedFile::GetTypeTree(SInt32 id)
{
    ObjectMap::const_iterator it = Find(id);
    if (it == m_Objects.end())
        return nullptr;
    TypeMap::const_iterator type = m_Types.find(it->second.typeID);
    return type != m_Types.end() ? type->second.GetOldType() : nullptr;
}

void SerializedFile::GetAllFileIDs(std::vector<SInt32>& ids) const
{
    ids.reserve(ids.size() + m_Objects.size());
    for (const ObjectMap::value_type& entry : m_Objects)
    {
        if (entry.second.isDestroyed != 0)
            continue;
        const Object::RTTI* rtti = Object::ClassIDToRTTI(entry.second.classID);
        if (rtti != nullptr && rtti->factory != nullptr)
            ids.push_back(entry.first);
    }
}

void SerializedFile::GetAllFileIDsUnchecked(std::vector<SInt32>* ids) const
{
    ids->reserve(ids->size() + m_Objects.size());
    for (const ObjectMap::value_type& entry : m_Objects)
        if (entry.second.isDestroyed == 0)
            ids->push_back(entry.first);
}

bool SerializedFile::DestroyObject(SInt32 id)
{
    m_IsDirty = true;
    ObjectMap::iterator it = std::lower_bound(m_Objects.begin(), m_Objects.end(), id,
                                              [](const ObjectMap::value_type& entry, SInt32 key) { return entry.first < key; });
    if (it != m_Objects.end() && it->first == id)
    {
        it->second.isDestroyed = 1;
        return true;
    }
    ObjectInfo destroyed;
    destroyed.isDestroyed = 1;
    m_Objects.insert(it, std::make_pair(id, destroyed));
    return false;
}

bool SerializedFile::IsEmpty() const
{
    for (const ObjectMap::value_type& entry : m_Objects)
        if (entry.second.isDestroyed == 0)
            return false;
    return true;
}

void SerializedFile::AddExternalRef(const FileIdentifier& identifier)
{
    m_Externals.push_back(identifier);
}

void GenerateTypeTree(Object& object, TypeTree& tree, int options)
{
    tree = TypeTree();
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    ProxyTransfer proxy(tree, options, &object, rtti != nullptr ? rtti->size : 0);
    object.VirtualRedirectTransfer(proxy);
}

void OutOfBoundsReadingError(int classID, int expected, int bytesRead)
{
    char message[512];
    if (classID == kScriptBehaviourClassID)
        std::snprintf(message, sizeof(message),
                      "A script behaviour has a different serialization layout when loading. (Read %d bytes but expected "
                      "%d bytes)\nDid you #ifdef TOVIX_EDITOR a section of your serialized properties in any of your scripts?",
                      bytesRead, expected);
    else
        std::snprintf(message, sizeof(message), "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                      Object::ClassIDToString(classID).c_str(), bytesRead, expected);
    LogFileError(message, __LINE__);
}

void SerializedFile::ReadObject(SInt32 id, int instanceID, ObjectCreationMode mode, bool isPersistent,
                                TypeTree** storedTree, bool* didChangeLayout, Object** object)
{
    ObjectMap::const_iterator it = Find(id);
    if (it == m_Objects.end() || it->second.isDestroyed != 0 || m_Reader == nullptr)
        return;
    const ObjectInfo info = it->second;

    // A file that stores trees but none for this type ID leaves the tolerant
    // reader nothing to walk: the object is refused before it is made.
    Type* type = nullptr;
    if (!m_Types.empty())
    {
        type = &m_Types[info.typeID];
        if (type->GetOldType() == nullptr)
        {
            char message[256];
            std::snprintf(message, sizeof(message),
                          "The object %d of class %d in file '%s' has no stored type tree and cannot be read.", int(id),
                          int(info.classID), m_Reader->GetPathName().c_str());
            LogFileError(message, __LINE__);
            return;
        }
    }

    Object* target = *object;
    // Another class's transfer would read these bytes as its own fields.
    if (target != nullptr && target->GetClassID() != info.classID)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "The object %d in file '%s' is stored as class %d, not as class %d of the object it is read into; it is not read.",
                      int(id), m_Reader->GetPathName().c_str(), int(info.classID), target->GetClassID());
        LogFileError(message, __LINE__);
        return;
    }
    if (target == nullptr)
    {
        target = Object::Produce(info.classID, instanceID, kMemBaseObject, mode);
        if (target == nullptr)
        {
            LogFileError("Could not produce class with ID " + std::to_string(info.classID), __LINE__);
            return;
        }
        *object = target;
    }

    if (type != nullptr && !target->GetNeedsPerObjectTypeTree() && type->GetNewType() == nullptr)
    {
        TypeTree* current = new TypeTree();
        GenerateTypeTree(*target, *current, m_Options | kBuildCurrentTypeTree);
        type->SetNewType(current);
    }

    int flags = m_Options | kReadWriteFromSerializedFile;
    if (m_SwapEndian)
        flags |= kSwapEndianess;
    if (mode == kCreateObjectFromNonMainThread)
        flags |= kThreadedSerialization;
    target->SetIsPersistent(isPersistent);

    const size_t start = size_t(m_ReadOffset) + info.byteStart;
    const bool streamed = type == nullptr || type->IsStreamedBinaryCompatible() ||
                          ((m_Options & kWorkaroundOlderEngineVersion) != 0 && info.classID == kMeshClassID);
    if (streamed)
    {
        size_t end;
        bool corrupted = false;
        if (!m_SwapEndian)
        {
            StreamedBinaryRead<false> reader;
            CachedReader& cache = reader.Init(flags);
            cache.InitRead(*m_Reader, start, info.byteSize);
            cache.InitResourceImages(m_ResourceImageGroup);
            target->VirtualRedirectTransfer(reader);
            end = cache.End();
            corrupted = cache.IsOutOfBounds();
        }
        else
        {
            StreamedBinaryRead<true> reader;
            CachedReader& cache = reader.Init(flags);
            cache.InitRead(*m_Reader, start, info.byteSize);
            target->VirtualRedirectTransfer(reader);
            end = cache.End();
            corrupted = cache.IsOutOfBounds();
        }
        // A read the reader reported as corrupted ends early: no second message.
        if (end - start != info.byteSize && !corrupted)
            OutOfBoundsReadingError(info.classID, int(info.byteSize), int(end - start));
        if (didChangeLayout)
            *didChangeLayout = false;
    }
    else
    {
        SafeBinaryRead reader;
        CachedReader& cache = reader.Init(*type->GetOldType(), start, info.byteSize, flags);
        cache.InitRead(*m_Reader, start, info.byteSize);
        target->Reset();
        target->VirtualRedirectTransfer(reader);
        const size_t end = cache.End();
        if (end - start > info.byteSize)
            OutOfBoundsReadingError(info.classID, int(info.byteSize), int(end - start));
        if (didChangeLayout)
            *didChangeLayout = !target->GetNeedsPerObjectTypeTree();
    }

    if (storedTree)
        *storedTree = type != nullptr ? const_cast<TypeTree*>(type->GetOldType()) : nullptr;
    if ((m_Options & kIsBuiltinResourcesFile) != 0)
        target->SetHideFlags(kAllHideFlags);
}
