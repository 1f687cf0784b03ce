// Emission shapes: start points and directions of the ten shapes, mesh
// sampling, the mesh copy's rules, procedural bounds and the consistency check.

#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The module takes angles in degrees and the standard library in radians: 30 * kDegrees is about
// 0.5236.
const float kDegrees = 3.14159265f / 180.0f;

// What one call of Start works on. Most checks make a new one, so that particles from an earlier
// emission cannot hide a failure.
struct ShapeRun
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles particles;
};

// n particles started at the emitter moving at speed along +z (as the
// initial module leaves them), then shaped.
void Emit(ShapeModule& shape, ShapeRun& run, size_t n, const Matrix4x4f& matrix = Matrix4x4f::identity, float speed = 1.0f)
{
    // The module shapes particles that already exist: their speed is read back from the velocity
    // set here. MakeParticles knows nothing of the matrix, so position and velocity are written
    // again for the emitter's place and its z axis.
    MakeParticles(run.particles, n, 0.0f, Vector3f(0, 0, speed));
    for (size_t i = 0; i < n; ++i)
    {
        run.particles.position[i] = matrix.GetPosition();
        run.particles.velocity[i] = matrix.GetAxisZ() * speed;
    }
    shape.Start(run.settings, run.state, run.particles, matrix, 0, 0.0f);
}

ShapeModule Shape(int type, uint32_t seed = 5)
{
    ShapeModule shape;
    shape.SetType(type);
    ParticleSystemReadOnlyState settings;
    // The seed reaches the module through AwakeFromLoad and not through the settings that Emit
    // passes later. A fixed seed keeps the statistical checks below repeatable.
    settings.randomSeed = seed;
    shape.AwakeFromLoad(nullptr, settings, nullptr);
    return shape;
}

Vector3f Direction(const ShapeRun& run, size_t i)
{
    // This is the velocity as it stands, not a unit vector. It equals the direction only at speed
    // 1; tests with another speed compare against the scaled vector.
    return run.particles.velocity[i];
}

// A mesh of plain arrays, as the particle system hands one to the module.
struct TestMesh
{
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;
    bool hasTriangles = true;

    // The source only borrows the arrays. Its pointers hold as long as the mesh exists and its
    // vectors are not resized.
    ParticleSystemEmitterMeshSource Source() const
    {
        ParticleSystemEmitterMeshSource source;
        source.vertexCount = uint32_t(positions.size());
        source.positions = reinterpret_cast<const uint8_t*>(positions.data());
        source.positionStride = sizeof(Vector3f);
        // An absent channel leaves the source's pointer untouched, which is how a test presents a
        // mesh without normals or colours.
        if (!normals.empty())
        {
            source.normals = reinterpret_cast<const uint8_t*>(normals.data());
            source.normalStride = sizeof(Vector3f);
        }
        if (!colors.empty())
        {
            source.colors = reinterpret_cast<const uint8_t*>(colors.data());
            source.colorStride = sizeof(ColorRGBA32);
        }
        source.hasTriangles = hasTriangles;
        source.triangles = triangles.data();
        source.triangleIndexCount = uint32_t(triangles.size());
        // Centre and extent, chosen apart from the vertices: the bounds test can then tell that
        // the box is taken from here and not computed from the positions.
        source.subMeshBounds = AABB(Vector3f(1, 0, 0), Vector3f(2, 1, 0.5f));
        return source;
    }
};

// Two right triangles in the plane z = 0 with areas 1 (x in [0, 2]) and 3
// (x in [10, 13]), normals +z, one colour per vertex.
TestMesh TwoTriangles()
{
    TestMesh mesh;
    mesh.positions = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {10, 0, 0}, {13, 0, 0}, {10, 2, 0}};
    mesh.normals.assign(6, Vector3f(0, 0, 1));
    // The first triangle has a red, a green and a blue corner, so the channels of a blended colour
    // are the barycentric weights times 255.
    mesh.colors = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    mesh.triangles = {0, 1, 2, 3, 4, 5};
    return mesh;
}

