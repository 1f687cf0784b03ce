// Where the two emitters place new particles: the ellipsoid shell with its
// tangent directions and draw counts, and the mesh's vertices, triangles and
// strips with their normals; the generators against a Python reference.

#include "Runtime/Filters/Particles/Tests/ParticleTestSupport.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Particles/ParticleRand.h"
#include "Tests/Support/PythonScript.h"

#include <cmath>
#include <limits>
#include <sstream>

using namespace particle_test;

namespace
{
// Builds the meshes and mesh emitters the placement tests share. A test describes a mesh by plain
// vertex and index vectors, and the emitter refers to it by instance ID, so the mesh has to exist
// before its emitter is made.
class Placement : public ParticleTest
{
public:
    Mesh& MakeMesh(const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices,
                   GfxPrimitiveType topology, const std::vector<Vector3f>& normals = {})
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
        // Normals are set only when a test passes some. Most tests here leave them out because
        // they check positions, or expect no speed along a normal.
        if (!normals.empty())
            mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetSubMeshCount(1);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void. An empty index vector must be accepted too, since one test builds a mesh with no
        // triangles.
        EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology));
        return *mesh;
    }

    MeshParticleEmitter& MakeMeshEmitter(Mesh* mesh, const Vector3f& position = Vector3f::zero)
    {
        Tovix::GameObject& go = Make("MeshEmitter", position);
        MeshParticleEmitter& emitter = Add<MeshParticleEmitter>(go);
        // Instance ID 0 is the reference to nothing, so passing nullptr gives an emitter without a
        // mesh.
        emitter.SetMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
        // With the scale at 0 the emitter's own motion adds nothing to the particles, so tests can
        // compare velocities with exact values.
        emitter.SetEmitterVelocityScale(0.0f);
        return emitter;
    }
};

// Finds how many numbers were drawn between two states of one generator by stepping a copy until
// all four state words match. Equal states give 0; after one draw the first comparison fails, the
// copy steps once and the second returns 1. The caller's generator is not advanced, because
// `before` is passed by value.
int CountDraws(Rand before, const Rand& after)
{
    for (int draws = 0; draws < 100; ++draws)
    {
        if (before.x == after.x && before.y == after.y && before.z == after.z && before.w == after.w)
            return draws;
        before.Get();
    }
    // No match within 100 steps. No test expects -1, so a generator that was reseeded or drawn
    // from far too often fails the comparison.
    return -1;
}
} // namespace

TEST(ParticleRand, TheFourGeneratorsMatchAPythonReference)
{
    // Python integers do not wrap, so every step that can exceed 32 bits is masked to behave like
    // uint32_t. Each printed line holds the seed, six raw outputs, and the same six as fractions
    // made from their low 23 bits divided by 2^23.
    const char* const script = R"(
M = 0xFFFFFFFF
for seed in (2, 3, 4, 5):
    x = seed
    y = (1812433253 * x + 1) & M
    z = (1812433253 * y + 1) & M
    w = (1812433253 * z + 1) & M
    row = []
    for _ in range(6):
        t = (x ^ (x << 11)) & M
        x, y, z = y, z, w
        w = (w ^ (w >> 19) ^ t ^ (t >> 8)) & M
        row.append(w)
    print(seed, ' '.join(str(v) for v in row), ' '.join(repr((v & 0x7FFFFF) / 8388608.0) for v in row))
)";
    const std::string output = RunPythonScript(script);
    ASSERT_FALSE(output.empty()) << "python3 could not compute the reference";
    // The generators are globals that other tests advance, so all four must be put back to their
    // seeds before the first draw is compared.
    ResetRandSeed();
    ResetEllipsoidEmitterRand();
    ResetRandSeedForMeshParticleEmitter();
    ResetRandSeedForEmitter();
    // Indexed directly by the seed that starts each output line. The script begins at seed 2, so
    // slots 0 and 1 are never read.
    Rand* const bySeed[] = {nullptr, nullptr, &gParticleAnimRand, &gEllipsoidEmitterRand, &gMeshEmitterRand, &gEmitterRand};
    std::istringstream lines(output);
    int rows = 0;
    for (std::string line; std::getline(lines, line); ++rows)
    {
        std::istringstream in(line);
        int seed;
        in >> seed;
        uint32_t raw[6];
        double floats[6];
        for (uint32_t& v : raw)
            in >> v;
        for (double& f : floats)
            in >> f;
        // Copied before any draw, so the float sequence starts from the same state as the raw one.
        // Drawing both from the global would make each float come from the output after the one it
        // is compared with.
        Rand floatCopy = *bySeed[seed];
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(raw[i], bySeed[seed]->Get()) << "seed " << seed << " output " << i;
            const float f = floatCopy.GetFloatBelowOne();
            // Exact equality is right here: a 23-bit integer over 2^23 fits a float without
            // rounding. The largest value is 8388607 / 8388608, which is why the next check can
            // demand less than 1.
            EXPECT_EQ(float(floats[i]), f) << "seed " << seed << " float " << i;
            EXPECT_LT(f, 1.0f);
        }
    }
    // Without this count, a script that printed fewer lines would leave some generators unchecked
    // and still pass.
    EXPECT_EQ(4, rows);
    // "Random between a and b": b for a draw of 0, never quite a.
    Rand zero(3351175); // its first output has the low 23 bits clear
    EXPECT_EQ(5.0f, RangedRandom(zero, -2.0f, 5.0f));
}

