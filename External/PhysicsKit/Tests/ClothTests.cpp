// Cloth over Bullet soft bodies: the same cloth built in Bullet directly,
// the receive buffers, tearing, attachments, one-way pushes, flags and the
// constraint spheres of a followed cloth.
#include "External/PhysicsKit/NxCloth.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "External/PhysicsKit/Tests/KitSceneTest.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A flat n × n grid of particles `size` wide in the x-z plane at height y.
struct ClothGrid
{
    // Particle (r, c) has index r * n + c, so row 0 is the edge at z = 0 that the tests attach. n
    // must be at least 2, because the spacing divides by n - 1, and at most 256 for the indices to
    // fit 16 bits.
    ClothGrid(int n, float size, float y)
    {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                points.push_back(NxVec3{size * float(c) / float(n - 1), y, size * float(r) / float(n - 1)});
        for (int r = 0; r + 1 < n; ++r)
            for (int c = 0; c + 1 < n; ++c)
            {
                // The two triangles of a cell share the diagonal b-d. For n = 4 the first cell has
                // a = 0, b = 1, d = 4, e = 5 and gives (0, 4, 1) and (1, 4, 5).
                const uint16_t a = uint16_t(r * n + c), b = uint16_t(a + 1), d = uint16_t(a + n), e = uint16_t(d + 1);
                indices.insert(indices.end(), {a, d, b, b, d, e});
            }
    }
    std::vector<NxVec3> points;
    std::vector<uint16_t> indices;
};

// Receive buffers with room for `factor` times the mesh.
struct Receive
{
    // A factor of 1 leaves no spare room; the tearing test passes 2 so that split particles have
    // somewhere to go.
    Receive(const ClothGrid& grid, uint32_t factor)
        : positions(grid.points.size() * factor), normals(grid.points.size() * factor), indices(grid.indices.size() * factor),
          parents(grid.points.size() * factor)
    {
    }
    // Hands out raw pointers into the vectors and to the counters. The Receive must therefore stay
    // in place, and its vectors must keep their size, while a cloth still writes to it.
    void Fill(NxMeshData& data)
    {
        data.verticesPosBegin = positions.data();
        data.verticesNormalBegin = normals.data();
        data.maxVertices = uint32_t(positions.size());
        data.numVerticesPtr = &vertexCount;
        data.indicesBegin = indices.data();
        data.maxIndices = uint32_t(indices.size());
        data.numIndicesPtr = &indexCount;
        data.parentIndicesBegin = parents.data();
        data.maxParentIndices = uint32_t(parents.size());
        data.numParentIndicesPtr = &parentCount;
        data.flags = NX_MDF_16_BIT_INDICES;
    }
    std::vector<NxVec3> positions, normals;
    std::vector<uint16_t> indices, parents;
    uint32_t vertexCount = 0, indexCount = 0, parentCount = 0;
};

class Cloth : public KitSceneTest
{
protected:
    // Goes through the cooked stream as a real caller would, and returns null when cooking refuses
    // the grid.
    NxClothMesh* Cook(const ClothGrid& grid, bool tearable)
    {
        NxClothMeshDesc desc;
        desc.numVertices = uint32_t(grid.points.size());
        desc.numTriangles = uint32_t(grid.indices.size() / 3);
        desc.points = grid.points.data();
        desc.triangles = grid.indices.data();
        desc.flags = NX_CLOTH_MESH_16_BIT_INDICES | (tearable ? unsigned(NX_CLOTH_MESH_TEARABLE) : 0u);
        VectorStream cooked;
        if (!NxCookClothMesh(desc, cooked))
            return nullptr;
        return sdk->createClothMesh(cooked);
    }
    // The descriptor is taken by value, so the mesh and buffers filled in here do not reach the
    // caller's copy, which tests reuse afterwards.
    NxCloth* Make(const ClothGrid& grid, Receive& receive, NxClothDesc desc, bool tearable = false)
    {
        desc.clothMesh = Cook(grid, tearable);
        receive.Fill(desc.meshData);
        return scene->createCloth(desc);
    }
    NxActor* Box(const NxVec3& position, const NxVec3& halfExtents, bool dynamic = false)
    {
        NxShapeDesc shape(NX_SHAPE_BOX);
        shape.dimensions = halfExtents;
        NxBodyDesc body;
        body.mass = 1.0f;
        body.massSpaceInertia = NxVec3{1, 1, 1};
        NxActorDesc desc;
        desc.globalPose.p = position;
        // A null body makes the actor static.
        desc.body = dynamic ? &body : nullptr;
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }
    void Step(int count, float dt = 0.02f)
    {
        for (int i = 0; i < count; ++i)
            scene->simulate(dt);
    }
    float LowestY(const Receive& receive) const
    {
        // Stays at 1e9 if no vertex was received, so a check that the cloth fell fails on an empty
        // buffer.
        float lowest = 1e9f;
        for (uint32_t i = 0; i < receive.vertexCount; ++i)
            lowest = std::min(lowest, receive.positions[i].y);
        return lowest;
    }
};