ShapeModule MeshShape(const TestMesh& mesh, int placement, uint32_t seed = 11)
{
    ShapeModule shape;
    shape.SetType(ShapeModule::kMesh);
    shape.SetPlacementMode(placement);
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = seed;
    const ParticleSystemEmitterMeshSource source = mesh.Source();
    // The mesh is read during this call and the module keeps its own copies. That lets callers
    // pass a temporary mesh and go on using the shape after it is gone.
    shape.AwakeFromLoad(nullptr, settings, &source);
    return shape;
}

// Barycentric weights of p in the triangle abc of the plane z = 0.
Vector3f Barycentric(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The divisor d is twice the signed area, so the triangle must not be degenerate. For a (0,
    // 0), b (2, 0), c (0, 1) and p (1, 0.25), d is 2 and the weights are 0.25, 0.5 and 0.25. They
    // sum to 1; a negative one puts p outside, a zero one puts it on the edge opposite that
    // corner.
    const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    const float wa = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
    const float wb = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
    return Vector3f(wa, wb, 1.0f - wa - wb);
}
} // namespace

TEST(ShapeModule, BoxOfZeroWidthEmitsInThePlaneXZero)
{
    ShapeModule shape = Shape(ShapeModule::kBox);
    shape.SetBoxSize(Vector3f(0, 2, 4));
    ShapeRun run;
    Emit(shape, run, 500, Matrix4x4f::identity, 3.0f);
    float maxY = 0, maxZ = 0;
    for (size_t i = 0; i < 500; ++i)
    {
        // Exact, because a width of 0 times any random number is 0.
        EXPECT_EQ(run.particles.position[i].x, 0.0f);
        maxY = std::max(maxY, std::fabs(run.particles.position[i].y));
        maxZ = std::max(maxZ, std::fabs(run.particles.position[i].z));
        EXPECT_EQ(Direction(run, i), Vector3f(0, 0, 3)); // +z, speed kept
    }
    EXPECT_LE(maxY, 1.0f);
    // The size is the full width, so y reaches 1 and z reaches 2. If the points are uniform, the
    // chance that 500 of them all stay below nine tenths of that is around 1e-23, so a failure
    // here means a wrong spread and not bad luck.
    EXPECT_GT(maxY, 0.9f);
    EXPECT_LE(maxZ, 2.0f);
    EXPECT_GT(maxZ, 1.8f);

    // Random directions: unit vectors in every direction, the speed kept.
    shape.SetRandomDirection(true);
    ShapeRun random;
    Emit(shape, random, 500, Matrix4x4f::identity, 3.0f);
    int below = 0;
    for (size_t i = 0; i < 500; ++i)
    {
        EXPECT_NEAR(Magnitude(Direction(random, i)), 3.0f, 1e-4f);
        below += Direction(random, i).z < 0.0f;
        EXPECT_EQ(random.particles.position[i].x, 0.0f);
    }
    // Directions spread evenly over the sphere put about 250 of 500 below the plane. The floor of
    // 150 is almost nine standard deviations lower.
    EXPECT_GT(below, 150);
}

