// The cooked-data stream, the extraction and cooking of meshes, mesh
// colliders with shared and private kit meshes, and the module interface.
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <cmath>
#include <vector>

using namespace PhysicsTest;

namespace
{
struct SubMeshData
{
    std::vector<uint16_t> indices;
    GfxPrimitiveType topology = kPrimitiveTriangles;
};

// Builds a mesh from plain lists. The vertices go in before the indices that point at them, and
// the submesh count before the submeshes are filled. Both lists may be empty, which one test uses
// for a mesh without geometry.
Mesh& NewMesh(const std::vector<Vector3f>& vertices, const std::vector<SubMeshData>& subMeshes)
{
    StartPhysics();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    // Produce only makes the object. Reset and AwakeFromLoad bring it to the state of a loaded one
    // before any data is set.
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->SetSubMeshCount(uint32_t(subMeshes.size()));
    for (size_t s = 0; s < subMeshes.size(); ++s)
        mesh->SetIndices(subMeshes[s].indices.data(), uint32_t(subMeshes[s].indices.size()), uint32_t(s), subMeshes[s].topology);
    return *mesh;
}

// A flat square of two triangles at y = 0 with a texture coordinate per corner.
Mesh& Square(float half = 5.0f)
{
    // The corners 0, 1, 2 wind so that the cross product of the edges points along +y. The
    // mirroring test depends on this normal facing up.
    Mesh& mesh = NewMesh({Vector3f(-half, 0, -half), Vector3f(-half, 0, half), Vector3f(half, 0, -half), Vector3f(half, 0, half)},
                         {SubMeshData{{0, 1, 2, 2, 1, 3}}});
    // The coordinates follow the position: u = (x + half) / (2 * half), and v the same with z.
    const Vector2f uvs[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0), Vector2f(1, 1)};
    mesh.SetUv(0, uvs, 4);
    return mesh;
}

// A closed unit cube (welded corners, 12 triangles).
Mesh& Cube()
{
    // The bits of i pick the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (0.5, -0.5,
    // 0.5). The index list below relies on this numbering.
    std::vector<Vector3f> v;
    for (int i = 0; i < 8; ++i)
        v.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    return NewMesh(v, {SubMeshData{{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}}});
}

// The collider is added first and gets its mesh afterwards, so assigning the mesh is what gives it
// a shape.
MeshCollider& AddMeshCollider(Tovix::GameObject& go, Mesh& mesh)
{
    MeshCollider& collider = Add<MeshCollider>(go);
    collider.SetSharedMesh(PPtr<Mesh>(&mesh));
    return collider;
}

// Counts the meshes of the whole kit, not of one test, so callers take the number first and
// compare against it.
int TriangleMeshes()
{
    return GetDynamicsSDK()->getNbTriangleMeshes();
}

// The winding normal of a kit mesh's first triangle.
Vector3f FirstNormal(const NxTriangleMesh& mesh)
{
    // Three indices per triangle and three floats per vertex, so vertex t[1] begins at p[3 *
    // t[1]].
    const int32_t* t = mesh.getTriangles();
    const float* p = mesh.getVertices();
    const Vector3f a(p[3 * t[0]], p[3 * t[0] + 1], p[3 * t[0] + 2]);
    const Vector3f b(p[3 * t[1]], p[3 * t[1] + 1], p[3 * t[1] + 2]);
    const Vector3f c(p[3 * t[2]], p[3 * t[2] + 1], p[3 * t[2] + 2]);
    return Normalize(Cross(b - a, c - a));
}
} // namespace

// ---- The stream ------------------------------------------------------------------