TEST_F(Placement, ARangeOfOneEmitsOnTheSurface)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Shell", 0.0f);
    emitter.SetEllipsoid(Vector3f(2, 3, 4));
    emitter.SetMinEmitterRange(1.0f);
    emitter.Emit(200, 0.0f);
    ASSERT_EQ(200, emitter.GetParticleCount());
    for (const Particle& p : emitter.GetParticles())
    {
        // Dividing by the radii maps the ellipsoid onto the unit sphere, so one length check
        // covers every direction. The point (0, 3, 0) becomes (0, 1, 0), of length 1.
        const Vector3f q(p.position.x / 2, p.position.y / 3, p.position.z / 4);
        EXPECT_NEAR(1.0f, Magnitude(q), 1e-5f);
        EXPECT_EQ(Vector3f::zero, p.velocity);
        EXPECT_EQ(0xFFFFFFFFu, p.color.GetUInt32());
        EXPECT_FLOAT_EQ(0.1f, p.size);
        EXPECT_FLOAT_EQ(3.0f + 0.02f + 0.001f, p.energy) << "frame time plus life plus a millisecond";
    }
}

// The share is stored as given; a negative or NaN one fills the ellipsoid as
// 0 does, where std::pow of a negative base made the positions NaN.
TEST_F(Placement, ANegativeOrNaNRangeFillsTheEllipsoid)
{
    for (float range : {-3.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()})
    {
        EllipsoidParticleEmitter& emitter = MakeEmitter("Filled", 0.0f);
        emitter.SetEllipsoid(Vector3f(2, 3, 4));
        emitter.SetMinEmitterRange(range);
        emitter.Emit(200, 0.0f);
        ASSERT_EQ(200, emitter.GetParticleCount()) << range;
        for (const Particle& p : emitter.GetParticles())
        {
            // Stops at the first bad particle instead of reporting up to 200 failures for one
            // range.
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z)) << range;
            const Vector3f q(p.position.x / 2, p.position.y / 3, p.position.z / 4);
            // Only an upper bound, since a filled ellipsoid may place a particle anywhere from the
            // centre to the surface.
            EXPECT_LE(Magnitude(q), 1.0f + 1e-5f) << range;
        }
    }
}

// With all radii 0 there is no offset from the centre, and so no direction to take a tangent from.
// The tangent velocity must then add exactly zero, not the NaN that normalizing a zero vector
// could give.
TEST_F(Placement, AZeroEllipsoidEmitsOnThePathWithoutTangentSpeed)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Point", 0.0f);
    emitter.GetGameObject().GetTransform().SetPosition(Vector3f(3, 4, 5));
    emitter.SetEllipsoid(Vector3f::zero);
    emitter.SetTangentVelocity(Vector3f(1, 2, 3));
    emitter.Emit(50, 0.0f);
    for (const Particle& p : emitter.GetParticles())
    {
        EXPECT_EQ(Vector3f(3, 4, 5), p.position);
        EXPECT_EQ(Vector3f::zero, p.velocity);
    }
}