// Builds the same cloth twice, once through the kit and once by hand in a plain Bullet world, and
// steps both side by side. A setting the kit maps differently shows up as drift between the two.
TEST_F(Cloth, MatchesTheSameSoftBodyBuiltInBullet)
{
    const ClothGrid grid(8, 1.0f, 2.0f);
    NxClothDesc desc;
    desc.flags = NX_CLF_GRAVITY | NX_CLF_BENDING | NX_CLF_DAMPING;
    desc.bendingStiffness = 0.4f;
    desc.stretchingStiffness = 0.9f;
    desc.dampingCoefficient = 0.1f;
    desc.friction = 0.3f;
    desc.thickness = 0.05f;
    desc.density = 2.0f;
    desc.externalAcceleration = NxVec3{1.0f, 0.0f, 0.0f};
    Receive receive(grid, 1);
    NxCloth* cloth = Make(grid, receive, desc);
    ASSERT_NE(nullptr, cloth);

    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    // The scene's gravity plus the descriptor's external acceleration of 1 along x, which Bullet
    // takes as one vector here.
    info.m_gravity = btVector3(1.0f, -9.81f, 0.0f);
    std::vector<btVector3> x;
    for (const NxVec3& p : grid.points)
        x.emplace_back(p.x, p.y, p.z);
    btSoftBody raw(&info, int(x.size()), x.data(), nullptr);
    for (size_t t = 0; t < grid.indices.size(); t += 3)
    {
        const int a = grid.indices[t], b = grid.indices[t + 1], c = grid.indices[t + 2];
        // The last argument skips a link that already exists, so an edge shared by two triangles
        // is added once. The 8 x 8 grid gets 112 edges along its rows and columns and 49
        // diagonals, 161 links before bending. Bullet solves links one after another, so the order
        // of these calls affects the result.
        raw.appendLink(a, b, nullptr, true);
        raw.appendLink(b, c, nullptr, true);
        raw.appendLink(c, a, nullptr, true);
        raw.appendFace(a, b, c);
    }
    // Bending links get a material of their own so that their stiffness can differ from that of
    // the edge links, which use material 0.
    btSoftBody::Material* bending = raw.appendMaterial();
    raw.m_cfg.piterations = int(desc.solverIterations);
    // Density 2 times an area of 1 x 1 m gives the mass; true spreads it over the particles by
    // face area.
    raw.setTotalMass(2.0f * 1.0f, true);
    raw.generateBendingConstraints(2, bending);
    // Links point to their material, so a stiffness set after the links were made still reaches
    // them.
    raw.m_materials[0]->m_kLST = 0.9f;
    bending->m_kLST = 0.4f;
    raw.m_cfg.kDP = 0.1f;
    raw.m_cfg.kDF = 0.3f;
    raw.getCollisionShape()->setMargin(0.05f);
    world.addSoftBody(&raw);

    // Checked before stepping: a different number of links would otherwise appear only as an
    // unexplained drift.
    ASSERT_EQ(raw.m_links.size(), cloth->softBody()->m_links.size()) << "the same bending links";
    for (int step = 0; step < 100; ++step)
    {
        scene->simulate(0.02f);
        // Zero substeps makes Bullet take exactly one step of the given length, without its
        // fixed-step accumulator or interpolation.
        world.stepSimulation(0.02f, 0);
    }
    ASSERT_EQ(uint32_t(grid.points.size()), receive.vertexCount);
    float worst = 0.0f;
    for (int i = 0; i < raw.m_nodes.size(); ++i)
    {
        const btVector3 d = raw.m_nodes[i].m_x - btVector3(receive.positions[size_t(i)].x, receive.positions[size_t(i)].y,
                                                            receive.positions[size_t(i)].z);
        worst = std::max(worst, float(d.length()));
    }
    EXPECT_LT(worst, 1e-5f);
    // Two cloths that never moved would match as well, so this shows that the comparison covers
    // real motion.
    EXPECT_LT(receive.positions[0].y, 0.0f) << "it fell";
    // raw is declared after the world and so is destroyed before it; the world must let go of it
    // first.
    world.removeSoftBody(&raw);
}

