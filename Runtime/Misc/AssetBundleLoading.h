#pragma once
// Loading objects out of an asset bundle: by name, all of them, its main
// asset; each with the objects of its preload slice read first. Types are
// engine classes here; a game object also answers for its first component of
// the class. Main thread.

#include "Runtime/Misc/AssetBundle.h"

#include <string>
#include <vector>

class Object;
class PreloadLevelOperation;

// Reads every object of the slice that is not in memory yet, in order.
void ReadAssetBundlePreloadSlice(const AssetBundle& bundle, const AssetBundle::AssetInfo& info);

// The first object under the name (ASCII letters folded) that is of the
// class or a game object holding a component of it; null when none.
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, int classID);
// Every match over the whole container in key order; a game object of the
// class that also holds a component of it comes out twice.
void LoadAllFromAssetBundle(AssetBundle& bundle, int classID, std::vector<Object*>& objects);
// Null when the bundle names no main asset.
Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle);

// The entry a background or synchronous bundle load reads: the first under
// the lower-cased name, or the main asset for an empty name. Null when the
// name finds nothing.
const AssetBundle::AssetInfo* FindAssetBundleEntry(const AssetBundle& bundle, const std::string& name);
// Reads the entry's preload slice at once unless its asset is in memory.
void PreloadBundleSync(AssetBundle& bundle, const std::string& name);
