#pragma once
// The package asset: the packed graphs of one procedural package, shared by
// every procedural material made from it, and per graph the linked data that
// single clones reuse instead of linking again (kept for this run only).

#include "Runtime/BaseClasses/NamedObject.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class SubstanceArchive : public NamedObject
{
    REGISTER_DERIVED_CLASS(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass() {}
    // The kit context the generation's handles are made on.
    static void PostInitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode) override {}

    const uint8_t* GetBufferData() const { return m_PackageData.data(); }
    size_t GetBufferSize() const { return m_PackageData.size(); }
    void SetPackageData(const uint8_t* data, size_t size) { m_PackageData.assign(data, data + size); }

    // A copy under the prototype name; false (with a warning) when it is
    // held already or cannot be allocated.
    bool SaveLinkedBinaryData(const std::string& prototypeName, const uint8_t* data, size_t size);
    bool IsCloneDataAvailable(const std::string& prototypeName) const { return m_LinkedData.count(prototypeName) != 0; }
    // Null when none.
    uint8_t* GetLinkedBinaryData(const std::string& prototypeName) const;

    // State of the packing step now running.
    bool m_Pushed = false;
    std::set<std::string> m_PackedPrototypeNames;

private:
    std::vector<uint8_t> m_PackageData;
    std::map<std::string, uint8_t*> m_LinkedData;
};

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
    transfer.Align();
}
