/*
 * Finds objects by resource path and walks the stored table of what each object needs. The
 * dependency table is sorted whenever it is read or replaced, because FindEntry searches it by
 * halves. Both walks go from entry to entry through FindEntry: one reads missing objects in, the
 * other only collects IDs. Once the dependency table is cleared, the walks find no entries, while
 * path lookups still work.
 */
#include "Runtime/Misc/MiscCore/ResourceManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
// Sorting and searching must share this order, or FindEntry would miss entries.
bool ByObject(const ResourceManager::Dependency& lhs, const ResourceManager::Dependency& rhs)
{
    return lhs.m_Object.GetInstanceID() < rhs.m_Object.GetInstanceID();
}
}

template<class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

ResourceManager::~ResourceManager()
{
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // Lookups search by instance ID, which the stored order need not follow.
    if (transfer.IsReading())
        SortDependentAssets();
}

void ResourceManager::SortDependentAssets()
{
    // Stable, so of several entries with the same ID the first one stored stays first, and that is
    // the one FindEntry returns.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), ByObject);
}

void ResourceManager::SetTables(const Container& container, const std::vector<Dependency>& dependentAssets)
{
    m_Container = container;
    m_DependentAssets = dependentAssets;
    SortDependentAssets();
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    // A path without an entry gives an empty range, with both iterators equal.
    return m_Container.equal_range(ToLower(path));
}

const ResourceManager::Dependency* ResourceManager::FindEntry(int instanceID) const
{
    Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    std::vector<Dependency>::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, ByObject);
    // lower_bound stops at the first ID not below the one sought: among 10 and 30, a search for 20
    // lands on 30, so the ID must be compared. The returned pointer holds only until the table
    // changes.
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    std::set<int> visited;
    PreloadDependencies(instanceID, visited);
}

// Both walks keep their own work list: a stored chain may be any length.
// Depth-first in stored order, each object read before its own dependencies.
void ResourceManager::PreloadDependencies(int instanceID, std::set<int>& visited)
{
    struct Pending
    {
        std::vector<PPtr<Object>> dependencies; // copied: reading may reach these tables again
        size_t next;
    };
    std::vector<Pending> stack;
    // An ID already entered or without an entry adds no work, which also ends cycles.
    auto enter = [&](int id) {
        if (visited.count(id) != 0)
            return;
        const Dependency* entry = FindEntry(id);
        if (entry == nullptr)
            return;
        visited.insert(id);
        stack.push_back(Pending{entry->m_Dependencies, 0});
    };
    enter(instanceID);
    while (!stack.empty())
    {
        Pending& top = stack.back();
        if (top.next == top.dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The position advances before the descent, so the walk later resumes at the next sibling.
        // If A needs B and C, and B needs D, the order is B, D, C.
        const int id = top.dependencies[top.next++].GetInstanceID();
        // An object already in memory is not read again, but its own dependencies are still
        // walked.
        if (Object::IDToPointer(id) == nullptr)
            ReadObjectFromPersistentManager(id);
        // This must stay the last step: the push may move the stack's storage and leave `top`
        // dangling.
        enter(id);
    }
}

void ResourceManager::FindDependencies(int instanceID, std::set<int>& closure) const
{
    std::vector<int> pending(1, instanceID);
    while (!pending.empty())
    {
        const int id = pending.back();
        pending.pop_back();
        // The closure doubles as the visited set. An ID may be pending twice and is expanded once;
        // IDs the caller passes in already are not expanded at all.
        if (!closure.insert(id).second)
            continue;
        // Pushed in reverse, so that the first stored dependency is popped first.
        if (const Dependency* entry = FindEntry(id))
            for (auto it = entry->m_Dependencies.rbegin(); it != entry->m_Dependencies.rend(); ++it)
                pending.push_back(it->GetInstanceID());
    }
}

void ResourceManager::ClearDependencyInfo()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<Dependency>().swap(m_DependentAssets);
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
IMPLEMENT_CLASS(ResourceManager)

ResourceManager& GetResourceManager()
{
    return static_cast<ResourceManager&>(GetManagerFromContext(ManagerContext::kResourceManager));
}
