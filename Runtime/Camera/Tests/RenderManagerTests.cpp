// The render manager: cameras by depth with the off-screen ones apart, list
// changes during a pass applied after it (also for cameras destroyed
// meanwhile), the current camera, the scene's deferred removals after
// off-screen cameras, renderers destroyed by scripts while a camera culls,
// camera renderables and the render-object walk.
//
// The walk is observed through "OnPreCull", which each camera sends to its
// game object before it culls: the listener records which camera is current
// and runs the test's action there, as a script would.

#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightProbeGroup.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/DrawHelperServices.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// NewCamera puts each camera on a listening game object and into the fixture's own manager; a
// render pass then sends the messages whose handlers write to the recorders here and run the
// action a test has set. The handlers are plain functions without room for test state, so that
// state is static: SetUp points it at the fixture and TearDown clears it. Tests compare instance
// IDs more than pointers, because cameras and renderers may be destroyed in the middle of a pass.
// A few tests work on the global manager instead and put back what they change there.
RenderManager* s_Manager = nullptr;
std::vector<int> s_CurrentAtPreCull; // the current camera's instance ID at each cull
std::function<void(Tovix::GameObject&)> s_PreCullAction;

void OnPreCull(void* receiver, int, MessageData&)
{
    Tovix::GameObject& go = static_cast<Tovix::Component*>(receiver)->GetGameObject();
    const Camera* current = s_Manager != nullptr ? s_Manager->GetCurrentCameraPtr() : nullptr;
    // An entry is written even without a manager or a current camera, as 0, so the number of
    // entries equals the number of messages received.
    s_CurrentAtPreCull.push_back(current != nullptr ? current->GetInstanceID() : 0);
    // The action runs after the entry is made, so it may change the current camera or destroy this
    // one without altering the record.
    if (s_PreCullAction)
        s_PreCullAction(go);
}

// The camera's messages around its render loop, as a script receives them.
std::function<void(Tovix::GameObject&)> s_PreRenderAction, s_PostRenderAction;

void OnPreRender(void* receiver, int, MessageData&)
{
    if (s_PreRenderAction)
        s_PreRenderAction(static_cast<Tovix::Component*>(receiver)->GetGameObject());
}

void OnPostRender(void* receiver, int, MessageData&)
{
    if (s_PostRenderAction)
        s_PostRenderAction(static_cast<Tovix::Component*>(receiver)->GetGameObject());
}

void RegisterPreCullRecorder()
{
    // The hook set below holds one function, so this one has to call the renderer recorders'
    // registration or their handlers would be missing.
    RegisterRendererCallbackRecorders();
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kPreCull, &OnPreCull, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kPreRender, &OnPreRender, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kPostRender, &OnPostRender, kNoParameter);
}
// After the renderer recorders' own registration, which it includes.
const bool gPreCullRecorder = (SceneTestExtraHandlers() = &RegisterPreCullRecorder, true);

// Gives each test a new manager and recording device. Objects made for a test are remembered by
// instance ID, so cleanup can look them up and pass over those the test has already destroyed.
class RenderManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        Renderer::UpdateAllRenderersInternal(); // renderers other tests left queued
        // Both device pointers are set, and both are cleared in TearDown, because the device is a
        // member that dies with the fixture.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        s_Manager = &manager;
        s_CurrentAtPreCull.clear();
        s_PreCullAction = nullptr;
    }
    void TearDown() override
    {
        // The actions capture locals of a test body that has already ended, so they go before the
        // destruction below can send a message that would run them.
        s_PreCullAction = nullptr;
        s_PreRenderAction = nullptr;
        s_PostRenderAction = nullptr;
        s_Manager = nullptr;
        // Newest first. An ID whose object is already gone gives null and is skipped.
        for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
            if (Object* go = Object::IDToPointer(*it))
                DestroyHierarchy(*static_cast<Tovix::GameObject*>(go));
        // Textures follow the game objects, so the cameras that render into them are gone by then.
        for (int id : textures)
            if (Object* texture = Object::IDToPointer(id))
                DestroySingleObject(texture);
        // The device stays installed until the objects above have been destroyed.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    // An enabled camera on its own listening game object, in the manager.
    Camera& NewCamera(float depth, RenderTexture* target = nullptr)
    {
        // The last argument makes the object a listener; without it the camera's messages would
        // not reach the recorders.
        Tovix::GameObject& go = NewGameObject("Camera", nullptr, true);
        gameObjects.push_back(go.GetInstanceID());
        Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        go.AddComponentInternal(camera);
        camera->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Depth and target are set before the camera is added, because the manager picks the list
        // and the place in it at that moment.
        camera->SetDepth(depth);
        if (target != nullptr)
            camera->SetTargetTexture(target);
        manager.AddCamera(camera);
        return *camera;
    }
    RenderTexture* NewTexture()
    {
        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        textures.push_back(texture->GetInstanceID());
        return texture;
    }
    static std::vector<int> IDs(const RenderManager::CameraContainer& list)
    {
        std::vector<int> ids;
        // The ID is read from the reference without resolving it, so an entry left behind by a
        // destroyed camera would still show up.
        for (const PPtr<Camera>& entry : list)
            ids.push_back(entry.GetInstanceID());
        return ids;
    }
    static int ID(const Camera& camera) { return camera.GetInstanceID(); }

    // Declared before the manager, so the device outlives it when the fixture is destroyed.
    RecordingGfxDevice device;
    RenderManager manager;
    std::vector<int> gameObjects;
    std::vector<int> textures;
};

