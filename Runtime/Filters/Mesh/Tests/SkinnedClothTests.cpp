#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Interfaces/IPhysics.h"

#include <cstring>

namespace
{
// Writes down the buffers handed to a cloth; nothing else may be reached.
class ClothPhysics : public IPhysics
{
public:
    void SetUpSkinnedBuffersOnSkinnedCloth(Tovix::SkinnedCloth& c, void* v, void* n, void* t, unsigned long s) override
    {
        cloth = &c;
        vertices = v;
        normals = n;
        tangents = t;
        stride = s;
        ++calls;
    }
    void CapsuleColliderSetHeight(CapsuleCollider&, float) override { Unexpected(); }
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override { Unexpected(); }
    void GetRigidBodyState(const Rigidbody&, RigidBodyState*) override { Unexpected(); }
    Vector3f GetRigidBodyVelocity(const Rigidbody&) override { return Unexpected(), Vector3f(); }
    Vector3f GetGravity() override { return Unexpected(), Vector3f(); }
    void* CreateNxMeshFromNxStream(bool, const NxStream&) override { return Unexpected(), nullptr; }
    void ReleaseNxTriangleMesh(NxTriangleMesh&) override { Unexpected(); }
    void ReleaseNxConvexMesh(NxConvexMesh&) override { Unexpected(); }
    ScriptingObjectPtr ConvertContactToMono(Collision*) override { return Unexpected(), nullptr; }
    int GetColliderMaterialInstanceID(Collider&) override { return Unexpected(), 0; }
    int GetColliderSharedMeshInstanceID(MeshCollider&) override { return Unexpected(), 0; }
    bool CreateNxStreamFromTovixMesh(Mesh*, bool, const Matrix4x4f&, TransformType, MemoryStream&) override { return Unexpected(), false; }
    void* CreateNxMeshFromTovixMesh(Mesh*, bool, const Matrix4x4f&, TransformType) override { return Unexpected(), nullptr; }
    MemoryStream* CreateNxStreamFromTovixMesh(Mesh&, bool) override { return Unexpected(), nullptr; }
    void DeleteMemoryStream(MemoryStream*) override { Unexpected(); }
    void ReleaseHeightField(NxHeightField&) override { Unexpected(); }
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc&) override { return Unexpected(), nullptr; }
    void GetProfilerStats(PhysicsStats&) override { Unexpected(); }

    Tovix::SkinnedCloth* cloth = nullptr;
    void* vertices = nullptr;
    void* normals = nullptr;
    void* tangents = nullptr;
    unsigned long stride = 0;
    int calls = 0;

private:
    static void Unexpected() { ADD_FAILURE() << "skinning reached an unrelated physics call"; }
};
} // namespace

TEST_F(SkinnedMeshTest, ClothDrivenRenderersAreSkinnedByTheClothStepIntoTheirOwnCopy)
{
    ClothPhysics physics;
    SetIPhysics(&physics);
    SetIsWorldPlaying(true);
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& plain = NewSkinned(mesh);
    SkinnedMeshRenderer& clothed = NewSkinned(mesh);
    int clothStandIn = 0; // the cloth is opaque here: only its address travels
    Tovix::SkinnedCloth* cloth = reinterpret_cast<Tovix::SkinnedCloth*>(&clothStandIn);
    clothed.SetCloth(cloth);
    plain.BecameVisible();
    clothed.BecameVisible();

    std::vector<SkinnedMeshRenderer*> prepared;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, &prepared);
    EXPECT_EQ(std::vector<SkinnedMeshRenderer*>{&plain}, prepared) << "the player loop's batch leaves cloth alone";
    EXPECT_EQ(0, physics.calls);

    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &prepared);
    ASSERT_EQ(std::vector<SkinnedMeshRenderer*>{&clothed}, prepared);
    ASSERT_EQ(1, physics.calls);
    const std::vector<uint8_t>& skinned = clothed.GetSkinnedVertices();
    ASSERT_EQ(size_t(mesh.GetVertexCount()) * 40, skinned.size());
    EXPECT_EQ(cloth, physics.cloth);
    EXPECT_EQ(skinned.data(), physics.vertices);
    EXPECT_EQ(skinned.data() + 12, physics.normals);
    EXPECT_EQ(skinned.data() + 24, physics.tangents);
    EXPECT_EQ(40u, physics.stride) << "the last argument is the stride";

    SkinnedMeshRenderer::UploadSkinnedClothes(prepared);
    EXPECT_EQ(skinned, SkinnedStream(clothed, mesh));

    SetIsWorldPlaying(false);
    SetIPhysics(nullptr);
}
