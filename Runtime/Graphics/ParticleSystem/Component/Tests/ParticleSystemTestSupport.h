#pragma once
// A started object model with a time manager whose frame and fixed delta
// times the tests set, particle systems on game objects made from code, and
// frames run through the three stages (inline, or on a scheduler of the
// test's own).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Threads/JobScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace particle_system_test
{
inline void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A quarter turn about +y: the z axis becomes +x.
inline Quaternionf QuarterTurnAboutY()
{
    return EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f));
}

// Added to by static initialisers of test files: more message handlers to
// register before the handler table is built (once per process).
inline std::vector<void (*)()>& ParticleSystemTestExtraHandlers()
{
    static std::vector<void (*)()> extra;
    return extra;
}

inline void RegisterParticleSystemTestExtraHandlers()
{
    for (void (*extra)() : ParticleSystemTestExtraHandlers())
        extra();
}

class ParticleSystemTest : public testing::Test
{
public:
    void SetUp() override
    {
        StartObjectModelWithMessagesForTests(&RegisterParticleSystemTestExtraHandlers);
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        SetDeltaTime(0.02f);
        time->SetFixedDeltaTime(0.02f);
        SetIsWorldPlaying(true);
        ResetGlobalRandomSeed();
    }

    void TearDown() override
    {
        ParticleSystem::SyncJobs();
        for (int instanceID : m_Made)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(instanceID))
                DestroyObjectHighLevel(go);
        m_Made.clear();
        ParticleSystem::SyncJobs();
        if (m_Scheduler != nullptr)
        {
            ExchangeJobScheduler(m_Original);
            delete m_Scheduler;
            m_Scheduler = nullptr;
        }
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyAllObjectsForTests();
        time = nullptr;
    }

    void SetDeltaTime(float dt) { time->SetDeltaTimeHack(dt); }

    // The update jobs run on a scheduler of that many workers; 0 runs them
    // inline.
    void UseWorkers(int workers)
    {
        ParticleSystem::SyncJobs();
        JobScheduler* ours = workers > 0 ? new JobScheduler(workers, 4, -1) : nullptr;
        JobScheduler* previous = ExchangeJobScheduler(ours);
        if (previous == m_Scheduler)
            delete m_Scheduler;
        else
            m_Original = previous;
        m_Scheduler = ours;
    }

    Tovix::GameObject& Make(const char* name, const Vector3f& position = Vector3f::zero)
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        go.GetTransform().SetPosition(position);
        m_Made.push_back(go.GetInstanceID());
        return go;
    }

    // A system that plays at once: rate per second, constant lifetime and
    // speed, straight along +z from its origin (no shape), looping over
    // duration seconds. It is stopped and cleared: the caller plays it.
    ParticleSystem& MakeSystem(const char* name, float rate = 10.0f, float lifetime = 1.0f, float speed = 1.0f,
                               const Vector3f& position = Vector3f::zero)
    {
        Tovix::GameObject& go = Make(name, position);
        std::string error;
        Tovix::Component* component = AddComponent(go, ClassID(ParticleSystem), &error);
        EXPECT_NE(nullptr, component) << error;
        ParticleSystem& system = *static_cast<ParticleSystem*>(component);
        system.Stop();
        system.Clear();
        system.GetShapeModule().SetEnabled(false);
        system.SetEmissionRate(rate);
        system.SetStartLifeTime(lifetime);
        system.SetStartSpeed(speed);
        system.SetStartSize(1.0f);
        system.GetState().invalidateProcedural = false;
        return system;
    }

    // One frame of the player loop's particle stages.
    void Frame(float dt)
    {
        SetDeltaTime(dt);
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    void Frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            Frame(dt);
    }

    TimeManager* time = nullptr;

private:
    std::vector<int> m_Made;
    JobScheduler* m_Scheduler = nullptr;
    JobScheduler* m_Original = nullptr;
};
} // namespace particle_system_test
