// Cooked meshes, convex hulls and height fields: what cooking writes, what the
// SDK accepts back, how long meshes live, and what rays and bodies meet.
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/Tests/KitSceneTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Turns geometry into kit meshes and height fields, places them in a scene as shapes and probes
// them with rays and falling bodies. Triangle meshes and hulls are cooked into a byte stream which
// the SDK then reads back, while height fields are created directly from samples. One grid feeds
// both the cooking and a brute-force ray search, so faces can be compared by index. The fixtures
// build on each other: the base supplies the SDK and scene, Meshes adds cooking, actors and
// stepping, and HeightFields adds sample data and a vertical probe.
struct Grid
{
    std::vector<float> points;
    std::vector<uint32_t> triangles;
};

// quadsX x quadsZ quads of size 1 over a bumpy surface, two triangles each.
Grid MakeGrid(int quadsX, int quadsZ)
{
    Grid grid;
    for (int i = 0; i <= quadsX; ++i)
        for (int k = 0; k <= quadsZ; ++k)
        {
            // Points are stored with k running fastest. Heights stay within 0.4 of zero, so a ray
            // from y = 3 starts above the surface.
            grid.points.push_back(float(i));
            grid.points.push_back(0.4f * std::sin(0.7f * float(i)) * std::cos(0.45f * float(k)));
            grid.points.push_back(float(k));
        }
    // A line of constant i has quadsZ + 1 points, one more than its quads. With 100 quads, point
    // (2, 3) has index 2 * 101 + 3 = 205.
    auto at = [&](int i, int k) { return uint32_t(i * (quadsZ + 1) + k); };
    for (int i = 0; i < quadsX; ++i)
        for (int k = 0; k < quadsZ; ++k)
        {
            // The two triangles share the diagonal from (i, k + 1) to (i + 1, k), and both are
            // wound so that their normals point up.
            const uint32_t quad[] = {at(i, k), at(i, k + 1), at(i + 1, k), at(i + 1, k), at(i, k + 1), at(i + 1, k + 1)};
            grid.triangles.insert(grid.triangles.end(), quad, quad + 6);
        }
    return grid;
}

NxTriangleMeshDesc DescOf(const Grid& grid, unsigned flags = 0)
{
    // The descriptor only points into the grid, so the grid must outlive its use.
    NxTriangleMeshDesc desc;
    desc.numVertices = uint32_t(grid.points.size() / 3);
    desc.numTriangles = uint32_t(grid.triangles.size() / 3);
    desc.points = grid.points.data();
    desc.triangles = grid.triangles.data();
    desc.flags = flags;
    return desc;
}

// The closest hit of a ray on a triangle list, by Möller-Trumbore.
struct BruteHit
{
    // Face -1 means no hit. The infinite distance lets the first valid hit replace it.
    int face = -1;
    float t = INFINITY, u = 0.0f, v = 0.0f;
};

BruteHit BruteForce(const Grid& grid, const float origin[3], const float dir[3])
{
    BruteHit best;
    for (size_t f = 0; f < grid.triangles.size() / 3; ++f)
    {
        const float* a = &grid.points[3 * grid.triangles[3 * f]];
        const float* b = &grid.points[3 * grid.triangles[3 * f + 1]];
        const float* c = &grid.points[3 * grid.triangles[3 * f + 2]];
        // The products are formed in double, to keep the reference more exact than the float
        // results it judges.
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double p[3] = {dir[1] * e2[2] - dir[2] * e2[1], dir[2] * e2[0] - dir[0] * e2[2], dir[0] * e2[1] - dir[1] * e2[0]};
        const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        // The ray is parallel to the triangle, or the triangle has no area; dividing would give
        // meaningless numbers. Only the size of the determinant is tested, so hits from either
        // side count.
        if (std::fabs(det) < 1e-12)
            continue;
        const double s[3] = {origin[0] - a[0], origin[1] - a[1], origin[2] - a[2]};
        const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
        const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        const double v = (dir[0] * q[0] + dir[1] * q[1] + dir[2] * q[2]) / det;
        const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        // u and v are the weights of the second and third corner, and the first has the rest, so
        // the point is inside when none is negative. Hits at or behind the origin are dropped, and
        // of equal distances the first face wins.
        if (u < 0.0 || v < 0.0 || u + v > 1.0 || t <= 0.0 || t >= best.t)
            continue;
        best.face = int(f);
        best.t = float(t);
        best.u = float(u);
        best.v = float(v);
    }
    return best;
}

