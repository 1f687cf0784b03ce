// World scales reaching the kit: each transform's scale is bounded, but a
// hierarchy multiplies them. Every collider kind and the cloth hand the kit
// shapes within the collider limit, and a cloth flattened by a zero scale
// keeps finite normals.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Dynamics/Tests/TriangleMeshForTests.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/FiniteChecks.h"

#include <cmath>
#include <string>
#include <vector>

using namespace PhysicsTest;

namespace NestedScaleTest
{
// A 3 × 3 grid one unit wide in the x-z plane.
Mesh& Grid()
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    // Vertices are laid out row by row, so the one at row r and column c has index r * 3 + c.
    // Index 5 is row 1, column 2, at (1, 0, 0.5).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            vertices.emplace_back(0.5f * float(c), 0.0f, 0.5f * float(r));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
        {
            // The corners of one cell: a, its neighbour b in the next column, d in the next row
            // and e diagonally across. Row 1, column 0 gives 3, 4, 6 and 7, hence the triangles 3,
            // 6, 4 and 4, 6, 7. Both wind the same way, so their normals agree.
            const uint16_t a = uint16_t(r * 3 + c), b = uint16_t(a + 1), d = uint16_t(a + 3), e = uint16_t(d + 1);
            indices.insert(indices.end(), {a, d, b, b, d, e});
        }
    return NewTriangleMesh(vertices, indices);
}

// A tetrahedron, closed so it cooks as a convex mesh as well.
Mesh& Tetrahedron()
{
    // Each of the four faces winds outwards, and the faces share their corners, which leaves no
    // open edge.
    return NewTriangleMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
}

// Kinds 0 to 5 map to one component each; 6 and 7 share the default branch and differ only in the
// convex flag. The numbering has to match kKindNames, and a new kind also needs the loop bound of
// 8 in the test raised.
Collider& AddKind(int kind, Tovix::GameObject& go)
{
    switch (kind)
    {
    case 0: return Add<BoxCollider>(go);
    case 1: return Add<SphereCollider>(go);
    case 2: return Add<CapsuleCollider>(go);
    case 3: return Add<CharacterController>(go);
    case 4: return Add<WheelCollider>(go);
    case 5: return Add<RaycastCollider>(go);
    default:
    {
        MeshCollider& mesh = Add<MeshCollider>(go);
        mesh.SetConvex(kind == 7);
        mesh.SetSharedMesh(PPtr<Mesh>(&Tetrahedron()));
        return mesh;
    }
    }
}

// Indexed by the kind passed to AddKind. An entry out of order would make a failure name the wrong
// collider.
const char* const kKindNames[] = {"box", "sphere", "capsule", "character controller", "wheel", "raycast", "mesh", "convex mesh"};

// The shape the kit holds stays finite and within the limit (a capsule's
// bounds reach its radius past each end, so twice the limit is allowed).
void ExpectShapeWithinLimit(Collider& collider, const std::string& what)
{
    // A collider may end up with no shape at all. Nothing has then reached the kit that could
    // exceed the limit, so this counts as a pass.
    NxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    NxBounds3 bounds;
    shape->getWorldBounds(bounds);
    const Vector3f lo(bounds.min.x, bounds.min.y, bounds.min.z), hi(bounds.max.x, bounds.max.y, bounds.max.z);
    EXPECT_TRUE(IsFinite(lo) && IsFinite(hi)) << what;
    // The factor 1.001 leaves a tenth of a percent for rounding in the bounds. A capsule with both
    // height and radius at the limit L reaches L / 2 + L = 1.5 L from its centre, which fits
    // within 2 L.
    EXPECT_LE(MaxAbsComponent(lo), 2.0f * kMaxColliderExtent * 1.001f) << what;
    EXPECT_LE(MaxAbsComponent(hi), 2.0f * kMaxColliderExtent * 1.001f) << what;
    const NxShapeType type = shape->getType();
    // The shape's own dimensions are held to the limit itself, without the slack given to the
    // world bounds.
    if (type == NX_SHAPE_BOX)
    {
        const NxVec3 d = shape->getDimensions();
        EXPECT_LE(MaxAbsComponent(Vector3f(d.x, d.y, d.z)), kMaxColliderExtent) << what;
    }
    if (type == NX_SHAPE_SPHERE || type == NX_SHAPE_CAPSULE || type == NX_SHAPE_WHEEL)
    {
        // The radius has to be strictly positive, so a zero scale may not produce a shape of
        // radius zero. A NaN fails as well, because its comparisons are false.
        EXPECT_TRUE(shape->getRadius() > 0.0f && shape->getRadius() <= kMaxColliderExtent) << what;
    }
    // A capsule goes through the radius check above and this one for its height.
    if (type == NX_SHAPE_CAPSULE)
    {
        EXPECT_TRUE(shape->getHeight() > 0.0f && shape->getHeight() <= kMaxColliderExtent) << what;
    }
    // The collider computes these bounds through its own call, so they are checked apart from the
    // kit's and need only be finite.
    const AABB aabb = collider.GetBounds();
    EXPECT_TRUE(IsFinite(aabb.GetCenter()) && IsFinite(aabb.GetExtent())) << what;
}
} // namespace NestedScaleTest

using namespace NestedScaleTest;