TEST(ShapeModule, ConeAngleRows)
{
    ShapeModule flat = Shape(ShapeModule::kCone);
    flat.SetAngle(0.0f);
    flat.SetRadius(2.0f);
    ShapeRun run;
    Emit(flat, run, 200);
    for (size_t i = 0; i < 200; ++i)
    {
        // At angle 0 the direction does not depend on the start point, so equality is exact over
        // the whole disc.
        EXPECT_EQ(Direction(run, i), Vector3f::zAxis);
        EXPECT_EQ(run.particles.position[i].z, 0.0f);
        EXPECT_LE(Magnitude(run.particles.position[i]), 2.0f + 1e-5f);
    }

    // 90 degrees: every direction lies in the base plane, outward through
    // the start point (cos of the angle in single precision is -4.4e-8).
    ShapeModule wide = Shape(ShapeModule::kCone);
    wide.SetAngle(90.0f);
    ShapeRun out;
    Emit(wide, out, 200);
    for (size_t i = 0; i < 200; ++i)
    {
        const Vector3f d = Direction(out, i);
        const Vector3f p = out.particles.position[i];
        EXPECT_NEAR(d.z, 0.0f, 1e-6f);
        // Close to the centre the outward direction comes from two tiny numbers and is mostly
        // rounding, so those points are left out.
        if (Magnitude(p) > 0.01f)
        {
            EXPECT_NEAR(Dot(d, p / Magnitude(p)), 1.0f, 1e-4f);
        }
    }

    // In between, a point at the rim heads out by the angle, the centre along +z.
    ShapeModule cone = Shape(ShapeModule::kConeShell);
    cone.SetAngle(30.0f);
    ShapeRun rim;
    Emit(cone, rim, 50);
    for (size_t i = 0; i < 50; ++i)
    {
        EXPECT_NEAR(Magnitude(rim.particles.position[i]), 1.0f, 1e-5f);
        // At the rim the direction leans out by the full angle, so its z is cos 30, about 0.866.
        // The radius is not set here; the check above expects the default of 1.
        EXPECT_NEAR(Direction(rim, i).z, std::cos(30.0f * kDegrees), 1e-5f);
    }
}

// The cube of the normalised radius of points uniform in a ball is uniform.
TEST(ShapeModule, SpherePointsAreUniformByVolume)
{
    const size_t n = 100000;
    ShapeModule shape = Shape(ShapeModule::kSphere, 2024);
    shape.SetRadius(2.0f);
    ShapeRun run;
    Emit(shape, run, n);
    std::vector<double> cubes(n);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = run.particles.position[i];
        const double r = Magnitude(p) / 2.0;
        // The share of a ball's volume within radius r is the cube of r over the full radius: half
        // the radius holds 0.125 of the points. Uniform cubes therefore mean uniform density.
        cubes[i] = r * r * r;
        ASSERT_LE(r, 1.0 + 1e-6);
        // The direction must be radial. Near the centre dividing by the length magnifies rounding,
        // so that part is not compared.
        if (r > 1e-3)
            ExpectNearVector(Direction(run, i), p / Magnitude(p), 1e-5f);
    }
    std::sort(cubes.begin(), cubes.end());
    // The largest gap between the sorted samples and the straight line of a uniform distribution
    // (Kolmogorov-Smirnov). Both terms are needed, as the sample's step function jumps at each
    // point and the gap can be widest just before or just after the jump.
    double distance = 0;
    for (size_t i = 0; i < n; ++i)
        distance = std::max({distance, std::fabs(cubes[i] - double(i) / n), std::fabs(double(i + 1) / n - cubes[i])});
    // For 100,000 points 0.01 is about 3.2 divided by the root of n, about twice the usual 1%
    // limit of 1.63. Picking the radius itself uniformly would give a distance near 0.385.
    EXPECT_LT(distance, 0.01);
}

TEST(ShapeModule, ShellsAndHemispheres)
{
    struct Row
    {
        int type;
        bool onSurface, upper;
    } rows[] = {{ShapeModule::kSphereShell, true, false},
                {ShapeModule::kHemiSphere, false, true},
                {ShapeModule::kHemiSphereShell, true, true}};
    for (const Row& row : rows)
    {
        ShapeModule shape = Shape(row.type);
        shape.SetRadius(3.0f);
        ShapeRun run;
        Emit(shape, run, 2000);
        int below = 0;
        for (size_t i = 0; i < 2000; ++i)
        {
            const Vector3f p = run.particles.position[i];
            if (row.onSurface)
            {
                EXPECT_NEAR(Magnitude(p), 3.0f, 1e-4f) << row.type;
            }
            else
            {
                EXPECT_LE(Magnitude(p), 3.0f + 1e-4f) << row.type;
            }
            below += p.z < 0.0f;
            EXPECT_NEAR(Magnitude(Direction(run, i)), 1.0f, 1e-5f);
        }
        // Works both ways: a hemisphere may have no point below the plane, a full sphere must have
        // some. A full sphere that only filled its upper half would fail too.
        EXPECT_EQ(below > 0, !row.upper) << row.type;
    }
}

