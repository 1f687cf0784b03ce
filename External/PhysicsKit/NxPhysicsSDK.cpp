/*
 * Creates the kit's root object, keeps its parameters and owns the lists of scenes and meshes.
 * NxCreatePhysicsSDK checks the version, installs the process-wide allocator and Bullet callbacks,
 * then builds the SDK. The mesh families share one path: create builds and lists an object,
 * release marks it, and destroy unlists and deletes it once nothing uses it. Parameter changes are
 * stored here and then pulled by the scenes through sdkParameterChanged. The allocator and the
 * Bullet thresholds set here are globals, so they reach beyond a single SDK.
 */
#include "External/PhysicsKit/NxPhysicsSDK.h"

#include "External/PhysicsKit/NxCloth.h"

#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btQuickprof.h>

#include <algorithm>
#include <mutex>
#include <cmath>
#include <new>

void* NxEngineAllocator::malloc(size_t size)
{
    // The same label is used in all three methods, so a block is freed under the label it was
    // allocated with.
    return malloc_internal(size, 16, kMemPhysics, 0, __FILE__, __LINE__);
}

void* NxEngineAllocator::realloc(void* memory, size_t size)
{
    return realloc_internal(memory, size, 16, kMemPhysics, 0, __FILE__, __LINE__);
}

void NxEngineAllocator::free(void* memory)
{
    free_alloc_internal(memory, kMemPhysics);
}

namespace
{
// For the blocks of kit users that give no allocator.
NxEngineAllocator gEngineAllocator;
// Null until the first SDK is created and never reset, so a later SDK finds the allocator already
// chosen.
NxUserAllocator* gKitAllocator = nullptr;

// No null check is needed: Bullet gets these hooks only after gKitAllocator is set.
void* BulletAlloc(size_t size) { return gKitAllocator->malloc(size); }
void BulletFree(void* memory)
{
    if (memory != nullptr)
        gKitAllocator->free(memory);
}
// Every block is 16-byte aligned; Bullet asks for no more.
void* BulletAlignedAlloc(size_t size, int) { return gKitAllocator->malloc(size); }

void InstallAllocatorOnce(NxUserAllocator* allocator)
{
    if (gKitAllocator != nullptr)
        return;
    // Must come before the hooks below, which dereference the pointer as soon as Bullet allocates.
    gKitAllocator = allocator != nullptr ? allocator : &gEngineAllocator;
    btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
    btAlignedAllocSetCustomAligned(&BulletAlignedAlloc, &BulletFree);
    NxInstallKitCallbacks();
}
} // namespace

void* NxKitAlloc(size_t size)
{
    return gKitAllocator != nullptr ? gKitAllocator->malloc(size) : gEngineAllocator.malloc(size);
}

void NxKitFree(void* memory)
{
    if (memory == nullptr)
        return;
    if (gKitAllocator != nullptr)
        gKitAllocator->free(memory);
    else
        gEngineAllocator.free(memory);
}

void NxInstallThreadSafeProfileHooks()
{
    // Once for the process: the hooks never change afterwards.
    static std::once_flag installed;
    // Enter and leave are replaced as a pair, so no zone is opened by one profiler and closed by
    // another.
    std::call_once(installed, [] {
        btSetCustomEnterProfileZoneFunc([](const char*) {});
        btSetCustomLeaveProfileZoneFunc([] {});
    });
}

NxPhysicsSDK* NxCreatePhysicsSDK(unsigned version, NxUserAllocator* allocator, NxUserOutputStream* output,
                                 const NxPhysicsSDKDesc& desc)
{
    // Checked before anything is installed: a refused call leaves the allocator choice open for
    // the next one.
    if (version != NX_PHYSICS_SDK_VERSION)
    {
        if (output != nullptr)
            output->reportError(NXE_INVALID_PARAMETER, "Wrong version of the physics kit requested", __FILE__, __LINE__);
        return nullptr;
    }
    InstallAllocatorOnce(allocator);
    return new NxPhysicsSDK(output, desc);
}

