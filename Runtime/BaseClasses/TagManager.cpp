/*
 * Reads, writes and declares the stored tag, layer and sorting layer names, and answers sorting
 * layer lookups. The streamed and safe readers share ReadStoredForm, which refills the global tag
 * and layer tables and then the manager's own sorting layer list. The write and declare paths pass
 * the same fields in the same order (tags, 32 layer names, sorting layers), so a change to one has
 * to be made in all three. The free functions at the end work on the list of the manager in the
 * context and convert between index, order value, name, userID and uniqueID.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include <cstdio>

namespace
{
// Field names of the 32 layers; the type tree keeps pointers to them.
const char* LayerFieldName(int layer)
{
    // Each string is filled once and never changed again, so the pointers handed out stay valid
    // until the program ends. Layer 7 gives "Builtin Layer 7", layer 8 gives "User Layer 8".
    static std::string names[kNumLayers];
    if (names[layer].empty())
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), layer < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", layer);
        names[layer] = buffer;
    }
    return names[layer].c_str();
}

const int kBuiltinLayerMetaFlags = 0x10;
const int kTagsMetaFlags = 0x800;
} // namespace

template<class TransferFunction>
void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    // The field order and both Align calls are part of the stored layout. One body serves every
    // transfer kind, so a change here shifts reading and writing alike.
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(userID, "userID");
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

TagManager::~TagManager() {}

// Has to run after any change to the order or content of the list, since order values are counted
// from this index. With userIDs 5, 0, 7 the index is 1 and the layers have the values -1, 0 and 1.
// The first entry with userID 0 wins; without one the index is 0.
void TagManager::FindDefaultLayerIndex()
{
    m_DefaultLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultLayerIndex = int(i);
            return;
        }
}

void TagManager::AddDefaultLayerIfNeeded()
{
    // When a default layer exists the index is left as it is, so ReadStoredForm still has to call
    // FindDefaultLayerIndex afterwards.
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    // A new entry starts with both IDs at 1, so the zeros that mark the default layer have to be
    // set explicitly.
    defaultLayer.userID = 0;
    defaultLayer.uniqueID = 0;
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    m_DefaultLayerIndex = 0;
}

void TagManager::ResetToDefaultSortingLayer()
{
    m_SortingLayers.clear();
    m_SortingLayers.push_back(SortingLayerEntry());
    m_SortingLayers[0].name = "Default";
    m_SortingLayers[0].userID = 0;
    m_SortingLayers[0].uniqueID = 0;
    m_DefaultLayerIndex = 0;
}

namespace
{
// Overload resolution prefers the plain function below for SafeBinaryRead, which can meet data
// that lacks a field. For the other readers every field counts as present.
template<class Reader> bool ReadFieldWasPresent(Reader&) { return true; }
bool ReadFieldWasPresent(SafeBinaryRead& transfer) { return transfer.DidReadLastProperty(); }
} // namespace

template<class Reader>
void TagManager::ReadStoredForm(Reader& transfer)
{
    // The reset comes first because a name or number registered twice keeps its first entry: old
    // user names would otherwise survive, and stored names could take the place of built-in ones.
    RegisterDefaultTagsAndLayerMasks();

    std::vector<std::string> tags;
    transfer.Transfer(tags, "tags", kTagsMetaFlags);
    if (ReadFieldWasPresent(transfer))
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterTag(UInt32(kFirstUserTag + i), tags[i]);

    // All 32 names are read, even the built-in ones that are then dropped, because a streamed read
    // has to move past each field to reach the next.
    for (int layer = 0; layer < kNumLayers; ++layer)
    {
        std::string name = LayerToString(UInt32(layer));
        transfer.Transfer(name, LayerFieldName(layer), layer < kFirstUserLayer ? kBuiltinLayerMetaFlags : 0);
        // Built-in names always win over stored ones.
        if (layer >= kFirstUserLayer && ReadFieldWasPresent(transfer))
            RegisterLayer(UInt32(layer), name);
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    // The default layer is added before the index is searched. A stored list with userIDs 5 and 7
    // becomes 0, 5, 7 with index 0.
    AddDefaultLayerIfNeeded();
    FindDefaultLayerIndex();
}

void TagManager::WriteStoredForm(StreamedBinaryWrite<false>& transfer)
{
    // Empty names count too, so a trailing empty name is never doubled.
    std::vector<std::string> tags;
    CollectUserTagNames(tags);
    // The list is written with an empty name at its end. "A" is stored as "A", ""; reading
    // registers the empty name as tag 20001, CollectUserTagNames returns it, and the next write
    // adds nothing.
    if (tags.empty() || !tags.back().empty())
        tags.push_back(std::string());
    transfer.Transfer(tags, "tags", kTagsMetaFlags);
    for (int layer = 0; layer < kNumLayers; ++layer)
    {
        std::string name = LayerToString(UInt32(layer));
        transfer.Transfer(name, LayerFieldName(layer), layer < kFirstUserLayer ? kBuiltinLayerMetaFlags : 0);
    }
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
}

void TagManager::DeclareStoredForm(ProxyTransfer& transfer)
{
    // Only names and types matter here, so empty locals stand in for the tags and layers and the
    // global tables are not consulted.
    std::vector<std::string> tags;
    transfer.Transfer(tags, "tags", kTagsMetaFlags);
    std::string name;
    for (int layer = 0; layer < kNumLayers; ++layer)
        transfer.Transfer(name, LayerFieldName(layer), layer < kFirstUserLayer ? kBuiltinLayerMetaFlags : 0);
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
}

void TagManager::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { WriteStoredForm(transfer); }
void TagManager::VirtualRedirectTransfer(RemapPPtrTransfer&) {} // holds no object references

void TagManager::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)
{
    ObjectAllocationRootScope root(this);
    ReadStoredForm(transfer);
}

void TagManager::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)
{
    ObjectAllocationRootScope root(this);
    ReadStoredForm(transfer);
}

void TagManager::VirtualRedirectTransfer(ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", "TagManager", this, 0);
    DeclareStoredForm(transfer);
    transfer.EndTransfer();
}

void TagManager::VirtualRedirectTransfer(SafeBinaryRead& transfer)
{
    ObjectAllocationRootScope root(this);
    ConversionFunction* converter = nullptr;
    const int result = transfer.BeginTransfer("Base", "TagManager", &converter, false);
    // A result of 0 returns before anything is reset, so the tables and the sorting layers keep
    // their former content.
    if (result == 0)
        return;
    ReadStoredForm(transfer);
    transfer.EndTransfer();
}

IMPLEMENT_CLASS(TagManager)

// ---- Sorting layers -------------------------------------------------------

TagManager& GetTagManager()
{
    return static_cast<TagManager&>(GetManagerFromContext(ManagerContext::kTagManager));
}

namespace
{
const std::vector<SortingLayerEntry>& Layers() { return GetTagManager().GetSortingLayers(); }
bool InRange(int index) { return index >= 0 && index < int(Layers().size()); }
// With the default layer at index 1, value -1 is index 0 and value 1 is index 2. The result can
// lie outside the list, so callers check it with InRange.
int ValueToIndex(int value) { return value + GetTagManager().GetDefaultLayerIndex(); }
int IndexToValue(int index) { return index - GetTagManager().GetDefaultLayerIndex(); }

template<class Match>
int FindFirst(Match match)
{
    // The search runs in drawing order, so of several matching entries the lowest index is
    // returned.
    const std::vector<SortingLayerEntry>& layers = Layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (match(layers[i]))
            return int(i);
    return -1;
}
} // namespace

int GetSortingLayerCount() { return int(Layers().size()); }
std::string GetSortingLayerName(int index) { return InRange(index) ? Layers()[size_t(index)].name : std::string(); }
int GetSortingLayerUserID(int index) { return InRange(index) ? int(Layers()[size_t(index)].userID) : 0; }
int GetSortingLayerUniqueID(int index) { return int(Layers()[size_t(index)].uniqueID); }

std::string GetSortingLayerNameFromValue(int value) { return GetSortingLayerName(ValueToIndex(value)); }
int GetSortingLayerUniqueIDFromValue(int value)
{
    const int index = ValueToIndex(value);
    return InRange(index) ? int(Layers()[size_t(index)].uniqueID) : 0;
}
int GetSortingLayerUserIDFromValue(int value) { return GetSortingLayerUserID(ValueToIndex(value)); }
int GetSortingLayerIndexFromValue(int value)
{
    const int index = ValueToIndex(value);
    // A value outside the list gives 0, the first layer in drawing order.
    return InRange(index) ? index : 0;
}

int GetSortingLayerUniqueIDFromName(const std::string& name)
{
    // An empty name is answered before the search, so it never matches a layer whose stored name
    // is empty. The 0 returned here and for an unknown name is also the default layer's ID, so the
    // result alone does not tell them apart.
    if (name.empty())
        return 0;
    const int index = FindFirst([&](const SortingLayerEntry& entry) { return entry.name == name; });
    return index >= 0 ? int(Layers()[size_t(index)].uniqueID) : 0;
}

int GetSortingLayerValueFromName(const std::string& name)
{
    if (name.empty())
        return 0;
    const int index = FindFirst([&](const SortingLayerEntry& entry) { return entry.name == name; });
    return index >= 0 ? IndexToValue(index) : 0;
}

std::string GetSortingLayerNameFromUniqueID(int uniqueID)
{
    // Answered without the list, whatever name the entry with userID 0 carries.
    if (uniqueID == 0)
        return "Default";
    // The cast lets IDs above INT_MAX make the round trip: 4294967295 is handed out as -1 and is
    // found again here.
    const int index = FindFirst([&](const SortingLayerEntry& entry) { return entry.uniqueID == UInt32(uniqueID); });
    return index >= 0 ? Layers()[size_t(index)].name : std::string("<unknown layer>");
}

int GetSortingLayerValueFromUniqueID(int uniqueID)
{
    if (uniqueID == 0)
        return 0;
    const int index = FindFirst([&](const SortingLayerEntry& entry) { return entry.uniqueID == UInt32(uniqueID); });
    return index >= 0 ? IndexToValue(index) : 0;
}

int GetSortingLayerValueFromUserID(int userID)
{
    if (userID == 0)
        return 0;
    const int index = FindFirst([&](const SortingLayerEntry& entry) { return entry.userID == UInt32(userID); });
    return index >= 0 ? IndexToValue(index) : 0;
}

int GetSortingLayerUniqueIDFromUserID(int userID)
{
    // There is no shortcut for 0 here: userID 0 is looked up like any other and gives the uniqueID
    // stored in that entry.
    const int index = FindFirst([&](const SortingLayerEntry& entry) { return entry.userID == UInt32(userID); });
    return index >= 0 ? int(Layers()[size_t(index)].uniqueID) : 0;
}

bool IsSortingLayerUniqueIDValid(int uniqueID)
{
    if (uniqueID == 0)
        return true;
    return FindFirst([&](const SortingLayerEntry& entry) { return entry.uniqueID == UInt32(uniqueID); }) >= 0;
}