TEST(MemoryStream, GrowsBy4096OrTwiceTheWriteAndReadsBackFromTheStart)
{
    MemoryStream small(nullptr, 0);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    small.storeBuffer(ten, sizeof(ten));
    // Twice the 10 bytes written is less than 4096, so the smaller step of 4096 applies. For the
    // 5000 bytes below, twice the write is larger and gives 10000.
    EXPECT_EQ(4096u, small.GetCapacity());
    EXPECT_TRUE(small.OwnsData());

    MemoryStream large(nullptr, 0);
    std::vector<uint8_t> block(5000, 7);
    large.storeBuffer(block.data(), block.size());
    EXPECT_EQ(10000u, large.GetCapacity());

    // These values follow the ten bytes. They have to be read back in the same order and with the
    // same widths.
    small.storeDword(0xA1B2C3D4u).storeFloat(1.5f).storeWord(9).storeByte(3).storeDouble(2.25);
    uint8_t back[10];
    // Reading has a position of its own: it starts at the first byte although writing has moved
    // on.
    EXPECT_EQ(10u, small.readBuffer(back, 10));
    EXPECT_EQ(0, std::memcmp(ten, back, 10));
    EXPECT_EQ(0xA1B2C3D4u, small.readDword());
    EXPECT_EQ(1.5f, small.readFloat());
    EXPECT_EQ(9, small.readWord());
    EXPECT_EQ(3, small.readByte());
    EXPECT_EQ(2.25, small.readDouble());
}

TEST(MemoryStream, ReadsStopAtTheWrittenBytes)
{
    // Bytes between the write position and the capacity were never written.
    MemoryStream stream(nullptr, 64);
    // Four of the 64 bytes are written, so one read succeeds and the next has to stop although
    // there is capacity left.
    stream.storeDword(42);
    EXPECT_EQ(42u, stream.readDword());
    const unsigned position = stream.GetReadPosition();
    EXPECT_EQ(0u, stream.readDword()) << "past the data: 0";
    // A failed read leaves the position where it was.
    EXPECT_EQ(position, stream.GetReadPosition());
    uint8_t buffer[8] = {};
    EXPECT_EQ(0u, stream.readBuffer(buffer, 8));

    // A borrowed buffer holds data over its whole size and is not owned.
    uint8_t data[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    MemoryStream borrowed(data, sizeof(data));
    EXPECT_FALSE(borrowed.OwnsData());
    // The four bytes 1, 0, 0, 0 read as 1 because the lowest byte comes first.
    EXPECT_EQ(1u, borrowed.readDword());
    EXPECT_EQ(2u, borrowed.readDword());
    EXPECT_EQ(0u, borrowed.readDword());
    // On a borrowed buffer writing starts at the first byte, even though the whole buffer already
    // counts as data. The 5 thus lands on the old 1 in the caller's array.
    borrowed.storeDword(5); // in place
    EXPECT_EQ(5, data[0]);
}

// ---- Extraction and cooking ----------------------------------------------------------

TEST(MeshCooking, StripsAndListsCombineAndDuplicatesWeld)
{
    // Corners 0 and 4 sit at the same place (a split normal, say).
    Mesh& mesh = NewMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(0, 0, 0), Vector3f(2, 0, 0)},
                         {SubMeshData{{0, 1, 2}}, SubMeshData{{4, 2, 1, 3, 5}, kPrimitiveTriangleStrip}});
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles, remap;
    ASSERT_TRUE(ExtractDataFromMesh(mesh, vertices, triangles, remap));
    // Six corners, two of them in one place, leave five.
    EXPECT_EQ(5u, vertices.size());
    // A strip of five indices makes three triangles, so 3 + 9 = 12 indices come out.
    ASSERT_EQ(12u, triangles.size()) << "one listed and three strip triangles";
    EXPECT_EQ(0, remap[4]);
    // The numbers close up after welding: old corner 4 became 0, so old corner 5 moves down to 4.
    EXPECT_EQ(4, remap[5]);
    for (uint16_t index : triangles)
        EXPECT_LT(index, 5);
    EXPECT_EQ(0, triangles[3]) << "the strip's first corner, welded";
    DestroySingleObject(&mesh);
}