NxPhysicsSDK::NxPhysicsSDK(NxUserOutputStream* output, const NxPhysicsSDKDesc& desc)
    : m_Output(output)
    , m_Desc(desc)
{
    // The parameter numbers have gaps; the slots between them stay 0 and are never handed out by
    // getParameter.
    std::fill(std::begin(m_Parameters), std::end(m_Parameters), 0.0f);
    m_Parameters[NX_SKIN_WIDTH] = 0.025f;
    // Stored squared: a linear speed of 0.15 m/s gives 0.0225, and the angular 0.14 rad/s below
    // gives 0.0196.
    m_Parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    m_Parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    m_Parameters[NX_BOUNCE_THRESHOLD] = -2.0f;
    m_Parameters[NX_MAX_ANGULAR_VELOCITY] = 7.0f;
    m_Parameters[NX_CONTINUOUS_CD] = 0.0f;
    m_Parameters[NX_CCD_EPSILON] = 0.01f;
    m_Parameters[NX_IMPROVED_SPRING_SOLVER] = 1.0f;
    // The wake counter of 0.4 s is the time a still body waits before it sleeps.
    gDeactivationTime = 0.4f;
    // A Bullet global, like gDeactivationTime: it applies to the worlds of all SDKs, and the
    // latest value written wins.
    gContactBreakingThreshold = m_Parameters[NX_SKIN_WIDTH];
}

NxPhysicsSDK::~NxPhysicsSDK()
{
    // Scenes go first because releasing their cloths drops mesh references and may call
    // destroyClothMesh, which needs the mesh lists intact. A mesh destroyed that way has left its
    // list, so the loops below do not delete it again.
    while (!m_Scenes.empty())
        releaseScene(*m_Scenes.back());
    for (NxTriangleMesh* mesh : m_TriangleMeshes)
        delete mesh;
    for (NxConvexMesh* mesh : m_ConvexMeshes)
        delete mesh;
    for (NxHeightField* field : m_HeightFields)
        delete field;
    for (NxClothMesh* mesh : m_ClothMeshes)
        delete mesh;
}

// Guards the index into m_Parameters. A range test would not do: 5 lies within the array but is no
// parameter.
static bool IsKnownParameter(NxParameter parameter)
{
    switch (parameter)
    {
    case NX_SKIN_WIDTH:
    case NX_DEFAULT_SLEEP_LIN_VEL_SQUARED:
    case NX_DEFAULT_SLEEP_ANG_VEL_SQUARED:
    case NX_BOUNCE_THRESHOLD:
    case NX_MAX_ANGULAR_VELOCITY:
    case NX_CONTINUOUS_CD:
    case NX_CCD_EPSILON:
    case NX_IMPROVED_SPRING_SOLVER:
        return true;
    default:
        return false;
    }
}

bool NxPhysicsSDK::setParameter(NxParameter parameter, float value)
{
    if (!IsKnownParameter(parameter) || !std::isfinite(value))
    {
        reportError(NXE_INVALID_PARAMETER, "Invalid physics parameter", __FILE__, __LINE__);
        return false;
    }
    m_Parameters[parameter] = value;
    // A width of zero or less is stored, but Bullet's threshold keeps its last positive value.
    if (parameter == NX_SKIN_WIDTH && value > 0.0f)
        gContactBreakingThreshold = value;
    for (NxScene* scene : m_Scenes)
        scene->sdkParameterChanged();
    return true;
}

float NxPhysicsSDK::getParameter(NxParameter parameter) const
{
    return IsKnownParameter(parameter) ? m_Parameters[parameter] : 0.0f;
}

NxScene* NxPhysicsSDK::createScene(const NxSceneDesc& desc)
{
    NxScene* scene = new NxScene(*this, desc);
    m_Scenes.push_back(scene);
    return scene;
}

void NxPhysicsSDK::releaseScene(NxScene& scene)
{
    auto it = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
    if (it == m_Scenes.end())
        return;
    // Unlisted before the delete; the destructor's loop over m_Scenes ends because of this
    // removal.
    m_Scenes.erase(it);
    delete &scene;
}

