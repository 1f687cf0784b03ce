/*
 * Turns a view ID into a bit form of 16 or 32 bits and back. Write picks the form from the size of
 * the fields, and Read follows the same marker bits in the same order, so a change to a width or
 * marker must be made in both.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "Runtime/Network/Transport/BitStream.h"

#include <cstdio>

// The low bits of a field, as WriteBits takes them from its little-endian bytes.
static void WriteNumber(RakNet::BitStream& stream, uint32_t value, unsigned bits)
{
    stream.WriteBits(reinterpret_cast<const unsigned char*>(&value), bits, true);
}

static void ReadNumber(RakNet::BitStream& stream, uint32_t& value, unsigned bits)
{
    // ReadBits fills just the bytes it needs, two for a 10-bit number, so the upper bytes must
    // already be zero.
    value = 0;
    stream.ReadBits(reinterpret_cast<unsigned char*>(&value), bits, true);
}

void NetworkViewID::Write(RakNet::BitStream& stream) const
{
    if (m_Type == kSceneID)
    {
        // Both fields must fit: scene 5 with prefix 0 takes 2 + 4 + 10 = 16 bits, scene 1024 the
        // long form's 3 + 15 + 14 = 32.
        if (m_ID <= 1023 && m_LevelPrefix <= 15)
        {
            stream.Write0();
            stream.Write0();
            WriteNumber(stream, m_LevelPrefix, 4);
            WriteNumber(stream, m_ID, 10);
        }
        else if (m_ID <= 16383 && m_LevelPrefix <= 32767)
        {
            stream.Write1();
            stream.Write0();
            stream.Write0();
            WriteNumber(stream, m_LevelPrefix, 15);
            WriteNumber(stream, m_ID, 14);
        }
        return;
    }
    if (m_ID <= 16383)
    {
        stream.Write0();
        stream.Write1();
        WriteNumber(stream, m_ID, 14);
    }
    else if (m_ID <= 536870911u)
    {
        stream.Write1();
        stream.Write0();
        stream.Write1();
        WriteNumber(stream, m_ID, 29);
    }
}

bool NetworkViewID::Read(RakNet::BitStream& stream)
{
    m_LevelPrefix = 0;
    m_ID = 0;
    m_Type = 0;
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool longForm = false;
    stream.ReadBit(longForm);
    bool wide = false;
    if (longForm)
    {
        stream.ReadBit(wide);
        // Two marker bits are gone by now, so 30 more make 32. m_Type is still 0, so a failure
        // leaves the zero ID, though those bits stay consumed.
        if (stream.GetNumberOfUnreadBits() < (wide ? 62u : 30u))
            return false;
    }
    bool allocated = false;
    stream.ReadBit(allocated);
    m_Type = allocated ? kAllocatedID : kSceneID;
    if (wide)
        return true; // reserved form: nothing more is read
    if (!longForm)
    {
        if (!allocated)
            ReadNumber(stream, m_LevelPrefix, 4);
        ReadNumber(stream, m_ID, allocated ? 14 : 10);
    }
    else
    {
        if (!allocated)
            ReadNumber(stream, m_LevelPrefix, 15);
        ReadNumber(stream, m_ID, allocated ? 29 : 14);
    }
    return true;
}

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (m_Type == kSceneID)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", m_ID);
    return text;
}
