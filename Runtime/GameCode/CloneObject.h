#pragma once
// Copies of objects and of whole game-object hierarchies. Every source object
// is written in stored form (hierarchy links left out) and read back into a
// fresh object of its class; references between the copied objects are then
// pointed at the copies, references that leave the copied island stay. The
// copies are named "(Clone)", placed, and only then awoken together, so that
// each one's awake code sees a complete island. Main thread only.

#include <cstddef>
#include <utility>
#include <vector>

class Object;
class Transform;
struct Vector3f;
struct Quaternionf;
namespace Tovix { class GameObject; }

// Source instance ID -> copy instance ID; sorted by source ID once collected.
class TempRemapTable
{
public:
    typedef std::pair<int, int> Entry;
    typedef std::vector<Entry>::const_iterator const_iterator;

    TempRemapTable() { m_Entries.reserve(64); }

    void Add(int sourceID, int copyID) { m_Entries.push_back(Entry(sourceID, copyID)); }
    void Sort();
    // The copy of the source, or 0; the table must be sorted.
    int FindCopy(int sourceID) const;
    size_t size() const { return m_Entries.size(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }

private:
    std::vector<Entry> m_Entries;
};

// The copy (named, not placed), awoken with its island; null when the copy failed.
Object* CloneObject(Object& object);
// The copy placed at position and rotation, awoken with its island.
Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation);
// The same, leaving the awaking to the caller (AwakeAndActivateClonedObjects).
Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& remap);
// The copy alone: collected, produced and filled, neither named, placed nor awoken.
Object* CloneObjectImpl(Object* object, TempRemapTable& remap);
// Clears every copy's hide flags and wakes the island as created from code.
void AwakeAndActivateClonedObjects(const TempRemapTable& remap);

// The collection steps: produce the (empty) copies and fill the table.
void CollectAndProduceClonedIsland(Object& object, TempRemapTable& remap);
// Copies go and its children, linked as in the source; returns the copy's
// transform (null when `transform` is null). The copy of go is never parented.
Transform* CollectAndProduceGameObjectHierarchy(Tovix::GameObject& go, Transform* transform, TempRemapTable& remap);
void CollectAndProduceSingleObject(Object& object, TempRemapTable& remap);
// A new run-time object of the source's class; null when the class cannot be produced.
Object* ProduceClone(Object& object);

// The object itself for a game object, a component's game object, else null.
Tovix::GameObject* GetGameObjectPtr(Object& object);

// A script component's copy builds its managed instance for the source's
// script before the stored data is read into it. The script host sits above
// and installs this during static initialisation (DazuRavodorud.cpp); unset,
// a copy gets its data alone.
typedef void PrepareScriptCloneCall(Object& copy, Object& source);
void SetPrepareScriptCloneCall(PrepareScriptCloneCall* call);