// Writes its name to a log shared between instances, which makes the call order visible. The log
// is held by reference and must outlive the object.
class TestRenderable : public Renderable
{
public:
    explicit TestRenderable(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
    void RenderRenderable(const CullResults&) override { m_Log.push_back(m_Name); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};
} // namespace

TEST_F(RenderManagerTest, CamerasRenderByDepthAndEqualDepthsInOrderOfAddition)
{
    Camera& first = NewCamera(0);
    Camera& back = NewCamera(-1);
    Camera& second = NewCamera(0);
    // The depths are 0, -1 and 0: the lowest comes first, and the two equal ones keep the order in
    // which they were added.
    EXPECT_EQ((std::vector<int>{ID(back), ID(first), ID(second)}), IDs(manager.GetOnscreenCameras()));

    manager.RenderCameras();
    EXPECT_EQ((std::vector<int>{ID(back), ID(first), ID(second)}), s_CurrentAtPreCull);
    EXPECT_EQ(&second, manager.GetCurrentCameraPtr()) << "the last rendered stays current";

    // Adding again (a depth change) moves a camera behind the others of its depth.
    manager.AddCamera(&first);
    // The camera's old entry is replaced, not duplicated, and the new one goes after second, which
    // has the same depth of 0.
    EXPECT_EQ((std::vector<int>{ID(back), ID(second), ID(first)}), IDs(manager.GetOnscreenCameras()));
}

TEST_F(RenderManagerTest, ChangesDuringAPassAreAppliedAfterIt)
{
    Camera& a = NewCamera(0);
    Camera& b = NewCamera(1);
    Camera& c = NewCamera(2);
    Camera* added = nullptr;
    s_PreCullAction = [&](Tovix::GameObject& go) {
        // The action runs for each camera that culls, c included, so the changes are limited to
        // the first camera's message.
        if (go.GetInstanceID() != a.GetGameObject().GetInstanceID())
            return;
        // Re-sort c to the front, disable and remove b, add a new camera.
        c.SetDepth(-5);
        // Both a removal and an addition are requested for c. The later request decides, so c
        // stays in the list and is only sorted anew.
        manager.RemoveCamera(&c);
        manager.AddCamera(&c);
        manager.AddCamera(&c); // queued once
        b.SetEnabled(false);
        manager.RemoveCamera(&b);
        // NewCamera also adds to the manager, so this request is queued like the others.
        added = &NewCamera(10);
        // The list being walked must not change under the walk: it still has the order from before
        // the requests, despite c's new depth.
        EXPECT_EQ((std::vector<int>{ID(a), ID(b), ID(c)}), IDs(manager.GetOnscreenCameras()));
    };
    manager.RenderCameras();
    // b was walked but not culled; the new camera waits for the next pass.
    EXPECT_EQ((std::vector<int>{ID(a), ID(c)}), s_CurrentAtPreCull);
    ASSERT_NE(nullptr, added);
    // With the queue applied, the depths are -5, 0 and 10, and b is gone.
    EXPECT_EQ((std::vector<int>{ID(c), ID(a), ID(*added)}), IDs(manager.GetOnscreenCameras()));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstRemainingOneCurrent)
{
    Camera& a = NewCamera(0);
    Camera& b = NewCamera(1);
    // No pass has run, so the current camera is set by hand.
    manager.SetCurrentCamera(&b);
    manager.RemoveCamera(&b);
    EXPECT_EQ(&a, manager.GetCurrentCameraPtr());
    manager.RemoveCamera(&a);
    EXPECT_EQ(nullptr, manager.GetCurrentCameraPtr());
    manager.RemoveCamera(nullptr); // accepted
    EXPECT_TRUE(manager.GetOnscreenCameras().empty());
}

TEST_F(RenderManagerTest, ACameraDestroyedDuringAPassLeavesTheLists)
{
    Camera& a = NewCamera(0);
    Camera& doomed = NewCamera(1);
    // Taken now, because the reference is dead once the pass is over.
    const int doomedID = ID(doomed);
    s_PreCullAction = [&](Tovix::GameObject& go) {
        if (go.GetInstanceID() != a.GetGameObject().GetInstanceID())
            return;
        // As the camera's own removal from its managers does, then the object goes.
        manager.RemoveCamera(&doomed);
        DestroyHierarchy(doomed.GetGameObject());
    };
    manager.RenderCameras();
    EXPECT_EQ((std::vector<int>{ID(a)}), IDs(manager.GetOnscreenCameras()));
    // The doomed camera was still ahead in the walk when it was destroyed, and it must be skipped
    // without a cull.
    EXPECT_EQ(std::vector<int>{ID(a)}, s_CurrentAtPreCull);
    for (const PPtr<Camera>& entry : manager.GetOnscreenCameras())
        EXPECT_NE(doomedID, entry.GetInstanceID());
}

TEST_F(RenderManagerTest, CamerasWithATargetTextureRenderInTheOffscreenPass)
{
    RenderTexture* texture = NewTexture();
    Camera& screen = NewCamera(0);
    Camera& offscreen = NewCamera(5, texture);
    EXPECT_EQ(std::vector<int>{ID(screen)}, IDs(manager.GetOnscreenCameras()));
    EXPECT_EQ(std::vector<int>{ID(offscreen)}, IDs(manager.GetOffscreenCameras()));

    // 640 is only a marker. The off-screen camera renders to its texture in between, so finding
    // the value afterwards shows that the pass put the viewport back.
    manager.GetCurrentViewPortWriteable()[2] = 640;
    manager.RenderOffscreenCameras();
    EXPECT_EQ(std::vector<int>{ID(offscreen)}, s_CurrentAtPreCull);
    EXPECT_EQ(640, manager.GetCurrentViewPort()[2]) << "the viewport is restored";

    // Moving an on-screen camera to a texture takes effect when it is added again.
    screen.SetTargetTexture(texture);
    manager.AddCamera(&screen);
    EXPECT_TRUE(manager.GetOnscreenCameras().empty());
    // Sorted by depth here as well: 0 comes before 5, although the second camera was in this list
    // first.
    EXPECT_EQ((std::vector<int>{ID(screen), ID(offscreen)}), IDs(manager.GetOffscreenCameras()));
}

TEST_F(RenderManagerTest, RemovalsDeferredDuringAnOffscreenCameraRunWithoutAnOnscreenOne)
{
    Tovix::Scene& scene = Tovix::GetScene();
    TestRenderer& renderer = NewRendererInScene();
    // This object was not made by NewCamera, so it is handed to TearDown explicitly.
    gameObjects.push_back(renderer.GetGameObject().GetInstanceID());
    ASSERT_TRUE(renderer.IsInScene());
    NewCamera(0, NewTexture());
    s_PreCullAction = [&](Tovix::GameObject&) {
        // A script removes the renderer while the scene is busy.
        scene.SetPreventAddRemoveRenderer(true);
        // While the flag is set, the removal is queued and not carried out. Lifting the flag does
        // not run the queue, so one removal is still pending at the check below.
        scene.RemoveRenderer(renderer.GetSceneHandle());
        scene.SetPreventAddRemoveRenderer(false);
        EXPECT_EQ(1u, scene.GetPendingRemovalCount());
    };
    manager.RenderOffscreenCameras();
    // One cull means the action queued its removal once, so the empty queue below is the work of
    // the off-screen pass.
    ASSERT_EQ(1u, s_CurrentAtPreCull.size());
    EXPECT_EQ(0u, scene.GetPendingRemovalCount());
}

TEST_F(RenderManagerTest, RenderablesOfOneQueueKeepTheirOrder)
{
    std::vector<std::string> log;
    TestRenderable late(log, "late"), first(log, "first"), second(log, "second");
    manager.AddCameraRenderable(&late, 3000);
    manager.AddCameraRenderable(&first, 2000);
    manager.AddCameraRenderable(&second, 2000);
    // The same renderable may be registered under several queues; this entry joins late in queue
    // 3000 and comes after it.
    manager.AddCameraRenderable(&first, 3000);
    CullResults results;
    for (const auto& entry : manager.GetRenderables())
        entry.second->RenderRenderable(results);
    // Lower queues come first, and within a queue the order of addition holds: 2000 gives first,
    // second and 3000 gives late, first.
    EXPECT_EQ((std::vector<std::string>{"first", "second", "late", "first"}), log);

    // One call removes the renderable from all its queues: of the four entries, two remain.
    manager.RemoveCameraRenderable(&first);
    manager.RemoveCameraRenderable(&first); // harmless
    ASSERT_EQ(2u, manager.GetRenderables().size());
    EXPECT_EQ(&second, manager.GetRenderables().begin()->second);
}

namespace
{
// Stand-ins for script behaviours with an OnRenderObject method: a behaviour
// of a class without data of its own, and the node it links.
struct RenderObjectUser
{
    // The node is built from the behaviour, so the behaviour member has to stay declared before
    // it.
    explicit RenderObjectUser(const char* name_)
        : name(name_)
        , behaviour(static_cast<Behaviour*>(Object::Produce(ClassID(LightProbeGroup), 0, kMemBaseObject, kCreateObjectDefault)))
        , node(behaviour)
    {
        // Registered so that InvokeTestUser can get from a behaviour back to this object.
        Users().push_back(this);
    }
    ~RenderObjectUser()
    {
        // The node refers to the behaviour, so it leaves whatever list it is in before the
        // behaviour is destroyed.
        node.RemoveFromList();
        DestroySingleObject(behaviour);
        Users().erase(std::find(Users().begin(), Users().end(), this));
    }
    static std::vector<RenderObjectUser*>& Users()
    {
        static std::vector<RenderObjectUser*> users;
        return users;
    }

