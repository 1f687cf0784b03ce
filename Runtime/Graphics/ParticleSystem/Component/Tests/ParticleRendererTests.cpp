// The particle system renderer on a recording device: its stored form, the
// chunks of single draws and of batches, sorting, the walk over descendant
// systems, and the bounds it hands to the scene.

#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <cstring>
#include <functional>
#include <utility>

using namespace particle_system_test;

namespace
{
// Run when a game object is told "OnBecameInvisible": what a script's
// handler would do.
std::function<void(Tovix::GameObject&)>& InvisibleAction()
{
    static std::function<void(Tovix::GameObject&)> action;
    return action;
}

void OnBecameInvisible(void* receiver, int, MessageData&)
{
    if (InvisibleAction())
        std::exchange(InvisibleAction(), nullptr)(static_cast<Tovix::Component*>(static_cast<Object*>(receiver))->GetGameObject());
}

const bool kVisibilityHandlers = (ParticleSystemTestExtraHandlers().push_back([] {
    Tovix::GameObject::RegisterMessageHandler(ClassID(Transform), kBecameInvisible, &OnBecameInvisible, kNoParameter);
}), true);

class ParticleRendering : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        SetGfxDevice(&device);
        Tovix::GameObject& go = Make("Camera", Vector3f(0, 0, -10));
        std::string error;
        camera = static_cast<Camera*>(AddComponent(go, ClassID(Camera), &error));
        ASSERT_NE(nullptr, camera) << error;
        GetRenderManager().SetCurrentCamera(camera);
        device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
        device.ClearCalls();
    }
    void TearDown() override
    {
        ParticleSystem::SyncJobs();
        GetRenderManager().SetCurrentCamera(nullptr);
        ParticleSystemTest::TearDown();
        SetGfxDevice(nullptr);
    }

    // A system holding count particles at rest around the origin, drawn by
    // its renderer.
    ParticleSystem& Holding(const char* name, int count, const Vector3f& position = Vector3f::zero)
    {
        ParticleSystem& system = MakeSystem(name, 0.0f, 100.0f, 0.0f, position);
        system.SetMaxNumParticles(-1);
        if (count > 0)
            system.Emit(count);
        return system;
    }
    static ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        return *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    }
    std::vector<std::string> Chunks() const
    {
        std::vector<std::string> chunks;
        for (const std::string& call : device.GetCalls())
            if (call.rfind("DynamicVBO.DrawChunk", 0) == 0)
                chunks.push_back(call);
        return chunks;
    }

    RecordingGfxDevice device;
    Camera* camera = nullptr;
    ChannelAssigns channels;
};
} // namespace

