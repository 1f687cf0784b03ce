/*
 * Connects the physics code to the rest of the engine: one object behind IPhysics forwards calls
 * to bodies, colliders, the mesh-creation functions, the kit's SDK and the physics manager. Where
 * a call needs the manager or the SDK, it is looked up at that moment, and its absence yields
 * zero, null or no action. The object lives from InitializePhysicsModule to CleanupPhysicsModule
 * and is reached through the pointer given to SetIPhysics. Separately, RegisterModule_Physics
 * hands the class registration, the script bindings and the profiler hook to their registries, and
 * CleanupModule_Physics withdraws them.
 */
#include "Runtime/Dynamics/PhysicsModule.h"

#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScripting.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/ProfilerStatsProviders.h"

#include <new>

namespace
{
// Has no fields: the overrides work on their arguments or on objects looked up during the call, so
// the instance stays usable while the manager or the SDK is absent.
class PhysicsModule : public IPhysics
{
public:
    // Applies the pose first and the velocities after it, through the body's own setters.
    // GetRigidBodyState reads the same four values, so the two must be extended together when the
    // state gains a field.
    void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) override
    {
        body.SetPosition(state.position);
        body.SetRotation(state.rotation);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }

    // A null state is accepted and leaves nothing written.
    void GetRigidBodyState(const Rigidbody& body, RigidBodyState* state) override
    {
        if (state == nullptr)
            return;
        state->position = body.GetPosition();
        state->rotation = body.GetRotation();
        state->velocity = body.GetVelocity();
        state->angularVelocity = body.GetAngularVelocity();
    }

    Vector3f GetRigidBodyVelocity(const Rigidbody& body) override { return body.GetVelocity(); }

    // Without a manager the answer is the zero vector, which a caller cannot tell from a project
    // whose gravity is zero.
    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // The leading :: matters here and in the other forwarders of the same name: an unqualified
    // call would find this member first and recurse.
    void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream) override { return ::CreateNxMeshFromNxStream(convex, stream); }

    // Once the SDK is gone the call does nothing, so the mesh reference must not be used to judge
    // whether a release took place.
    void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) override
    {
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseTriangleMesh(mesh);
    }

    void ReleaseNxConvexMesh(NxConvexMesh& mesh) override
    {
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseConvexMesh(mesh);
    }

    void CapsuleColliderSetHeight(CapsuleCollider& collider, float height) override { collider.SetHeight(height); }

    ScriptingObjectPtr ConvertContactToMono(Collision* collision) override { return ::ConvertContactToMono(collision); }

    int GetColliderMaterialInstanceID(Collider& collider) override { return collider.GetMaterial().GetInstanceID(); }

    int GetColliderSharedMeshInstanceID(MeshCollider& collider) override { return collider.GetSharedMesh().GetInstanceID(); }

    // The mesh is tested before it is dereferenced, so a null mesh answers false and the stream is
    // not touched.
    bool CreateNxStreamFromTovixMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type, MemoryStream& stream) override
    {
        return mesh != nullptr && ::CreateNxStreamFromTovixMesh(*mesh, convex, matrix, int(type), stream);
    }

    void* CreateNxMeshFromTovixMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType type) override
    {
        return mesh != nullptr ? ::CreateNxMeshFromTovixMesh(*mesh, convex, matrix, int(type)) : nullptr;
    }

    MemoryStream* CreateNxStreamFromTovixMesh(Mesh& mesh, bool convex) override { return ::CreateNxStreamFromTovixMesh(mesh, convex); }

    // The counterpart of the overload above that returns a stream: the caller owns that stream and
    // gives it back here, where it is freed under the label kMemFile.
    void DeleteMemoryStream(MemoryStream* stream) override { TOVIX_DELETE(stream, kMemFile); }

    void ReleaseHeightField(NxHeightField& field) override
    {
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseHeightField(field);
    }

    // Null stands both for a missing SDK and for whatever failure the kit reports as null, so
    // callers have one case to test.
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc& desc) override
    {
        NxPhysicsSDK* sdk = GetDynamicsSDK();
        return sdk != nullptr ? sdk->createHeightField(desc) : nullptr;
    }

    void SetUpSkinnedBuffersOnSkinnedCloth(Tovix::SkinnedCloth& cloth, void* vertices, void* normals, void* tangents,
                                           unsigned long stride) override
    {
        cloth.SetUpSkinnedBuffers(vertices, normals, tangents, size_t(stride));
    }

    void GetProfilerStats(PhysicsStats& stats) override
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->GetPerformanceStats(stats);
    }

    bool LoadHeightFieldFromDesc(NxHeightField& field, const NxHeightFieldDesc& desc) override { return field.loadFromDesc(desc); }

    bool UpdateHeightFieldBlock(NxHeightField& field, int row, int column, int rows, int columns, int rowStride, const void* samples) override
    {
        return field.updateBlock(row, column, rows, columns, rowStride, samples);
    }
};