    std::string name;
    Behaviour* behaviour;
    BehaviourListNode node;
    std::function<void()> onCall;
};

std::vector<std::string> s_RenderObjectCalls;

// The hook receives only the behaviour, so the matching user is found by address. A behaviour that
// belongs to no user is ignored.
void InvokeTestUser(Behaviour& behaviour)
{
    for (RenderObjectUser* user : RenderObjectUser::Users())
    {
        if (user->behaviour != &behaviour)
            continue;
        // Recorded before the action runs, so a user that unlinks itself still counts as called.
        s_RenderObjectCalls.push_back(user->name);
        if (user->onCall)
            user->onCall();
        return;
    }
}
} // namespace

TEST_F(RenderManagerTest, RenderObjectCallbacksSurviveUnlinkingAndLinkingDuringTheWalk)
{
    // The hook is static and shared by all managers, so the test clears it again at its end.
    RenderManager::SetInvokeOnRenderObject(&InvokeTestUser);
    s_RenderObjectCalls.clear();
    // These locals are destroyed before the fixture's manager, so their nodes leave its list while
    // the list still exists.
    RenderObjectUser a("a"), b("b"), c("c"), late("late");
    RenderManager::RenderObjectBehaviours& list = manager.GetRenderObjectBehaviours();
    list.push_back(a.node);
    list.push_back(b.node);
    list.push_back(c.node);
    // a unlinks c (not yet called) and links a newcomer; b unlinks itself.
    a.onCall = [&] {
        c.node.RemoveFromList();
        list.push_back(late.node);
    };
    b.onCall = [&] { b.node.RemoveFromList(); };

    manager.InvokeOnRenderObjectCallbacks();
    // c was unlinked before its turn and is not called, late was linked during the walk and has to
    // wait, and b's removal of its own node does not upset the walk.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), s_RenderObjectCalls);

    // The next camera sees the manager's list in its order.
    a.onCall = nullptr;
    s_RenderObjectCalls.clear();
    manager.InvokeOnRenderObjectCallbacks();
    // b and c are gone from the list, and late has kept the place at the end where it was linked.
    EXPECT_EQ((std::vector<std::string>{"a", "late"}), s_RenderObjectCalls);

    RenderManager::SetInvokeOnRenderObject(nullptr);
}

TEST_F(RenderManagerTest, DrawingHelpersSeeTheCurrentCamerasView)
{
    IDrawHelperServices* services = GetDrawHelperServices();
    ASSERT_NE(nullptr, services) << "installed with the render manager";
    RenderManager& global = GetRenderManager();
    // The drawing helpers ask the global manager, not the fixture's, so its current camera is
    // saved here and put back at the end.
    Camera* const saved = global.GetCurrentCameraPtr();
    Camera& camera = NewCamera(0);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));

    global.SetCurrentCamera(nullptr);
    Matrix4x4f view;
    // Without a current camera there is no view to give, and the service says so through its
    // result.
    EXPECT_FALSE(services->GetCurrentCameraWorldToCamera(view));
    global.SetCurrentCamera(&camera);
    ASSERT_TRUE(services->GetCurrentCameraWorldToCamera(view));
    // Compared bit for bit over all 16 floats: the helpers must hand on the camera's own matrix,
    // not one computed again with rounding.
    EXPECT_EQ(0, std::memcmp(camera.GetWorldToCameraMatrix().GetPtr(), view.GetPtr(), sizeof(float) * 16));
    // The unrotated camera stands at z = 3, so the world's origin is at -3 relative to it, and
    // flipping the z axis makes that +3.
    EXPECT_EQ(3.0f, view.Get(2, 3)) << "camera space looks down negative z";
    global.SetCurrentCamera(saved);
}

