#pragma once
// The Resources calls on the native side: objects shipped in the resource
// folders found by path. The script binding wraps these once the script host
// exists (a script type stands for its engine class ID there).
//
// Thread warnings: main thread.

#include <string>
#include <vector>

class Object;
class PreloadLevelOperation;

// The first object under the path (ASCII case ignored) that is of the class
// or derives from it, or the first such component of a game object stored
// there, read with everything it needs; null when there is none.
Object* LoadResource(const std::string& path, int classID);
// The same for every entry whose path is the given one or lies below it
// (every entry for an empty path), in path order.
std::vector<Object*> LoadAllResources(const std::string& path, int classID);
// Reads the resources under the path in the background; the caller holds
// one reference.
PreloadLevelOperation* LoadResourceAsync(const std::string& path);

// The built-in objects by class and name: GetBuiltinResourceOfClass
// (BuiltinResourceManager.h), which the assets below this layer ask too.