TEST(ShapeModule, ConeVolumes)
{
    const float angle = 20.0f * kDegrees;
    for (const int type : {int(ShapeModule::kConeVolume), int(ShapeModule::kConeVolumeShell)})
    {
        ShapeModule shape = Shape(type);
        shape.SetAngle(20.0f);
        shape.SetRadius(1.5f);
        shape.SetLength(4.0f);
        ShapeRun run;
        Emit(shape, run, 2000);
        float highest = 0;
        for (size_t i = 0; i < 2000; ++i)
        {
            const Vector3f p = run.particles.position[i];
            const float z = p.z;
            // The radius grows with the height: at the top, z = 4, it is 1.5 + 4 * 0.364, about
            // 2.96.
            const float mantle = 1.5f + z * std::tan(angle); // radius of the mantle at height z
            const float across = std::sqrt(p.x * p.x + p.y * p.y);
            ASSERT_GE(z, 0.0f);
            ASSERT_LE(z, 4.0f + 1e-4f);
            if (type == ShapeModule::kConeVolumeShell)
            {
                EXPECT_NEAR(across, mantle, 1e-4f);
            }
            else
            {
                EXPECT_LE(across, mantle + 1e-4f);
            }
            highest = std::max(highest, z);
            // Inside the cone (on its mantle for the shell), and the point
            // lies on the line from a base point of the disc along it.
            const Vector3f d = Direction(run, i);
            if (type == ShapeModule::kConeVolumeShell)
            {
                EXPECT_NEAR(d.z, std::cos(angle), 1e-5f);
            }
            else
            {
                // A point nearer the axis leans out less than one on the mantle, so the cosine of
                // the cone's angle is the lower limit of z and not the expected value.
                EXPECT_GE(d.z, std::cos(angle) - 1e-5f);
            }
            // Goes back along the direction until z is 0. If position and direction belong
            // together, this ends on the base disc, within the radius of 1.5.
            const Vector3f base = p - d * (z / d.z);
            EXPECT_LE(std::sqrt(base.x * base.x + base.y * base.y), 1.5f + 1e-4f);
        }
        // The limits above would also hold if the points stayed near the base; this shows that the
        // length is filled.
        EXPECT_GT(highest, 3.5f);
    }
}

// The offset is scaled by the emitter, turned and scaled by M (not moved
// twice), the direction turned by M with the start speed kept.
TEST(ShapeModule, EmitterScaleMatrixAndRotationAxis)
{
    ShapeModule shape = Shape(ShapeModule::kBox);
    shape.SetBoxSize(Vector3f(2, 0, 0)); // points on the x axis
    const Matrix4x4f m = TurnedTransform();
    ShapeRun run;
    run.state.emitterScale = Vector3f(3, 1, 1);
    // Switched on before Emit makes the particles, so that Start finds the axes in use and fills
    // them.
    run.particles.SetUsesAxisOfRotation();
    Emit(shape, run, 50, m, 2.0f);
    for (size_t i = 0; i < 50; ++i)
    {
        // The offset's projection on the turned x axis. The offset has to equal it, so a part
        // along another axis, such as a translation applied a second time, fails the comparison.
        const Vector3f local = m.GetAxisX() * Dot(run.particles.position[i] - m.GetPosition(), m.GetAxisX());
        ExpectNearVector(run.particles.position[i] - m.GetPosition(), local, 1e-5f);
        // Half the box width is 1 and the emitter scale in x is 3, so no point may be farther out
        // than 3.
        EXPECT_LE(std::fabs(Dot(run.particles.position[i] - m.GetPosition(), m.GetAxisX())), 3.0f + 1e-5f);
        ExpectNearVector(Direction(run, i), m.GetAxisZ() * 2.0f, 1e-5f);
        // Direction +z gives no axis from it: the axis comes from the offset.
        const Vector3f moved = run.particles.position[i] - m.GetPosition();
        // The cross product with +z is as long as the offset's distance from the z axis. At 0.1 or
        // less, a squared length of 0.01, the direction is too uncertain and the y axis is
        // expected instead.
        const Vector3f expectedAxis = SqrMagnitude(Cross(Vector3f::zAxis, moved)) > 0.01f ? Normalize(Cross(Vector3f::zAxis, moved)) : Vector3f::yAxis;
        ExpectNearVector(run.particles.axisOfRotation[i], expectedAxis, 1e-4f);
    }
}