TEST_F(RenderManagerTest, ANewWindowRectangleReachesOnlyTheOnscreenCameras)
{
    RenderManager& global = GetRenderManager();
    const Rectf saved = global.GetWindowRect();
    // A square window and a square texture both give an aspect of 1, so any later change is easy
    // to see.
    global.SetWindowRect(Rectf(0, 0, 100, 100));
    RenderTexture* texture = NewTexture();
    texture->SetWidth(256);
    texture->SetHeight(256);
    Camera& screen = NewCamera(0);
    Camera& offscreen = NewCamera(0, texture);
    ASSERT_EQ(1.0f, screen.GetAspect());
    ASSERT_EQ(1.0f, offscreen.GetAspect());
    // The texture grows behind the camera's back: only a notice would show it.
    texture->SetWidth(512);

    global.SetWindowRect(Rectf(0, 0, 640, 480));
    EXPECT_EQ(Rectf(0, 0, 640, 480), global.GetWindowRect());
    // 640 / 480 is about 1.33, so the on-screen camera no longer has the square aspect.
    EXPECT_FLOAT_EQ(640.0f / 480.0f, screen.GetAspect());
    // Had this camera been notified, it would have taken up the grown texture and shown 512 / 256
    // = 2.
    EXPECT_EQ(1.0f, offscreen.GetAspect()) << "off-screen cameras follow their texture, not the window";
    global.SetWindowRect(saved);
}