TEST_F(Cloth, CookingRefusesWhatCannotBeACloth)
{
    const NxVec3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three points allow indices 0 to 2, so 3 is the first one out of range.
    const uint16_t good[3] = {0, 1, 2}, past[3] = {0, 1, 3};
    NxClothMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = points;
    desc.flags = NX_CLOTH_MESH_16_BIT_INDICES;
    VectorStream stream;
    desc.triangles = past;
    EXPECT_FALSE(NxCookClothMesh(desc, stream)) << "an index past the points";
    desc.triangles = good;
    ASSERT_TRUE(NxCookClothMesh(desc, stream));
    VectorStream cut;
    // Copied before the first byte is changed below, so the missing end is the only thing wrong
    // with this stream.
    cut.bytes.assign(stream.bytes.begin(), stream.bytes.end() - 2);
    EXPECT_EQ(nullptr, sdk->createClothMesh(cut));
    // Flipping one bit of the first byte is enough for the loader to refuse a stream that is
    // complete otherwise.
    stream.bytes[0] ^= 1;
    EXPECT_EQ(nullptr, sdk->createClothMesh(stream)) << "not a cloth stream";
}

TEST_F(Cloth, ReceiveBuffersHoldTheMeshAndItsNormals)
{
    const ClothGrid grid(4, 1.0f, 0.0f);
    Receive receive(grid, 1);
    NxClothDesc desc;
    desc.flags = 0; // no gravity: it stays flat
    ASSERT_NE(nullptr, Make(grid, receive, desc));
    Step(1);
    EXPECT_EQ(16u, receive.vertexCount);
    EXPECT_EQ(uint32_t(grid.indices.size()), receive.indexCount);
    // Without tearing there is one parent entry per particle, and each names itself, as the loop
    // below checks.
    EXPECT_EQ(16u, receive.parentCount);
    EXPECT_TRUE(std::equal(grid.indices.begin(), grid.indices.end(), receive.indices.begin()));
    for (uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(i, receive.parents[i]);
        // The flat cloth's normals lie along y. The absolute value accepts either side, so the
        // test does not fix which way the winding faces.
        EXPECT_NEAR(1.0f, std::fabs(receive.normals[i].y), 1e-4f) << i;
    }
}

