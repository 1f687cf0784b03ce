#pragma once
// Transfer utilities over whole objects, through their VirtualRedirectTransfer
// overloads. Main thread only: objects are looked up (and loaded) by instance ID.

#include <cstdint>
#include <set>
#include <vector>

class Object;
class TypeTree;

// The current type tree of the object's class (root "Base", the class name).
void GenerateTypeTree(Object& object, TypeTree& tree, int flags);

// Writes the object into the emptied vector for this player; logs "Error
// while writing serialized data." on failure.
void WriteObjectToVector(Object& object, std::vector<std::uint8_t>* data, int flags = 0);
// Reads the object from the whole vector; logs "Error while reading
// serialized data." when the object reads past its end.
void ReadObjectFromVector(Object* object, const std::vector<std::uint8_t>& data, int flags = 0);

// Copies the stored state of `source` into `destination` in copy mode, then
// wakes the destination as a copy. Objects of different classes (or, for
// per-object layouts, different trees) are refused with "Source and
// Destination Types do not match".
void CopySerialized(Object& source, Object& destination);

// The IDs of every object reachable through strong references, the object's
// own included; objects that are not loaded are loaded on demand.
void CollectPPtrs(Object& object, std::set<int>* collected);