// Offsets along one axis only (a flat ellipsoid): the three tangent
// directions per axis, signed by the side the particle starts on.
TEST_F(Placement, TangentDirectionsAlongEachAxis)
{
    struct Row
    {
        Vector3f ellipsoid;
        Vector3f d1, d2, d3; // for an offset on the positive side
    };
    const Row rows[] = {
        {{0, 1, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}},
    };
    // One unit tangent velocity at a time, so the particle's velocity is exactly one of the three
    // directions and a mix-up between them shows.
    const Vector3f tangents[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Row& row : rows)
        for (int t = 0; t < 3; ++t)
        {
            EllipsoidParticleEmitter& emitter = MakeEmitter("Tangent", 0.0f);
            emitter.SetEllipsoid(row.ellipsoid);
            emitter.SetMinEmitterRange(1.0f);
            emitter.SetTangentVelocity(tangents[t]);
            emitter.Emit(100, 0.0f);
            const Vector3f expected = t == 0 ? row.d1 : (t == 1 ? row.d2 : row.d3);
            int checked = 0;
            for (const Particle& p : emitter.GetParticles())
            {
                // The ellipsoid is a unit axis, so the dot product is the signed offset along it.
                // In the first row with the second tangent, an offset of 0.4 expects (0, 0, -1)
                // and one of -0.4 expects (0, 0, 1).
                const float side = Dot(p.position, row.ellipsoid);
                // So close to the centre the side is not reliable, so the particle is left out.
                if (std::fabs(side) < 1e-3f)
                    continue;
                const float sign = side > 0 ? 1.0f : -1.0f;
                // The sign flips with the side for the directions that follow the offset.
                const Vector3f want = expected * sign;
                EXPECT_NEAR(want.x, p.velocity.x, 1e-5f);
                EXPECT_NEAR(want.y, p.velocity.y, 1e-5f);
                EXPECT_NEAR(want.z, p.velocity.z, 1e-5f);
                ++checked;
            }
            // Proves that the skip above did not empty the test; at least 51 of the 100 particles
            // must have been compared.
            EXPECT_GT(checked, 50);
            DestroyObjectHighLevel(&emitter.GetGameObject());
        }
}

// Pins the number of draws per particle. One draw more or less would shift the sequence for every
// later particle and change effects that start from a fixed seed.
TEST_F(Placement, AnEllipsoidParticleTakesTenDrawsPlusItsOptions)
{
    struct Row { bool rndRotation; float rndAngular; int draws; };
    // Ten draws are the base. A random rotation adds one, and a random angular velocity adds one
    // only above 0.00001, so that value itself still takes 10 while 0.00002 takes 11. Both options
    // together take 12.
    const Row rows[] = {{false, 0.0f, 10}, {false, 0.00001f, 10}, {false, 0.00002f, 11}, {true, 0.0f, 11}, {true, 5.0f, 12}};
    for (const Row& row : rows)
    {
        EllipsoidParticleEmitter& emitter = MakeEmitter("Draws", 0.0f);
        emitter.SetRndRotation(row.rndRotation);
        emitter.SetRndAngularVelocity(row.rndAngular);
        emitter.SetAngularVelocity(90.0f);
        const Rand before = gEllipsoidEmitterRand;
        emitter.Emit(1, 0.0f);
        EXPECT_EQ(row.draws, CountDraws(before, gEllipsoidEmitterRand)) << row.rndRotation << " " << row.rndAngular;
        // Without the random part the angular velocity is just the 90 degrees per second set
        // above, stored in radians: 90 / 360 * 2 * pi, or pi / 2.
        if (row.rndAngular <= 0.00001f)
        {
            EXPECT_FLOAT_EQ(3.1415927f / 2.0f, emitter.GetParticles()[0].angularVelocity);
        }
        DestroyObjectHighLevel(&emitter.GetGameObject());
    }
}

