#include "Runtime/Misc/MiscCore/ResourceManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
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
    return m_Container.equal_range(ToLower(path));
}

const ResourceManager::Dependency* ResourceManager::FindEntry(int instanceID) const
{
    Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    std::vector<Dependency>::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, ByObject);
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    std::set<int> visited;
    PreloadDependencies(instanceID, visited);
}

void ResourceManager::PreloadDependencies(int instanceID, std::set<int>& visited)
{
    if (visited.count(instanceID) != 0)
        return;
    const Dependency* entry = FindEntry(instanceID);
    if (entry == nullptr)
        return;
    visited.insert(instanceID);
    // Copied: reading objects may reach this manager's tables again.
    const std::vector<PPtr<Object>> dependencies = entry->m_Dependencies;
    for (const PPtr<Object>& dependency : dependencies)
    {
        const int id = dependency.GetInstanceID();
        if (Object::IDToPointer(id) == nullptr)
            ReadObjectFromPersistentManager(id);
        PreloadDependencies(id, visited);
    }
}

void ResourceManager::FindDependencies(int instanceID, std::set<int>& closure) const
{
    if (!closure.insert(instanceID).second)
        return;
    if (const Dependency* entry = FindEntry(instanceID))
        for (const PPtr<Object>& dependency : entry->m_Dependencies)
            FindDependencies(dependency.GetInstanceID(), closure);
}

void ResourceManager::ClearDependencyInfo()
{
    std::vector<Dependency>().swap(m_DependentAssets);
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
IMPLEMENT_CLASS(ResourceManager)

ResourceManager& GetResourceManager()
{
    return static_cast<ResourceManager&>(GetManagerFromContext(ManagerContext::kResourceManager));
}