TEST_F(Cloth, TwoAttachedCornersHoldTheClothUp)
{
    const ClothGrid grid(6, 1.0f, 2.0f);
    Receive held(grid, 1), free(grid, 1);
    NxClothDesc desc;
    NxCloth* cloth = Make(grid, held, desc);
    ClothGrid other = grid;
    // Moved 5 m along x, clear of the pole, so that this cloth falls freely as the control.
    for (NxVec3& p : other.points)
        p.x += 5.0f;
    Make(other, free, desc);
    // One pole along the near edge holds both near corners.
    NxActor* pole = Box(NxVec3{0.5f, 2.0f, 0.0f}, NxVec3{0.6f, 0.05f, 0.05f});
    cloth->attachToShape(pole->getShapes()[0], 0);
    // The pole spans x from -0.1 to 1.1 and z from -0.05 to 0.05. The six particles of row 0 lie
    // inside it, while the next row, at z = 0.2, does not.
    EXPECT_EQ(6, cloth->getNbAttachedParticles());
    Step(100);
    EXPECT_NEAR(2.0f, held.positions[0].y, 0.05f);
    // A 1 m cloth hanging from y = 2 ends near y = 1; the bound leaves room for stretch.
    EXPECT_GT(LowestY(held), 0.5f) << "hangs from the pole";
    EXPECT_LT(LowestY(free), -10.0f) << "the free one fell";
    cloth->detachFromShape(pole->getShapes()[0]);
    EXPECT_EQ(0, cloth->getNbAttachedParticles());
    Step(50);
    // One second of falling from about y = 1 takes it well below zero, so the detached particles
    // are really free.
    EXPECT_LT(LowestY(held), 0.0f);
}

// A shape released from an actor that stays (a collider of a body destroyed)
// takes the cloth's attachments to it along: none is left naming the freed
// shape, which the actor's own release would read later.
TEST_F(Cloth, ReleasingAnAttachedShapeOfAKeptActorDetachesTheCloth)
{
    const ClothGrid grid(6, 1.0f, 2.0f);
    Receive receive(grid, 1);
    NxClothDesc desc;
    NxCloth* cloth = Make(grid, receive, desc);
    NxActor* holder = Box(NxVec3{0.5f, 2.0f, 0.0f}, NxVec3{0.6f, 0.05f, 0.05f}, true);
    // The holder is dynamic, so without this it would fall and take the cloth with it.
    holder->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    NxShapeDesc second(NX_SHAPE_BOX);
    second.dimensions = NxVec3{0.1f, 0.1f, 0.1f};
    // Sits 5 m above the cloth, out of its way, and leaves the actor with a shape once the first
    // one is released.
    second.localPose.p = NxVec3{0.0f, 5.0f, 0.0f};
    ASSERT_NE(nullptr, holder->createShape(second));
    NxShape* attached = holder->getShapes()[0];
    cloth->attachToShape(attached, 0);
    // Makes sure there were attachments to lose; otherwise the zero after the release would prove
    // nothing.
    ASSERT_EQ(6, cloth->getNbAttachedParticles());
    holder->releaseShape(*attached);
    EXPECT_EQ(0, cloth->getNbAttachedParticles());
    Step(5);
    // Releasing the actor after its shape, with steps on both sides, runs the paths that would
    // touch an attachment left behind.
    scene->releaseActor(*holder);
    Step(5);
    EXPECT_LT(LowestY(receive), 2.0f) << "the freed cloth falls";
    scene->releaseCloth(*cloth);
}

TEST_F(Cloth, AttachmentsPushTheirBodyOnlyWhenTwoWay)
{
    const ClothGrid grid(5, 1.0f, 2.0f);
    for (uint32_t flags : {0u, unsigned(NX_CLOTH_ATTACHMENT_TWOWAY)})
    {
        Receive receive(grid, 1);
        NxClothDesc desc;
        desc.attachmentResponseCoefficient = 1.0f;
        NxCloth* cloth = Make(grid, receive, desc);
        NxActor* holder = Box(NxVec3{0.5f, 2.0f, 0.0f}, NxVec3{0.6f, 0.05f, 0.05f}, true);
        // With gravity off, the cloth's pull is what can lower the holder, so its height tells the
        // two modes apart.
        holder->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        cloth->attachToShape(holder->getShapes()[0], flags);
        Step(20);
        const float y = holder->getGlobalPose().p.y;
        if (flags == 0)
        {
            EXPECT_NEAR(2.0f, y, 1e-4f) << "one-way: the body stays";
        }
        else
        {
            EXPECT_LT(y, 1.99f) << "two-way: the cloth pulls it down";
        }
        // Both go before the next round, so the two-way case does not start with the first cloth
        // and holder at the same place.
        scene->releaseCloth(*cloth);
        scene->releaseActor(*holder);
    }
}

