#include "Runtime/Serialize/Remapper.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <string>

int Remapper::GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (identifier.serializedFileIndex == m_PreallocatedPathID)
    {
        // Only IDs inside the range are computed: one outside it would meet
        // IDs handed out before the range or after it.
        const std::int64_t id = std::int64_t(m_PreallocatedBase) + 2 * std::int64_t(identifier.localIdentifierInFile);
        if (id >= m_PreallocatedBase && id <= m_PreallocatedEnd)
            return int(id);
    }
    std::map<SerializedObjectIdentifier, SInt32>::const_iterator it = m_SerializedObjectToInstanceID.find(identifier);
    if (it != m_SerializedObjectToInstanceID.end())
        return it->second;
    if (m_HighestMappedInstanceID > kHighestInstanceID - 2)
    {
        ErrorString("No instance IDs are left for stored objects: the reference stays null.");
        return 0;
    }
    m_HighestMappedInstanceID += 2;
    m_SerializedObjectToInstanceID[identifier] = m_HighestMappedInstanceID;
    m_InstanceIDToSerializedObject[m_HighestMappedInstanceID] = identifier;
    return m_HighestMappedInstanceID;
}

bool Remapper::IsInPreallocatedRange(int instanceID) const
{
    return m_PreallocatedPathID != -1 && instanceID >= m_PreallocatedBase && instanceID <= m_PreallocatedEnd;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        identifier = SerializedObjectIdentifier(m_PreallocatedPathID, (instanceID - m_PreallocatedBase) / 2);
        return true;
    }
    std::map<SInt32, SerializedObjectIdentifier>::const_iterator it = m_InstanceIDToSerializedObject.find(instanceID);
    if (it == m_InstanceIDToSerializedObject.end())
    {
        identifier = SerializedObjectIdentifier(-1, 0);
        return false;
    }
    identifier = it->second;
    return true;
}

bool Remapper::IsMapped(int instanceID) const
{
    SerializedObjectIdentifier ignored;
    return InstanceIDToSerializedObjectIdentifier(instanceID, ignored);
}

void Remapper::Remove(int instanceID)
{
    std::map<SInt32, SerializedObjectIdentifier>::iterator it = m_InstanceIDToSerializedObject.find(instanceID);
    if (it == m_InstanceIDToSerializedObject.end())
        return;
    m_SerializedObjectToInstanceID.erase(it->second);
    m_InstanceIDToSerializedObject.erase(it);
}

void Remapper::RemoveCompletePathID(int pathID, std::vector<SInt32>& removed)
{
    std::map<SerializedObjectIdentifier, SInt32>::iterator it =
        m_SerializedObjectToInstanceID.lower_bound(SerializedObjectIdentifier(pathID, INT32_MIN));
    while (it != m_SerializedObjectToInstanceID.end() && it->first.serializedFileIndex == pathID)
    {
        removed.push_back(it->second);
        m_InstanceIDToSerializedObject.erase(it->second);
        it = m_SerializedObjectToInstanceID.erase(it);
    }
}

void Remapper::GetAllPersistentObjectsAtPath(int pathID, std::set<SInt32>& out) const
{
    std::map<SerializedObjectIdentifier, SInt32>::const_iterator it =
        m_SerializedObjectToInstanceID.lower_bound(SerializedObjectIdentifier(pathID, INT32_MIN));
    for (; it != m_SerializedObjectToInstanceID.end() && it->first.serializedFileIndex == pathID; ++it)
        out.insert(it->second);
}

void Remapper::GetAllLoadedObjectsAtPath(int pathID, std::set<SInt32>& out) const
{
    std::map<SerializedObjectIdentifier, SInt32>::const_iterator it =
        m_SerializedObjectToInstanceID.lower_bound(SerializedObjectIdentifier(pathID, INT32_MIN));
    for (; it != m_SerializedObjectToInstanceID.end() && it->first.serializedFileIndex == pathID; ++it)
        if (Object::IDToPointer(it->second) != nullptr)
            out.insert(it->second);
}

void Remapper::RaiseHighestInstanceIDTo(int floor)
{
    if (m_HighestMappedInstanceID < floor)
        m_HighestMappedInstanceID = floor;
}

bool Remapper::CanPreallocate(SInt32 localID) const
{
    const std::int64_t base = std::int64_t(m_HighestMappedInstanceID) + 2;
    return localID >= 0 && base + 2 * std::int64_t(localID) <= kHighestInstanceID;
}

void Remapper::PreallocateIDs(int largestLocalID, int pathID)
{
    if (!CanPreallocate(largestLocalID))
    {
        const std::string message =
            "A preallocated range of instance IDs cannot hold the local identifier " + std::to_string(largestLocalID) + ".";
        ErrorString(message.c_str());
        return;
    }
    m_PreallocatedBase = m_HighestMappedInstanceID + 2;
    m_PreallocatedEnd = m_PreallocatedBase + 2 * largestLocalID;
    m_HighestMappedInstanceID = m_PreallocatedEnd;
    m_PreallocatedPathID = pathID;
}

void Remapper::ClearPreallocatedIDs()
{
    if (m_PreallocatedPathID != -1)
        m_EarlierLevelRanges.push_back(LevelRange{m_PreallocatedBase, m_PreallocatedEnd, m_PreallocatedPathID});
    m_PreallocatedBase = 0;
    m_PreallocatedEnd = 0;
    m_PreallocatedPathID = -1;
}

bool Remapper::FindInEarlierLevelRanges(int instanceID, SerializedObjectIdentifier& identifier) const
{
    for (const LevelRange& range : m_EarlierLevelRanges)
        if (instanceID >= range.base && instanceID <= range.end && (instanceID - range.base) % 2 == 0)
        {
            identifier = SerializedObjectIdentifier(range.pathID, (instanceID - range.base) / 2);
            return true;
        }
    return false;
}