// Only the points are read, not the triangles. Points (3,0,0) and (0,4,0) lie 3 and 4 from the
// origin, so the radius is 3.
NxCCDSkeleton* NxPhysicsSDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh)
{
    // A point is three floats, hence the minimum stride of 12 bytes; a larger stride steps over
    // other vertex data.
    if (mesh.numVertices == 0 || mesh.points == nullptr || mesh.pointStrideBytes < 12)
        return nullptr;
    float nearest = INFINITY;
    const unsigned char* bytes = static_cast<const unsigned char*>(mesh.points);
    for (uint32_t i = 0; i < mesh.numVertices; ++i)
    {
        const float* p = reinterpret_cast<const float*>(bytes + size_t(i) * mesh.pointStrideBytes);
        // The argument order matters: std::min keeps nearest when the distance is NaN, so such a
        // point is skipped.
        nearest = std::min(nearest, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    // Still infinite when no point had a finite distance.
    if (!std::isfinite(nearest))
        return nullptr;
    return new NxCCDSkeleton(nearest);
}

void NxPhysicsSDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
{
    // Skeletons are in no list of the SDK: the caller releases each one exactly once, and the
    // SDK's destructor does not free those left.
    delete &skeleton;
}

namespace
{
// Tells the caller whether the item was listed, so the destroy methods delete only what they have
// just removed.
template<class T>
bool Erase(std::vector<T*>& list, T& item)
{
    auto it = std::find(list.begin(), list.end(), &item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Compares addresses without touching the item, so it can be asked before anything in the item is
// read.
template<class T>
bool Owns(const std::vector<T*>& list, const T& item)
{
    return std::find(list.begin(), list.end(), &item) != list.end();
}
} // namespace

NxTriangleMesh* NxPhysicsSDK::createTriangleMesh(const NxStream& stream)
{
    NxTriangleMesh* mesh = NxReadCookedTriangleMesh(stream);
    if (mesh == nullptr)
    {
        reportError(NXE_INVALID_PARAMETER, "The stream does not hold a cooked triangle mesh", __FILE__, __LINE__);
        return nullptr;
    }
    mesh->owner = this;
    m_TriangleMeshes.push_back(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    // Ownership is tested first, so an unlisted mesh is not dereferenced. markReleased sets the
    // flag and returns true only at zero references: with two shapes left the mesh survives, and
    // the removeReference that takes the count from 1 to 0 returns true instead.
    if (Owns(m_TriangleMeshes, mesh) && mesh.markReleased())
        destroyTriangleMesh(mesh);
}

// Does not look at the reference count: call it only when markReleased or removeReference has
// returned true.
void NxPhysicsSDK::destroyTriangleMesh(NxTriangleMesh& mesh)
{
    if (Erase(m_TriangleMeshes, mesh))
        delete &mesh;
}

NxConvexMesh* NxPhysicsSDK::createConvexMesh(const NxStream& stream)
{
    NxConvexMesh* mesh = NxReadCookedConvexMesh(stream);
    if (mesh == nullptr)
    {
        reportError(NXE_INVALID_PARAMETER, "The stream does not hold a cooked convex mesh", __FILE__, __LINE__);
        return nullptr;
    }
    mesh->owner = this;
    m_ConvexMeshes.push_back(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseConvexMesh(NxConvexMesh& mesh)
{
    // Same two-stage release as for triangle meshes.
    if (Owns(m_ConvexMeshes, mesh) && mesh.markReleased())
        destroyConvexMesh(mesh);
}

void NxPhysicsSDK::destroyConvexMesh(NxConvexMesh& mesh)
{
    if (Erase(m_ConvexMeshes, mesh))
        delete &mesh;
}

NxHeightField* NxPhysicsSDK::createHeightField(const NxHeightFieldDesc& desc)
{
    // The constructor is reached only with a valid descriptor, so no failed field enters the list.
    if (!desc.isValid())
    {
        reportError(NXE_INVALID_PARAMETER, "Height field descriptor is invalid", __FILE__, __LINE__);
        return nullptr;
    }
    NxHeightField* field = new NxHeightField(desc);
    field->owner = this;
    m_HeightFields.push_back(field);
    return field;
}

void NxPhysicsSDK::releaseHeightField(NxHeightField& field)
{
    // A height field counts its users by a list of shapes; markReleased returns true when that
    // list is empty.
    if (Owns(m_HeightFields, field) && field.markReleased())
        destroyHeightField(field);
}

void NxPhysicsSDK::destroyHeightField(NxHeightField& field)
{
    if (Erase(m_HeightFields, field))
        delete &field;
}

NxClothMesh* NxPhysicsSDK::createClothMesh(const NxStream& stream)
{
    NxClothMesh* mesh = NxReadCookedClothMesh(stream);
    if (mesh == nullptr)
    {
        reportError(NXE_INVALID_PARAMETER, "The stream does not hold a cooked cloth mesh", __FILE__, __LINE__);
        return nullptr;
    }
    // No owner is set here: a scene that drops the last cloth reaches destroyClothMesh through its
    // own SDK pointer.
    m_ClothMeshes.push_back(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseClothMesh(NxClothMesh& mesh)
{
    if (Owns(m_ClothMeshes, mesh) && mesh.markReleased())
        destroyClothMesh(mesh);
}

void NxPhysicsSDK::destroyClothMesh(NxClothMesh& mesh)
{
    if (Erase(m_ClothMeshes, mesh))
        delete &mesh;
}

void NxPhysicsSDK::release()
{
    // The SDK must come from new, as NxCreatePhysicsSDK makes it; no member may be touched after
    // this line.
    delete this;
}

void NxPhysicsSDK::reportError(NxErrorCode code, const char* message, const char* file, int line) const
{
    if (m_Output != nullptr)
        m_Output->reportError(code, message, file, line);
}
