/*
 * Finds shipped resources by path through the resource manager and reads them on demand. The two
 * synchronous loads walk the entries for a path and hand each to one helper, which takes the
 * object from memory or file, loads its dependencies and matches it to the class. While there is
 * no resource manager they return null or an empty list. The background load goes to the preload
 * operation instead and takes no class.
 */
#include "Runtime/Misc/ResourceLookup.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/MiscCore/ResourceManager.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
ResourceManager* GetResourceManagerIfLoaded()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}

// The entry's object, read with its dependencies, as the class asked for.
Object* ReadAsClass(ResourceManager& resources, int instanceID, int classID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr)
        return nullptr;
    // Runs before the class test, so an object that turns out not to match has had its
    // dependencies loaded too.
    resources.PreloadDependencies(instanceID);
    if (object->IsDerivedFrom(classID))
        return object;
    if (object->IsDerivedFrom(ClassID(GameObject)))
        return static_cast<Tovix::GameObject*>(object)->QueryComponentImplementation(classID);
    return nullptr;
}

// Keys are stored lower case; the folder matches itself and what lies below it.
bool IsAtOrBelow(const std::string& key, const std::string& folder)
{
    if (folder.empty())
        return true;
    if (key.compare(0, folder.size(), folder) != 0)
        return false;
    // With folder "ui", the keys "ui" and "ui/icon" match but "ui-old" does not, although it
    // shares the prefix.
    return key.size() == folder.size() || folder.back() == '/' || key[folder.size()] == '/';
}
} // namespace

Object* LoadResource(const std::string& path, int classID)
{
    ResourceManager* resources = GetResourceManagerIfLoaded();
    if (resources == nullptr)
        return nullptr;
    // Several entries can share one path; the first that yields the class wins.
    const ResourceManager::Range range = resources->GetPathRange(path);
    for (ResourceManager::Container::const_iterator i = range.first; i != range.second; ++i)
        if (Object* found = ReadAsClass(*resources, i->second.GetInstanceID(), classID))
            return found;
    return nullptr;
}

std::vector<Object*> LoadAllResources(const std::string& path, int classID)
{
    std::vector<Object*> found;
    ResourceManager* resources = GetResourceManagerIfLoaded();
    if (resources == nullptr)
        return found;
    // The container is searched directly below, so the path must have the lower case of its keys.
    const std::string folder = ToLower(path);
    // Sorted keys: the folder's entries follow its own position.
    const ResourceManager::Container& all = resources->GetAll();
    for (ResourceManager::Container::const_iterator i = all.lower_bound(folder); i != all.end(); ++i)
    {
        // The first key without the prefix ends the run. A key such as "ui-old" sorts between "ui"
        // and "ui/icon", so it is skipped below and must not end the loop.
        if (i->first.compare(0, folder.size(), folder) != 0)
            break;
        if (!IsAtOrBelow(i->first, folder))
            continue;
        if (Object* object = ReadAsClass(*resources, i->second.GetInstanceID(), classID))
            found.push_back(object);
    }
    return found;
}

PreloadLevelOperation* LoadResourceAsync(const std::string& path)
{
    return PreloadLevelOperation::LoadResource(path);
}