TEST_F(Cloth, AStretchedTearableClothSplitsParticlesIntoTheSpareRoom)
{
    const ClothGrid grid(5, 1.0f, 2.0f);
    // Room for 50 particles where the mesh has 25, which is the upper bound checked below.
    Receive receive(grid, 2);
    NxClothDesc desc;
    desc.flags |= NX_CLF_TEARABLE;
    desc.tearFactor = 1.3f;
    NxCloth* cloth = Make(grid, receive, desc, true);
    ASSERT_NE(nullptr, cloth);
    cloth->attachToShape(Box(NxVec3{0.5f, 2.0f, 0.0f}, NxVec3{0.6f, 0.05f, 0.05f})->getShapes()[0], 0);
    // Pull the far edge down hard.
    for (int i = 0; i < 30; ++i)
    {
        cloth->addDirectedForceAtPos(NxVec3{0.5f, 2.0f, 1.0f}, NxVec3{0.0f, -2000.0f, 0.0f}, 0.6f, NX_FORCE);
        Step(1);
    }
    ASSERT_GT(receive.vertexCount, 25u) << "torn";
    EXPECT_LE(receive.vertexCount, 50u);
    EXPECT_EQ(receive.vertexCount, receive.parentCount);
    // Parents always have a smaller index, so following them from a particle that split off an
    // already split one still ends at one of the original 25.
    for (uint32_t i = 25; i < receive.vertexCount; ++i)
        EXPECT_LT(receive.parents[i], i) << "a new particle names the one it split from";
    EXPECT_EQ(uint32_t(grid.indices.size()), receive.indexCount) << "faces are rewired, not added";
    // Shows that the faces really came apart: new particles that no face used would still raise
    // the vertex count.
    bool usesNew = false;
    for (uint32_t i = 0; i < receive.indexCount; ++i)
        usesNew = usesNew || receive.indices[i] >= 25;
    EXPECT_TRUE(usesNew);

    Receive plain(grid, 1);
    NxClothDesc untearable;
    untearable.flags |= NX_CLF_TEARABLE;
    untearable.tearFactor = 1.3f;
    // The descriptor asks for tearing but the mesh was cooked without it, so no cloth is created.
    EXPECT_EQ(nullptr, Make(grid, plain, untearable, false)) << "a tearable cloth needs a tearable mesh";
}

TEST_F(Cloth, FlagsSwitchBendingCollisionsAndSleep)
{
    const ClothGrid grid(5, 1.0f, 1.0f);
    Receive receive(grid, 1);
    NxClothDesc desc;
    desc.flags |= NX_CLF_BENDING;
    NxCloth* cloth = Make(grid, receive, desc);
    const int withBending = cloth->softBody()->m_links.size();
    cloth->setFlags(cloth->getFlags() & ~unsigned(NX_CLF_BENDING));
    EXPECT_LT(cloth->softBody()->m_links.size(), withBending);
    cloth->setFlags(cloth->getFlags() | NX_CLF_BENDING);
    // Coming back to exactly the first count shows that switching the flag neither loses edge
    // links nor adds bending links twice.
    EXPECT_EQ(withBending, cloth->softBody()->m_links.size());

    Box(NxVec3{0.5f, 0.0f, 0.5f}, NxVec3{2.0f, 0.5f, 2.0f});
    Step(60);
    // The top of the box is at y = 0.5; the bound lies a little below it to allow for sagging and
    // contact depth.
    EXPECT_GT(LowestY(receive), 0.3f) << "rests on the box";
    cloth->putToSleep();
    // A copy, because the cloth keeps writing to the receive buffer itself.
    const std::vector<NxVec3> before(receive.positions);
    // Set while the cloth sleeps: the change must not wake it, and it must take effect after
    // wakeUp.
    cloth->setFlags(cloth->getFlags() | NX_CLF_DISABLE_COLLISION);
    Step(10);
    EXPECT_TRUE(cloth->isSleeping());
    // Compared byte for byte, since even a tiny movement during sleep would change some bits.
    EXPECT_EQ(0, std::memcmp(before.data(), receive.positions.data(), before.size() * sizeof(NxVec3))) << "asleep: nothing moves";
    cloth->wakeUp();
    Step(60);
    EXPECT_LT(LowestY(receive), -1.0f) << "collisions off: through the box";
}

