/*
 * Gives the physics calls bodies that record a test failure through Unexpected() and then return a
 * zero, null, false or default value, so that the test runs on to its end. A call that a subclass
 * overrides no longer gets here, and so no longer fails the test.
 */
#pragma once
// A physics module for tests where every call is a failure unless the test
// overrides it: subclasses implement only the calls they expect.
#include "Runtime/Interfaces/IPhysics.h"

#include <gtest/gtest.h>

class StrictPhysics : public IPhysics
{
public:
    // Marked override, like the rest, so that a signature changed in IPhysics stops the build here
    // instead of leaving a function that nothing calls.
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override { Unexpected(); }
    // The output state is not written: the caller keeps what it passed in.
    void GetRigidBodyState(const Rigidbody&, RigidBodyState*) override { Unexpected(); }
    // The comma operator runs Unexpected() first and then yields the value, which lets a void call
    // share the return statement.
    Vector3f GetRigidBodyVelocity(const Rigidbody&) override { return Unexpected(), Vector3f(); }
    Vector3f GetGravity() override { return Unexpected(), Vector3f(); }
    void* CreateNxMeshFromNxStream(bool, const NxStream&) override { return Unexpected(), nullptr; }
    void ReleaseNxTriangleMesh(NxTriangleMesh&) override { Unexpected(); }
    void ReleaseNxConvexMesh(NxConvexMesh&) override { Unexpected(); }
    void CapsuleColliderSetHeight(CapsuleCollider&, float) override { Unexpected(); }
    ScriptingObjectPtr ConvertContactToMono(Collision*) override { return Unexpected(), nullptr; }
    int GetColliderMaterialInstanceID(Collider&) override { return Unexpected(), 0; }
    int GetColliderSharedMeshInstanceID(MeshCollider&) override { return Unexpected(), 0; }
    bool CreateNxStreamFromTovixMesh(Mesh*, bool, const Matrix4x4f&, TransformType, MemoryStream&) override { return Unexpected(), false; }
    void* CreateNxMeshFromTovixMesh(Mesh*, bool, const Matrix4x4f&, TransformType) override { return Unexpected(), nullptr; }
    MemoryStream* CreateNxStreamFromTovixMesh(Mesh&, bool) override { return Unexpected(), nullptr; }
    void DeleteMemoryStream(MemoryStream*) override { Unexpected(); }
    void ReleaseHeightField(NxHeightField&) override { Unexpected(); }
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc&) override { return Unexpected(), nullptr; }
    void SetUpSkinnedBuffersOnSkinnedCloth(Tovix::SkinnedCloth&, void*, void*, void*, unsigned long) override { Unexpected(); }
    void GetProfilerStats(PhysicsStats&) override { Unexpected(); }

protected:
    // ADD_FAILURE does not end the test. The failure is reported at this line for whichever call
    // was made, so the caller has to be found with a debugger or from the test's steps.
    static void Unexpected() { ADD_FAILURE() << "a physics call the test does not expect"; }
};