// The position in the vertex list must survive from one Emit call to the next. Six particles take
// vertices 0, 1, 2, 3, 0, 1; the separate seventh continues at 2 and leaves 3 as the next.
// Interpolation is switched on as well, yet each particle must sit exactly on a vertex.
TEST_F(Placement, SystematicWalksTheVerticesAndBeatsInterpolation)
{
    const std::vector<Vector3f> vertices = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    Mesh& mesh = MakeMesh(vertices, {0, 1, 2, 0, 2, 3}, kPrimitiveTriangles);
    MeshParticleEmitter& emitter = MakeMeshEmitter(&mesh);
    emitter.SetSystematic(true);
    emitter.SetInterpolateTriangles(true);
    emitter.Emit(6, 0.0f);
    emitter.Emit(1, 0.0f);
    const int expected[] = {0, 1, 2, 3, 0, 1, 2};
    ASSERT_EQ(7, emitter.GetParticleCount());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(vertices[size_t(expected[i])], emitter.GetParticles()[size_t(i)].position) << i;
    EXPECT_EQ(3, emitter.GetNextVertex());
}

TEST_F(Placement, StripsNeverPlaceOnADegenerateTriangle)
{
    // Triangles (0,1,2) at z = 0 and (3,4,5) at z = 10, joined by four
    // degenerate ones that would put particles between the two planes.
    Mesh& mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 10}, {1, 0, 10}, {0, 1, 10}},
                          {0, 1, 2, 2, 3, 3, 4, 5}, kPrimitiveTriangleStrip);
    MeshParticleEmitter& emitter = MakeMeshEmitter(&mesh);
    emitter.SetInterpolateTriangles(true);
    emitter.Emit(2000, 0.0f);
    int near = 0, far = 0;
    for (const Particle& p : emitter.GetParticles())
    {
        // At z = 0 every weighted term is zero, so the result is exact. At z = 10 the three
        // weights may not add up to exactly 1 after rounding, hence the tolerance.
        ASSERT_TRUE(p.position.z == 0.0f || std::fabs(p.position.z - 10.0f) < 1e-5f) << p.position.z;
        // Both triangles are bounded by x + y = 1, so a larger sum lies outside them.
        ASSERT_LE(p.position.x + p.position.y, 1.0f + 1e-5f);
        (p.position.z == 0.0f ? near : far)++;
    }
    // Loose floors out of 2000: they show that both real triangles are used, not that the split is
    // even.
    EXPECT_GT(near, 100);
    EXPECT_GT(far, 100);
}

