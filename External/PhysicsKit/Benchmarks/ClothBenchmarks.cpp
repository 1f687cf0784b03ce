// A 32 × 32 interactive cloth hanging from a pole, stepped by its component
// and the physics manager's fixed step, against the same grid as a plain
// Bullet soft body in a world of its own with the same anchors. Items are
// steps.
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Tests/PhysicsManagerForTests.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace
{
// Vertices per side, not squares: 1,024 points, 31 x 31 squares, 1,922 triangles and 5,766
// indices.
const int kSide = 32;
const float kSize = 2.0f;
const float kStep = 0.02f;

struct ClothGrid
{
    std::vector<Vector3f> points;
    std::vector<uint16_t> indices;
    // Vertex (r, c) has index r * 32 + c. Dividing by kSide - 1 puts the last row and column
    // exactly at 2.0. Row 0 lies at z = 0, the edge that hangs from the pole, and so takes indices
    // 0 to 31.
    ClothGrid()
    {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                points.emplace_back(kSize * float(c) / float(kSide - 1), 0.0f, kSize * float(r) / float(kSide - 1));
        for (int r = 0; r + 1 < kSide; ++r)
            for (int c = 0; c + 1 < kSide; ++c)
            {
                // The first square has corners 0, 1, 32, 33 and gives triangles (0, 32, 1) and (1,
                // 32, 33), both facing +y like the normals set on the mesh. The largest index,
                // 1023, fits easily in 16 bits.
                const uint16_t a = uint16_t(r * kSide + c), b = uint16_t(a + 1), d = uint16_t(a + kSide), e = uint16_t(d + 1);
                indices.insert(indices.end(), {a, d, b, b, d, e});
            }
    }
};

void BM_InteractiveCloth32x32(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    StartSceneForTests();
    EnsurePhysicsManagerForTests();
    const ClothGrid grid;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetVertices(grid.points.data(), uint32_t(grid.points.size()));
    const std::vector<Vector3f> normals(grid.points.size(), Vector3f(0.0f, 1.0f, 0.0f));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(grid.indices.data(), uint32_t(grid.indices.size()), 0, kPrimitiveTriangles);

    Tovix::GameObject& pole = CreateGameObject("Pole", "Transform", "BoxCollider", nullptr);
    pole.GetTransform().SetPosition(Vector3f(kSize * 0.5f, 5.0f, 0.0f));
    // The full size is 2.2 x 0.1 x 0.1 around (1, 5, 0), so the pole covers x from -0.1 to 2.1.
    // The first row of the cloth runs from x = 0 to 2 along its centre line and lies inside the
    // collider.
    pole.QueryComponent<BoxCollider>()->SetSize(Vector3f(kSize + 0.2f, 0.1f, 0.1f));
    Tovix::GameObject& go = CreateGameObject("Cloth", "Transform", nullptr);
    go.GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    auto* cloth = static_cast<Tovix::InteractiveCloth*>(
        Object::Produce(ClassID(InteractiveCloth), 0, kMemBaseObject, kCreateObjectDefault));
    cloth->Reset();
    ClothAttachment attachment;
    attachment.m_Collider = pole.QueryComponent<Collider>();
    cloth->GetAttachedColliders().push_back(attachment);
    go.AddComponentInternal(cloth);
    cloth->SetMesh(PPtr<Mesh>(mesh));
    // Called after the attachment, the game object and the mesh are in place, so that waking the
    // cloth finds all it needs to build its simulation.
    cloth->AwakeFromLoad(kActivateAwakeFromLoad);
    // Without a kit cloth the loop would time steps that simulate no cloth, so the run is reported
    // as an error instead.
    if (cloth->GetKitCloth() == nullptr)
    {
        state.SkipWithError("no cloth");
        return;
    }
    PhysicsManager& physics = GetPhysicsManager();
    for (auto _ : state)
    {
        // The component goes first and the manager's step follows, once per iteration. The cloth
        // is not reset in between: each step continues from the last.
        cloth->FixedUpdate();
        physics.FixedUpdate();
        benchmark::DoNotOptimize(cloth->GetVertices().data());
    }
    state.SetItemsProcessed(state.iterations());
    DestroyObjectHighLevel(&go);
    DestroyObjectHighLevel(&pole);
    // The mesh goes last because the cloth refers to it.
    DestroySingleObject(mesh);
}
BENCHMARK(BM_InteractiveCloth32x32);

void BM_RawSoftBody32x32(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    const ClothGrid grid;
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    // Soft bodies take their gravity from this structure; setGravity on the world reaches rigid
    // bodies only.
    info.m_gravity = btVector3(0, -9.81f, 0);
    // Bullet takes half sizes: 1.1, 0.05, 0.05 is the same pole as the collider above.
    btBoxShape poleShape(btVector3(kSize * 0.5f + 0.1f, 0.05f, 0.05f));
    btRigidBody pole(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &poleShape));
    pole.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kSize * 0.5f, 5.0f, 0.0f)));
    world.addRigidBody(&pole);
    std::vector<btVector3> x;
    // The points are given in world space, so the height of 5 that the transform supplies in the
    // other benchmark is added here.
    for (const Vector3f& p : grid.points)
        x.emplace_back(p.x, p.y + 5.0f, p.z);
    btSoftBody body(&info, int(x.size()), x.data(), nullptr);
    for (size_t t = 0; t < grid.indices.size(); t += 3)
    {
        const int a = grid.indices[t], b = grid.indices[t + 1], c = grid.indices[t + 2];
        // The last argument skips a link that already exists. Neighbouring triangles share edges,
        // such as 1-32 in the first square, and would otherwise link them twice. That leaves 2,945
        // links from 5,766 calls.
        body.appendLink(a, b, nullptr, true);
        body.appendLink(b, c, nullptr, true);
        body.appendLink(c, a, nullptr, true);
        body.appendFace(a, b, c);
    }
    body.m_cfg.piterations = 5;
    // Spreads the mass over the nodes by face area, so the faces must be in place first. A total
    // of 4 over a 2 x 2 cloth is 1 per unit of area.
    body.setTotalMass(kSize * kSize, true);
    body.getCollisionShape()->setMargin(0.2f);
    // Nodes 0 to 31 are the row at the pole. An anchor stores its point relative to the body's
    // current transform, so the pole had to be positioned before this. The false keeps collisions
    // between cloth and pole, and 0.2 is the anchor's influence.
    for (int c = 0; c < kSide; ++c)
        body.appendAnchor(c, &pole, false, 0.2f);
    world.addSoftBody(&body);
    for (auto _ : state)
    {
        // A substep limit of 0 makes this one step of exactly kStep.
        world.stepSimulation(kStep, 0);
        benchmark::DoNotOptimize(&body.m_nodes[0].m_x);
    }
    state.SetItemsProcessed(state.iterations());
    world.removeSoftBody(&body);
    world.removeRigidBody(&pole);
}
BENCHMARK(BM_RawSoftBody32x32);
} // namespace

// Defines main, so a program can link only one file that has this line.
BENCHMARK_MAIN();
