#pragma once
// The address of a network view among all peers: a scene ID (stored with a
// view in a level, combined at run time with the level prefix of the load
// that made it) or an allocated ID (from the numbered batches the server
// hands out). All fields 0: no ID.
//
// Wire form, marker bits first: 0,0 short scene (prefix 4 bits, number 10);
// 0,1 short allocated (number 14); 1,0,0 long scene (prefix 15, number 14);
// 1,0,1 long allocated (number 29); 1,1,x a reserved 64-bit form that reads
// as number 0. Numbers go as WriteBits of the field's low bits.

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <string>

namespace RakNet
{
class BitStream;
}

struct NetworkViewID
{
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0; // 1 scene, 0 allocated

    enum
    {
        kAllocatedID = 0,
        kSceneID = 1
    };

    void SetSceneID(uint32_t id)
    {
        m_Type = kSceneID;
        m_LevelPrefix = 0;
        m_ID = id;
    }
    void SetAllocatedID(uint32_t id)
    {
        m_Type = kAllocatedID;
        m_LevelPrefix = 0;
        m_ID = id;
    }
    void ReplaceLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    bool IsSceneID() const { return m_Type == kSceneID; }
    uint32_t GetIDNumber() const { return m_ID; }

    // Appends the shortest form that holds the ID; nothing beyond the long forms.
    void Write(RakNet::BitStream& stream) const;
    // False, with the zero ID, when too few bits are unread.
    bool Read(RakNet::BitStream& stream);
    std::string ToString() const;

    static NetworkViewID GetUnassignedViewID() { return NetworkViewID(); }

    bool operator==(const NetworkViewID& other) const
    {
        return m_LevelPrefix == other.m_LevelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }
    bool operator<(const NetworkViewID& other) const
    {
        if (m_ID != other.m_ID)
            return m_ID < other.m_ID;
        if (m_LevelPrefix != other.m_LevelPrefix)
            return m_LevelPrefix < other.m_LevelPrefix;
        return m_Type < other.m_Type;
    }

    // Stored form: "m_ID" and "m_Type"; the level prefix is not stored.
    DECLARE_SERIALIZE_TRAITS_IMPL("NetworkViewID", false, false)
};

template<class TransferFunction>
void NetworkViewID::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_Type, "m_Type");
}
