// The process-wide tag and layer name tables.

#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Serves only as the object that the allocation root hangs on; the tables themselves are separate
// globals.
struct TagManagerContainer
{
    char unused;
};

// The three maps are null before StaticInitialize and after StaticDestroy. Lookups test for that
// and report nothing found, while registration creates them through TablesRootScope.
std::map<std::string, UInt32>* gStringToTag = nullptr;
std::map<UInt32, std::string>* gTagToString = nullptr;
// Despite the name, the values are layer numbers, not bit masks; StringToLayerMask does the shift.
std::map<std::string, UInt32>* gStringToMask = nullptr;
// Indexed by layer number. An empty string marks a layer without a name, which RegisterLayer may
// still fill.
std::string gMaskToString[kNumLayers];
// Gives the functions that return a reference something lasting to refer to when there is no name.
std::string gEmpty;
// Position of the highest set bit in a four-bit value: 6 is binary 0110, so entry 6 is 2. Entry 0
// is -1, as no bit is set.
const signed char gHighestBitLut[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
TagManagerContainer* gTagManagerContainer = nullptr;

RegisterRuntimeInitializeAndCleanup sLayerTagManagerCallbacks(&LayerTagManager::StaticInitialize,
                                                             &LayerTagManager::StaticDestroy, 0);

// Charges the tables' memory to the "LayerTagManager" root while it lives.
class TablesRootScope
{
public:
    TablesRootScope()
    {
        // Must come before the push, which needs the container to exist.
        LayerTagManager::StaticInitialize(); // processes that skipped runtime initialisation
        m_Pushed = push_allocation_root(gTagManagerContainer, false);
    }
    ~TablesRootScope()
    {
        // The push can report that it did nothing; popping then would take away a root that
        // belongs to an outer scope.
        if (m_Pushed)
            pop_allocation_root();
    }

private:
    bool m_Pushed;
};

// Registration messages name the tag manager when there is one.
void LogRegistration(const std::string& message)
{
    Object* tagManager = GetGameManagerIfExists(ManagerContext::kTagManager);
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeLog, tagManager ? tagManager->GetInstanceID() : 0);
}
} // namespace

void LayerTagManager::StaticInitialize()
{
    // Each TablesRootScope calls this, so repeated calls must leave the filled tables alone.
    if (gTagManagerContainer != nullptr)
        return;
    // The container comes first because the maps created below are charged to it.
    gTagManagerContainer = TOVIX_NEW_AS_ROOT(TagManagerContainer, kMemResource, "LayerTagManager", "");
    const bool pushed = push_allocation_root(gTagManagerContainer, false);
    gStringToTag = new std::map<std::string, UInt32>();
    gTagToString = new std::map<UInt32, std::string>();
    gStringToMask = new std::map<std::string, UInt32>();
    if (pushed)
        pop_allocation_root();
}

// Swapping with a temporary releases a string's buffer, which clear() may keep. The container goes
// last, after the memory charged to it. Nulling the pointers lets lookups fail quietly and lets
// StaticInitialize build everything again.
void LayerTagManager::StaticDestroy()
{
    delete gStringToTag;
    delete gTagToString;
    delete gStringToMask;
    gStringToTag = nullptr;
    gTagToString = nullptr;
    gStringToMask = nullptr;
    for (std::string& name : gMaskToString)
        std::string().swap(name);
    std::string().swap(gEmpty);
    TOVIX_DELETE(gTagManagerContainer, kMemResource);
    gTagManagerContainer = nullptr;
}

