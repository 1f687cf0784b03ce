// The scene's hot paths: moving a hierarchy and reading its matrices, message
// dispatch over a game object's components, and the per-frame behaviour pass.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"

#include <benchmark/benchmark.h>
#include <random>

using Tovix::GameObject;

namespace
{
int gHandled = 0;
void CountMessage(void*, int, MessageData&) { ++gHandled; }

void RegisterBenchmarkHandlers()
{
    // CountMessage is registered here for MeshFilter alone, so a dispatch has to go through the
    // component list to reach it.
    GameObject::RegisterMessageHandler(ClassID(MeshFilter), kLayerChanged, &CountMessage, kNoParameter);
}

void Start()
{
    // The hook is set before StartSceneForTests so that it is in place while the scene starts.
    SceneTestExtraHandlers() = &RegisterBenchmarkHandlers;
    StartSceneForTests();
}

void BM_TransformMoveRoot_10k(benchmark::State& state)
{
    Start();
    const int count = 10000;
    // The fixed seed gives the same tree on every run, which keeps timings comparable. A new node
    // picks its parent among those already made: node 1 hangs under the root, node 2 under either
    // of the two.
    std::mt19937 random(3);
    std::vector<Transform*> nodes{&NewGameObject("root").GetTransform()};
    for (int i = 1; i < count; ++i)
    {
        Transform& t = NewGameObject("n", nodes[random() % nodes.size()]).GetTransform();
        t.SetLocalTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)), Vector3f(1, 1, 1));
        nodes.push_back(&t);
    }
    float x = 0.0f;
    Matrix4x4f m;
    for (auto _ : state)
    {
        // The root gets a new position in each pass, so the matrices read afterwards depend on a
        // changed ancestor.
        x += 1.0f;
        nodes[0]->SetLocalPosition(Vector3f(x, 0, 0));
        for (Transform* t : nodes)
            t->CalculateTransformMatrix(m);
        benchmark::DoNotOptimize(m);
    }
    // Items are transforms: 50 iterations count as 500,000 items.
    state.SetItemsProcessed(state.iterations() * count);
    DestroyHierarchy(*nodes[0]->GetGameObjectPtr());
}
BENCHMARK(BM_TransformMoveRoot_10k)->Unit(benchmark::kMicrosecond);

void BM_SendMessageAny_10Components(benchmark::State& state)
{
    Start();
    GameObject& go = NewGameObject("go");
    const int classes[] = {ClassID(TrailRenderer), ClassID(Rigidbody), ClassID(BoxCollider), ClassID(Light), ClassID(MeshFilter),
                           ClassID(Camera), ClassID(AudioSource), ClassID(Animation), ClassID(LODGroup)};
    // A class that cannot be produced is skipped, which is why the components counter reports what
    // the object really holds.
    for (int classID : classes)
        if (Object* obj = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault))
            go.AddComponentInternal(static_cast<Tovix::Component*>(obj));
    // The benchmark library may call this function several times while it settles on an iteration
    // count, so counting starts afresh.
    gHandled = 0;
    MessageData data;
    for (auto _ : state)
        go.SendMessageAny(kLayerChanged, data);
    state.counters["components"] = go.GetComponentCount();
    benchmark::DoNotOptimize(gHandled);
    DestroyHierarchy(go);
}
BENCHMARK(BM_SendMessageAny_10Components);

// A behaviour whose update is a single increment, so the time of a pass goes mostly to walking the
// list and making the virtual call. It embeds its own list node and registers under key 0, which
// puts the instances in one list.
class CountingBehaviour : public Behaviour
{
public:
    CountingBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    // Reports the class ID of Skybox, since this class declares none of its own.
    int GetClassIDVirtualInternal() const override { return ClassID(Skybox); }
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_Node); }
    void Update() override { ++calls; }
    int calls = 0;

private:
    ListNode<Behaviour> m_Node;
};

void BM_BehaviourUpdatePass_10k(benchmark::State& state)
{
    Start();
    const int count = 10000;
    std::vector<GameObject*> objects;
    for (int i = 0; i < count; ++i)
    {
        GameObject& go = NewGameObject("b");
        CountingBehaviour* b = static_cast<CountingBehaviour*>(ProduceObjectOfType<CountingBehaviour>(kMemBaseObject, kCreateObjectDefault));
        Object::AllocateAndAssignInstanceID(b);
        go.AddComponentInternal(b);
        objects.push_back(&go);
    }
    // The first pass also merges newly registered nodes; later passes find nothing new to merge.
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * count);
    // The objects were created without a parent, so they are destroyed one by one, outside the
    // timed loop.
    for (GameObject* go : objects)
        DestroyHierarchy(*go);
}
BENCHMARK(BM_BehaviourUpdatePass_10k)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
