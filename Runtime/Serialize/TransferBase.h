#pragma once
// What every transfer visitor shares: its instruction flags, a user-data
// pointer and the version queries. A class's `Transfer` template is
// instantiated per visitor, so it can tell the kind at compile time through
// the static predicates below or by overloading on the visitor type.
//
// Object references are the object layer's own templates (PPtr, ImmediatePtr):
// they transfer two int fields, "m_FileID" and "m_PathID", and convert through
// NeedsInstanceIDRemapping and IsReading.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

// Which platform and sub-target written data is for; platform -2 and
// sub-target 0 mean this player itself.
struct BuildTargetSelection
{
    int platform = -2;
    int subTarget = 0;
};

class TransferBase
{
public:
    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }
    bool IsCopySerialized() const { return (m_Flags & kCopySerialized) != 0; }

    // Streamed data always has the current layout.
    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    bool IsCurrentVersion() const { return true; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsSafeBinaryRead() { return false; }

protected:
    int m_Flags = 0;
    void* m_UserData = nullptr;
};