TEST(ShapeModule, MeshTrianglesArePickedByArea)
{
    const size_t n = 100000;
    ShapeModule shape = MeshShape(TwoTriangles(), ShapeModule::kTriangle);
    ASSERT_EQ(shape.GetMeshTriangles().size(), 2u);
    // The mesh lists the small triangle first, so the order comes from sorting by area. The index
    // check that follows shows that the vertex indices moved along with the areas.
    EXPECT_EQ(shape.GetMeshTriangles()[0].area, 3.0f); // largest first
    EXPECT_EQ(shape.GetMeshTriangles()[0].indices[0], 3);
    EXPECT_EQ(shape.GetTotalTriangleArea(), 4.0f);
    ShapeRun run;
    Emit(shape, run, n);
    size_t large = 0;
    const TestMesh mesh = TwoTriangles();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = run.particles.position[i];
        // The small triangle ends at x = 2 and the large one starts at x = 10, so any limit in
        // between separates them.
        const bool inLarge = p.x >= 9.0f;
        large += inLarge;
        const int first = inLarge ? 3 : 0;
        const Vector3f w = Barycentric(p, mesh.positions[first], mesh.positions[first + 1], mesh.positions[first + 2]);
        ASSERT_GE(std::min({w.x, w.y, w.z}), -1e-4f) << i;
        EXPECT_EQ(Direction(run, i), Vector3f::zAxis);
    }
    // The large triangle has 3 of the total area of 4. With 100,000 points the share has a
    // standard deviation of about 0.0014, so 0.01 leaves wide room for chance but not for a choice
    // that ignores area.
    EXPECT_NEAR(double(large) / n, 0.75, 0.01);
    EXPECT_NEAR(double(n - large) / n, 0.25, 0.01);
}

TEST(ShapeModule, MeshVertexAndEdgePlacement)
{
    const TestMesh mesh = TwoTriangles();
    ShapeModule vertices = MeshShape(mesh, ShapeModule::kVertex);
    ShapeRun run;
    Emit(vertices, run, 600);
    std::vector<int> hits(6, 0);
    for (size_t i = 0; i < 600; ++i)
    {
        // Found by exact equality: a vertex is used unblended, and the identity matrix and the
        // default emitter scale leave it unchanged.
        const auto at = std::find(mesh.positions.begin(), mesh.positions.end(), run.particles.position[i]);
        ASSERT_NE(at, mesh.positions.end());
        const size_t k = size_t(at - mesh.positions.begin());
        ++hits[k];
        // White times the vertex colour: the vertex colour.
        EXPECT_EQ(run.particles.color[i], mesh.colors[k]);
    }
    // With an even choice each of the six vertices is hit about 100 times, so 50 is more than five
    // standard deviations below.
    for (int h : hits)
        EXPECT_GT(h, 50);

    // Edges: one weight is 0, and every edge of a triangle is used.
    ShapeModule edges = MeshShape(mesh, ShapeModule::kEdge);
    ShapeRun onEdges;
    Emit(edges, onEdges, 3000);
    int edgeHits[3] = {0, 0, 0};
    for (size_t i = 0; i < 3000; ++i)
    {
        const Vector3f p = onEdges.particles.position[i];
        // Only the small triangle has a different colour at each corner, so the colour check below
        // would tell nothing on the large one.
        if (p.x > 9.0f)
            continue;
        const Vector3f w = Barycentric(p, mesh.positions[0], mesh.positions[1], mesh.positions[2]);
        const float smallest = std::min({std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)});
        ASSERT_LT(smallest, 1e-5f);
        // The weight that is 0 names the edge: edge k lies opposite corner k.
        for (int k = 0; k < 3; ++k)
            edgeHits[k] += std::fabs(w[k]) < 1e-5f;
        // The colour is the blend of the corners by the weights.
        const ColorRGBA32 c = onEdges.particles.color[i];
        // The weights are fractions and the channel is a whole number from 0 to 255, so one step
        // of rounding is allowed for.
        EXPECT_NEAR(c.r, w.x * 255.0f, 1.01f);
        EXPECT_NEAR(c.g, w.y * 255.0f, 1.01f);
        EXPECT_NEAR(c.b, w.z * 255.0f, 1.01f);
    }
    for (int h : edgeHits)
        EXPECT_GT(h, 50);
}