class Meshes : public KitSceneTest
{
protected:
    NxTriangleMesh* Cook(const Grid& grid, unsigned flags = 0)
    {
        // Writing appends to the bytes while reading has its own position, still at zero, so the
        // same stream can be handed straight to the SDK.
        VectorStream cooked;
        // Only an EXPECT is possible in a function that returns a value; after a failed cooking
        // the SDK still gets the stream, and the caller checks the mesh for null.
        EXPECT_TRUE(NxCookTriangleMesh(DescOf(grid, flags), cooked));
        return sdk->createTriangleMesh(cooked);
    }
    NxActor* Static(NxShapeDesc& shape, const NxVec3& position = NxVec3())
    {
        // No body is set, which makes the actor static.
        NxActorDesc desc;
        desc.globalPose.p = position;
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }
    NxActor* Dynamic(NxShapeDesc& shape, const NxVec3& position)
    {
        NxBodyDesc body;
        NxActorDesc desc;
        desc.globalPose.p = position;
        desc.body = &body;
        desc.shapes.push_back(&shape);
        NxActor* actor = scene->createActor(desc);
        // Density 1 and no total mass, so the mass equals the volume: a box of half size 0.5
        // weighs 1. A refused actor is returned as null and left alone here.
        if (actor != nullptr)
            actor->updateMassFromShapes(1.0f, 0.0f);
        return actor;
    }
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            // A step is the full sequence of simulate, flush and fetch. The last call waits for
            // the rigid bodies to finish, so callers read settled results.
            scene->simulate(0.02f);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }
};

TEST_F(Meshes, RaysIntoATenThousandTriangleMeshGiveTheFacesOfABruteForceSearch)
{
    const Grid grid = MakeGrid(50, 100);
    // 50 * 100 quads with two triangles each.
    ASSERT_EQ(10000u, grid.triangles.size() / 3);
    NxTriangleMesh* mesh = Cook(grid);
    ASSERT_NE(nullptr, mesh);
    NxShapeDesc shape(NX_SHAPE_MESH);
    shape.meshData = mesh;
    ASSERT_NE(nullptr, Static(shape));

    // A fixed seed makes the generator repeat its sequence from run to run.
    std::mt19937 random(7);
    // The start points keep 2 m from the border. A ray drops at most 3.4 m and drifts at most 0.3
    // m sideways per metre along an axis, about 1.02 m in total, so it cannot leave the grid
    // before it hits.
    std::uniform_real_distribution<float> x(2.0f, 48.0f), z(2.0f, 98.0f), tilt(-0.3f, 0.3f);
    int checked = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const float origin[3] = {x(random), 3.0f, z(random)};
        float dir[3] = {tilt(random), -1.0f, tilt(random)};
        const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // With a direction of length 1, the t of the search is a distance and can be compared with
        // the kit's.
        for (float& d : dir)
            d /= length;
        const BruteHit expected = BruteForce(grid, origin, dir);
        ASSERT_GE(expected.face, 0);
        NxRaycastHit hit;
        ASSERT_NE(nullptr, scene->raycastClosestShape(NxRay{NxVec3{origin[0], origin[1], origin[2]}, NxVec3{dir[0], dir[1], dir[2]}},
                                                      NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 100.0f));
        EXPECT_NEAR(expected.t, hit.distance, 1e-4f) << "ray " << i;
        // A ray through a shared edge may name either triangle.
        const bool onEdge = std::min({expected.u, expected.v, 1.0f - expected.u - expected.v}) < 1e-4f;
        // The distance was compared already; only the face and its weights are ambiguous on an
        // edge.
        if (onEdge)
            continue;
        EXPECT_EQ(unsigned(expected.face), hit.faceID) << "ray " << i;
        EXPECT_NEAR(expected.u, hit.u, 1e-3f) << "ray " << i;
        EXPECT_NEAR(expected.v, hit.v, 1e-3f) << "ray " << i;
        ++checked;
    }
    // At most 9 of the 1000 rays may be skipped as edge hits, so the face checks cannot quietly
    // fall away.
    EXPECT_GT(checked, 990);
}