// Equality of floats differs from equality of bits in two cases: 0 and -0 are equal with different
// bits, and NaN is not equal to itself with the same bits. Welding by comparing or hashing raw
// bytes would get both wrong.
TEST(MeshCooking, PositionsWeldByValueNotByBits)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        Vector3f fourth; // the first three are (0,0,0), (1,0,0), (0,0,1)
        std::vector<uint16_t> remap;
    } cases[] = {
        {"-0 welds with 0", Vector3f(-0.0f, 0.0f, -0.0f), {0, 1, 2, 0}},
        {"a plain duplicate", Vector3f(1, 0, 0), {0, 1, 2, 1}},
        {"a distinct position", Vector3f(1, 0, 1), {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        // The second triangle uses the fourth vertex, so the vertex under test takes part in the
        // geometry.
        Mesh& mesh = NewMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), c.fourth}, {SubMeshData{{0, 1, 2, 3, 2, 1}}});
        dynamic_array<Vector3f> vertices;
        dynamic_array<uint16_t> triangles, remap;
        ASSERT_TRUE(ExtractDataFromMesh(mesh, vertices, triangles, remap)) << c.what;
        // remap[i] is the new number of vertex i. A copy of vertex 1 in the fourth place gives {0,
        // 1, 2, 1}.
        EXPECT_EQ(c.remap, std::vector<uint16_t>(remap.begin(), remap.end())) << c.what;
        DestroySingleObject(&mesh);
    }

    // Two NaN vertices with the same bits are not one position.
    Mesh& mesh = NewMesh({Vector3f(nan, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(nan, 0, 0)}, {SubMeshData{{0, 1, 2, 3, 2, 1}}});
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles, remap;
    ASSERT_TRUE(ExtractDataFromMesh(mesh, vertices, triangles, remap));
    // All four vertices stay apart, the two NaN ones included.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3}), std::vector<uint16_t>(remap.begin(), remap.end()));
    DestroySingleObject(&mesh);
}

TEST(MeshCooking, OneTriangleCooksAsTwoAndALineSubMeshIsRefused)
{
    StartPhysics();
    Mesh& one = NewMesh({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)}, {SubMeshData{{0, 1, 2}}});
    Matrix4x4f identity;
    identity.SetIdentity();
    NxTriangleMesh* kit = static_cast<NxTriangleMesh*>(CreateNxMeshFromTovixMesh(one, false, identity, 0));
    ASSERT_NE(nullptr, kit);
    // The single triangle comes back as two, so code that goes by the kit's triangle count must
    // not expect the mesh's own number.
    EXPECT_EQ(2u, kit->getNbTriangles());
    // A kit mesh made directly belongs to the caller, so the test releases it itself.
    GetDynamicsSDK()->releaseTriangleMesh(*kit);

    Mesh& lines = NewMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
                          {SubMeshData{{0, 1, 2}}, SubMeshData{{0, 1}, kPrimitiveLines}});
    LogCapture log;
    // The first submesh is made of triangles, but one line submesh is enough to refuse the whole
    // mesh.
    EXPECT_EQ(nullptr, CreateNxMeshFromTovixMesh(lines, false, identity, 0));
    EXPECT_NE(std::string::npos, log.Stop().find("Failed to extract collision data: non-triangle mesh."));
    MemoryStream* stream = CreateNxStreamFromTovixMesh(lines, false);
    ASSERT_NE(nullptr, stream) << "the stream comes back even when cooking failed";
    // A failed cooking leaves the stream empty. Callers have to look at the write position, as a
    // stream that is not null does not mean success.
    EXPECT_EQ(0u, stream->GetWritePosition());
    // The stream goes back through the module interface also when it is empty, and the interface
    // accepts null.
    GetIPhysics()->DeleteMemoryStream(stream);
    GetIPhysics()->DeleteMemoryStream(nullptr);
    DestroySingleObject(&one);
    DestroySingleObject(&lines);
}

// ---- Mesh colliders -------------------------------------------------------------------

