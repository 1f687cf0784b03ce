#pragma once
// The table of resource paths shipped in the player's data, and per resource
// object the objects it needs, so that a load reads them together. A global
// manager loaded from the main data.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ResourceManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct Dependency
    {
        DECLARE_SERIALIZE_TRAITS_IMPL("ResourceManager_Dependency", false, true)
        PPtr<Object> m_Object;
        std::vector<PPtr<Object>> m_Dependencies;
    };
    // Keys are lower case (the build tool stores them so); they may repeat.
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // Entries whose key equals the path with ASCII letters lower-cased.
    Range GetPathRange(const std::string& path) const;
    const Container& GetAll() const { return m_Container; }

    // Reads every object the resource needs, transitively. Main thread.
    void PreloadDependencies(int instanceID);
    // Adds the dependency closure of the ID, the ID itself included, without
    // reading anything.
    void FindDependencies(int instanceID, std::set<int>& closure) const;
    void ClearDependencyInfo();

    // Replaces the tables (the build tool's side); keeps the lookup order.
    void SetTables(const Container& container, const std::vector<Dependency>& dependentAssets);

private:
    const Dependency* FindEntry(int instanceID) const;
    void PreloadDependencies(int instanceID, std::set<int>& visited);
    void SortDependentAssets();

    std::vector<Dependency> m_DependentAssets; // ascending by m_Object's instance ID
    Container m_Container;
};

ResourceManager& GetResourceManager();
