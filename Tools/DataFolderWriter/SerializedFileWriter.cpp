/*
 * Builds a serialized file in memory. Objects are turned into bytes as they are added, and Build
 * joins those bytes with the object table, type trees and externals in the layout of the chosen
 * version. AddObject writes with a ReferenceTranslator installed as the persistent manager, so the
 * references of an object must be mapped before it is added. Start and size overrides need the
 * object to be there already, while patches are also kept for later AddObject calls. Build and
 * BuildMetadata walk the same table order, which keeps the recorded starts in step with the data.
 */
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
// Instance IDs handed out by the writer start here and go up in steps of 2.
const int kFirstReferenceID = 0x40000000;
const UInt32 kObjectAlignment = 8;
const UInt32 kDataOffsetAlignment = 16;

// Rounds up to a multiple of alignment, which must not be 0: with 8, 17 gives 24 and 16 stays 16.
UInt32 AlignUp(UInt32 value, UInt32 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Appends values in one byte order.
class ByteSink
{
public:
    ByteSink(SerializedFileWriter::Bytes& bytes, bool swap) : m_Bytes(bytes), m_Swap(swap) {}
    template<class T>
    void Put(T value)
    {
        // The value is the function's own copy, so swapping it in place leaves the caller's alone.
        // The type given to Put decides how many bytes are stored.
        if (m_Swap)
            SwapEndianBytes(value);
        const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), raw, raw + sizeof(T));
    }
    // No length is stored; the zero byte ends the string, so the text itself must not contain one.
    void PutString(const std::string& text)
    {
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        m_Bytes.push_back(0);
    }

private:
    SerializedFileWriter::Bytes& m_Bytes;
    bool m_Swap;
};

// Overwrites four bytes that must already exist. The header uses this order whatever byte order
// the rest has: 300 is stored as 0, 0, 1, 44.
void PutBigEndian(SerializedFileWriter::Bytes& bytes, size_t at, UInt32 value)
{
    bytes[at + 0] = std::uint8_t(value >> 24);
    bytes[at + 1] = std::uint8_t(value >> 16);
    bytes[at + 2] = std::uint8_t(value >> 8);
    bytes[at + 3] = std::uint8_t(value);
}

// Stands in for the persistent manager while one object is written: only the
// write translation of references is used.
class ReferenceTranslator : public IPersistentManager
{
public:
    // Installs itself for its lifetime and puts the previous manager back when destroyed. The maps
    // are held by reference and must outlive it.
    ReferenceTranslator(const std::map<int, LocalSerializedObjectIdentifier>& references, const std::map<int, int>& standIns)
        : m_References(references), m_StandIns(standIns), m_Previous(GetPersistentManagerInterface())
    {
        SetPersistentManagerInterface(this);
    }
    ~ReferenceTranslator() override { SetPersistentManagerInterface(m_Previous); }

    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& out) override
    {
        std::map<int, int>::const_iterator standIn = m_StandIns.find(instanceID);
        if (standIn != m_StandIns.end())
            instanceID = standIn->second;
        std::map<int, LocalSerializedObjectIdentifier>::const_iterator it = m_References.find(instanceID);
        out = it != m_References.end() ? it->second : LocalSerializedObjectIdentifier();
    }
    Object* ReadObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool IsObjectAvailable(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier&, int& instanceID) override
    {
        instanceID = 0;
    }
    int GetInstanceIDFromPathAndFileID(const std::string&, SInt32) override { return 0; }
    const ISerializedFileTable* GetSerializedFileInternal(const std::string&) override { return nullptr; }
    void Lock() override {}
    void Unlock() override {}
    void DoneLoadingManagers() override {}

private:
    const std::map<int, LocalSerializedObjectIdentifier>& m_References;
    const std::map<int, int>& m_StandIns;
    IPersistentManager* m_Previous;
};

// The byte order is a template argument of the stream writer, hence the two instances that
// AddObject chooses between.
template<bool kSwap>
bool WriteObjectData(Object& object, int flags, SerializedFileWriter::Bytes& out)
{
    MemoryCacheWriter sink(out);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(flags).InitWrite(sink);
    object.VirtualRedirectTransfer(writer);
    return writer.GetCachedWriter().CompleteWriting();
}
} // namespace

