#pragma once
// Loading objects out of an asset bundle: by name, all of them, its main
// asset; each with the objects of its preload slice read first. The type
// asked for is an engine class here, or whatever a matcher stands for (the
// script side passes its managed type); a game object also answers for its
// first component of the type. Main thread.

#include "Runtime/Misc/AssetBundle.h"

#include <string>
#include <vector>

class Object;
namespace Tovix { class GameObject; }

// What an entry's object gives for the type asked for.
class AssetBundleTypeMatch
{
public:
    virtual ~AssetBundleTypeMatch() {}
    virtual bool IsOfType(Object& object) = 0;
    // The game object's first component of the type, or null.
    virtual Object* ComponentOfType(Tovix::GameObject& gameObject) = 0;
};

// An engine class and its subclasses.
class AssetBundleClassMatch : public AssetBundleTypeMatch
{
public:
    explicit AssetBundleClassMatch(int classID) : m_ClassID(classID) {}
    bool IsOfType(Object& object) override;
    Object* ComponentOfType(Tovix::GameObject& gameObject) override;

private:
    int m_ClassID;
};

// Reads every object of the slice that is not in memory yet, in order.
void ReadAssetBundlePreloadSlice(const AssetBundle& bundle, const AssetBundle::AssetInfo& info);

// The first object under the name (ASCII letters folded) that is of the
// class or a game object holding a component of it; null when none.
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, AssetBundleTypeMatch& type);
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, int classID);
// Every match over the whole container in key order; a game object of the
// class that also holds a component of it comes out twice.
void LoadAllFromAssetBundle(AssetBundle& bundle, AssetBundleTypeMatch& type, std::vector<Object*>& objects);
void LoadAllFromAssetBundle(AssetBundle& bundle, int classID, std::vector<Object*>& objects);
// Null when the bundle names no main asset.
Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle);

// The entry a background or synchronous bundle load reads: the first under
// the lower-cased name, or the main asset for an empty name. Null when the
// name finds nothing.
const AssetBundle::AssetInfo* FindAssetBundleEntry(const AssetBundle& bundle, const std::string& name);
// Reads the entry's preload slice at once unless its asset is in memory.
void PreloadBundleSync(AssetBundle& bundle, const std::string& name);