TEST_F(Meshes, StreamsThatDoNotReadBackGiveNoMesh)
{
    const Grid grid = MakeGrid(2, 2);
    VectorStream good;
    ASSERT_TRUE(NxCookTriangleMesh(DescOf(grid), good));
    struct Case
    {
        const char* what;
        size_t offset; // of the dword replaced, or the length kept
        uint32_t value;
        bool truncate;
    };
    // Layout: magic, version, flags, vertex count, triangle count, points, indices.
    const Case cases[] = {
        {"bad magic", 0, 0x12345678u, false},
        {"unknown version", 4, 99u, false},
        {"vertex count beyond the data", 12, 0x7FFFFFFFu, false},
        {"triangle count beyond the data", 16, 0x40000000u, false},
        {"no triangles", 16, 0u, false},
        {"cut in the indices", good.bytes.size() - 1, 0u, true},
    };
    // A damaged stream is always a fresh copy of the good one, so the cases do not add up. The two
    // large counts, times the bytes per element, no longer fit in 32 bits, so a size computed in
    // that width would wrap.
    for (const Case& c : cases)
    {
        VectorStream bad;
        bad.bytes = good.bytes;
        if (c.truncate)
            bad.bytes.resize(c.offset);
        else
            std::memcpy(&bad.bytes[c.offset], &c.value, 4);
        EXPECT_EQ(nullptr, sdk->createTriangleMesh(bad)) << c.what;
    }
    // An index past the vertices (the first index of the first triangle).
    VectorStream pastEnd;
    pastEnd.bytes = good.bytes;
    // Five dwords of header and three floats per point come first. With 9 points the indices start
    // at 20 + 108 = 128.
    const size_t firstIndex = 20 + 12 * (grid.points.size() / 3);
    // Nine points allow indices 0 to 8, so 9 is the smallest wrong one. Indices of a mesh this
    // small take two bytes.
    const uint16_t index = uint16_t(grid.points.size() / 3);
    std::memcpy(&pastEnd.bytes[firstIndex], &index, 2);
    EXPECT_EQ(nullptr, sdk->createTriangleMesh(pastEnd));
    // None of the refused streams left a mesh behind in the SDK's count.
    EXPECT_EQ(0, sdk->getNbTriangleMeshes());

    VectorStream empty;
    EXPECT_EQ(nullptr, sdk->createTriangleMesh(empty));
    // Only the bytes of the good stream were copied above, so its read position is still zero and
    // the refusal is due to its kind.
    EXPECT_EQ(nullptr, sdk->createConvexMesh(good)) << "a triangle mesh is no convex mesh";
}

TEST_F(Meshes, CookingRefusesIndicesPastThePointsAndDegenerateHulls)
{
    Grid grid = MakeGrid(1, 1);
    // One quad has 4 points, so index 99 points past them.
    grid.triangles[4] = 99;
    VectorStream out;
    EXPECT_FALSE(NxCookTriangleMesh(DescOf(grid), out));

    // The five points have y = 0 in common, so they span no volume.
    const float flat[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0.5f, 0, 0.5f};
    NxConvexMeshDesc hull;
    hull.numVertices = 5;
    hull.points = flat;
    hull.flags = NX_CF_COMPUTE_CONVEX;
    EXPECT_FALSE(NxCookConvexMesh(hull, out));
}

TEST_F(Meshes, TheFlipFlagReversesEveryTriangle)
{
    const Grid grid = MakeGrid(1, 1);
    NxTriangleMesh* plain = Cook(grid);
    NxTriangleMesh* flipped = Cook(grid, NX_MF_FLIPNORMALS);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, flipped);
    ASSERT_EQ(plain->getNbTriangles(), flipped->getNbTriangles());
    for (uint32_t t = 0; t < plain->getNbTriangles(); ++t)
    {
        const int32_t* a = plain->getTriangles() + 3 * t;
        const int32_t* b = flipped->getTriangles() + 3 * t;
        // The first corner stays and the other two change places, which reverses the winding.
        // Comparing by the same t also requires cooking to keep the order of the triangles.
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[2]);
        EXPECT_EQ(a[2], b[1]);
    }
}

