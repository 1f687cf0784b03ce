/*
 * Turns bundle entries into loaded objects, by name, by type or as the main asset. A type matcher
 * decides whether an entry's object fits, or whether a component of its game object does, so the
 * same walk serves class IDs and other matchers. Each matching entry has its preload slice read
 * before the object is handed back. The main asset takes a different order, with its slice read
 * ahead of the object.
 */
#include "Runtime/Misc/AssetBundleLoading.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
bool IsInMemory(int instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}

// Appends what an entry gives for the class: the object itself, then a
// game object's component. False once the caller should stop.
bool ProcessAssetBundleEntry(const AssetBundle& bundle, const AssetBundle::AssetInfo& info, AssetBundleTypeMatch& type,
                             std::vector<Object*>& objects, bool stopAtFirst)
{
    // Empty or unreadable references count as no match, and returning true lets the walk continue.
    if (info.asset.GetInstanceID() == 0)
        return true;
    Object* object = PPtrToObject(info.asset.GetInstanceID());
    if (object == nullptr)
        return true;
    if (type.IsOfType(*object))
    {
        ReadAssetBundlePreloadSlice(bundle, info);
        objects.push_back(object);
        if (stopAtFirst)
            return false;
    }
    // Tested separately from the object itself, so when all matches are wanted one entry can add
    // both a game object and its component.
    if (Tovix::GameObject* gameObject = dynamic_cast<Tovix::GameObject*>(object))
    {
        if (Object* component = type.ComponentOfType(*gameObject))
        {
            ReadAssetBundlePreloadSlice(bundle, info);
            objects.push_back(component);
            if (stopAtFirst)
                return false;
        }
    }
    return true;
}
} // namespace

bool AssetBundleClassMatch::IsOfType(Object& object)
{
    return object.IsDerivedFrom(m_ClassID);
}

Object* AssetBundleClassMatch::ComponentOfType(Tovix::GameObject& gameObject)
{
    return gameObject.QueryComponentImplementation(m_ClassID);
}

void ReadAssetBundlePreloadSlice(const AssetBundle& bundle, const AssetBundle::AssetInfo& info)
{
    std::vector<int> instanceIDs;
    bundle.GetPreloadInstanceIDs(info, instanceIDs);
    // The returned pointer is ignored: the call is made to bring the object into memory, and those
    // already there are skipped.
    for (int instanceID : instanceIDs)
        if (!IsInMemory(instanceID))
            PPtrToObject(instanceID);
}

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, AssetBundleTypeMatch& type)
{
    std::vector<Object*> objects;
    const AssetBundle::Range range = bundle.GetPathRange(name);
    // Stops at the first match, so later entries under the same name are neither loaded nor
    // preloaded.
    for (AssetBundle::Container::const_iterator i = range.first; i != range.second; ++i)
        if (!ProcessAssetBundleEntry(bundle, i->second, type, objects, true))
            break;
    return objects.empty() ? nullptr : objects.front();
}

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, int classID)
{
    AssetBundleClassMatch type(classID);
    return LoadNamedObjectFromAssetBundle(bundle, name, type);
}

void LoadAllFromAssetBundle(AssetBundle& bundle, AssetBundleTypeMatch& type, std::vector<Object*>& objects)
{
    // Earlier contents of the caller's list are discarded, even when nothing matches.
    objects.clear();
    for (const AssetBundle::Container::value_type& entry : bundle.GetAll())
        ProcessAssetBundleEntry(bundle, entry.second, type, objects, false);
}

void LoadAllFromAssetBundle(AssetBundle& bundle, int classID, std::vector<Object*>& objects)
{
    AssetBundleClassMatch type(classID);
    LoadAllFromAssetBundle(bundle, type, objects);
}

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle)
{
    // The empty name selects the main asset, whose preload slice is read before the asset itself
    // is resolved.
    PreloadBundleSync(bundle, std::string());
    const int instanceID = bundle.m_MainAsset.asset.GetInstanceID();
    return instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
}

// The result points into the bundle's own tables, so it must not be kept after they are replaced.
// An empty name gives the main asset entry, even if its reference is empty; an unknown name gives
// null, and a repeated one its first entry.
const AssetBundle::AssetInfo* FindAssetBundleEntry(const AssetBundle& bundle, const std::string& name)
{
    if (name.empty())
        return &bundle.m_MainAsset;
    const AssetBundle::Range range = bundle.GetPathRange(name);
    return range.first != range.second ? &range.first->second : nullptr;
}

void PreloadBundleSync(AssetBundle& bundle, const std::string& name)
{
    const AssetBundle::AssetInfo* info = FindAssetBundleEntry(bundle, name);
    // An asset already in memory ends the call without its slice being looked at, even if some
    // objects in that slice are not loaded.
    if (info == nullptr || IsInMemory(info->asset.GetInstanceID()))
        return;
    ReadAssetBundlePreloadSlice(bundle, *info);
}