SerializedFileWriter::SerializedFileWriter(const Settings& settings) : m_Settings(settings) {}

int SerializedFileWriter::ReferenceTo(int fileIndex, SInt32 localID)
{
    // The count covers both maps, and each ID handed out makes it grow, so ReferenceTo and
    // StandInFor never hand out the same ID twice. On an empty writer the first is 0x40000000, the
    // next 0x40000002.
    const int instanceID = kFirstReferenceID + 2 * int(m_References.size() + m_StandIns.size());
    MapInstanceID(instanceID, fileIndex, localID);
    return instanceID;
}

// Gives a second ID that is stored as the same reference as instanceID. The target is looked up at
// write time, so it may be mapped after this call.
int SerializedFileWriter::StandInFor(int instanceID)
{
    const int standIn = kFirstReferenceID + 2 * int(m_References.size() + m_StandIns.size());
    m_StandIns[standIn] = instanceID;
    return standIn;
}

// Mapping an ID again replaces its target, but only for objects added afterwards; the bytes of
// earlier ones are already made.
void SerializedFileWriter::MapInstanceID(int instanceID, int fileIndex, SInt32 localID)
{
    LocalSerializedObjectIdentifier& local = m_References[instanceID];
    local.localSerializedFileIndex = fileIndex;
    local.localIdentifierInFile = localID;
}

bool SerializedFileWriter::AddObject(Object& object, std::int64_t localID)
{
    StoredObject stored;
    stored.localID = localID;
    stored.classID = object.GetClassID();
    stored.typeID = stored.classID;
    int flags = m_Settings.options | kReadWriteFromSerializedFile;
    bool written;
    {
        // The block ends the translator's life right after the write, so the previous manager is
        // back before any type tree is generated.
        ReferenceTranslator translator(m_References, m_StandIns);
        // The flag and the template argument must agree on swapping.
        written = m_Settings.bigEndian ? WriteObjectData<true>(object, flags | kSwapEndianess, stored.data)
                                       : WriteObjectData<false>(object, flags, stored.data);
    }
    // On failure neither the object nor a type tree is kept.
    if (!written)
        return false;
    // Applies patches that were recorded for this ID before the object was added.
    ApplyPatches(stored);
    // Objects with a layout of their own get a negative type ID. For the others the first object
    // of a class makes the tree and the rest share it; one set earlier with SetTypeTree is kept.
    // Without stored trees the type ID stays the class ID.
    if (m_Settings.storeTypeTrees && object.GetNeedsPerObjectTypeTree())
        stored.typeID = PerObjectTypeID(object);
    else if (m_Settings.storeTypeTrees && m_Trees.count(stored.typeID) == 0)
        GenerateTypeTree(object, m_Trees[stored.typeID], kBuildCurrentTypeTree);
    m_Objects.push_back(std::move(stored));
    return true;
}

int SerializedFileWriter::PerObjectTypeID(Object& object)
{
    // Objects whose layout is their own (script components) share a type
    // entry only with objects of the same layout; their IDs are negative.
    TypeTree tree;
    GenerateTypeTree(object, tree, kBuildCurrentTypeTree);
    // The walk relies on ascending keys: negative ones come first and the loop stops at the first
    // that is not. The new ID lies one below the lowest in use: -1 when there is none, -3 when -2
    // and -1 are taken.
    int unused = -1;
    for (const auto& entry : m_Trees)
    {
        if (entry.first >= 0)
            break;
        if (IsStreamedBinaryCompatbile(entry.second, tree))
            return entry.first;
        unused = std::min(unused, entry.first - 1);
    }
    m_Trees[unused] = std::move(tree);
    return unused;
}

// The bytes are stored as given: no reference is translated and no type tree generated, so a tree
// for typeID has to come from SetTypeTree or from another object.
void SerializedFileWriter::AddRawObject(std::int64_t localID, int classID, int typeID, const Bytes& data, bool destroyed)
{
    StoredObject stored;
    stored.localID = localID;
    stored.classID = classID;
    stored.typeID = typeID;
    stored.destroyed = destroyed;
    stored.data = data;
    m_Objects.push_back(std::move(stored));
}

void SerializedFileWriter::SetTypeTree(int typeID, const TypeTree& tree)
{
    m_Trees[typeID] = tree;
}

