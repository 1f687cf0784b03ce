#pragma once
// The 3D physics module's interface. The core never calls physics directly:
// it asks GetIPhysics() and skips the work when the module is absent (null).
// The slot order of the operations is the contract with the module; the
// interface has no virtual destructor, so the module owns and deletes its
// implementation through the concrete type. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Rigidbody;
class CapsuleCollider;
class Collider;
class MeshCollider;
class Collision;
class Mesh;
class MemoryStream;
class NxStream;
class NxTriangleMesh;
class NxConvexMesh;
class NxHeightField;
struct NxHeightFieldDesc;
struct PhysicsStats;
namespace Tovix { class SkinnedCloth; }
struct _MonoObject;
typedef _MonoObject* ScriptingObjectPtr;

class IPhysics
{
public:
    struct RigidBodyState
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f velocity;
        Vector3f angularVelocity;
    };

    virtual void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) = 0;
    virtual void GetRigidBodyState(const Rigidbody& body, RigidBodyState* outState) = 0;
    virtual Vector3f GetRigidBodyVelocity(const Rigidbody& body) = 0;
    virtual Vector3f GetGravity() = 0;
    // A convex or a triangle mesh of the kit, from a cooked stream.
    virtual void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream) = 0;
    virtual void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual void ReleaseNxConvexMesh(NxConvexMesh& mesh) = 0;
    virtual void CapsuleColliderSetHeight(CapsuleCollider& collider, float height) = 0;
    virtual ScriptingObjectPtr ConvertContactToMono(Collision* collision) = 0;
    virtual int GetColliderMaterialInstanceID(Collider& collider) = 0;
    virtual int GetColliderSharedMeshInstanceID(MeshCollider& collider) = 0;
    // True when the transformed mesh was cooked into the stream.
    virtual bool CreateNxStreamFromTovixMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType, MemoryStream& stream) = 0;
    virtual void* CreateNxMeshFromTovixMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType) = 0;
    // A new stream owned by the caller; free it with DeleteMemoryStream.
    virtual MemoryStream* CreateNxStreamFromTovixMesh(Mesh& mesh, bool convex) = 0;
    virtual void DeleteMemoryStream(MemoryStream* stream) = 0; // null allowed
    virtual void ReleaseHeightField(NxHeightField& heightField) = 0;
    virtual NxHeightField* CreateNxHeightField(NxHeightFieldDesc& desc) = 0;
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(Tovix::SkinnedCloth& cloth, void* vertices, void* normals, void* tangents, unsigned long stride) = 0;
    virtual void GetProfilerStats(PhysicsStats& stats) = 0;
    // The terrain's height field rebuilt from a new description, and a block
    // of its samples replaced (row = x, column = z; the module clips the
    // block to the field). False where the module has no height fields.
    virtual bool LoadHeightFieldFromDesc(NxHeightField& /*heightField*/, const NxHeightFieldDesc& /*desc*/) { return false; }
    virtual bool UpdateHeightFieldBlock(NxHeightField& /*heightField*/, int /*row*/, int /*column*/, int /*rows*/,
                                        int /*columns*/, int /*rowStride*/, const void* /*samples*/)
    {
        return false;
    }

protected:
    ~IPhysics() {}
};

// Null until the physics module installs itself; not owned.
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