TEST_F(ParticleRendering, StoredFormAndConsistency)
{
    ParticleSystem& system = Holding("Stored", 0);
    ParticleSystemRenderer& renderer = RendererOf(system);
    EXPECT_EQ(kRendererParticleSystem, renderer.GetRendererType());
    renderer.SetRenderMode(kParticleSystemRenderStretched);
    renderer.SetSortMode(kParticleSystemSortOldestInFront);
    renderer.SetLengthScale(3.0f);
    const std::vector<uint8_t> bytes = WriteStreamedObject(renderer);
    ParticleSystemRenderer& copy =
        *static_cast<ParticleSystemRenderer*>(Object::Produce(ClassID(ParticleSystemRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    copy.VirtualRedirectTransfer(reader);
    EXPECT_EQ(bytes, WriteStreamedObject(copy));
    EXPECT_EQ(kParticleSystemSortOldestInFront, copy.GetSortMode());
    EXPECT_EQ(3.0f, copy.GetLengthScale());
    copy.SetGameObjectInternal(nullptr); // a copy of no game object
    copy.SetMaxParticleSize(-1.0f);
    copy.SetNormalDirection(1.5f);
    copy.CheckConsistency();
    EXPECT_EQ(0.0f, copy.GetMaxParticleSize());
    EXPECT_EQ(1.0f, copy.GetNormalDirection());
    DestroySingleObject(&copy);

    // The stored order: the eight settings, then the four meshes.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &renderer, 0);
    renderer.VirtualRedirectTransfer(proxy);
    std::vector<std::string> tail;
    for (const TypeTree& child : tree.m_Children)
        tail.push_back(child.m_Name);
    tail.erase(tail.begin(), tail.end() - 12);
    const std::vector<std::string> expected = {"m_RenderMode", "m_MaxParticleSize", "m_CameraVelocityScale", "m_VelocityScale",
                                               "m_LengthScale", "m_SortingFudge", "m_NormalDirection", "m_SortMode",
                                               "m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    EXPECT_EQ(expected, tail);
}

TEST_F(ParticleRendering, ASingleDrawUsesChunksOfAtMost5333Particles)
{
    ParticleSystem& empty = Holding("Empty", 0);
    RendererOf(empty).Render(0, channels);
    EXPECT_TRUE(Chunks().empty()) << "no particles, no chunk";

    ParticleSystem& system = Holding("Many", 12000);
    device.ClearCalls();
    const Matrix4x4f view = device.GetViewMatrix();
    RendererOf(system).Render(0, channels);
    const std::vector<std::string> chunks = Chunks();
    ASSERT_EQ(3u, chunks.size());
    EXPECT_EQ("DynamicVBO.DrawChunk 2 21332 0", chunks[0]);
    EXPECT_EQ("DynamicVBO.DrawChunk 2 21332 0", chunks[1]);
    EXPECT_EQ("DynamicVBO.DrawChunk 2 5336 0", chunks[2]);
    EXPECT_EQ(0, std::memcmp(view.GetPtr(), device.GetViewMatrix().GetPtr(), sizeof(float) * 16)) << "the view is restored";
    // Each chunk is drawn under the identity view.
    int identityViews = 0;
    for (const std::string& call : device.GetCalls())
        identityViews += call == "SetViewMatrix" ? 1 : 0;
    EXPECT_EQ(6, identityViews) << "set to identity and back around each chunk";
}

TEST_F(ParticleRendering, BatchesShareChunksUpTo5333Particles)
{
    auto batch = [this](std::vector<int> counts) {
        std::vector<BatchInstanceData> instances;
        std::vector<ParticleSystem*> systems;
        for (int count : counts)
        {
            ParticleSystem& system = Holding("Batched", count);
            systems.push_back(&system);
            instances.push_back(BatchInstanceData{Matrix4x4f::identity, &RendererOf(system), 0, 0});
        }
        device.ClearCalls();
        device.GetFrameStats().ResetFrame();
        device.GetFrameStats().BeginFrameStats();
        ParticleSystemRenderer::RenderMultiple(instances.data(), instances.size(), channels);
        for (ParticleSystem* system : systems)
            DestroyObjectHighLevel(&system->GetGameObject());
        return Chunks();
    };
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO.DrawChunk 2 12000 0", "DynamicVBO.DrawChunk 2 12000 0"}), batch({3000, 3000}));

    EXPECT_EQ((std::vector<std::string>{"DynamicVBO.DrawChunk 2 21332 0"}), batch({2000, 2000, 1333}));
    const GfxDeviceStats::DrawStats& stats = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(10666, stats.batchedTris);
    EXPECT_EQ(21332, stats.batchedVerts);
    EXPECT_EQ(3, stats.batchedCalls);

    // A large one between two small ones splits the run.
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO.DrawChunk 2 400 0", "DynamicVBO.DrawChunk 2 21332 0", "DynamicVBO.DrawChunk 2 2668 0",
                                        "DynamicVBO.DrawChunk 2 400 0"}),
              batch({100, 6000, 100}));
}

TEST_F(ParticleRendering, MeshModeIsNeverBatched)
{
    ParticleSystem& system = Holding("Meshes", 10);
    ParticleSystemRenderer& renderer = RendererOf(system);
    IRendererServices* services = GetRendererServices();
    ASSERT_NE(nullptr, services);
    EXPECT_EQ(kParticleSystemRenderBillboard, services->GetParticleRenderMode(renderer));
    renderer.SetRenderMode(kParticleSystemRenderMesh);
    EXPECT_EQ(kParticleRenderModeNeverBatched, services->GetParticleRenderMode(renderer));
}

TEST_F(ParticleRendering, SortModes)
{
    ParticleSystem& system = Holding("Sorted", 0);
    std::vector<ParticleSystemParticle> records(3); // value-initialised: all zero
    const float depths[3] = {5.0f, 20.0f, 10.0f};
    const float ages[3] = {0.5f, 0.1f, 0.9f};
    for (int i = 0; i < 3; ++i)
    {
        records[size_t(i)].position = Vector3f(0, 0, depths[i]);
        records[size_t(i)].startLifetime = 1.0f;
        records[size_t(i)].lifetime = 1.0f - ages[i];
        records[size_t(i)].size = 1.0f;
    }
    struct Row
    {
        int mode;
        float first, last; // z of the first and the last drawn
    };
    // The camera at z = -10 looks along +z: view z is negative in front.
    const Matrix4x4f view = camera->GetWorldToCameraMatrix();
    for (Row row : {Row{kParticleSystemSortByDistance, 20.0f, 5.0f}, Row{kParticleSystemSortOldestInFront, 20.0f, 10.0f},
                    Row{kParticleSystemSortYoungestInFront, 10.0f, 20.0f}})
    {
        system.SetParticlesExternal(records.data(), 3);
        ParticleSystemRenderer::Sort(view, system.GetParticles(), row.mode, nullptr, false);
        EXPECT_EQ(row.first, system.GetParticles().position[0].z) << row.mode;
        EXPECT_EQ(row.last, system.GetParticles().position[2].z) << row.mode;
    }

    // Keys beyond the integer range are clamped, not converted undefined.
    ParticleSort sorts[2];
    ParticleSystemParticles far;
    far.array_resize(2);
    far.position[0] = Vector3f(0, 0, 1e6f);
    far.position[1] = Vector3f(0, 0, -1e6f);
    ParticleSystemRenderer::GenerateSortIndices(sorts, Vector3f(0, 0, 1), far, kParticleSystemSortByDistance);
    EXPECT_EQ(2147483520, sorts[0].key);
    EXPECT_EQ(-2147483520, sorts[1].key);
}

TEST_F(ParticleRendering, TheWalkDrawsChildrenWithoutARendererOfTheirOwn)
{
    ParticleSystem& root = Holding("Root", 10);
    ParticleSystem& child = Holding("Child", 20);
    ParticleSystem& grandchild = Holding("Grandchild", 40);
    grandchild.GetGameObject().GetTransform().SetParent(&child.GetGameObject().GetTransform());
    child.GetGameObject().GetTransform().SetParent(&root.GetGameObject().GetTransform());
    // The child and its subtree have renderers of their own: skipped.
    size_t count = 0;
    ParticleSystemRenderer::CalculateTotalParticleCount(count, root, true);
    EXPECT_EQ(10u, count);

    DestroyObjectHighLevel(RendererOf(child).GetGameObject().QueryComponent<ParticleSystemRenderer>());
    DestroyObjectHighLevel(RendererOf(grandchild).GetGameObject().QueryComponent<ParticleSystemRenderer>());
    count = 0;
    ParticleSystemRenderer::CalculateTotalParticleCount(count, root, true);
    EXPECT_EQ(70u, count);
    // One combined draw of all seventy.
    device.ClearCalls();
    RendererOf(root).Render(0, channels);
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO.DrawChunk 2 280 0"}), Chunks());
}

TEST_F(ParticleRendering, TheBoundsFollowTheParticles)
{
    ParticleSystem& system = MakeSystem("Bounded", 50.0f, 1.0f, 4.0f, Vector3f(3, 0, 0));
    system.Play();
    Frames(30, 0.02f);
    AABB bounds;
    RendererOf(system).GetLocalAABB(bounds);
    EXPECT_GT(bounds.GetMax().z, 2.0f) << "along +z at speed 4 for 0.6 s";
    EXPECT_LT(bounds.GetMin().z, 0.0f) << "with the size margin";
    AABB world;
    RendererOf(system).GetWorldAABB(world);
    EXPECT_NEAR(bounds.GetCenter().x + 3.0f, world.GetCenter().x, 1e-4f);
}

TEST_F(ParticleRendering, MeshParticlesFillChunksOfAtMost65535Vertices)
{
    // A mesh of 4000 vertices: sixteen copies fill a chunk.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<Vector3f> positions(4000);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = Vector3f(float(i % 7), float(i % 5), 0.0f);
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetSubMeshCount(1);
    const uint16_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));

    ParticleSystem& system = Holding("Meshes", 17);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetRenderMode(kParticleSystemRenderMesh);
    renderer.SetMesh(0, PPtr<Mesh>(mesh));
    EXPECT_EQ(1, renderer.UpdateCachedMesh());
    device.ClearCalls();
    renderer.Render(0, channels);
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO.DrawChunk 0 64000 48", "DynamicVBO.DrawChunk 0 4000 3"}), Chunks());
    EXPECT_TRUE(system.GetParticles().usesAxisOfRotation) << "mesh particles rotate about their axes";

    // The mesh goes: its place is forgotten and nothing is drawn.
    DestroySingleObject(mesh);
    device.ClearCalls();
    renderer.Render(0, channels);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(ParticleRendering, AProceduralSystemIsCulledWhileItsRendererIsInvisible)
{
    ParticleSystem& system = MakeSystem("Culled", 10.0f, 2.0f, 1.0f);
    system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
    system.Play();
    Frames(5, 0.02f);
    ParticleSystemRenderer& renderer = RendererOf(system);
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(renderer.IsInScene()) << "visible once its game object holds a system";
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(system.GetState().culled);
    EXPECT_EQ(-1, system.GetManagerIndex());
    renderer.RendererBecameVisible();
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_TRUE(system.IsPlaying());

    // Stretched particles need their simulated velocities: never culled.
    renderer.SetRenderMode(kParticleSystemRenderStretched);
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(system.GetState().culled);
}

