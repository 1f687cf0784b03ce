#include "Runtime/Profiler/ProfilerObjectQueries.h"

namespace
{
// Constant-initialised: installing from another file's static initialiser is safe.
ProfilerObjectQueries gQueries;
} // namespace

void SetProfilerObjectQueries(const ProfilerObjectQueries& queries)
{
    gQueries = queries;
}

int ProfilerObjectInstanceID(const Object& object)
{
    return gQueries.instanceID != nullptr ? gQueries.instanceID(object) : 0;
}

int ProfilerObjectClassID(const Object& object)
{
    return gQueries.classID != nullptr ? gQueries.classID(object) : 0;
}

bool ProfilerObjectIsPersistent(const Object& object)
{
    return gQueries.isPersistent != nullptr && gQueries.isPersistent(object);
}

int ProfilerObjectRuntimeMemorySize(const Object& object)
{
    return gQueries.runtimeMemorySize != nullptr ? gQueries.runtimeMemorySize(object) : 0;
}

Object* ProfilerObjectFromInstanceID(int instanceID)
{
    return gQueries.idToPointer != nullptr ? gQueries.idToPointer(instanceID) : nullptr;
}

std::string ProfilerClassIDToString(int classID)
{
    return gQueries.classIDToString != nullptr ? gQueries.classIDToString(classID) : std::string();
}

size_t ProfilerLoadedObjectCount()
{
    return gQueries.loadedObjectCount != nullptr ? gQueries.loadedObjectCount() : 0;
}