TEST_F(Cloth, FollowedParticlesStayWithinTheirMaximumDistance)
{
    const ClothGrid grid(4, 1.0f, 0.0f);
    Receive receive(grid, 1);
    NxClothDesc desc;
    NxCloth* cloth = Make(grid, receive, desc);
    std::vector<NxVec3> normals(grid.points.size(), NxVec3{0, 1, 0});
    std::vector<NxClothConstrainCoefficients> limits(grid.points.size(), NxClothConstrainCoefficients{0.0f, 0.0f, 0.5f, 0.0f});
    // Particle 5 is row 1, column 1 of the 4 x 4 grid, an inner one whose neighbours are all held
    // in place.
    limits[5].maxDistance = 0.2f;
    // The strides are in bytes: 12 for three floats here and for the normals, 16 for the four
    // floats of the coefficients.
    cloth->setConstrainPositions(grid.points.data(), 12);
    cloth->setConstrainNormals(normals.data(), 12);
    cloth->setConstrainCoefficients(limits.data(), 16);
    Step(50);
    for (size_t i = 0; i < grid.points.size(); ++i)
    {
        const float dy = receive.positions[i].y - grid.points[i].y;
        if (i == 5)
        {
            // Without this lower limit on movement, a particle that was held still would pass the
            // distance check as well.
            EXPECT_LT(dy, -0.01f) << "sags on its links";
            EXPECT_GE(dy, -0.2f - 1e-5f) << "no further than its distance";
        }
        else
        {
            EXPECT_NEAR(0.0f, dy, 1e-5f) << i;
        }
    }
}
} // namespace

// A particle whose position or velocity is written NaN past every setter is
// put back at rest after the step, so the NaN does not run along the links;
// the cloth reports it once however often it comes back.
TEST_F(Cloth, ANonFiniteParticleGoesBackAtRestWithOneReport)
{
    const ClothGrid grid(6, 1.0f, 2.0f);
    NxClothDesc desc;
    desc.flags = NX_CLF_GRAVITY | NX_CLF_BENDING;
    Receive receive(grid, 1);
    NxCloth* cloth = Make(grid, receive, desc);
    ASSERT_NE(nullptr, cloth);
    Step(5);
    btSoftBody& body = *cloth->softBody();
    for (int i = 0; i < 11; ++i)
    {
        // Written straight into Bullet's nodes, past the kit's checks. Rounds alternate between
        // particles 7 and 20, so the single report has to hold for the cloth and not for one
        // particle.
        body.m_nodes[i % 2 == 0 ? 7 : 20].m_x.setX(std::nanf(""));
        // An infinite velocity is the second way in: it makes the position non-finite during the
        // step itself.
        body.m_nodes[12].m_v.setY(INFINITY);
        Step(1);
        // Checks the whole buffer each round, because a bad value that spread along the links
        // would show up first in the neighbours.
        for (uint32_t v = 0; v < receive.vertexCount; ++v)
            ASSERT_TRUE(NxIsFinite(receive.positions[v])) << "round " << i << ", vertex " << v;
    }
    EXPECT_EQ(1, stream.Count("cloth particle")) << "one report per cloth";
    Step(20);
    // Being put back at rest must not freeze the cloth; it has to go on falling once the bad
    // writes stop.
    EXPECT_LT(LowestY(receive), 2.0f) << "still falling";
}