// The notice's handler destroys the game object at once and makes playing
// systems, which may take the freed blocks: the renderer's notice ends with
// its game object, and culls none of the new systems.
TEST_F(ParticleRendering, AnInvisibleNoticeWhoseHandlerDestroysTheSystemEndsWithIt)
{
    const auto playing = [this](const char* name) -> ParticleSystem& {
        ParticleSystem& system = MakeSystem(name, 10.0f, 2.0f, 1.0f);
        system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
        system.Play();
        return system;
    };
    ParticleSystem& system = playing("Noticed");
    Frames(5, 0.02f);
    Renderer::UpdateAllRenderersInternal();
    ParticleSystemRenderer& renderer = RendererOf(system);
    ASSERT_TRUE(renderer.IsInScene());
    const int goID = system.GetGameObject().GetInstanceID();
    std::vector<int> made;
    InvisibleAction() = [&](Tovix::GameObject& go) {
        DestroyObjectHighLevel(&go);
        for (int i = 0; i < 8; ++i)
        {
            ParticleSystem& other = playing("Made");
            made.push_back(other.GetInstanceID());
        }
        Renderer::UpdateAllRenderersInternal();
    };
    renderer.RendererBecameInvisible();
    ASSERT_EQ(nullptr, InvisibleAction()) << "the handler ran";
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    for (int id : made)
    {
        ParticleSystem* other = dynamic_cast<ParticleSystem*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, other);
        EXPECT_FALSE(other->GetState().culled) << "a new system culled by the gone renderer's notice";
        EXPECT_TRUE(other->IsPlaying());
    }
}