TEST(ShapeModule, MeshChannelsAndTopologyRules)
{
    // No normals: particles start at rest; no colours: colours unchanged.
    TestMesh bare = TwoTriangles();
    bare.normals.clear();
    bare.colors.clear();
    for (const int placement : {int(ShapeModule::kVertex), int(ShapeModule::kEdge), int(ShapeModule::kTriangle)})
    {
        ShapeModule shape = MeshShape(bare, placement);
        ShapeRun run;
        // Emit is not used here because it makes the particles anew, and the colours have to be
        // set between that and Start.
        MakeParticles(run.particles, 100, 0.0f, Vector3f(0, 0, 1));
        for (size_t i = 0; i < 100; ++i)
            run.particles.color[i] = ColorRGBA32(200, 100, 50, 255);
        shape.Start(run.settings, run.state, run.particles, Matrix4x4f::identity, 0, 0.0f);
        for (size_t i = 0; i < 100; ++i)
        {
            // The particles came in at speed 1, so the module has to set the velocity to 0;
            // leaving it alone would fail.
            EXPECT_EQ(Direction(run, i), Vector3f::zero) << placement;
            EXPECT_EQ(run.particles.color[i], ColorRGBA32(200, 100, 50, 255)) << placement;
        }
        // Random directions still move them.
        shape.SetRandomDirection(true);
        ShapeRun moving;
        Emit(shape, moving, 20);
        for (size_t i = 0; i < 20; ++i)
            EXPECT_NEAR(Magnitude(Direction(moving, i)), 1.0f, 1e-5f);
    }

    // Nothing to emit from: particles keep the initial module's values, in
    // every placement.
    TestMesh otherTopology = TwoTriangles();
    otherTopology.hasTriangles = false;
    TestMesh noTriangles = TwoTriangles();
    noTriangles.triangles.clear();
    TestMesh badIndices = TwoTriangles();
    // The mesh has six vertices, so indices 0 to 5 are valid. Each triangle has one index outside,
    // 60000 and 7, and neither may be kept. Vertex placement then emits nothing either, although
    // the vertices themselves are there.
    badIndices.triangles = {0, 1, 60000, 7, 1, 2};
    for (const TestMesh* mesh : {&otherTopology, &noTriangles, &badIndices})
        for (const int placement : {int(ShapeModule::kVertex), int(ShapeModule::kTriangle)})
        {
            ShapeModule shape = MeshShape(*mesh, placement);
            ShapeRun run;
            // The turned matrix makes "unchanged" visible: with the identity, a particle wrongly
            // placed at the mesh's origin would look the same as one left at the emitter.
            Emit(shape, run, 10, TurnedTransform());
            for (size_t i = 0; i < 10; ++i)
            {
                EXPECT_EQ(run.particles.position[i], TurnedTransform().GetPosition());
                EXPECT_EQ(Direction(run, i), TurnedTransform().GetAxisZ());
            }
        }
    EXPECT_FALSE(MeshShape(otherTopology, 0).HasMesh());

    // Triangles naming vertices past the arrays are left out; the rest is sampled.
    TestMesh mixed = TwoTriangles();
    // Only the second triangle names a missing vertex. The first is left, so no point may lie
    // beyond its largest x, 2.
    mixed.triangles = {0, 1, 2, 3, 4, 6000};
    ShapeModule shape = MeshShape(mixed, ShapeModule::kTriangle);
    ASSERT_EQ(shape.GetMeshTriangles().size(), 1u);
    ShapeRun run;
    Emit(shape, run, 200);
    for (size_t i = 0; i < 200; ++i)
        EXPECT_LT(run.particles.position[i].x, 2.0f + 1e-5f);
}

