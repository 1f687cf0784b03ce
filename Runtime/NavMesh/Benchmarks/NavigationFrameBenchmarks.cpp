// The whole navigation frame for 200 agents in a scene (link states, link
// updates, the crowd, every agent's state and transform) against the crowd
// update alone on the same agents. Each run is a fresh scene: 30 frames to
// get going, then 120 frames timed (reported per frame). The moving-carver
// row adds one carving obstacle sliding at 1 m/s through the agents.
#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "External/Recast/DetourCrowd/Tests/CrowdScenario.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{
const int kAgents = 200;
const int kWarmupFrames = 30;
const int kTimedFrames = 120;

template<class T>
T* Produce()
{
    // The class ID comes from T itself, which is what makes the cast down from Object hold.
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// A loaded scene with the scenario's first agents walking to their targets.
class Scene
{
public:
    explicit Scene(bool carver = false)
    {
        // A static initialiser, so this start-up runs once per process although every benchmark
        // iteration builds a new Scene.
        static const bool started = [] {
            Tovix::GameObject::InitializeMessageIdentifiers();
            StartObjectModelForTests();
            Tovix::GameObject::InitializeMessageHandlers();
            return true;
        }();
        (void)started;
        // Layers and settings are registered in the context before the mesh is loaded and before
        // an agent is added.
        m_Layers = Produce<NavMeshLayers>();
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, m_Layers);
        m_Settings = Produce<NavMeshSettings>();
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, m_Settings);
        SetIsWorldPlaying(true);

        std::vector<std::uint8_t> bytes;
        std::string error;
        BuildNavMeshSetBytes(MakeNavGridSet(CrowdScenario::Layout()), bytes, error);
        m_Asset = Produce<NavMesh>();
        m_Asset->SetData(bytes.data(), bytes.size());
        m_Settings->SetNavMesh(m_Asset);
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);

        const NavCrowdScenario scenario = CrowdScenario::Make(kAgents);
        for (const NavCrowdAgentTrip& trip : scenario.agents)
        {
            Tovix::GameObject& go = CreateGameObject("Agent", "Transform", nullptr);
            // The transform is placed before the agent component is added, so the agent starts out
            // at its trip's start point.
            go.GetTransform().SetPosition(Vector3f(trip.start[0], trip.start[1], trip.start[2]));
            std::string addError;
            NavMeshAgent* agent = static_cast<NavMeshAgent*>(AddComponent(go, ClassID(NavMeshAgent), &addError));
            // IDs are kept instead of pointers, so the destructor can look each object up again
            // and pass over one that is already gone.
            m_Objects.push_back(go.GetInstanceID());
            // An agent counts when it is in the crowd and its destination was accepted; a failure
            // at either step leaves the count below kAgents, and TimeFrames then skips the run.
            if (agent != nullptr && agent->InCrowdSystem())
                m_Walking += agent->SetDestination(Vector3f(trip.target[0], trip.target[1], trip.target[2])) ? 1 : 0;
        }
        if (carver)
        {
            // The carver comes after the agents and is not counted in m_Walking, so the check
            // against kAgents is the same with and without it.
            Tovix::GameObject& go = CreateGameObject("Carver", "Transform", nullptr);
            go.GetTransform().SetPosition(CarverPosition(0));
            std::string addError;
            NavMeshObstacle* obstacle = static_cast<NavMeshObstacle*>(AddComponent(go, ClassID(NavMeshObstacle), &addError));
            if (obstacle != nullptr)
                obstacle->SetCarving(true);
            m_Objects.push_back(go.GetInstanceID());
            m_Carver = go.GetInstanceID();
        }
    }

    // Back and forth over 8 m along z at 1 m/s, across a tile border.
    static Vector3f CarverPosition(int frame)
    {
        // The cycle is 16 m, or 480 frames: frame 0 gives z = 60, frame 240 gives 68 and frame 360
        // gives 64 on the way back. A run has 150 frames, so it gets from 60 to about 64.97.
        const float travelled = std::fmod(float(frame) * (1.0f / 30.0f), 16.0f);
        return Vector3f(60.5f, 0.0f, 60.0f + 8.0f - std::fabs(travelled - 8.0f));
    }
    void Slide(int frame)
    {
        // Without a carver m_Carver stays 0, which resolves to null, so the call does nothing.
        if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(m_Carver))
            go->GetTransform().SetPosition(CarverPosition(frame));
    }

    ~Scene()
    {
        // The game objects go first, while the managers are still registered; the context pointers
        // are cleared next, so they never point at managers that the last call has destroyed.
        for (int id : m_Objects)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(id))
                DestroyObjectHighLevel(go);
        SetIsWorldPlaying(false);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, nullptr);
        DestroyAllObjectsForTests();
    }

    int Walking() const { return m_Walking; }

private:
    NavMeshLayers* m_Layers = nullptr;
    NavMeshSettings* m_Settings = nullptr;
    NavMesh* m_Asset = nullptr;
    std::vector<int> m_Objects;
    int m_Walking = 0;
    int m_Carver = 0;
};

// The same step as in CarverPosition, which is what makes the slide 1 m/s of simulated time.
const float kDt = 1.0f / 30.0f;

template<class Step>
void TimeFrames(benchmark::State& state, Step step, bool carver = false)
{
    for (auto _ : state)
    {
        // Building the scene and destroying it at the end of the loop body both fall outside the
        // timed stretch.
        Scene scene(carver);
        if (scene.Walking() != kAgents)
        {
            state.SkipWithError("the scenario's agents did not all start walking");
            return;
        }
        // One counter runs through warm-up and timing, so the carver does not jump when the clock
        // starts.
        int frame = 0;
        for (int i = 0; i < kWarmupFrames; ++i)
        {
            scene.Slide(frame++);
            step();
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTimedFrames; ++i)
        {
            scene.Slide(frame++);
            step();
        }
        // The time handed over is seconds per frame: 0.24 s for the 120 frames is reported as 2
        // ms.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                               kTimedFrames);
    }
}

void BM_NavigationFrame_200Agents(benchmark::State& state)
{
    TimeFrames(state, [] { GetNavMeshManager().UpdateWithDeltaTime(kDt); });
}
BENCHMARK(BM_NavigationFrame_200Agents)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_NavigationFrame_200Agents_MovingCarver(benchmark::State& state)
{
    TimeFrames(state, [] { GetNavMeshManager().UpdateWithDeltaTime(kDt); }, true);
}
BENCHMARK(BM_NavigationFrame_200Agents_MovingCarver)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate_200Agents(benchmark::State& state)
{
    // Same scene and warm-up as the full frame, so the difference between the two rows is the work
    // around the crowd update.
    TimeFrames(state, [] { GetNavMeshManager().UpdateCrowdSystem(kDt); });
}
BENCHMARK(BM_CrowdUpdate_200Agents)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace
