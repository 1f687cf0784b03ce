#pragma once
// Names of tags, layers and sorting layers.
//
// Tags and layers: process-wide tables (LayerTagManager) that stay empty until
// a TagManager is read; every read resets them to the built-in names and then
// registers the stored user names (user tags from 20000 in stored order, user
// layers 8-31). A name or number registered twice keeps its first entry.
//
// Sorting layers: the TagManager in slot 2 of the manager context keeps the
// list in drawing order. A layer's order value is its index minus the index of
// the default layer (userID 0), so the default layer sorts at 0.
//
// Main thread only; tables change only while the tag manager is reset or read.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include <map>
#include <string>
#include <vector>

struct LayerTagManager
{
    static void StaticInitialize();
    static void StaticDestroy();
};

enum { kFirstUserTag = 20000, kLastUserTag = 30000, kFirstUserLayer = 8, kNumLayers = 32 };

void RegisterDefaultTagsAndLayerMasks();
void RegisterTag(UInt32 tag, const std::string& name);
void RegisterLayer(UInt32 layer, const std::string& name);

// -1 when the name is not registered.
int StringToTag(const std::string& name);
// An empty name when the number is not registered.
const std::string& TagToString(UInt32 tag);
// -1 when the name is not registered.
int StringToLayer(const std::string& name);
// 1 << layer, or 0 when the name is not registered.
UInt32 StringToLayerMask(const std::string& name);
// Logs "Layer index out of bounds" and gives an empty name for 32 and above.
const std::string& LayerToString(UInt32 layer);
// The name of the layer of the mask's highest set bit; empty for 0.
const std::string& LayerMaskToString(UInt32 mask);
// Names of the registered tags 20000 to 30000 in ascending number, empty ones included.
void CollectUserTagNames(std::vector<std::string>& names);
// Every registered tag with a non-empty name.
std::map<UInt32, std::string> GetTags();

struct SortingLayerEntry
{
    DECLARE_SERIALIZE_NO_PPTR(SortingLayerEntry)
    std::string name;
    UInt32 userID = 1;   // 0 marks the default layer
    UInt32 uniqueID = 1; // what renderers store; 0 stands for the default layer
};

class TagManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TagManager, GlobalGameManager)
public:
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;
    void VirtualRedirectTransfer(ProxyTransfer&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<true>&) override;
    void VirtualRedirectTransfer(SafeBinaryRead&) override;
    virtual void Update() {}

    std::vector<SortingLayerEntry>& GetSortingLayers() { return m_SortingLayers; }
    int GetDefaultLayerIndex() const { return m_DefaultLayerIndex; }
    void FindDefaultLayerIndex();
    void AddDefaultLayerIfNeeded();
    // Empties the list to the one "Default" layer (userID 0, uniqueID 0).
    void ResetToDefaultSortingLayer();

private:
    template<class Reader> void ReadStoredForm(Reader& transfer);
    void WriteStoredForm(StreamedBinaryWrite<false>& transfer);
    void DeclareStoredForm(ProxyTransfer& transfer);

    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultLayerIndex = 0;
};

TagManager& GetTagManager();

int GetSortingLayerCount();
std::string GetSortingLayerName(int index);
int GetSortingLayerUserID(int index);
int GetSortingLayerUniqueID(int index); // index must be in range
std::string GetSortingLayerNameFromValue(int value);
int GetSortingLayerUniqueIDFromValue(int value);
int GetSortingLayerUserIDFromValue(int value);
int GetSortingLayerIndexFromValue(int value);
int GetSortingLayerUniqueIDFromName(const std::string& name);
int GetSortingLayerValueFromName(const std::string& name);
std::string GetSortingLayerNameFromUniqueID(int uniqueID);
int GetSortingLayerValueFromUniqueID(int uniqueID);
int GetSortingLayerValueFromUserID(int userID);
int GetSortingLayerUniqueIDFromUserID(int userID);
bool IsSortingLayerUniqueIDValid(int uniqueID);