// The externals are stored in the order of these calls.
void SerializedFileWriter::AddExternal(const std::string& path, const TovixGUID& guid, int type)
{
    FileIdentifier external;
    external.pathName = path;
    external.guid = guid;
    external.type = type;
    m_Externals.push_back(external);
}

// Null when no object has the ID; if several share it, the first one added is found.
SerializedFileWriter::StoredObject* SerializedFileWriter::FindObject(std::int64_t localID)
{
    for (StoredObject& stored : m_Objects)
        if (stored.localID == localID)
            return &stored;
    return nullptr;
}

// Changes only the number in the object table; the data stays where Build puts it. The start is
// stored as given, without the data base added. An ID not yet added is ignored.
void SerializedFileWriter::OverrideStoredStart(std::int64_t localID, UInt32 start)
{
    if (StoredObject* stored = FindObject(localID))
    {
        stored->overrideStart = true;
        stored->storedStart = start;
    }
}

// The patch is kept first, so it also reaches an object that AddObject stores later. If the object
// is already there, all its patches run again, which gives the same bytes for the earlier ones.
void SerializedFileWriter::PatchStoredBytes(std::int64_t localID, UInt32 offset, const Bytes& bytes)
{
    m_Patches.emplace(localID, std::make_pair(offset, bytes));
    if (StoredObject* stored = FindObject(localID))
        ApplyPatches(*stored);
}

void SerializedFileWriter::ApplyPatches(StoredObject& stored) const
{
    const auto range = m_Patches.equal_range(stored.localID);
    for (auto it = range.first; it != range.second; ++it)
    {
        const UInt32 offset = it->second.first;
        const Bytes& bytes = it->second.second;
        // A patch that does not fit whole is skipped, so the data never grows: in 16 bytes, four
        // bytes fit at offset 12 but not at 13.
        if (size_t(offset) + bytes.size() <= stored.data.size())
            std::copy(bytes.begin(), bytes.end(), stored.data.begin() + offset);
    }
}

// Like the start, this affects the table alone; the objects after it are still placed by the real
// data size.
void SerializedFileWriter::OverrideStoredSize(std::int64_t localID, UInt32 size)
{
    if (StoredObject* stored = FindObject(localID))
    {
        stored->overrideSize = true;
        stored->storedSize = size;
    }
}

std::vector<const SerializedFileWriter::StoredObject*> SerializedFileWriter::TableOrder() const
{
    std::vector<const StoredObject*> order;
    for (const StoredObject& stored : m_Objects)
        order.push_back(&stored);
    // Sorted by local ID unless the added order is asked for. The stable sort keeps objects with
    // equal IDs in the order they were added.
    if (!m_Settings.tableInAddedOrder)
        std::stable_sort(order.begin(), order.end(), [](const StoredObject* a, const StoredObject* b) { return a->localID < b->localID; });
    return order;
}

// dataBase is added to every start that is not overridden: 0 where starts count from the data
// offset in the header, the absolute position of the data in the older layout. The version checks
// decide which fields exist at all.
SerializedFileWriter::Bytes SerializedFileWriter::BuildMetadata(UInt32 dataBase) const
{
    const int version = m_Settings.version;
    Bytes metadata;
    ByteSink out(metadata, m_Settings.bigEndian);
    if (version >= 7)
        out.PutString(m_Settings.engineVersion);
    if (version >= 8)
        out.Put<SInt32>(m_Settings.buildTarget);

    if (m_Settings.storeTypeTrees)
    {
        out.Put<SInt32>(SInt32(m_Trees.size()));
        for (const auto& entry : m_Trees)
        {
            out.Put<SInt32>(entry.first);
            // Appends to the same vector as the sink, which buffers nothing itself, so the tree
            // lands right after its type ID.
            WriteTypeTree(entry.second, metadata, m_Settings.bigEndian);
        }
    }
    else
        out.Put<SInt32>(0);

    if (version >= 7)
        out.Put<SInt32>(m_Settings.bigIDs ? 1 : 0);

    const std::vector<const StoredObject*> sorted = TableOrder();

    out.Put<UInt32>(UInt32(sorted.size()));
    // Repeats the alignment steps of Build, and the two must change together. Data of 5, 12 and 4
    // bytes starts at 0, 8 and 24.
    UInt32 position = 0;
    for (const StoredObject* stored : sorted)
    {
        position = AlignUp(position, kObjectAlignment);
        // Wide IDs need version 7, the first to store the flag that announces them; otherwise the
        // ID is cut to 32 bits.
        if (m_Settings.bigIDs && version >= 7)
            out.Put<std::int64_t>(stored->localID);
        else
            out.Put<SInt32>(SInt32(stored->localID));
        out.Put<UInt32>(stored->overrideStart ? stored->storedStart : dataBase + position);
        out.Put<UInt32>(stored->overrideSize ? stored->storedSize : UInt32(stored->data.size()));
        out.Put<SInt32>(stored->typeID);
        out.Put<SInt16>(SInt16(stored->classID));
        out.Put<SInt16>(stored->destroyed ? 1 : 0);
        position += UInt32(stored->data.size());
    }

    out.Put<SInt32>(SInt32(m_Externals.size()));
    for (const FileIdentifier& external : m_Externals)
    {
        if (version >= 6)
            out.PutString("");
        if (version >= 5)
        {
            for (std::uint32_t word : external.guid.data)
                out.Put<UInt32>(word);
            out.Put<SInt32>(external.type);
        }
        out.PutString(external.pathName);
    }
    if (version >= 5)
        out.PutString(m_Settings.trailing);
    return metadata;
}

