// Stored bounds a renderer cannot place in the world: computed again from the
// vertices when the mesh is read, by the streamed and the tolerant reader.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>

namespace
{
// Centre and half-size of the box around the three vertices: x and y run from 0 to 1, so both are
// 0.5, and z is flat.
const AABB kTriangleBounds(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));

class MeshStoredBounds : public MeshTest
{
protected:
    Mesh& Triangle()
    {
        Mesh& mesh = NewMesh("triangle");
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh.SetVertices(positions, 3);
        const uint16_t triangle[] = {0, 1, 2};
        mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        return mesh;
    }

    // The triangle stored with these bounds and read back by the given reader.
    Mesh& ReadBack(const AABB& meshBounds, const AABB& subMeshBounds, bool tolerant, size_t& warnings)
    {
        Mesh& source = Triangle();
        // The bounds go on last, after vertices and indices, so the stored bytes carry exactly
        // what the case asks for.
        source.SetBounds(meshBounds);
        source.SetBounds(0, subMeshBounds);
        const Bytes stored = WriteStored(source);
        Mesh& read = NewMesh("read");
        // Capturing starts once the source is written, so the count covers the reading half.
        LogMessageCapture logged;
        if (tolerant)
        {
            TypeTree tree;
            BuildTypeTree(source, tree);
            ReadSafe(read, tree, stored);
        }
        else
            ReadStored<false>(read, stored);
        warnings = logged.Count();
        return read;
    }
};
} // namespace

TEST_F(MeshStoredBounds, NonFiniteOrHugeStoredBoundsAreComputedFromTheVertices)
{
    const float nan = std::nanf("");
    const AABB good(Vector3f(1, 2, 3), Vector3f(4, 5, 6)); // larger than the vertices: kept as stored
    // Every case spoils one of the two boxes and leaves the other good, which shows that they are
    // judged separately. 3e38 still fits in a float, so a test for NaN and infinity alone would
    // let it through.
    const struct
    {
        const char* what;
        AABB mesh, subMesh;
    } cases[] = {
        {"centre x NaN", AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)), good},
        {"centre y -inf", AABB(Vector3f(0, -INFINITY, 0), Vector3f(1, 1, 1)), good},
        {"centre x 3e38", AABB(Vector3f(3e38f, 0, 0), Vector3f(1, 1, 1)), good},
        {"extent x +inf", AABB(Vector3f(0, 0, 0), Vector3f(INFINITY, 1, 1)), good},
        {"extent y -3e38", AABB(Vector3f(0, 0, 0), Vector3f(1, -3e38f, 1)), good},
        {"sub-mesh extent NaN", good, AABB(Vector3f(0, 0, 0), Vector3f(1, nan, 1))},
        {"sub-mesh centre 3e38", good, AABB(Vector3f(0, 0, 3e38f), Vector3f(1, 1, 1))},
    };
    for (bool tolerant : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (tolerant ? ", tolerant reader" : ", streamed reader"));
            // A NaN centre compares unequal to everything, so it counts as bad here too. In the
            // two sub-mesh cases the mesh box equals good, and the expectations below change
            // places.
            const bool meshBad = !(c.mesh == good);
            size_t warnings = 0;
            Mesh& read = ReadBack(c.mesh, c.subMesh, tolerant, warnings);
            // Exact comparison works because 0 and 0.5 have exact float forms.
            EXPECT_EQ(meshBad ? kTriangleBounds : good, read.GetBounds());
            EXPECT_EQ(meshBad ? good : kTriangleBounds, read.GetSubMesh(0).localAABB);
            EXPECT_EQ(1u, warnings) << "one warning naming the mesh";
            EXPECT_EQ(3u, read.GetVertexCount()) << "the mesh itself is kept";
        }
}

TEST_F(MeshStoredBounds, LargeFiniteStoredBoundsAreKept)
{
    // Together with the 3e38 cases above this brackets the limit: 1e15 must survive unchanged, and
    // so must an extent of zero in z.
    const AABB far(Vector3f(-1e15f, 1e12f, 0), Vector3f(1e15f, 1e15f, 0));
    size_t warnings = 0;
    Mesh& read = ReadBack(far, far, false, warnings);
    EXPECT_EQ(far, read.GetBounds());
    EXPECT_EQ(far, read.GetSubMesh(0).localAABB);
    EXPECT_EQ(0u, warnings);
}
