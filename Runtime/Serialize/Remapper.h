#pragma once
// The two-way mapping between instance IDs and stored objects (path ID,
// local identifier), and the hand-out of new IDs. IDs of stored objects are
// positive and even and never reused; a preallocated range gives the objects
// of a level being loaded their IDs by arithmetic (base + 2 x local ID)
// without entering them in the maps.
//
// No lock of its own: every call runs under the persistent manager's lock.

#include "Runtime/Interfaces/ObjectCoreServices.h"

#include <map>
#include <set>
#include <vector>

struct SerializedObjectIdentifier
{
    SInt32 serializedFileIndex = -1; // a path ID
    SInt32 localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(SInt32 pathID, SInt32 localID) : serializedFileIndex(pathID), localIdentifierInFile(localID) {}
    bool operator<(const SerializedObjectIdentifier& o) const
    {
        if (serializedFileIndex != o.serializedFileIndex)
            return serializedFileIndex < o.serializedFileIndex;
        return localIdentifierInFile < o.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& o) const
    {
        return serializedFileIndex == o.serializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};

class Remapper
{
public:
    // The ID of a pair, created when new; 0 for path ID -1.
    int GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier);
    // False (and the pair (-1, 0)) when the ID is not mapped.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const;
    bool IsMapped(int instanceID) const;
    void Remove(int instanceID);
    void RemoveCompletePathID(int pathID, std::vector<SInt32>& removed);
    // Mapped IDs of the path whose objects are in the ID map.
    void GetAllLoadedObjectsAtPath(int pathID, std::set<SInt32>& out) const;
    void GetAllPersistentObjectsAtPath(int pathID, std::set<SInt32>& out) const;

    // Raises the counter so the next ID is at least floor + 2.
    void RaiseHighestInstanceIDTo(int floor);
    int GetHighestInstanceID() const { return m_HighestMappedInstanceID; }

    // The level's IDs: base = highest + 2, end = base + 2 x largest local ID.
    // The caller passes only IDs for which CanPreallocate holds.
    void PreallocateIDs(int largestLocalID, int pathID);
    // Whether the next preallocated range can hold a local ID: base + 2 x ID
    // must be a positive int. A negative ID would land on an ID already
    // handed out, a huge one would wrap around.
    bool CanPreallocate(SInt32 localID) const;
    void ClearPreallocatedIDs();
    bool IsInPreallocatedRange(int instanceID) const;
    // For messages only: where an ID of a level loaded earlier was stored.
    // Such IDs are no longer mapped, but never reused either.
    bool FindInEarlierLevelRanges(int instanceID, SerializedObjectIdentifier& identifier) const;
    int GetPreallocatedBase() const { return m_PreallocatedBase; }

    // The largest ID a stored object can get.
    static constexpr int kHighestInstanceID = 0x7FFFFFFE;

private:
    std::map<SerializedObjectIdentifier, SInt32> m_SerializedObjectToInstanceID;
    std::map<SInt32, SerializedObjectIdentifier> m_InstanceIDToSerializedObject;
    int m_HighestMappedInstanceID = 0;
    int m_PreallocatedBase = 0;
    int m_PreallocatedEnd = 0;
    int m_PreallocatedPathID = -1;
    struct LevelRange
    {
        int base, end, pathID;
    };
    std::vector<LevelRange> m_EarlierLevelRanges; // one per level load
};