TEST_F(Meshes, AMeshReleasedUnderALiveShapeGoesWithTheShape)
{
    NxTriangleMesh* mesh = Cook(MakeGrid(4, 4));
    ASSERT_NE(nullptr, mesh);
    NxShapeDesc shape(NX_SHAPE_MESH);
    shape.meshData = mesh;
    NxActor* first = Static(shape);
    NxActor* second = Static(shape);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // One reference per shape; holding the mesh pointer here does not count.
    EXPECT_EQ(2, mesh->getReferenceCount());

    // The release is only noted while shapes use the mesh, so the count stays at 1. The pointer
    // must not be used after the last shape is gone.
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(1, sdk->getNbTriangleMeshes());
    scene->releaseActor(*first);
    EXPECT_EQ(1, sdk->getNbTriangleMeshes());
    NxRaycastHit hit;
    EXPECT_NE(nullptr, scene->raycastClosestShape(NxRay{NxVec3{2.0f, 5.0f, 2.0f}, NxVec3{0.0f, -1.0f, 0.0f}}, NX_ALL_SHAPES, hit,
                                                  0xFFFFFFFFu, 10.0f))
        << "the other shape still collides";
    // The last shape takes the mesh with it, without another release call.
    scene->releaseActor(*second);
    EXPECT_EQ(0, sdk->getNbTriangleMeshes());

    // Released with no shape: at once.
    NxTriangleMesh* unused = Cook(MakeGrid(1, 1));
    sdk->releaseTriangleMesh(*unused);
    EXPECT_EQ(0, sdk->getNbTriangleMeshes());
}

TEST_F(Meshes, ABoxRestsOnATriangleMeshAndItsContactsNameTheMeshShape)
{
    struct Contacts : NxUserContactReport
    {
        void onContactNotify(NxContactPair& pair, unsigned) override
        {
            for (const NxContactPoint& point : pair.points)
            {
                // Both sides of each contact point are kept, so the check at the end covers the
                // ground as well as the box.
                shapes.push_back(point.shapes[0]);
                shapes.push_back(point.shapes[1]);
            }
        }
        std::vector<NxShape*> shapes;
    } report;
    scene->setUserContactReport(&report);
    // Contacts are reported only for group pairs that ask for it. Both actors were left in group
    // 0, so this one pair covers them.
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);

    Grid flat;
    flat.points = {-10, 0, -10, -10, 0, 10, 10, 0, -10, 10, 0, 10};
    // Two triangles wound upwards, as in MakeGrid, forming a square of 20 m at y = 0.
    flat.triangles = {0, 1, 2, 2, 1, 3};
    NxTriangleMesh* mesh = Cook(flat);
    ASSERT_NE(nullptr, mesh);
    NxShapeDesc ground(NX_SHAPE_MESH);
    ground.meshData = mesh;
    NxActor* groundActor = Static(ground);
    ASSERT_NE(nullptr, groundActor);
    NxShapeDesc box(NX_SHAPE_BOX);
    box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
    // The box comes down over the origin, which lies on the diagonal shared by the two triangles,
    // so it rests across an inner edge.
    NxActor* body = Dynamic(box, NxVec3{0.0f, 2.0f, 0.0f});
    ASSERT_NE(nullptr, body);
    Run(150);
    EXPECT_NEAR(0.5f, body->getGlobalPose().p.y, 0.02f);
    // Without a contact the loop below would pass with nothing checked.
    ASSERT_FALSE(report.shapes.empty());
    for (NxShape* shape : report.shapes)
        EXPECT_TRUE(shape == groundActor->getShapes()[0] || shape == body->getShapes()[0]);
}

TEST_F(Meshes, AConvexHullHasItsVolumeAndRestsOnItsFace)
{
    const float cube[] = {-0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f,
                          -0.5f, -0.5f, 0.5f,  0.5f, -0.5f, 0.5f,  -0.5f, 0.5f, 0.5f,  0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f};
    NxConvexMeshDesc desc;
    desc.numVertices = 9; // the inner point is no corner of the hull
    desc.points = cube;
    desc.flags = NX_CF_COMPUTE_CONVEX;
    VectorStream cooked;
    ASSERT_TRUE(NxCookConvexMesh(desc, cooked));
    NxConvexMesh* hull = sdk->createConvexMesh(cooked);
    ASSERT_NE(nullptr, hull);
    // The eight corners remain and the centre point is dropped. The edges are 1 long, hence the
    // volume of 1.
    EXPECT_EQ(8u, hull->getNbVertices());
    EXPECT_NEAR(1.0f, hull->getVolume(), 1e-4f);

    NxShapeDesc ground(NX_SHAPE_BOX);
    ground.dimensions = NxVec3{10.0f, 0.5f, 10.0f};
    Static(ground, NxVec3{0.0f, -0.5f, 0.0f});
    NxShapeDesc shape(NX_SHAPE_CONVEX);
    shape.convexMesh = hull;
    NxActor* body = Dynamic(shape, NxVec3{0.0f, 2.0f, 0.0f});
    ASSERT_NE(nullptr, body);
    EXPECT_NEAR(1.0f, body->getMass(), 1e-3f) << "density 1 times the hull's volume";
    Run(150);
    EXPECT_NEAR(0.5f, body->getGlobalPose().p.y, 0.02f);
}