TEST_F(RenderManagerTest, RenderersDestroyedByScriptsDuringACameraGoWhenItsRenderEnds)
{
    ScopedWindowRect window(Rectf(0, 0, 640, 480));
    Tovix::Scene& scene = Tovix::GetScene();
    HideEarlierSceneRenderers();
    // Counted before the two renderers exist, so the same number at the end means that neither
    // left a node behind.
    const size_t nodesBefore = scene.GetNodeCount();
    TestRenderer* renderers[2] = {&NewTestRenderer("A", true), &NewTestRenderer("B", true)};
    // Brings the queued renderers into the scene; the handles used below refer to nodes only after
    // that.
    Renderer::UpdateAllRenderersInternal();
    renderers[0]->GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, 10));
    renderers[1]->GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, 12));
    int rendererIDs[2], objectIDs[2];
    for (int i = 0; i < 2; ++i)
    {
        // The flag makes culling call the renderer's game object back, which is what gives the
        // script its chance to act.
        scene.GetRendererNode(renderers[i]->GetSceneHandle()).needsCullCallback = true;
        rendererIDs[i] = renderers[i]->GetInstanceID();
        objectIDs[i] = renderers[i]->GetGameObject().GetInstanceID();
        gameObjects.push_back(objectIDs[i]);
    }
    NewCamera(0).SetCullingMask(1u);

    // The script called first destroys the other renderer's whole object,
    // not yet called back, and its own renderer.
    std::vector<int> calls; // game objects called back, in order
    int self = -1;
    // The callback order of the two renderers is not assumed: whichever is called first becomes
    // self, and the expectations are written in terms of it.
    WhenWillRenderObject() = [&](Tovix::GameObject& go) {
        calls.push_back(go.GetInstanceID());
        // The second call is recorded but destroys nothing.
        if (calls.size() != 1)
            return;
        self = go.GetInstanceID() == objectIDs[0] ? 0 : 1;
        // Two kinds of destruction are covered: the other's whole game object, and below it only
        // the renderer of the object being called.
        DestroyObjectHighLevel(Object::IDToPointer(objectIDs[1 - self]));
        DestroyObjectHighLevel(Object::IDToPointer(rendererIDs[self]));
        EXPECT_NE(nullptr, Object::IDToPointer(rendererIDs[self])) << "the cull results still point at it";
        EXPECT_NE(nullptr, Object::IDToPointer(rendererIDs[1 - self]));
    };
    manager.RenderCameras();
    WhenWillRenderObject() = nullptr;

    ASSERT_NE(-1, self);
    // The callback list was fixed by the cull, so the other object is still called although its
    // destruction has been requested.
    EXPECT_EQ((std::vector<int>{objectIDs[self], objectIDs[1 - self]}), calls) << "the other was culled before it was destroyed";
    EXPECT_EQ(nullptr, Object::IDToPointer(rendererIDs[self]));
    EXPECT_NE(nullptr, Object::IDToPointer(objectIDs[self])) << "only the renderer of the first went";
    EXPECT_EQ(nullptr, Object::IDToPointer(rendererIDs[1 - self]));
    EXPECT_EQ(nullptr, Object::IDToPointer(objectIDs[1 - self]));
    EXPECT_EQ(nodesBefore, scene.GetNodeCount()) << "the scene keeps no node of either";
    EXPECT_EQ(0u, scene.GetPendingRemovalCount());
    // The delay must end with the camera's render, or later destructions would go on waiting.
    EXPECT_FALSE(IsDelayingCulledObjectDestruction());
}

