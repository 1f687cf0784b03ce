// Mutated stored meshes and physic materials, used the way a game uses them:
// a mesh under a concave and a convex mesh collider is hit by rays and has a
// crate fall onto it; a material on a crate's collider carries it for a
// second of steps. Each case stays within its bound, and nothing reads or
// writes out of place (run under the sanitizer build).
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Tests/Support/PlayBound.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <random>
#include <vector>

using namespace PhysicsTest;

namespace
{
// A closed unit cube of welded corners and a texture coordinate per corner.
Bytes StoredCube()
{
    StartPhysics();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
    // is therefore (0.5, -0.5, 0.5), and the index list below relies on this numbering.
    std::vector<Vector3f> v;
    for (int i = 0; i < 8; ++i)
        v.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    mesh->SetVertices(v.data(), uint32_t(v.size()));
    // Two triangles per face, in the order -z, +z, -y, +y, -x, +x. The winding is the same
    // throughout: the cross product of the first two edges points out of the cube, as in 0, 2, 1,
    // where it points along -z. A reordered triple would turn its face inwards.
    const uint16_t indices[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(indices, 36, 0, kPrimitiveTriangles);
    const Bytes bytes = WriteStored(*mesh);
    DestroySingleObject(mesh);
    return bytes;
}

// The rays that hit.
int CastAround(const Vector3f& centre)
{
    RaycastHit hit;
    const Vector3f directions[] = {Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)};
    int hits = 0;
    // Each ray starts 10 units before the centre and runs 20, so it passes through the centre and
    // ends 10 beyond. For direction (0, -1, 0) about the origin it goes from y = 10 down to y =
    // -10. The mask -1 has all bits set. Each ray adds at most one, so the result is between 0 and
    // 4.
    for (const Vector3f& direction : directions)
        hits += GetPhysicsManager().Raycast(Ray(centre - direction * 10.0f, direction), 20.0f, hit, -1) ? 1 : 0;
    return hits;
}
} // namespace

TEST(MutatedPhysicsData, MeshesUnderMeshCollidersAreHitAndLandedOn)
{
    // A loaded readable mesh uploads its vertices.
    RecordingGfxDevice device;
    // Set before StoredCube runs, because building the seed wakes a mesh too.
    SetGfxDevice(&device);
    const Bytes seed = StoredCube();
    // One generator serves all rounds, so the bytes of a round depend on the draws made by the
    // rounds before it. Repeating a failing round means running the earlier mutations in the same
    // order.
    std::mt19937 random(MutationSeed(2302));
    for (int round = 0, rounds = MutationCases(200); round < rounds; ++round)
    {
        // Round 0 plays the untouched seed, which shows that the scene itself works before mutated
        // bytes are tried.
        const Bytes bytes = round == 0 ? seed : MutateStoredBytes(seed, random);
        PlayBound bound(3.0, 64 << 20);
        LogCapture log;
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        ReadStored<false>(*mesh, bytes);
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Both passes share the one mesh and the one bound, so the concave and the convex run
        // together have to fit within it.
        for (bool convex : {false, true})
        {
            Tovix::GameObject& holder = Placed("Holder", Vector3f(0, 0, 0));
            MeshCollider& collider = Add<MeshCollider>(holder);
            // The mode is chosen before the mesh is assigned, so the collider already knows which
            // kind of shape is wanted when the mesh arrives.
            collider.SetConvex(convex);
            collider.SetSharedMesh(PPtr<Mesh>(mesh));
            const int hits = CastAround(Vector3f(0, 0, 0));
            // Only the seed has a known answer. A mutated mesh may have lost or moved its
            // triangles, so any number of hits is accepted there.
            if (round == 0)
            {
                EXPECT_EQ(4, hits) << "the seed cube is hit from every side";
            }
            // Off centre, but still above the seed cube, whose top face spans -0.5 to 0.5 on x and
            // z at y = 0.5.
            Rigidbody& crate = Crate(Vector3f(0.2f, 2.0f, 0.1f));
            // Expired ends the stepping early, so a slow case gets to the check at the end of the
            // round instead of running all its steps.
            for (int step = 0; step < 50 && !bound.Expired(); ++step)
                Step(1);
            CastAround(crate.GetGameObject().GetTransform().GetPosition());
            // The crate and the holder go before the next pass, and the mesh only after both
            // passes, since each pass's collider refers to it.
            DestroyHierarchy(crate.GetGameObject());
            DestroyHierarchy(holder);
        }
        DestroySingleObject(mesh);
        log.Stop();
        EXPECT_TRUE(bound.Check()) << "round " << round;
    }
    // The device is a local of this test, so it is unset before it goes out of scope.
    SetGfxDevice(nullptr);
}

TEST(MutatedPhysicsData, MaterialsCarryACrateForASecond)
{
    StartPhysics();
    PhysicMaterial* material =
        static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial), 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->SetName("Rubber");
    // Bounce and friction are given values of their own, so the stored seed holds more than a
    // freshly reset material would.
    material->SetBounciness(0.6f);
    material->SetDynamicFriction2(0.3f);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    const Bytes seed = WriteStored(*material);
    DestroySingleObject(material);

    // The ground is made once and stays for all rounds; the crate and the material are made anew
    // in each.
    Ground();
    std::mt19937 random(MutationSeed(2303));
    for (int round = 0, rounds = MutationCases(200); round < rounds; ++round)
    {
        const Bytes bytes = round == 0 ? seed : MutateStoredBytes(seed, random);
        PlayBound bound(3.0, 64 << 20);
        LogCapture log;
        PhysicMaterial* read =
            static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial), 0, kMemBaseObject, kCreateObjectDefault));
        read->Reset();
        ReadStored<false>(*read, bytes);
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
        Rigidbody& crate = Crate(Vector3f(0, 1.0f, 0));
        // The sideways speed makes the crate slide as well as drop, so friction matters along with
        // bounce.
        crate.SetVelocity(Vector3f(2.0f, 0, 1.0f));
        crate.GetGameObject().QueryComponent<Collider>()->SetMaterial(PPtr<PhysicMaterial>(read));
        for (int step = 0; step < 50 && !bound.Expired(); ++step)
            Step(1);
        CastAround(crate.GetGameObject().GetTransform().GetPosition());
        // The crate's collider refers to the material, so the crate is destroyed first.
        DestroyHierarchy(crate.GetGameObject());
        DestroySingleObject(read);
        log.Stop();
        EXPECT_TRUE(bound.Check()) << "round " << round;
    }
}
