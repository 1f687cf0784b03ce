#pragma once
// Test tooling: writes serialized object files the player reads, through the
// engine's own write visitors and type-tree writer. Not a player feature.
//
//   SerializedFileWriter writer(settings);
//   PPtr<Object> ref(writer.ReferenceTo(1, 5));  // file index 1, local ID 5
//   writer.AddExternal("sharedassets0.assets");
//   writer.AddObject(*object, 1);
//   writer.WriteToFile(path);
//
// Object references are stored as (file index, local identifier) pairs: while
// an object is written the writer stands in for the persistent manager's
// reference translation, and the IDs made by ReferenceTo translate to their
// pairs. Single-threaded.

#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Object;

// What the written file looks like.
struct SerializedFileSettings
{
    int version = kSerializedFileNewestVersion;
    bool bigEndian = false;
    bool bigIDs = false;
    bool storeTypeTrees = true;
    std::string engineVersion = kEngineVersionString;
    int buildTarget = 5;
    std::string trailing;
    int options = 0; // transfer flags added to every object's write
    // The object table (and the data) in the order the objects were added, as
    // another program may store it; by default in ascending identifier order.
    bool tableInAddedOrder = false;
};

class SerializedFileWriter
{
public:
    typedef std::vector<std::uint8_t> Bytes;

    typedef SerializedFileSettings Settings;

    struct StoredObject
    {
        std::int64_t localID = 0;
        int classID = 0;
        int typeID = 0;
        bool destroyed = false;
        Bytes data;
        bool overrideStart = false;
        UInt32 storedStart = 0; // relative to the data offset
        bool overrideSize = false;
        UInt32 storedSize = 0;
    };

    explicit SerializedFileWriter(const Settings& settings = Settings());

    // An instance ID that the object's write stores as (fileIndex, localID).
    int ReferenceTo(int fileIndex, SInt32 localID);
    // Stores references to a live object as (fileIndex, localID), so that a
    // scene made from code can be written with its links.
    void MapInstanceID(int instanceID, int fileIndex, SInt32 localID);
    // An instance ID that nothing in memory resolves to and that the write
    // stores as a reference to the live object `instanceID`: links that only
    // the written file holds, for data that is wrong on purpose.
    int StandInFor(int instanceID);

    // The object's stored form in the file's byte order under `localID`, type
    // ID = class ID; its class's tree is generated once per type ID.
    bool AddObject(Object& object, std::int64_t localID);
    void AddRawObject(std::int64_t localID, int classID, int typeID, const Bytes& data, bool destroyed = false);
    // Replaces (or adds) the stored tree of a type ID.
    void SetTypeTree(int typeID, const TypeTree& tree);
    void RemoveTypeTree(int typeID) { m_Trees.erase(typeID); }
    void AddExternal(const std::string& path, const TovixGUID& guid = TovixGUID(), int type = 0);

    // Broken-file fixtures: the table entry states another start or size.
    void OverrideStoredStart(std::int64_t localID, UInt32 start);
    void OverrideStoredSize(std::int64_t localID, UInt32 size);
    // Broken-file fixtures: bytes of an object's stored form replaced at
    // `offset`, now or when the object is added.
    void PatchStoredBytes(std::int64_t localID, UInt32 offset, const Bytes& bytes);

    // The whole file: header, metadata and data, as the version lays them out.
    Bytes Build() const;
    bool WriteToFile(const std::string& path) const;

    const Settings& GetSettings() const { return m_Settings; }

private:
    // The type entry of an object with a layout of its own.
    int PerObjectTypeID(Object& object);
    std::vector<const StoredObject*> TableOrder() const;
    StoredObject* FindObject(std::int64_t localID);
    void ApplyPatches(StoredObject& stored) const;
    Bytes BuildMetadata(UInt32 dataBase) const;

    Settings m_Settings;
    std::vector<StoredObject> m_Objects;
    std::map<int, TypeTree> m_Trees;
    std::vector<FileIdentifier> m_Externals;
    std::map<int, LocalSerializedObjectIdentifier> m_References;
    std::map<int, int> m_StandIns; // stand-in ID -> the live object's ID
    std::multimap<std::int64_t, std::pair<UInt32, Bytes>> m_Patches;
};

// Writes bytes to a file, creating the folders it lies in.
bool WriteFixtureFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