// A script that destroys its camera's game object from one of the camera's
// own messages: the camera finishes the cull and render it is in, then goes.
TEST_F(RenderManagerTest, ACameraDestroyedByItsOwnMessagesGoesAfterItsRender)
{
    ScopedWindowRect window(Rectf(0, 0, 640, 480));
    const struct
    {
        const char* message;
        // Points at the static action of the message under test, so the loop can set and clear the
        // right one.
        std::function<void(Tovix::GameObject&)>* action;
        bool scriptRender; // Camera.Render from a script instead of the frame's pass
    } cases[] = {{"OnPreCull", &s_PreCullAction, false},
                 {"OnPreRender", &s_PreRenderAction, false},
                 {"OnPostRender", &s_PostRenderAction, false},
                 {"OnPreCull of a script render", &s_PreCullAction, true},
                 {"OnPostRender of a script render", &s_PostRenderAction, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        Camera& camera = NewCamera(0);
        // Both IDs are taken before the render, because the camera reference cannot be used after
        // it.
        const int cameraID = ID(camera);
        const int objectID = camera.GetGameObject().GetInstanceID();
        int calls = 0;
        *c.action = [&](Tovix::GameObject& go) {
            // Other objects' messages return before the counter is touched. For this object the
            // first call sees 0 and goes on, while a later one would only raise the count and fail
            // the check for exactly one.
            if (go.GetInstanceID() != objectID || calls++ > 0)
                return;
            DestroyObjectHighLevel(&go);
            EXPECT_NE(nullptr, Object::IDToPointer(cameraID)) << "the camera is still rendering";
        };
        if (c.scriptRender)
            camera.StandaloneRender(0, nullptr, "");
        else
            manager.RenderCameras();
        *c.action = nullptr;
        EXPECT_EQ(1, calls);
        // By the time the render call returns, the delayed destruction has been carried out for
        // the camera and its game object alike.
        EXPECT_EQ(nullptr, Object::IDToPointer(cameraID));
        EXPECT_EQ(nullptr, Object::IDToPointer(objectID));
        EXPECT_FALSE(IsDelayingCulledObjectDestruction());
    }
}