// Empties every table before registering, since registration keeps the older entry on a clash and
// names left from before would win over the defaults.
void RegisterDefaultTagsAndLayerMasks()
{
    TablesRootScope root;
    gStringToTag->clear();
    gTagToString->clear();
    gStringToMask->clear();
    for (std::string& name : gMaskToString)
        name.clear();

    if (TagManager* tagManager = static_cast<TagManager*>(GetGameManagerIfExists(ManagerContext::kTagManager)))
        tagManager->ResetToDefaultSortingLayer();

    // Tag 4 and, further down, layer 3 get no name here, so TagToString(4) and LayerToString(3)
    // return the empty string until something registers them.
    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

// The two maps are filled independently, and each keeps its first entry. If "Player" is 6 and is
// registered again as 30000, StringToTag still gives 6, while TagToString(30000) gives "Player". A
// repeated empty name is not logged by the first check.
void RegisterTag(UInt32 tag, const std::string& name)
{
    TablesRootScope root;
    if (!gStringToTag->insert(std::make_pair(name, tag)).second && !name.empty())
        LogRegistration("Default GameObject Tag: " + name + " already registered");
    if (!gTagToString->insert(std::make_pair(tag, name)).second)
        LogRegistration("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(UInt32 layer, const std::string& name)
{
    // Guards the fixed array below; a layer number out of range is dropped without a message.
    if (layer >= UInt32(kNumLayers))
        return;
    TablesRootScope root;
    if (!gStringToMask->insert(std::make_pair(name, layer)).second && !name.empty())
        LogRegistration("Default GameObject BitMask: " + name + " already registered");
    if (!gMaskToString[layer].empty())
        LogRegistration("Default GameObject BitMask for name: " + name + " already registered");
    else
        gMaskToString[layer] = name;
}

// Returns -1 for an unknown name because 0 is a real tag.
int StringToTag(const std::string& name)
{
    if (gStringToTag == nullptr)
        return -1;
    std::map<std::string, UInt32>::const_iterator it = gStringToTag->find(name);
    return it != gStringToTag->end() ? int(it->second) : -1;
}

// The reference points into the map, so it holds only until the tables are cleared or destroyed;
// copy the name to keep it longer.
const std::string& TagToString(UInt32 tag)
{
    if (gTagToString == nullptr)
        return gEmpty;
    std::map<UInt32, std::string>::const_iterator it = gTagToString->find(tag);
    return it != gTagToString->end() ? it->second : gEmpty;
}

int StringToLayer(const std::string& name)
{
    if (gStringToMask == nullptr)
        return -1;
    std::map<std::string, UInt32>::const_iterator it = gStringToMask->find(name);
    return it != gStringToMask->end() ? int(it->second) : -1;
}

// "Water" is layer 4, so it gives 1 << 4 = 16. An unknown name gives 0, a mask that selects no
// layer.
UInt32 StringToLayerMask(const std::string& name)
{
    const int layer = StringToLayer(name);
    return layer >= 0 ? (1u << layer) : 0u;
}

const std::string& LayerToString(UInt32 layer)
{
    if (layer >= UInt32(kNumLayers))
    {
        ErrorString("Layer index out of bounds");
        return gEmpty;
    }
    return gMaskToString[layer];
}

// Names the highest layer in the mask by halving the range searched. For 0x120 the second test
// shifts by 8 and leaves 1, the third does nothing, and the table adds 0: layer 8 is named and
// layer 5 ignored.
const std::string& LayerMaskToString(UInt32 mask)
{
    // Without this, the table's -1 for no bits would become the array index.
    if (mask == 0)
        return gEmpty;
    int shift = 0;
    if (mask > 0xFFFF)
    {
        mask >>= 16;
        shift += 16;
    }
    if (mask & 0xFF00)
    {
        mask >>= 8;
        shift += 8;
    }
    if (mask & 0xF0)
    {
        mask >>= 4;
        shift += 4;
    }
    shift += gHighestBitLut[mask & 0xF];
    return gMaskToString[shift];
}

// Returns a copy, so callers may keep or change it. Tags registered with an empty name are left
// out.
std::map<UInt32, std::string> GetTags()
{
    std::map<UInt32, std::string> tags;
    if (gTagToString != nullptr)
        for (const auto& entry : *gTagToString)
            if (!entry.second.empty())
                tags.insert(entry);
    return tags;
}

// Appends to the vector without clearing it, in ascending tag order. Gaps in the user range leave
// no placeholder, so a position in the result does not give the tag number. Empty names are
// included, unlike in GetTags.
void CollectUserTagNames(std::vector<std::string>& names)
{
    if (gTagToString == nullptr)
        return;
    for (auto it = gTagToString->lower_bound(kFirstUserTag); it != gTagToString->end() && it->first <= UInt32(kLastUserTag); ++it)
        names.push_back(it->second);
}