TEST(ShapeModule, DeletedMeshStopsEmissionAtOnce)
{
    ShapeModule shape = MeshShape(TwoTriangles(), ShapeModule::kTriangle);
    shape.DidDeleteMesh(nullptr);
    // This flag and not the presence of triangles decides whether anything is emitted, which is
    // why the copies can remain.
    EXPECT_FALSE(shape.HasMesh());
    EXPECT_EQ(shape.GetMeshTriangles().size(), 2u); // the copies stay, unused
    ShapeRun run;
    Emit(shape, run, 10);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(run.particles.position[i], Vector3f::zero);
    // A change of the deleted mesh brings nothing back.
    const ParticleSystemEmitterMeshSource source = TwoTriangles().Source();
    shape.DidModifyMeshData(&source);
    // After a deletion the call clears the leftover copies and does not fill them from the new
    // source.
    EXPECT_TRUE(shape.GetMeshTriangles().empty());
    Emit(shape, run, 10);
    EXPECT_EQ(run.particles.position[3], Vector3f::zero);
}

TEST(ShapeModule, ProceduralBoundsRows)
{
    struct Row
    {
        int type;
        bool random;
        // The shortest and the longest way a particle travels. For the box heading +z only the far
        // side moves, 2 + 3 = 5, and the near side stays at -2 where particles start. With random
        // directions the larger absolute value, 3, is added on each side: 0.5 + 3 = 3.5.
        Vector2f distance;
        Vector3f min, max;
    } rows[] = {
        // Sphere r 2: the shape box, grown by the distance in every direction.
        {ShapeModule::kSphere, false, Vector2f(0, 3), Vector3f(-5, -5, -5), Vector3f(5, 5, 5)},
        {ShapeModule::kHemiSphere, false, Vector2f(0, 3), Vector3f(-5, -5, 0), Vector3f(5, 5, 5)},
        // Box 1 x 2 x 4 heading +z.
        {ShapeModule::kBox, false, Vector2f(1, 3), Vector3f(-0.5f, -1, -2), Vector3f(0.5f, 1, 5)},
        // Random directions: distances taken as absolute values.
        {ShapeModule::kBox, true, Vector2f(-1, -3), Vector3f(-3.5f, -4, -5), Vector3f(3.5f, 4, 5)},
        // The mesh's first sub-mesh box (centre (1, 0, 0), extent (2, 1, 0.5)).
        {ShapeModule::kMesh, false, Vector2f(0, 0), Vector3f(-1, -1, -0.5f), Vector3f(3, 1, 0.5f)},
    };
    for (const Row& row : rows)
    {
        // The setters below run for each row. A value that does not belong to the row's shape,
        // such as a radius on a box, must not affect its bounds.
        ShapeModule shape = row.type == ShapeModule::kMesh ? MeshShape(TwoTriangles(), 0) : Shape(row.type);
        shape.SetRadius(2.0f);
        shape.SetBoxSize(Vector3f(1, 2, 4));
        shape.SetRandomDirection(row.random);
        MinMaxAABB bounds;
        shape.CalculateProceduralBounds(bounds, Vector3f::one, row.distance);
        ExpectNearVector(bounds.GetMin(), row.min, 1e-5f);
        ExpectNearVector(bounds.GetMax(), row.max, 1e-5f);
    }

    // A cone of 30 degrees, radius 1, length 2, scaled by 2 in x.
    ShapeModule cone = Shape(ShapeModule::kConeVolume);
    cone.SetAngle(30.0f);
    cone.SetLength(2.0f);
    MinMaxAABB bounds;
    cone.CalculateProceduralBounds(bounds, Vector3f(2, 1, 1), Vector2f(0, 1));
    // The top radius is 1 + 2 * 0.5 = 2. The scale doubles it in x to 4, and the travelled
    // distance then adds sin 30 = 0.5 unscaled, giving 4.5 in x and 2.5 in y. Upwards the whole
    // distance of 1 is added to 2 * cos 30, about 2.73 together.
    const float l = 1.0f + 2.0f * std::sin(30.0f * kDegrees);
    ExpectNearVector(bounds.GetMin(), Vector3f(-2 * l - 0.5f, -l - 0.5f, 0), 1e-5f);
    ExpectNearVector(bounds.GetMax(), Vector3f(2 * l + 0.5f, l + 0.5f, 2.0f * std::cos(30.0f * kDegrees) + 1.0f), 1e-5f);

    // No mesh: a point.
    ShapeModule noMesh = Shape(ShapeModule::kMesh);
    // The box still holds the cone's result, so this also shows that the bounds are replaced and
    // not merged with what was there.
    noMesh.CalculateProceduralBounds(bounds, Vector3f::one, Vector2f(0, 0));
    EXPECT_EQ(bounds.GetMin(), Vector3f::zero);
    EXPECT_EQ(bounds.GetMax(), Vector3f::zero);
}