TEST(MeshCollider, UnscaledCollidersShareTheMeshsKitMeshUntilTheMeshGoes)
{
    StartPhysics();
    // The kit's count before the mesh exists; the checks below are differences from it.
    const int before = TriangleMeshes();
    Mesh& mesh = Square();
    MeshCollider& a = AddMeshCollider(Placed("A", Vector3f(0, 0, 0)), mesh);
    MeshCollider& b = AddMeshCollider(Placed("B", Vector3f(20, 0, 0)), mesh);
    ASSERT_NE(nullptr, a.GetShape());
    ASSERT_NE(nullptr, b.GetShape());
    EXPECT_TRUE(a.UsesSharedMesh());
    EXPECT_EQ(a.GetShape()->getTriangleMesh(), b.GetShape()->getTriangleMesh());
    EXPECT_EQ(mesh.GetSharedNxMesh(), a.GetShape()->getTriangleMesh());
    // Two colliders and one mesh add a single kit mesh.
    EXPECT_EQ(before + 1, TriangleMeshes());

    DestroyHierarchy(a.GetGameObject());
    RaycastHit hit;
    // With the first collider gone, the second must still be hit: destroying one user must not
    // release the kit mesh that the other shares.
    EXPECT_TRUE(GetPhysicsManager().Raycast(Ray(Vector3f(20, 5, 0), Vector3f(0, -1, 0)), 10.0f, hit, -1));
    EXPECT_EQ(&b, hit.collider);
    DestroyHierarchy(b.GetGameObject());
    EXPECT_EQ(before + 1, TriangleMeshes()) << "the mesh keeps its kit mesh";
    DestroySingleObject(&mesh);
    EXPECT_EQ(before, TriangleMeshes());
}

TEST(MeshCollider, ScaleCooksAPrivateCopyReleasedWithTheCollider)
{
    StartPhysics();
    const int before = TriangleMeshes();
    Mesh& mesh = Square(1.0f);
    Tovix::GameObject& go = Placed("Stretched", Vector3f(0, 0, 0));
    // The scale is set before the collider is added, so the very first shape needs a scaled copy.
    go.GetTransform().SetLocalScale(Vector3f(1, 1, 2));
    MeshCollider& collider = AddMeshCollider(go, mesh);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_FALSE(collider.UsesSharedMesh());
    EXPECT_EQ(before + 1, TriangleMeshes());
    RaycastHit hit;
    // The square reaches 1 to each side. Scaled by 2 along z it covers z = 1.8, while x = 1.5
    // stays outside.
    EXPECT_TRUE(GetPhysicsManager().Raycast(Ray(Vector3f(0, 5, 1.8f), Vector3f(0, -1, 0)), 10.0f, hit, -1)) << "z reaches 2";
    EXPECT_FALSE(GetPhysicsManager().Raycast(Ray(Vector3f(1.5f, 5, 0), Vector3f(0, -1, 0)), 10.0f, hit, -1)) << "x still 1";

    // A scale change cooks again; the old copy goes.
    go.GetTransform().SetLocalScale(Vector3f(3, 1, 1));
    // The count stays at one above the start: a new copy was cooked and the old one released.
    EXPECT_EQ(before + 1, TriangleMeshes());
    EXPECT_TRUE(GetPhysicsManager().Raycast(Ray(Vector3f(2.5f, 5, 0), Vector3f(0, -1, 0)), 10.0f, hit, -1));
    // The mesh is still alive here, so the falling count shows that the private copy goes with its
    // collider.
    DestroyHierarchy(go);
    EXPECT_EQ(before, TriangleMeshes());
    DestroySingleObject(&mesh);
}