TEST(NestedScale, EveryColliderKindHandsTheKitAShapeWithinTheLimit)
{
    // The world scale comes from parent times child: 1e9 under 1e9 asks for 1e18, which a float
    // still holds, while 3e38 under 1e9 asks for 3e47, which is past the float range and would
    // become infinity if multiplied as it stands.
    struct Case
    {
        const char* what;
        Vector3f parent, child;
    } cases[] = {
        {"zero", Vector3f(1, 1, 1), Vector3f(0, 0, 0)},
        {"1e9 under 1e9", Vector3f(1e9f, 1e9f, 1e9f), Vector3f(1e9f, 1e9f, 1e9f)},
        {"-1e12", Vector3f(1, 1, 1), Vector3f(-1e12f, -1e12f, -1e12f)},
        {"1e12 on one axis", Vector3f(1, 1, 1), Vector3f(1, 1e12f, 1)},
        {"1e9 under -1e9, zero on x", Vector3f(-1e9f, -1e9f, 0), Vector3f(1e9f, 1e9f, 1e9f)},
        {"3e38 under 1e9", Vector3f(1e9f, 1e9f, 1e9f), Vector3f(3e38f, 3e38f, 3e38f)},
    };
    // Six scales times eight kinds make 48 hierarchies, each built and destroyed on its own, so no
    // case meets the bodies of another.
    for (const Case& c : cases)
        for (int kind = 0; kind < 8; ++kind)
        {
            const std::string what = std::string(kKindNames[kind]) + " at " + c.what;
            Tovix::GameObject& parent = Placed("Parent", Vector3f(0, 0, 0));
            Tovix::GameObject& child = Placed("Child", Vector3f(0, 0, 0), &parent.GetTransform());
            Add<Rigidbody>(child); // a dynamic body, and the wheel's
            // Made under the scale, then scaled back and again: both the
            // creation and the scale change reach the kit.
            parent.GetTransform().SetLocalScale(c.parent);
            child.GetTransform().SetLocalScale(c.child);
            Collider& collider = AddKind(kind, child);
            ExpectShapeWithinLimit(collider, what + " (made)");
            // Only the parent's scale is written here; the child keeps its own. The change has to
            // reach the collider through the hierarchy.
            parent.GetTransform().SetLocalScale(Vector3f(1, 1, 1));
            parent.GetTransform().SetLocalScale(c.parent);
            ExpectShapeWithinLimit(collider, what + " (rescaled)");
            // Stepping lets the simulation work with the shape, so a value that was accepted at
            // creation but goes bad in use shows up in the last check.
            for (int i = 0; i < 3; ++i)
                GetPhysicsManager().FixedUpdate();
            ExpectShapeWithinLimit(collider, what + " (stepped)");
            DestroyHierarchy(parent);
        }
}

TEST(NestedScale, ClothVerticesStayWithinTheLimitAndNormalsStayFiniteUnderAnyScale)
{
    // The grid lies in the x-z plane, so a zero on either axis folds it into a line. With (1, 1,
    // 0) over (2, 2, 2) the product is (2, 2, 0) and each triangle has zero area. Its cross
    // product is the zero vector, and dividing that by its length would give NaN normals.
    struct Case
    {
        const char* what;
        Vector3f parent, child;
    } cases[] = {
        {"zero", Vector3f(1, 1, 1), Vector3f(0, 0, 0)},
        {"zero on x", Vector3f(1, 1, 1), Vector3f(0, 1, 1)},
        {"zero on z under a parent", Vector3f(1, 1, 0), Vector3f(2, 2, 2)},
        {"1e9 under 1e9", Vector3f(1e9f, 1e9f, 1e9f), Vector3f(1e9f, 1e9f, 1e9f)},
        {"-1e12", Vector3f(1, 1, 1), Vector3f(-1e12f, 1, -1e12f)},
    };
    for (const Case& c : cases)
    {
        Tovix::GameObject& parent = Placed("Parent", Vector3f(0, 3, 0));
        Tovix::GameObject& child = Placed("Cloth", Vector3f(0, 3, 0), &parent.GetTransform());
        parent.GetTransform().SetLocalScale(c.parent);
        child.GetTransform().SetLocalScale(c.child);
        // The cloth is put together by hand so that it wakes last: reset, attached to its object,
        // given its mesh, then activated. The scales are already set by then, so it starts out
        // under them.
        auto* cloth = static_cast<Tovix::InteractiveCloth*>(
            Object::Produce(ClassID(InteractiveCloth), 0, kMemBaseObject, kCreateObjectDefault));
        cloth->Reset();
        child.AddComponentInternal(cloth);
        cloth->SetMesh(PPtr<Mesh>(&NestedScaleTest::Grid()));
        cloth->AwakeFromLoad(kActivateAwakeFromLoad);
        for (int i = 0; i < 5; ++i)
        {
            // The cloth updates before the manager in each of the five rounds, and the vertices
            // and normals are read only after the last.
            cloth->FixedUpdate();
            GetPhysicsManager().FixedUpdate();
        }
        for (const Vector3f& v : cloth->GetVertices())
        {
            ASSERT_TRUE(IsFinite(v)) << c.what;
            // Positions are held to twice the collider limit, here without any slack for rounding.
            ASSERT_LE(MaxAbsComponent(v), 2.0f * kMaxColliderExtent) << c.what;
        }
        // Only finiteness is asked of the normals. A flattened triangle has no direction, so unit
        // length is not required.
        for (const Vector3f& n : cloth->GetNormals())
            ASSERT_TRUE(IsFinite(n)) << c.what;
        DestroyHierarchy(parent);
    }
}