TEST(ShapeModule, ConsistencyClampsStoredValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limits the rows express: type 0 to 9, radius at least 0.01, angle 0 to 90, length and
    // box size at least 0, placement 0 to 2. A NaN has to end at the lower limit, which a plain
    // comparison would not achieve in each form, since any comparison with NaN is false. The third
    // row's type and placement are valid and must stay.
    struct Row
    {
        int type;
        float radius, angle, length, box;
        int placement;
        int wantType;
        float wantRadius, wantAngle, wantLength, wantBox;
        int wantPlacement;
    } rows[] = {
        {12, 0.0f, 100.0f, -1.0f, -2.0f, 5, 9, 0.01f, 90.0f, 0.0f, 0.0f, 2},
        {-3, -4.0f, -5.0f, 2.0f, 3.0f, -1, 0, 0.01f, 0.0f, 2.0f, 3.0f, 0},
        {5, nan, nan, nan, nan, 1, 5, 0.01f, 0.0f, 0.0f, 0.0f, 1},
    };
    for (const Row& row : rows)
    {
        ShapeModule shape;
        shape.SetType(row.type);
        shape.SetRadius(row.radius);
        shape.SetAngle(row.angle);
        shape.SetLength(row.length);
        shape.SetBoxSize(Vector3f(row.box, row.box, row.box));
        shape.SetPlacementMode(row.placement);
        shape.CheckConsistency();
        EXPECT_EQ(shape.GetType(), row.wantType);
        // Exact comparison is intended: a clamped value is the limit itself, and a NaN left in
        // place would fail because it equals nothing.
        EXPECT_EQ(shape.GetRadius(), row.wantRadius);
        EXPECT_EQ(shape.GetAngle(), row.wantAngle);
        EXPECT_EQ(shape.GetLength(), row.wantLength);
        EXPECT_EQ(shape.GetBoxSize(), Vector3f(row.wantBox, row.wantBox, row.wantBox));
        EXPECT_EQ(shape.GetPlacementMode(), row.wantPlacement);
    }
}