TEST(MeshCollider, OneMirroredAxisFlipsTheWindingTwoDoNot)
{
    StartPhysics();
    Mesh& mesh = Square(1.0f);
    struct Case
    {
        Vector3f scale;
        bool flipped;
    };
    for (const Case c : {Case{Vector3f(-1, 1, 1), true}, Case{Vector3f(-1, -1, 1), false}})
    {
        Tovix::GameObject& go = Placed("Mirrored", Vector3f(0, 0, 0));
        go.GetTransform().SetLocalScale(c.scale);
        MeshCollider& collider = AddMeshCollider(go, mesh);
        ASSERT_NE(nullptr, collider.GetShape());
        const NxTriangleMesh& kit = *collider.GetShape()->getTriangleMesh();
        // An odd number of negative axes turns the winding round, an even number does not: -1 * 1
        // * 1 is negative, -1 * -1 * 1 is positive.
        EXPECT_EQ(c.flipped, (kit.getFlags() & NX_MF_FLIPNORMALS) != 0) << c.scale.x << c.scale.y;
        // The square's winding faces up; mirrored, the cooked winding faces
        // where the mirrored normal points (for axes of +-1, the same scale).
        const Vector3f expected = Scale(Vector3f(0, 1, 0), c.scale);
        // With only x mirrored the normal should stay up, but the mirrored corners alone would
        // wind downwards, hence the flip. With x and y mirrored it should point down, and the
        // corners do that without a flip.
        const Vector3f normal = FirstNormal(kit);
        EXPECT_NEAR(expected.y, normal.y, 1e-5f) << c.scale.x << c.scale.y;
        DestroyHierarchy(go);
    }
    DestroySingleObject(&mesh);
}

TEST(MeshCollider, ChangedVerticesMakeLaterCollidersCookPrivately)
{
    StartPhysics();
    Mesh& mesh = Square(1.0f);
    MeshCollider& before = AddMeshCollider(Placed("Before", Vector3f(0, 0, 0)), mesh);
    ASSERT_TRUE(before.UsesSharedMesh());
    // The same square lifted to y = 2, so the height of a hit tells which geometry a collider has.
    const Vector3f moved[] = {Vector3f(-1, 2, -1), Vector3f(-1, 2, 1), Vector3f(1, 2, -1), Vector3f(1, 2, 1)};
    mesh.SetVertices(moved, 4);
    // The shared kit mesh still holds the old positions. The stale mark keeps later colliders from
    // taking it, and they cook their own copy.
    EXPECT_TRUE(mesh.GetCollisionMeshData().IsStale());
    MeshCollider& after = AddMeshCollider(Placed("After", Vector3f(10, 0, 0)), mesh);
    ASSERT_NE(nullptr, after.GetShape());
    EXPECT_FALSE(after.UsesSharedMesh());
    RaycastHit hit;
    ASSERT_TRUE(GetPhysicsManager().Raycast(Ray(Vector3f(0, 5, 0), Vector3f(0, -1, 0)), 10.0f, hit, -1));
    EXPECT_NEAR(0.0f, hit.point.y, 1e-4f) << "the old collider keeps the old geometry";
    ASSERT_TRUE(GetPhysicsManager().Raycast(Ray(Vector3f(10, 5, 0), Vector3f(0, -1, 0)), 10.0f, hit, -1));
    EXPECT_NEAR(2.0f, hit.point.y, 1e-4f);
    DestroyHierarchy(before.GetGameObject());
    DestroyHierarchy(after.GetGameObject());
    DestroySingleObject(&mesh);
}

TEST(MeshCollider, AssigningTogglingAndDeletingTheMesh)
{
    StartPhysics();
    Mesh& cube = Cube();
    Tovix::GameObject& go = Placed("Cube", Vector3f(0, 0, 0));
    MeshCollider& collider = Add<MeshCollider>(go);
    EXPECT_EQ(nullptr, collider.GetShape());

    collider.SetEnabled(false);
    collider.SetSharedMesh(PPtr<Mesh>(&cube));
    EXPECT_EQ(nullptr, collider.GetShape()) << "a disabled collider only stores it";
    collider.SetEnabled(true);
    ASSERT_NE(nullptr, collider.GetShape());
    // The shape's address is kept to show that assigning the same mesh again does not build a new
    // shape.
    NxShape* first = collider.GetShape();
    collider.SetSharedMesh(PPtr<Mesh>(&cube));
    EXPECT_EQ(first, collider.GetShape()) << "the same mesh again changes nothing";

    collider.SetConvex(true);
    // Convex and plain are different kinds of shape in the kit, so a shape pointer held from
    // before the switch must not be used after it.
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(NX_SHAPE_CONVEX, collider.GetShape()->getType());
    // The mesh shares its convex form as well, apart from its triangle form.
    EXPECT_EQ(cube.GetSharedNxConvexMesh(), collider.GetShape()->getConvexMesh());
    collider.SetConvex(false);
    EXPECT_EQ(NX_SHAPE_MESH, collider.GetShape()->getType());
    collider.SetSmoothSphereCollisions(true);
    EXPECT_EQ(unsigned(NX_MESH_SMOOTH_SPHERE_COLLISIONS), collider.GetShape()->getMeshFlags());

    collider.SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(nullptr, collider.GetShape());
    collider.SetSharedMesh(PPtr<Mesh>(&cube));
    EXPECT_NE(nullptr, collider.GetShape());

    // The mesh goes before its collider on purpose. The shape uses a kit mesh that the mesh owns,
    // so the collider has to give up the shape when the mesh is deleted.
    DestroySingleObject(&cube);
    EXPECT_EQ(nullptr, collider.GetShape()) << "a deleted mesh takes the shape";
    DestroyHierarchy(go);
}