SerializedFileWriter::Bytes SerializedFileWriter::Build() const
{
    // Object data in table order, each start aligned to 8 from the data base.
    const std::vector<const StoredObject*> sorted = TableOrder();
    Bytes data;
    for (const StoredObject* stored : sorted)
    {
        // Zero bytes fill the gap up to the next object's start.
        data.resize(AlignUp(UInt32(data.size()), kObjectAlignment), 0);
        data.insert(data.end(), stored->data.begin(), stored->data.end());
    }

    // The header is reserved as zeros and filled in last, once the sizes are known.
    Bytes file(kSerializedFileHeaderSize, 0);
    const bool newLayout = m_Settings.version >= 9;
    if (newLayout)
    {
        // Header, metadata, then the data at an aligned offset.
        const Bytes metadata = BuildMetadata(0);
        // Starts are relative here, so the metadata can be built before this offset is known. If
        // it ends at 130, the data begins at 144; as a multiple of 16, the offset keeps the
        // objects aligned to 8 in the file too.
        const UInt32 dataOffset = AlignUp(UInt32(kSerializedFileHeaderSize + metadata.size()), kDataOffsetAlignment);
        file.insert(file.end(), metadata.begin(), metadata.end());
        file.resize(dataOffset, 0);
        file.insert(file.end(), data.begin(), data.end());
        PutBigEndian(file, 0, UInt32(metadata.size()));
        PutBigEndian(file, 4, UInt32(file.size()));
        PutBigEndian(file, 8, UInt32(m_Settings.version));
        PutBigEndian(file, 12, dataOffset);
        file[16] = m_Settings.bigEndian ? 1 : 0;
        return file;
    }

    // Header, data from the first aligned position after it, then the byte
    // order and the metadata at the end; starts are absolute.
    const UInt32 dataBase = AlignUp(kSerializedFileHeaderSize, kObjectAlignment);
    file.resize(dataBase, 0);
    file.insert(file.end(), data.begin(), data.end());
    // The starts are absolute in this layout, so the base has to be fixed before the metadata is
    // built.
    const Bytes metadata = BuildMetadata(dataBase);
    file.push_back(m_Settings.bigEndian ? 1 : 0);
    file.insert(file.end(), metadata.begin(), metadata.end());
    // The byte order flag counts as part of the metadata, so the file size less this value is the
    // position of the flag.
    PutBigEndian(file, 0, UInt32(metadata.size() + 1));
    PutBigEndian(file, 4, UInt32(file.size()));
    PutBigEndian(file, 8, UInt32(m_Settings.version));
    return file;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    return WriteFixtureFile(path, Build());
}

bool WriteFixtureFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string folder = DeleteLastPathNameComponent(path);
    // A bare file name has no folder to create.
    if (!folder.empty())
        CreateDirectoryRecursive(folder);
    return WriteBytesToFile(bytes.data(), int(bytes.size()), path);
}
