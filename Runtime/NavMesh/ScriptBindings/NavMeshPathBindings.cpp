// Internal calls of TovixEngine.NavMeshPath: the script-owned path keeps its
// native path in its first field; the finaliser frees it on any thread.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/ScriptBindings/NavMeshBindingSupport.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <cstring>

namespace
{
// Ties the life of a native path to its script object: the constructor allocates it and stores the
// pointer in the object, and the finaliser's call deletes it. In between, corners are computed
// from the stored polygons on request and returned as a new managed array. Clearing only resets
// the polygon count, which later corner requests read as an empty path.
typedef ScriptingObjectWithIntPtrField<NavMeshPath> PathArg;

const size_t kStackCornerBytes = 2000;

void NavMeshPath_CUSTOM_ctor(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD(".ctor");
    ExchangeScriptingIntPtrField(self, new NavMeshPath());
    // The corner cache after the pointer starts empty.
    void* none = nullptr;
    // Relies on the script class declaring the corner cache directly after the native pointer;
    // reordering those fields would overwrite something else.
    std::memcpy(reinterpret_cast<char*>(self) + scripting_detail::kFirstFieldOffset + sizeof(void*), &none, sizeof(none));
}

// No main-thread check: the finaliser runs it.
void NavMeshPath_CUSTOM_DestroyNavMeshPath(PathArg self)
{
    // A null pointer is harmless to delete. The field keeps its old value, so the path must not be
    // used afterwards.
    delete self.GetPtr();
}

MonoArray* NavMeshPath_CUSTOM_CalculateCornersInternal(PathArg self)
{
    TOVIX_BINDING_MAIN_THREAD("CalculateCornersInternal");
    NavMeshPath& path = self.GetRef();
    MonoClass* vector3 = GetScriptingManager().GetCommonClasses().vector3;
    NavMesh* navmesh = GetSceneNavMeshAsset();
    if (navmesh == nullptr || path.m_PolygonCount == 0)
        return scripting_array_new(vector3, sizeof(Vector3f), 0);

    // Leaves room for both end points besides one corner per polygon.
    const int capacity = path.m_PolygonCount + 2;
    const size_t bytes = size_t(capacity) * sizeof(Vector3f);
    alignas(16) unsigned char stack[kStackCornerBytes];
    // Short paths avoid the heap. With 12-byte vectors, 163 polygons need 165 * 12 = 1980 bytes,
    // and 1995 fits; 164 need 1992, and 2007 does not.
    const bool onStack = bytes + 15 < kStackCornerBytes;
    Vector3f* corners = onStack ? reinterpret_cast<Vector3f*>(stack)
                                : static_cast<Vector3f*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
    const int count = navmesh->CalculatePathCorners(corners, capacity, path);
    // A negative count becomes an empty array instead of a huge unsigned length.
    MonoArray* array = scripting_array_new(vector3, sizeof(Vector3f), uintptr_t(count > 0 ? count : 0));
    if (count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Vector3f)), corners, size_t(count) * sizeof(Vector3f));
    if (!onStack)
        TOVIX_FREE(kMemTempAlloc, corners);
    return array;
}

void NavMeshPath_CUSTOM_ClearCornersInternal(PathArg self)
{
    TOVIX_BINDING_MAIN_THREAD("ClearCornersInternal");
    // The status is left as it was.
    self.GetRef().m_PolygonCount = 0;
}

int NavMeshPath_Get_Custom_Prop_status(PathArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_status");
    return self.GetRef().m_Status;
}

#define TOVIX_PATH_CALLS(X)                                                                     \
    X("TovixEngine.NavMeshPath::.ctor", NavMeshPath_CUSTOM_ctor)                                \
    X("TovixEngine.NavMeshPath::DestroyNavMeshPath", NavMeshPath_CUSTOM_DestroyNavMeshPath)     \
    X("TovixEngine.NavMeshPath::CalculateCornersInternal", NavMeshPath_CUSTOM_CalculateCornersInternal) \
    X("TovixEngine.NavMeshPath::ClearCornersInternal", NavMeshPath_CUSTOM_ClearCornersInternal) \
    X("TovixEngine.NavMeshPath::get_status", NavMeshPath_Get_Custom_Prop_status)

TOVIX_ICALL_TABLES(NavMeshPath, TOVIX_PATH_CALLS)
#undef TOVIX_PATH_CALLS
} // namespace

void ExportNavMeshPathBindings()
{
    RegisterNavMeshPathTable();
}