// Non-null exactly while the interface is installed. Both functions below test it, which makes a
// repeated initialisation or clean-up harmless.
PhysicsModule* gPhysicsModule = nullptr;
} // namespace

void InitializePhysicsModule()
{
    if (gPhysicsModule != nullptr)
        return;
    // Memory and construction are separate steps: the block is allocated and made a root first,
    // then the object is constructed in it. CleanupPhysicsModule therefore has to call the
    // destructor by hand before it frees the block.
    void* block = TOVIX_MALLOC_ALIGNED(kMemPhysics, sizeof(PhysicsModule), 16);
    set_root_allocation(block, kMemPhysics, "PhysicsInterface", nullptr);
    gPhysicsModule = new (block) PhysicsModule();
    SetIPhysics(gPhysicsModule);
}

void CleanupPhysicsModule()
{
    if (gPhysicsModule == nullptr)
        return;
    // The interface is withdrawn before the object is destroyed, so GetIPhysics does not hand out
    // a dead object during the steps that follow.
    SetIPhysics(nullptr);
    gPhysicsModule->~PhysicsModule();
    TOVIX_FREE(kMemPhysics, gPhysicsModule);
    gPhysicsModule = nullptr;
}

void ExportNewDynamics()
{
    PhysicsBindings::ExportPhysicsBindings();
    PhysicsBindings::ExportRigidbodyBindings();
    PhysicsBindings::ExportJointBindings();
    PhysicsBindings::ExportColliderBindings();
    PhysicsBindings::ExportMaterialBindings();
    PhysicsBindings::ExportClothBindings();
    PhysicsBindings::ExportClothRendererBindings();
    // The terrain bindings are optional: a null export function means that they are left out.
    if (ExportTerrainColliderBindingsFunction* terrain = GetTerrainColliderBindingsExport())
        terrain();
}

namespace
{
// Null until the start-up code sets it; RegisterPhysicsClasses reads it at the time of its call,
// so a function set afterwards has no effect on that run.
ModuleClassRegistration* gTerrainColliderClass = nullptr;
} // namespace

void SetTerrainColliderClassRegistration(void (*registerClass)())
{
    gTerrainColliderClass = registerClass;
}

void RegisterPhysicsClasses()
{
    RegisterClass_Rigidbody();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_Joint();
    RegisterClass_HingeJoint();
    RegisterClass_MeshCollider();
    RegisterClass_BoxCollider();
    RegisterClass_ConstantForce();
    RegisterClass_PhysicMaterial();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    RegisterClass_FixedJoint();
    RegisterClass_RaycastCollider();
    RegisterClass_CharacterController();
    RegisterClass_CharacterJoint();
    RegisterClass_SpringJoint();
    RegisterClass_WheelCollider();
    RegisterClass_ConfigurableJoint();
    RegisterClass_Cloth();
    RegisterClass_InteractiveCloth();
    RegisterClass_ClothRenderer();
    RegisterClass_SkinnedCloth();
    if (gTerrainColliderClass != nullptr)
        gTerrainColliderClass();
}

void RegisterPhysicsICallModule()
{
    ExportNewDynamics();
}

// Goes through the installed interface and not through gPhysicsModule, so a profiler frame before
// initialisation or after clean-up leaves the stats as they were.
static void CollectPhysicsProfilerStats(PhysicsStats& stats)
{
    if (IPhysics* physics = GetIPhysics())
        physics->GetProfilerStats(stats);
}

// Only stores function pointers: no class or binding is registered by this body itself, and the
// interface object is not created here.
void RegisterModule_Physics()
{
    RegisterModuleFunctions(&RegisterPhysicsClasses, &RegisterPhysicsICallModule);
    GetProfilerStatsProviders().physics = &CollectPhysicsProfilerStats;
}

// The same two function pointers have to be passed as in RegisterModule_Physics, since they are
// what identifies the entry. The profiler hook goes first, in the reverse of the registration
// order.
void CleanupModule_Physics()
{
    GetProfilerStatsProviders().physics = nullptr;
    UnregisterModuleFunctions(&RegisterPhysicsClasses, &RegisterPhysicsICallModule);
}
