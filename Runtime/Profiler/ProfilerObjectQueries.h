#pragma once
// What the profiler asks of the objects it is handed (sample objects, the
// memory statistics' object lists): the object model sits above the profiler
// and installs these during static initialisation, so they are set before any
// object exists. Unset, an object answers instance and class ID 0, not
// persistent, no memory; no object is found by ID and none is loaded.

#include <cstddef>
#include <string>

class Object;

struct ProfilerObjectQueries
{
    int (*instanceID)(const Object& object) = nullptr;
    int (*classID)(const Object& object) = nullptr;
    bool (*isPersistent)(const Object& object) = nullptr;
    int (*runtimeMemorySize)(const Object& object) = nullptr;
    Object* (*idToPointer)(int instanceID) = nullptr;
    std::string (*classIDToString)(int classID) = nullptr;
    size_t (*loadedObjectCount)() = nullptr;
};

void SetProfilerObjectQueries(const ProfilerObjectQueries& queries);

int ProfilerObjectInstanceID(const Object& object);
int ProfilerObjectClassID(const Object& object);
bool ProfilerObjectIsPersistent(const Object& object);
int ProfilerObjectRuntimeMemorySize(const Object& object);
Object* ProfilerObjectFromInstanceID(int instanceID);
std::string ProfilerClassIDToString(int classID);
size_t ProfilerLoadedObjectCount();
