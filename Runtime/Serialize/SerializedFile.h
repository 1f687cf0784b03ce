#pragma once
// One loaded serialized object file: its header and metadata checked and
// parsed (type trees, the sorted object table, references to other files),
// lookups by local identifier, and the read of single objects.
//
// Layout (all header integers big-endian):
//   header, 20 bytes: metadata size, file size, version, data offset, byte order.
//   version 9: metadata right after the header, in the header's byte order;
//   versions 0 and 2 to 8: metadata at the end of the file, its first byte the
//   byte order. Versions 1 and above 9 are refused.
//
// Everything read from the file is bounded by the metadata block and by the
// file's length; a refused file leaves nothing behind.
//
// Threads: no lock of its own. Every call is made with the persistent
// manager's lock held, from the main thread or from the loading thread.

#include "Runtime/BaseClasses/ObjectCreationMode.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/GUID.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CacheReaderBase;
class Object;

// The engine's own version string, the one start-up prints and the tooling
// stamps: files stored without type trees are read only by an engine whose
// version string equals the stored one.
extern const char* const kEngineVersionString;
// Files whose version string begins with this get option bit 0x80 (meshes of
// that version are read with the streamed reader whatever their tree says).
extern const char* const kOlderEngineVersionWorkaroundPrefix;
// What follows the newline of an asset bundle's version string.
extern const char* const kAssetBundleVersionNumber;

// Header and metadata versions.
enum
{
    kSerializedFileHeaderSize = 20,
    kSerializedFileNewestVersion = 9,
    kMemoryBlockStreamBlockSize = 102400
};

struct FileIdentifier
{
    std::string pathName;
    SInt32 type = 0;
    TovixGUID guid;
};

// Build targets a file may have been made for (versions 8 and up).
bool IsBuildTargetCompatible(int buildTarget);

// Whether the file at the path starts with the text form's "%YAML 1.1".
bool IsSerializedFileTextFile(const std::string& path);

class SerializedFile : public ISerializedFileTable
{
public:
    struct ObjectInfo
    {
        UInt32 byteStart = 0; // absolute: the data offset already added
        UInt32 byteSize = 0;
        SInt32 typeID = 0;
        SInt16 classID = 0;
        SInt16 isDestroyed = 0;
    };
    typedef std::vector<std::pair<SInt32, ObjectInfo>> ObjectMap;
    typedef std::map<SInt32, Type> TypeMap;

    SerializedFile();
    ~SerializedFile() override;
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the path through a block cache of `cacheBlocks` blocks of
    // `cacheSize` bytes and reads the header; false when the file is refused.
    // The images are owned from here on (also on failure).
    bool InitializeRead(const std::string& path, const ResourceImageGroup& images, int cacheSize, int cacheBlocks,
                        int options, UInt32 readOffset = 0);
    // The same over blocks of kMemoryBlockStreamBlockSize bytes in memory; the
    // blocks must outlive the file.
    bool InitializeMemoryBlocks(const std::string& path, std::uint8_t** blocks, size_t length, UInt32 readOffset,
                                int options);
    // Reads the header again with new options; true when no reader is open.
    bool FinalizeInit(int options);

    // Lookups (binary search over the stored ascending order). GetClassID,
    // GetByteStart and GetByteSize give -1, 0 and 0 for an unknown identifier.
    bool IsAvailable(SInt32 id) const;
    int GetClassID(SInt32 id) const override;
    // The class ID of each object (-1 for one not stored or destroyed). One
    // forward pass when the IDs ascend, as a file's own list does.
    void GetClassIDs(const std::vector<SInt32>& ids, std::vector<int>& classIDs) const;
    UInt32 GetByteStart(SInt32 id) const;
    UInt32 GetByteSize(SInt32 id) const;
    const TypeTree* GetTypeTree(SInt32 id);
    // Entries not destroyed whose class has a factory, in table order.
    void GetAllFileIDs(std::vector<SInt32>& ids) const override;
    void GetAllFileIDs(std::vector<SInt32>* ids) const { GetAllFileIDs(*ids); }
    void GetAllFileIDsUnchecked(std::vector<SInt32>* ids) const;
    SInt32 GetHighestID() const { return m_Objects.empty() ? 0 : m_Objects.back().first; }
    bool DestroyObject(SInt32 id);
    bool IsEmpty() const;

    void AddExternalRef(const FileIdentifier& identifier);
    const std::deque<FileIdentifier>& GetExternalRefs() const { return m_Externals; }

    // Creates (or, with `*object` set, reads into) the object of an entry. No
    // object when the entry is missing or destroyed, the class cannot be
    // produced, or the file stores trees but none for the entry's type ID.
    // Never registers (beyond creation mode 0's own), awakes or queues it.
    void ReadObject(SInt32 id, int instanceID, ObjectCreationMode mode, bool isPersistent, TypeTree** storedTree,
                    bool* didChangeLayout, Object** object);

    const ObjectMap& GetObjects() const { return m_Objects; }
    const TypeMap& GetTypes() const { return m_Types; }
    int GetOptions() const { return m_Options; }
    int GetBuildTarget() const { return m_BuildTarget; }
    int GetVersion() const { return m_Version; }
    bool ShouldSwapEndian() const { return m_SwapEndian; }
    bool IsDirty() const { return m_IsDirty; }
    bool IsMemoryStream() const { return m_MemoryStream; }
    bool IsCachedFileStream() const { return m_CachedFileStream; }
    void SetIsCachedFileStream(bool cached) { m_CachedFileStream = cached; }
    const std::string& GetDebugPath() const { return m_DebugPath; }
    void SetDebugPath(const std::string& path) { m_DebugPath = path; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImageGroup; }

private:
    bool ReadHeader();
    // Logs why the file is refused, naming it; always false.
    bool Refuse(const std::string& why) const;
    // False when the file is refused; `why` then holds the reason when no
    // message of its own was logged.
    template<bool kSwap>
    bool ReadMetadata(const std::uint8_t* data, size_t size, UInt32 dataOffset, UInt32 dataEnd, std::string& why);
    ObjectMap::const_iterator Find(SInt32 id) const;
    void ReleaseReader();

    UInt32 m_ReadOffset = 0;
    TypeMap m_Types;
    ObjectMap m_Objects;
    bool m_SwapEndian = false;
    bool m_IsDirty = false;
    bool m_MemoryStream = false;
    bool m_CachedFileStream = false;
    int m_Options = 0;
    int m_BuildTarget = -2;
    int m_Version = 0;
    std::string m_EngineVersion;
    // A deque never moves its elements when it grows at the end.
    std::deque<FileIdentifier> m_Externals;
    CacheReaderBase* m_Reader = nullptr;
    ResourceImageGroup m_ResourceImageGroup;
    std::string m_DebugPath;
};

// Logs the byte-count report of an object that read another number of bytes
// than were stored.
void OutOfBoundsReadingError(int classID, int expected, int bytesRead);

// The current tree of an object's class (a root "Base" of the class's name).
void GenerateTypeTree(Object& object, TypeTree& tree, int options);

// 1012 is read as 1011 wherever a file stores a class or type ID.
inline int RemapClassIDToNewClassID(int classID)
{
    return classID == 1012 ? 1011 : classID;
}
