/*
 * Sets up the cameras, renderers and GL device that render loop tests work on, and lets a test
 * react to camera messages. A static initialiser installs the handler registration; after that a
 * pre-cull, pre-render or post-render message is recorded and then passed to the current action.
 * The fixture clears the action and the records before each test, notes the instance ID of each
 * game object it makes, and destroys those still alive afterwards. The frame fixture skips its
 * test when the device slot stayed empty.
 */
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"

#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"

namespace
{
void OnCameraMessage(void* receiver, int messageID, MessageData& data)
{
    // Recorded before the action runs, so an action that reads the received messages finds the
    // current one among them.
    RecordMessage(receiver, messageID, data);
    // An empty std::function tests false; calling it would throw.
    if (CameraMessageAction())
        CameraMessageAction()(Tovix::GameObject::GetMessageHandler().MessageIDToName(messageID));
}

void RegisterCameraRecorders()
{
    // The handler slot holds a single function, so this one has to call the renderer registration
    // it takes the place of.
    RegisterRendererCallbackRecorders();
    const int listener = kListenerClassID;
    Tovix::GameObject::RegisterMessageHandler(listener, kPreCull, &OnCameraMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kPreRender, &OnCameraMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(listener, kPostRender, &OnCameraMessage, kNoParameter);
}
// After the renderer recorders' own registration, which it includes.
const bool gCameraRecorders = (SceneTestExtraHandlers() = &RegisterCameraRecorders, true);
} // namespace

std::function<void(const std::string&)>& CameraMessageAction()
{
    static std::function<void(const std::string&)> action;
    return action;
}

std::vector<std::string> ReceivedCameraMessages()
{
    return RecordedMessageNames();
}

void RenderLoopTest::SetUp()
{
    ShaderAssetTest::SetUp();
    HideEarlierSceneRenderers();
    if (GetRenderBufferManagerPtr() == nullptr)
        RenderBufferManager::InitRenderBufferManager();
    // Cleared here and in TearDown: an action may hold references to a test's locals, which are
    // gone once the test ends.
    CameraMessageAction() = nullptr;
    ReceivedMessages().clear();
}

void RenderLoopTest::TearDown()
{
    CameraMessageAction() = nullptr;
    // Newest first, and by ID: a test may have destroyed an object itself, and its ID then yields
    // null and is passed over.
    for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
        if (Object* go = Object::IDToPointer(*it))
            DestroyHierarchy(*static_cast<Tovix::GameObject*>(go));
    gameObjects.clear();
    Renderer::UpdateAllRenderersInternal();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    ShaderAssetTest::TearDown();
}

Camera& RenderLoopTest::NewListeningCamera(const char* name)
{
    Tovix::GameObject& go = NewGameObject(name, nullptr, true);
    gameObjects.push_back(go.GetInstanceID());
    Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
    camera->Reset();
    go.AddComponentInternal(camera);
    camera->AwakeFromLoad(kDefaultAwakeFromLoad);
    camera->SetClearFlags(kCameraClearSolidColor);
    return *camera;
}

TestRenderer& RenderLoopTest::NewRenderer(const Vector3f& position, const std::vector<Tovix::Material*>& materials, bool listener)
{
    TestRenderer& renderer = NewTestRenderer("Renderer", listener);
    gameObjects.push_back(renderer.GetGameObject().GetInstanceID());
    // The slots have to exist before the loop fills them by index.
    renderer.SetMaterialCount(int(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i)
        renderer.SetMaterial(PPtr<Tovix::Material>(materials[i]), int(i));
    renderer.GetGameObject().GetTransform().SetPosition(position);
    // Comes after the materials and the position are set; tests that change the renderer later
    // call it again.
    Renderer::UpdateAllRenderersInternal();
    return renderer;
}

// The tags go into the text as they are, so they need their own quotes, as in "Queue" =
// "Transparent".
Shader* RenderLoopTest::MakeUnlitShader(const std::string& name, const std::string& tags, const char* color)
{
    return MakeShader("Shader \"" + name + "\" { SubShader { Tags { " + tags + " } Pass { Lighting Off Color " + color + " } } }");
}

// Both early returns leave m_GL null, which IsValid reports and the frame fixture turns into a
// skip.
void TestGLDeviceSlot::Install()
{
    if (!GetMasterGraphicsContext().IsValid())
        return;
    m_GL = CreateGLGfxDevice();
    if (m_GL == nullptr)
        return;
    SetGfxDevice(m_GL);
    SetRealGfxDevice(m_GL);
}

void TestGLDeviceSlot::Destroy()
{
    if (m_GL != nullptr)
        TOVIX_DELETE(m_GL, kMemGfxDevice);
    // The destructor calls Destroy again after an explicit call; the null keeps the device from
    // being deleted twice.
    m_GL = nullptr;
}

void RenderLoopFrameTest::SetUp()
{
    RenderLoopTest::SetUp();
    if (!m_GL.IsValid())
    {
        GTEST_SKIP() << "no OpenGL context on EGL surfaceless (" << GetEGLDisplayFailure() << ")";
    }
}