// ---- Height fields ---------------------------------------------------------------

class HeightFields : public Meshes
{
protected:
    // rows x columns samples, height 100 r + 10 c, materials 5.
    NxHeightField* Field(uint32_t rows, uint32_t columns)
    {
        // Samples lie row by row: with 4 columns, (2, 1) is element 2 * 4 + 1 = 9 and gets height
        // 210. The vector is a member and is overwritten by the next call.
        samples.assign(size_t(rows) * columns, NxHeightFieldSample{0, 5, 1, 5, 0});
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
                samples[r * columns + c].height = int16_t(100 * r + 10 * c);
        NxHeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.samples = samples.data();
        return sdk->createHeightField(desc);
    }
    NxShapeDesc FieldShape(NxHeightField* field)
    {
        // Rows run along x, 2 m apart, and columns along z, 3 m apart. Sample (4, 3) with height
        // 430 therefore stands at (8, 4.3, 9) in the shape's frame.
        NxShapeDesc shape(NX_SHAPE_HEIGHTFIELD);
        shape.heightField = field;
        shape.heightScale = 0.01f;
        shape.rowScale = 2.0f;
        shape.columnScale = 3.0f;
        return shape;
    }
    float HeightBelow(float x, float z)
    {
        // Looks straight down from y = 100 and returns the world height of the closest hit,
        // whatever shape it belongs to. A miss gives NaN, which callers test with isnan.
        NxRaycastHit hit;
        if (scene->raycastClosestShape(NxRay{NxVec3{x, 100.0f, z}, NxVec3{0.0f, -1.0f, 0.0f}}, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 500.0f) ==
            nullptr)
            return NAN;
        return hit.worldImpact.y;
    }
    std::vector<NxHeightFieldSample> samples;
};

TEST_F(HeightFields, RaysAtTheSamplesHitTheirHeightsScaledWhereTheShapeStands)
{
    NxHeightField* field = Field(5, 4);
    ASSERT_NE(nullptr, field);
    NxShapeDesc shape = FieldShape(field);
    ASSERT_NE(nullptr, Static(shape, NxVec3{1.0f, 2.0f, 3.0f}));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Samples on the border are taken a hair inside.
            const float x = 1.0f + 2.0f * (float(r) + (r == 0 ? 0.001f : r == 4 ? -0.001f : 0.0f));
            // The step inward of 0.001 of a cell moves the height by at most 1.1 mm on this slope,
            // within the tolerance of 2 mm.
            const float z = 3.0f + 3.0f * (float(c) + (c == 0 ? 0.001f : c == 3 ? -0.001f : 0.0f));
            EXPECT_NEAR(2.0f + 0.01f * float(100 * r + 10 * c), HeightBelow(x, z), 2e-3f) << "sample " << r << ", " << c;
        }
    // The field begins at x = 1, so this ray passes beside it, although its z is in range.
    EXPECT_TRUE(std::isnan(HeightBelow(-1.0f, 4.0f))) << "outside the field";
}

