// A mesh that changes or goes while the particle update jobs run: the system
// waits for them before its shape module rebuilds or drops its copy.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Threads/JobScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Runs the update on a real job scheduler with a fixed time step, so a test can catch the jobs
// between BeginUpdateAll and EndUpdateAll and touch the mesh there.
class ParticleSystemMeshMessages : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->SetDeltaTimeHack(0.02f);
        scheduler = std::make_unique<JobScheduler>(2, 4, -1);
        previous = ExchangeJobScheduler(scheduler.get());
    }
    void TearDown() override
    {
        // Jobs still running use the scheduler installed in SetUp, so they must finish before the
        // previous one is put back. The fixture's own scheduler is destroyed later, with the
        // fixture.
        ParticleSystem::SyncJobs();
        ExchangeJobScheduler(previous);
        // The context lets go of the time manager before it is destroyed, so it never holds a
        // dangling pointer.
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
        MeshTest::TearDown();
    }

    Mesh& Triangle(const char* name)
    {
        Mesh& mesh = NewMesh(name);
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint16_t indices[] = {0, 1, 2};
        mesh.SetVertices(positions, 3);
        mesh.SetSubMeshCount(1);
        EXPECT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles));
        return mesh;
    }

    // The shape type and mesh are set before AwakeFromLoad, because that call resolves the mesh
    // and links the system to it. At 500 particles a second, a step of 0.02 s asks for about 10,
    // enough to show that emission works.
    ParticleSystem& EmittingFrom(Mesh& mesh)
    {
        SetIsWorldPlaying(true);
        Tovix::GameObject& go = CreateGameObject("Emitter", "Transform", nullptr);
        gameObjects.push_back(&go);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(go, ClassID(ParticleSystem)));
        system->GetShapeModule().SetType(ShapeModule::kMesh);
        system->GetShapeModule().SetMesh(mesh.GetInstanceID());
        system->SetEmissionRate(500.0f);
        system->AwakeFromLoad(kDidLoadFromDisk); // plays on awake, joins the mesh's users
        EXPECT_TRUE(system->IsPlaying());
        EXPECT_TRUE(system->GetShapeModule().HasMesh());
        return *system;
    }

    TimeManager* time = nullptr;
    std::unique_ptr<JobScheduler> scheduler;
    JobScheduler* previous = nullptr;
};
} // namespace

TEST_F(ParticleSystemMeshMessages, AnEditedMeshWaitsForTheJobs)
{
    Mesh& mesh = Triangle("Edited");
    ParticleSystem& system = EmittingFrom(mesh);
    ParticleSystem::BeginUpdateAll();
    // Without running jobs at this point, the later check that they have stopped would prove
    // nothing.
    ASSERT_TRUE(ParticleSystem::AreJobsRunning());
    const Vector3f moved[] = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
    mesh.SetVertices(moved, 3); // as a script in LateUpdate would
    EXPECT_FALSE(ParticleSystem::AreJobsRunning()) << "the shape module's copy is rebuilt only after the jobs";
    ParticleSystem::EndUpdateAll();
    ASSERT_EQ(3u, system.GetShapeModule().GetMeshVertices().size());
    // The triangle was built at z = 0, so a 5 can only come from the edited vertices.
    EXPECT_EQ(5.0f, system.GetShapeModule().GetMeshVertices()[0].position.z);
    EXPECT_GT(system.GetParticleCount(), 0);
}

TEST_F(ParticleSystemMeshMessages, ADeletedMeshWaitsForTheJobs)
{
    Mesh& mesh = Triangle("Deleted");
    ParticleSystem& system = EmittingFrom(mesh);
    ParticleSystem::BeginUpdateAll();
    ASSERT_TRUE(ParticleSystem::AreJobsRunning());
    // The test destroys this mesh itself, so the fixture's list must drop the pointer first.
    meshes.erase(std::find(meshes.begin(), meshes.end(), &mesh));
    DestroySingleObject(&mesh);
    EXPECT_FALSE(ParticleSystem::AreJobsRunning());
    EXPECT_FALSE(system.GetShapeModule().HasMesh());
    ParticleSystem::EndUpdateAll();
    // A second full update shows that the system still runs once its mesh is gone.
    ParticleSystem::BeginUpdateAll(); // emits from the emitter alone now
    ParticleSystem::EndUpdateAll();
}
