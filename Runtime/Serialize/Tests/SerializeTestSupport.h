#pragma once
// Shared parts of the serialization tests: byte helpers and small fixture
// classes.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

Bytes HexBytes(const char* hex); // "05 00 0a"
std::string ToHex(const Bytes& bytes);

// A reference in the stored form the object layer uses: two int fields.
struct TestRef
{
    DECLARE_SERIALIZE(TestRef)
    int m_InstanceID = 0;
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
};

template<class TransferFunction>
void TestRef::Transfer(TransferFunction& transfer)
{
    int fileID = m_InstanceID;
    int pathID = 0;
    transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
    transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
    if (transfer.IsReading())
        m_InstanceID = fileID;
}
