#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Tests/Support/StrictPhysics.h"

#include <cstring>

namespace
{
// Writes down the buffers handed to a cloth; nothing else may be reached.
class ClothPhysics : public StrictPhysics
{
public:
    // Keeps the raw pointers without reading through them. The call count lets the test tell no
    // hand-over from exactly one.
    void SetUpSkinnedBuffersOnSkinnedCloth(Tovix::SkinnedCloth& c, void* v, void* n, void* t, unsigned long s) override
    {
        cloth = &c;
        vertices = v;
        normals = n;
        tangents = t;
        stride = s;
        ++calls;
    }

    Tovix::SkinnedCloth* cloth = nullptr;
    void* vertices = nullptr;
    void* normals = nullptr;
    void* tangents = nullptr;
    unsigned long stride = 0;
    int calls = 0;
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
    // 40 bytes a vertex: position 12, normal 12, tangent 16. That is why normals start at byte 12
    // and tangents at byte 24.
    ASSERT_EQ(size_t(mesh.GetVertexCount()) * 40, skinned.size());
    EXPECT_EQ(cloth, physics.cloth);
    EXPECT_EQ(skinned.data(), physics.vertices);
    EXPECT_EQ(skinned.data() + 12, physics.normals);
    EXPECT_EQ(skinned.data() + 24, physics.tangents);
    EXPECT_EQ(40u, physics.stride) << "the last argument is the stride";

    SkinnedMeshRenderer::UploadSkinnedClothes(prepared);
    EXPECT_EQ(skinned, SkinnedStream(clothed, mesh));

    // The physics object is local to this test, so the global pointer is cleared before it goes
    // out of scope.
    SetIsWorldPlaying(false);
    SetIPhysics(nullptr);
}
