#include "Runtime/Serialize/Remapper.h"

#include "Runtime/BaseClasses/BaseObject.h"

int Remapper::GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (identifier.serializedFileIndex == m_PreallocatedPathID)
        return m_PreallocatedBase + 2 * identifier.localIdentifierInFile;
    std::map<SerializedObjectIdentifier, SInt32>::const_iterator it = m_SerializedObjectToInstanceID.find(identifier);
    if (it != m_SerializedObjectToInstanceID.end())
        return it->second;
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

void Remapper::PreallocateIDs(int largestLocalID, int pathID)
{
    m_PreallocatedBase = m_HighestMappedInstanceID + 2;
    m_PreallocatedEnd = m_PreallocatedBase + 2 * largestLocalID;
    m_HighestMappedInstanceID = m_PreallocatedEnd;
    m_PreallocatedPathID = pathID;
}

void Remapper::ClearPreallocatedIDs()
{
    m_PreallocatedBase = 0;
    m_PreallocatedEnd = 0;
    m_PreallocatedPathID = -1;
}