TEST(MeshCollider, AnEmptyMeshGivesNoShapeAndIsTriedAgainOnTransformChanges)
{
    StartPhysics();
    Mesh& mesh = NewMesh({}, {});
    Tovix::GameObject& go = Placed("Empty", Vector3f(0, 0, 0));
    // A mesh without vertices or submeshes is accepted; the collider just has no shape.
    MeshCollider& collider = AddMeshCollider(go, mesh);
    EXPECT_EQ(nullptr, collider.GetShape());
    const Vector3f corners[] = {Vector3f(-1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, -1)};
    mesh.SetVertices(corners, 3);
    mesh.SetSubMeshCount(1);
    const uint16_t triangle[] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    // Moving the object is what makes the collider try again, now that the mesh has a triangle.
    go.GetTransform().SetPosition(Vector3f(0, 1, 0));
    EXPECT_NE(nullptr, collider.GetShape());
    DestroyHierarchy(go);
    DestroySingleObject(&mesh);
}

TEST(MeshCollider, ABoxRestsOnItAndRaysFindTheirTextureCoordinates)
{
    StartPhysics();
    Mesh& mesh = Square();
    Tovix::GameObject& ground = Placed("Ground", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(ground, mesh);
    Rigidbody& crate = Crate(Vector3f(0, 2, 0));
    Step(150);
    // The unit crate falls from y = 2 and comes to rest with its centre half a metre above the
    // ground.
    EXPECT_NEAR(0.5f, crate.GetGameObject().GetTransform().GetPosition().y, 0.02f);

    RaycastHit hit;
    ASSERT_TRUE(GetPhysicsManager().Raycast(Ray(Vector3f(2.5f, 5, -2.5f), Vector3f(0, -1, 0)), 10.0f, hit, -1));
    EXPECT_EQ(&collider, hit.collider);
    // The square runs from -5 to 5, so the hit gives u = (2.5 + 5) / 10 = 0.75 and v = (-2.5 + 5)
    // / 10 = 0.25.
    const Vector2f uv = CalculateRaycastTexcoord(hit.collider, hit.barycentricCoordinate, hit.point, hit.faceID, 0);
    EXPECT_NEAR(0.75f, uv.x, 1e-4f);
    EXPECT_NEAR(0.25f, uv.y, 1e-4f);
    // Without a collider there is no mesh to look in, and the result is zero.
    const Vector2f none = CalculateRaycastTexcoord(nullptr, hit.barycentricCoordinate, hit.point, hit.faceID, 0);
    EXPECT_EQ(0.0f, none.x);
    DestroyHierarchy(crate.GetGameObject());
    DestroyHierarchy(ground);
    DestroySingleObject(&mesh);
}

// ---- The module interface ------------------------------------------------------------

TEST(PhysicsModule, RigidBodyStateGoesInAndComesBackBeforeTheNextStep)
{
    StartPhysics();
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics);
    Rigidbody& body = Crate(Vector3f(0, 5, 0));
    IPhysics::RigidBodyState state;
    state.position = Vector3f(1, 2, 3);
    state.rotation = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    state.velocity = Vector3f(4, 5, 6);
    state.angularVelocity = Vector3f(0.5f, -0.5f, 0.25f);
    physics->SetRigidBodyState(body, state);
    IPhysics::RigidBodyState back;
    // Nothing is stepped between setting and getting, so the state must be readable at once and no
    // gravity or drag has changed it.
    physics->GetRigidBodyState(body, &back);
    EXPECT_NEAR(0.0f, Magnitude(back.position - state.position), 1e-5f);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(1.0f, std::fabs(Dot(back.rotation, state.rotation)), 1e-5f);
    EXPECT_NEAR(0.0f, Magnitude(back.velocity - state.velocity), 1e-5f);
    EXPECT_NEAR(0.0f, Magnitude(back.angularVelocity - state.angularVelocity), 1e-5f);
    EXPECT_NEAR(0.0f, Magnitude(physics->GetRigidBodyVelocity(body) - state.velocity), 1e-5f);
    GetPhysicsManager().SetGravity(Vector3f(0, -3, 0));
    EXPECT_EQ(-3.0f, physics->GetGravity().y);
    DestroyHierarchy(body.GetGameObject());
}