TEST_F(HeightFields, BlocksAreClippedAndLoadingRebuildsTheShapes)
{
    NxHeightField* field = Field(5, 4);
    NxShapeDesc shape = FieldShape(field);
    ASSERT_NE(nullptr, Static(shape));
    // Two rows by three columns at (3, 2): only (3..4, 2..3) lie in the field.
    std::vector<NxHeightFieldSample> block(6, NxHeightFieldSample{1000, 5, 1, 5, 0});
    // The fifth argument is the length of a block row in bytes, three samples of 4. The block's
    // third column would be column 4 of the field, which has only 0 to 3, so it is dropped.
    EXPECT_TRUE(field->updateBlock(3, 2, 2, 3, 3 * 4, block.data()));
    EXPECT_EQ(1000, field->getSample(4, 3).height);
    EXPECT_EQ(1000, field->getSample(3, 2).height);
    // A neighbour outside the block keeps its first height, 100 * 2 + 10 * 1.
    EXPECT_EQ(210, field->getSample(2, 1).height);
    // The corners of this last cell were raised to 1000, so it is flat at 10 m and the step inward
    // changes nothing.
    EXPECT_NEAR(10.0f, HeightBelow(8.0f - 0.001f, 9.0f - 0.001f), 2e-3f);
    EXPECT_FALSE(field->updateBlock(10, 10, 2, 2, 8, block.data())) << "wholly outside";

    // A larger field under the same shape.
    std::vector<NxHeightFieldSample> flat(9 * 9, NxHeightFieldSample{500, 5, 1, 5, 0});
    NxHeightFieldDesc desc;
    desc.nbRows = 9;
    desc.nbColumns = 9;
    desc.samples = flat.data();
    ASSERT_TRUE(field->loadFromDesc(desc));
    // The old field ended at x = 8 and z = 9, the new one reaches 16 and 24. A hit here shows that
    // the existing shape follows the new size.
    EXPECT_NEAR(5.0f, HeightBelow(15.0f, 20.0f), 2e-3f);
    desc.nbRows = 1;
    // One row makes no cell. The refusal must leave the loaded field untouched, as the row count
    // shows.
    EXPECT_FALSE(field->loadFromDesc(desc));
    EXPECT_EQ(9u, field->getNbRows());
}

TEST_F(HeightFields, MaterialHighBitsWithLowBitsSetAreRefused)
{
    NxHeightField* field = Field(3, 3);
    NxShapeDesc shape = FieldShape(field);
    shape.materialIndexHighBits = 1; // an index of 128 shifted right by 7
    EXPECT_EQ(nullptr, Static(shape));
    // The sample supplies the low 7 bits of the material index and the shape the bits above. 128
    // has its low 7 bits clear and can be joined with the sample's 5 to give 133; the value 1
    // would collide with them.
    shape.materialIndexHighBits = 128;
    NxActor* actor = Static(shape);
    ASSERT_NE(nullptr, actor);
    EXPECT_EQ(NxMaterialIndex(133), actor->getShapes()[0]->getMaterialAt(NxVec3{2.0f, 0.0f, 3.0f}));
}

TEST_F(HeightFields, ReleasedWhileUsedItGoesWithItsLastShape)
{
    NxHeightField* field = Field(3, 3);
    NxShapeDesc shape = FieldShape(field);
    NxActor* actor = Static(shape);
    ASSERT_NE(nullptr, actor);
    // The same rule as for triangle meshes: the field stays listed and solid until its last shape
    // goes.
    sdk->releaseHeightField(*field);
    EXPECT_EQ(1, sdk->getNbHeightFields());
    EXPECT_FALSE(std::isnan(HeightBelow(2.0f, 3.0f)));
    scene->releaseActor(*actor);
    EXPECT_EQ(0, sdk->getNbHeightFields());

    // A default descriptor has no samples to build from.
    NxHeightFieldDesc invalid;
    EXPECT_EQ(nullptr, sdk->createHeightField(invalid));
}

TEST_F(HeightFields, ABoxRestsOnTheField)
{
    // Height 300 at a scale of 0.01 is a level surface at 3 m.
    std::vector<NxHeightFieldSample> flat(6 * 6, NxHeightFieldSample{300, 0, 1, 0, 0});
    NxHeightFieldDesc desc;
    desc.nbRows = 6;
    desc.nbColumns = 6;
    desc.samples = flat.data();
    NxHeightField* field = sdk->createHeightField(desc);
    NxShapeDesc shape = FieldShape(field);
    // Six samples per side make five cells, 10 m by 15 m. The offset of half that size puts the
    // middle of the field under the falling box.
    ASSERT_NE(nullptr, Static(shape, NxVec3{-5.0f, 0.0f, -7.5f}));
    NxShapeDesc box(NX_SHAPE_BOX);
    box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
    NxActor* body = Dynamic(box, NxVec3{0.0f, 6.0f, 0.0f});
    Run(150);
    // The surface at 3 plus the box's half size of 0.5.
    EXPECT_NEAR(3.5f, body->getGlobalPose().p.y, 0.02f);
}
} // namespace