// Meshes whose triangles cannot be read emit as without a mesh: at the emitter.
TEST_F(Placement, UnreadableTrianglesEmitAtTheEmitter)
{
    struct Row
    {
        std::vector<uint16_t> indices;
        GfxPrimitiveType topology;
        const char* what;
    };
    // The second strip yields (0,1,1), (1,1,2) and (1,2,2), each with a repeated index, so nothing
    // is left to place on, just as in the other two rows.
    const Row rows[] = {
        {{0, 1}, kPrimitiveTriangleStrip, "a strip of two indices"},
        {{0, 1, 1, 2, 2}, kPrimitiveTriangleStrip, "a strip of degenerate triangles only"},
        {{}, kPrimitiveTriangles, "an empty list"},
    };
    for (const Row& row : rows)
    {
        // The vertices lie far from the emitter at (-1, -2, -3), so a particle placed on the mesh
        // by mistake is caught by the position check.
        Mesh& mesh = MakeMesh({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, row.indices, row.topology);
        MeshParticleEmitter& emitter = MakeMeshEmitter(&mesh, Vector3f(-1, -2, -3));
        emitter.SetInterpolateTriangles(true);
        // Equal bounds fix the normal speed at 4, which makes any normal that is still applied
        // visible in the velocity.
        emitter.SetMinNormalVelocity(4.0f);
        emitter.SetMaxNormalVelocity(4.0f);
        emitter.Emit(20, 0.0f);
        ASSERT_EQ(20, emitter.GetParticleCount()) << row.what;
        for (const Particle& p : emitter.GetParticles())
        {
            EXPECT_EQ(Vector3f(-1, -2, -3), p.position) << row.what;
            EXPECT_EQ(Vector3f::zero, p.velocity) << row.what << ": no normal speed";
            EXPECT_GT(p.energy, 0.0f);
        }
        DestroyObjectHighLevel(&emitter.GetGameObject());
    }
}

TEST_F(Placement, WithoutAMeshParticlesStartAtTheEmitter)
{
    MeshParticleEmitter& emitter = MakeMeshEmitter(nullptr, Vector3f(3, 4, 5));
    emitter.SetWorldVelocity(Vector3f(0, 1, 0));
    emitter.SetMinNormalVelocity(9.0f);
    emitter.SetMaxNormalVelocity(9.0f);
    emitter.Emit(10, 0.0f);
    for (const Particle& p : emitter.GetParticles())
    {
        // Moved along its velocity for a random share of the frame.
        EXPECT_EQ(3.0f, p.position.x);
        // At speed 1 over a 0.02 s frame the particle moves at most 0.02 up from y = 4. The other
        // axes have no velocity and must stay exact.
        EXPECT_GE(p.position.y, 4.0f);
        EXPECT_LE(p.position.y, 4.0f + 0.02f);
        EXPECT_EQ(5.0f, p.position.z);
        EXPECT_EQ(Vector3f(0, 1, 0), p.velocity);
    }
}

TEST_F(Placement, NonUniformScaleEmitsAlongTheTrueNormals)
{
    std::vector<Vector3f> vertices;
    for (int i = 0; i < 12; ++i)
    {
        // Spreads unit vectors around the z axis at three heights. On a unit sphere the normal
        // equals the position, so the same vector serves as both below.
        const float a = 0.5f * float(i);
        vertices.push_back(Normalize(Vector3f(std::cos(a), std::sin(a), 0.3f * float(i % 3) - 0.3f)));
    }
    std::vector<uint16_t> indices;
    for (uint16_t i = 0; i + 2 < 12; ++i)
        indices.insert(indices.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
    Mesh& mesh = MakeMesh(vertices, indices, kPrimitiveTriangles, vertices);
    MeshParticleEmitter& emitter = MakeMeshEmitter(&mesh);
    // Only x is stretched, which is what separates a correctly transformed normal from one scaled
    // like a position.
    emitter.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 1, 1));
    emitter.SetSystematic(true);
    emitter.SetMinNormalVelocity(1.0f);
    emitter.SetMaxNormalVelocity(1.0f);
    emitter.Emit(12, 0.0f);
    for (int i = 0; i < 12; ++i)
    {
        const Particle& p = emitter.GetParticles()[size_t(i)];
        const Vector3f& v = vertices[size_t(i)];
        EXPECT_NEAR(2.0f * v.x, p.position.x, 1e-5f);
        // The squashed sphere's normal at the scaled point.
        const Vector3f normal = Normalize(Vector3f(v.x / 2.0f, v.y, v.z));
        // Normals take the inverse scale. For v = (0.6, 0.8, 0) the right direction is (0.3, 0.8,
        // 0) normalized, about (0.35, 0.94, 0); scaling it like a position would give about (0.83,
        // 0.55, 0).
        EXPECT_NEAR(normal.x, p.velocity.x, 1e-5f) << i;
        EXPECT_NEAR(normal.y, p.velocity.y, 1e-5f) << i;
        EXPECT_NEAR(normal.z, p.velocity.z, 1e-5f) << i;
    }
}

TEST_F(Placement, TheMeshFilterGivesTheEmitterItsMesh)
{
    Mesh& mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    // Starts without a mesh, so the ID found afterwards can only have come from the filter.
    MeshParticleEmitter& emitter = MakeMeshEmitter(nullptr);
    MeshFilter& filter = Add<MeshFilter>(emitter.GetGameObject());
    filter.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    EXPECT_EQ(mesh.GetInstanceID(), emitter.GetMesh().GetInstanceID());
    // Clears the reference so the second check proves that AssignMeshToRenderer hands the mesh
    // over again by itself.
    emitter.SetMesh(PPtr<Mesh>());
    filter.AssignMeshToRenderer();
    EXPECT_EQ(mesh.GetInstanceID(), emitter.GetMesh().GetInstanceID());
}