TEST(PhysicsModule, TheUnusedAssetCollectionKeepsAMeshOnlyAMeshColliderUses)
{
    StartPhysics();
    Mesh& used = Square();
    Mesh& unused = Square();
    // The instance IDs are taken before the collection. Afterwards a pointer to a destroyed mesh
    // could not be used, whereas looking up its ID gives null.
    const int usedID = used.GetInstanceID(), unusedID = unused.GetInstanceID();
    MeshCollider& collider = AddMeshCollider(Placed("Floor", Vector3f(0, 0, 0)), used);
    // The module interface reports which mesh a collider uses by its ID.
    EXPECT_EQ(usedID, GetIPhysics()->GetColliderSharedMeshInstanceID(collider));
    GarbageCollectSharedAssets(false);
    EXPECT_NE(nullptr, Object::IDToPointer(usedID));
    EXPECT_EQ(nullptr, Object::IDToPointer(unusedID));
    EXPECT_NE(nullptr, collider.GetShape());
    // The unused mesh is gone already, so only the collider's object and the used mesh are left to
    // destroy.
    DestroyHierarchy(collider.GetGameObject());
    DestroySingleObject(&used);
}

TEST(PhysicsModule, TheUnusedAssetCollectionKeepsThePhysicMaterialsOfBoxAndMeshColliders)
{
    StartPhysics();
    auto newMaterial = [] {
        Object* material = Object::Produce(ClassID(PhysicMaterial), 0, kMemBaseObject, kCreateObjectDefault);
        material->Reset();
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        return static_cast<PhysicMaterial*>(material);
    };
    PhysicMaterial* onBox = newMaterial();
    PhysicMaterial* onMesh = newMaterial();
    const int boxMaterialID = onBox->GetInstanceID(), meshMaterialID = onMesh->GetInstanceID();
    // Just the ID of the third material is kept, as no component refers to it and the collection
    // is meant to destroy it.
    const int unusedID = newMaterial()->GetInstanceID();
    Tovix::GameObject& boxObject = Placed("Box", Vector3f(0, 0, 0));
    BoxCollider& box = Add<BoxCollider>(boxObject);
    box.SetMaterial(PPtr<PhysicMaterial>(onBox));
    Mesh& mesh = Square();
    MeshCollider& meshCollider = AddMeshCollider(Placed("Floor", Vector3f(0, -2, 0)), mesh);
    // One material sits on a box and one on a mesh collider, so both collider kinds have to report
    // the material they use.
    meshCollider.SetMaterial(PPtr<PhysicMaterial>(onMesh));
    GarbageCollectSharedAssets(false);
    EXPECT_NE(nullptr, Object::IDToPointer(boxMaterialID));
    EXPECT_NE(nullptr, Object::IDToPointer(meshMaterialID));
    EXPECT_EQ(nullptr, Object::IDToPointer(unusedID));
    DestroyHierarchy(boxObject);
    DestroyHierarchy(meshCollider.GetGameObject());
    DestroySingleObject(&mesh);
}
