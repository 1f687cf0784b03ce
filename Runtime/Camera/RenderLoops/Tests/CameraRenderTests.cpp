// A camera's road through a frame on the recording device: the rendering
// path rule, the guards against culling or rendering a camera from inside
// itself, the message order, the render state a stand-alone render restores,
// the built-in camera values and the clear table.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbeGroup.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Sends cameras through culling, set-up and rendering on a recording device and judges them by
// three records: the calls the device noted, the messages the camera's listeners received, and the
// lines written to the log. The fixture fixes the window at 256 x 128, which the expected
// viewports and screen values are worked out from, and supplies one unlit shader for the test
// materials. Tests that count calls or messages clear the record just before the step they
// measure. Several tests swap a manager, a surface or a hook into global state, and these have to
// be put back before the next test starts.
class CameraRenderTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        window.reset(new ScopedWindowRect(Rectf(0, 0, 256, 128)));
        shader = MakeUnlitShader("Test/Unlit", "\"RenderType\" = \"Opaque\"");
    }
    // The hook is a static of RenderManager and would outlive the test, so it is taken out here.
    // The window goes before the base tears down, the reverse of the order in SetUp.
    void TearDown() override
    {
        RenderManager::SetInvokeOnRenderObject(nullptr);
        window.reset();
        RenderLoopTest::TearDown();
    }

    // Turns the name into an index and reads that slot from the values the device holds. The
    // result is whatever the latest SetupRender left there, so set-up must have run before the
    // call.
    Vector4f Builtin(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return device.GetBuiltinParamValues().GetVectorParam(index);
    }

    // Compares one component at a time, so a failure shows which one is off. The tolerance is
    // absolute, and larger values such as those of _ZBufferParams need a wider one.
    static void ExpectNear(const Vector4f& expected, const Vector4f& actual, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
        EXPECT_NEAR(expected.w, actual.w, tolerance);
    }

    std::unique_ptr<ScopedWindowRect> window;
    Shader* shader = nullptr;
};

std::vector<std::string> s_RenderObjectCalls;
// The hook is a plain function and can carry no state, so the behaviour it should record is kept
// here. There is one slot, so only one RenderObjectListener can be recorded at a time.
Behaviour* s_RenderObjectBehaviour = nullptr;

void RecordRenderObject(Behaviour& behaviour)
{
    // Other behaviours that reach the hook are ignored. The entry goes into the same list as the
    // camera's messages, which lets a test check its place among them.
    if (&behaviour == s_RenderObjectBehaviour)
        ReceivedMessages().push_back({0, "OnRenderObject", -1});
}

// A behaviour with an OnRenderObject method, as the script host links it.
struct RenderObjectListener
{
    // A LightProbeGroup serves as a Behaviour that can be produced; nothing here uses what it does
    // as a light probe group. Linking the node into the render manager's list and installing the
    // hook together make the frame report OnRenderObject.
    RenderObjectListener()
        : behaviour(static_cast<Behaviour*>(Object::Produce(ClassID(LightProbeGroup), 0, kMemBaseObject, kCreateObjectDefault)))
        , node(behaviour)
    {
        s_RenderObjectBehaviour = behaviour;
        GetRenderManager().GetRenderObjectBehaviours().push_back(node);
        RenderManager::SetInvokeOnRenderObject(&RecordRenderObject);
    }
    // The node leaves the list before the behaviour is destroyed, so the render manager never
    // holds a node for a dead object. The hook stays installed until TearDown, but with a null
    // pointer to compare against it records nothing.
    ~RenderObjectListener()
    {
        node.RemoveFromList();
        s_RenderObjectBehaviour = nullptr;
        DestroySingleObject(behaviour);
    }
    // Must stay declared before node: members are initialised in this order, and node is built
    // from behaviour.
    Behaviour* behaviour;
    BehaviourListNode node;
};

// Counts lines that contain the text anywhere; a line that holds it twice still counts once.
int CountLines(const CapturedLog& log, const char* text)
{
    int count = 0;
    for (const std::string& line : log.lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Both texts are searched for letter by letter in the log, so they have to match what the camera
// writes exactly, spelling included.
const char* const kRecursionError = "Recursive culling with the same camera is not possible.";
const char* const kRenderingWarning = "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                                      "(Camear.CopyFrom) if you wish to do this.";
} // namespace

TEST_F(CameraRenderTest, TheRenderingPathFollowsTheCameraTheProjectionAndTheDevice)
{
    struct Case
    {
        int path;
        bool orthographic;
        bool prePassCaps;
        bool renderTextures;
        int shaderLevel;
        int expected;
    };
    // Path 2 drops to 1 when the camera is orthographic, when the pre-pass capability is missing
    // or when there are no render textures. Path 1 drops to 0 at shader level 10. The steps chain:
    // an orthographic camera asking for 2 at level 10 goes from 2 to 1 to 0. Path 2 itself is kept
    // at level 10, and a request for 0 is never raised.
    const Case cases[] = {
        {2, false, true, true, 30, 2},  {2, true, true, true, 30, 1},  {2, false, false, true, 30, 1},
        {2, false, true, false, 30, 1}, {2, false, true, true, 10, 2}, {1, false, true, true, 10, 0},
        {2, true, true, true, 10, 0},   {0, false, true, true, 30, 0}, {1, false, true, true, 30, 1},
    };
    Camera& camera = NewListeningCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path " << c.path << (c.orthographic ? " orthographic" : "") << " caps "
                                        << c.prePassCaps << c.renderTextures << " level " << c.shaderLevel);
        camera.SetRenderingPath(c.path);
        camera.SetOrthographic(c.orthographic);
        // Each row writes all its inputs, so no row depends on what the one before it left behind.
        gGraphicsCaps.hasPrePassRenderLoop = c.prePassCaps;
        gGraphicsCaps.hasRenderToTexture = c.renderTextures;
        gGraphicsCaps.shaderLevel = c.shaderLevel;
        EXPECT_EQ(c.expected, camera.CalculateRenderingPath());
    }
}

TEST_F(CameraRenderTest, RenderingACameraFromItsOwnPreCullIsRefusedWithTheRecursionError)
{
    Camera& camera = NewListeningCamera();
    NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(shader)});
    int preCulls = 0;
    CameraMessageAction() = [&](const std::string& message) {
        if (message != "OnPreCull")
            return;
        // Counted before the nested render: had that render got as far as its own OnPreCull, the
        // count would pass 1.
        ++preCulls;
        camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    };
    CapturedLog log;
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(1, preCulls);
    EXPECT_EQ(1, CountLines(log, kRecursionError));
    // The refused inner call must not leave the outer render's marks behind; a flag left standing
    // would show here once both calls have returned.
    EXPECT_FALSE(camera.IsCulling());
    EXPECT_FALSE(camera.IsRendering());
}

// By OnPostRender culling is over but rendering is not, so the refusal is the rendering warning
// and not the culling error.
TEST_F(CameraRenderTest, RenderingACameraFromItsOwnPostRenderIsRefusedWithTheWarning)
{
    Camera& camera = NewListeningCamera();
    NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(shader)});
    CameraMessageAction() = [&](const std::string& message) {
        if (message == "OnPostRender")
            camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    };
    CapturedLog log;
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(1, CountLines(log, kRenderingWarning));
    const std::vector<std::string> messages = ReceivedCameraMessages();
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(), "OnPreRender")) << "no second render";
}

TEST_F(CameraRenderTest, MessagesArriveInTheOrderOfTheRoad)
{
    Camera& camera = NewListeningCamera();
    TestRenderer& renderer = NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(shader)}, true);
    // As for a script that has OnWillRenderObject.
    Tovix::GetScene().GetRendererNode(renderer.GetSceneHandle()).needsCullCallback = true;
    // Lives to the end of the test, so it is linked while the camera renders and unlinked before
    // the fixture tears down.
    RenderObjectListener renderObject;
    ReceivedMessages().clear();
    CullResults results;
    // Culling and rendering are called as two steps sharing one CullResults. OnPreCull and
    // OnWillRenderObject belong to the first step, the remaining messages to the second.
    camera.Cull(results);
    camera.Render(results, kRenderFlagSetRenderTarget);
    std::vector<std::string> messages;
    // OnBecameVisible is filtered out, so this test says nothing about when it arrives.
    for (const std::string& m : ReceivedCameraMessages())
        if (m != "OnBecameVisible")
            messages.push_back(m);
    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnWillRenderObject", "OnPreRender", "OnPostRender", "OnRenderObject"}), messages);
}

TEST_F(CameraRenderTest, RenderWithShaderSendsNeitherPrePostMessagesNorRenderObject)
{
    Camera& camera = NewListeningCamera();
    NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(shader)});
    RenderObjectListener renderObject;
    ReceivedMessages().clear();
    // The shader passed in is the one the object already uses, and it carries the RenderType tag
    // named here. OnPreCull is still sent because culling runs as usual; the listener is linked
    // and yet stays silent.
    camera.StandaloneRender(kRenderFlagSetRenderTarget, shader, "RenderType");
    EXPECT_EQ((std::vector<std::string>{"OnPreCull"}), ReceivedCameraMessages());
}

TEST_F(CameraRenderTest, RenderOfADisabledCameraRestoresTheRenderStateAndRenderDontRestoreLeavesIt)
{
    Camera& previous = NewListeningCamera("Previous");
    Camera& camera = NewListeningCamera("Scripted");
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0, 3, 0));
    // The right half of the 256 x 128 window is (128, 0, 128, 128), which cannot be mistaken for
    // the viewport (3, 4, 50, 60) set below.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    camera.SetEnabled(false);
    NewRenderer(Vector3f(0, 3, 10), {MakeMaterial(shader)});

    // Three matrices of different kinds, a translation, a scale and an orthographic projection, so
    // that one put back in another's place would be noticed.
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-1, 1, -1, 1, -5, 5);
    for (unsigned flags : {unsigned(kRenderFlagSetRenderTarget), unsigned(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState)})
    {
        const bool restores = (flags & kRenderFlagDontRestoreRenderState) == 0;
        SCOPED_TRACE(restores ? "Render" : "RenderDontRestore");
        // Everything is set again for each round, so both start from the same known state, and the
        // second round leaves its changes standing.
        GetRenderManager().SetCurrentCamera(&previous);
        device.SetViewport(3, 4, 50, 60);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view.GetPtr()); // resets the world matrix
        device.SetWorldMatrix(world.GetPtr());
        ReceivedMessages().clear();

        camera.StandaloneRender(flags, nullptr, "");
        const std::vector<std::string> messages = ReceivedCameraMessages();
        EXPECT_EQ(1, std::count(messages.begin(), messages.end(), "OnPreRender")) << "a disabled camera still renders";

        int viewport[4];
        device.GetViewport(viewport);
        const bool sameViewport = viewport[0] == 3 && viewport[1] == 4 && viewport[2] == 50 && viewport[3] == 60;
        // Comparing with restores tests both ways: Render must bring the old viewport back, and
        // RenderDontRestore must have left a different one. The matrix checks below work alike.
        EXPECT_EQ(restores, sameViewport);
        // Without restoring, the scripted camera stays the current one after its render has ended.
        EXPECT_EQ(restores ? &previous : &camera, GetRenderManager().GetCurrentCameraPtr());
        // The bytes are compared, so a restored matrix has to be the saved one exactly and not one
        // calculated again with rounding.
        EXPECT_EQ(restores, std::memcmp(device.GetViewMatrix().GetPtr(), view.GetPtr(), sizeof(float) * 16) == 0);
        EXPECT_EQ(restores, std::memcmp(device.GetWorldMatrix().GetPtr(), world.GetPtr(), sizeof(float) * 16) == 0);
        EXPECT_EQ(restores, std::memcmp(device.GetProjectionMatrix().GetPtr(), projection.GetPtr(), sizeof(float) * 16) == 0);
    }
}

TEST_F(CameraRenderTest, BuiltinCameraValuesReachTheDevice)
{
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(time->GetInstanceID());
    Object* savedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetTime(4.0);

    Camera& camera = NewListeningCamera();
    camera.SetNear(0.5f);
    camera.SetFar(200.0f);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    camera.SetupRender(kRenderFlagSetRenderTarget);
    // The expected values use the time read back, not a literal 4, so a small difference in the
    // clock does not matter. At t = 4, _Time is (0.2, 4, 8, 12) and _SinTime holds the sines of
    // 0.5, 1, 2 and 4.
    const float t = float(time->GetTimeSinceLevelLoad());
    EXPECT_NEAR(4.0f, t, 1e-4f);
    ExpectNear(Vector4f(t / 20, t, 2 * t, 3 * t), Builtin("_Time"));
    ExpectNear(Vector4f(std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t)), Builtin("_SinTime"));
    ExpectNear(Vector4f(1, 0.5f, 200, 1.0f / 200), Builtin("_ProjectionParams"));
    // The camera covers the left half of the window, 128 x 128, so these are the camera's own
    // pixels and not the window's. The last two are 1 + 1/128 = 1.0078125.
    ExpectNear(Vector4f(128, 128, 1 + 1.0f / 128, 1 + 1.0f / 128), Builtin("_ScreenParams"));
    // Far over near is 200 / 0.5 = 400, which gives (-399, 400, -1.995, 2).
    ExpectNear(Vector4f(1 - 400, 400, (1 - 400) / 200.0f, 400 / 200.0f), Builtin("_ZBufferParams"), 1e-3f);
    ExpectNear(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), Builtin("tovix_ColorSpaceGrey"));

    UseLinearColorSpace();
    // The values are written during set-up, so the new colour space shows only after another
    // SetupRender.
    camera.SetupRender(0);
    // The sRGB curve applied to 0.5: (0.5 + 0.055) / 1.055 raised to 2.4 is about 0.214. The
    // fourth component is not converted and stays 0.5.
    const float g = std::pow(0.555f / 1.055f, 2.4f);
    ExpectNear(Vector4f(g, g, g, 0.5f), Builtin("tovix_ColorSpaceGrey"));
    // Between the swap and this line there are only EXPECT checks, which go on after a failure. An
    // ASSERT would return early and leave the test's time manager installed.
    SetManagerPtrInContext(ManagerContext::kTimeManager, savedTime);
}

TEST_F(CameraRenderTest, ClearFlagsGiveTheClearTable)
{
    struct Case
    {
        unsigned flags;
        const char* clear;      // the device's clear of ClearNoSkybox, or null
        const char* colorOnly;  // of ClearNoSkybox (colour only)
    };
    // The digit is a bit mask: 7 is the colour bit 1 plus the 6 that a depth-only clear uses.
    // Asking for colour only therefore leaves 1, or no clear at all where the flags do not clear
    // colour. The value 9 is none of the named flags and is treated like a solid colour.
    const Case cases[] = {
        {kCameraClearSkybox, "Clear 7", "Clear 1"},
        {kCameraClearSolidColor, "Clear 7", "Clear 1"},
        {kCameraClearDepthOnly, "Clear 6", nullptr},
        {kCameraClearNothing, nullptr, nullptr},
        {9, "Clear 7", "Clear 1"},
    };
    Camera& camera = NewListeningCamera();
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    // Keeps the first seven characters, "Clear " and one digit, and so drops the colour values
    // that follow.
    auto clears = [&] {
        std::vector<std::string> out;
        for (const std::string& call : device.GetCalls())
            if (call.rfind("Clear ", 0) == 0)
                out.push_back(call.substr(0, 7));
        return out;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        camera.SetClearFlags(c.flags);
        for (bool colorOnly : {false, true})
        {
            device.ClearCalls();
            camera.ClearNoSkybox(colorOnly);
            const char* expected = colorOnly ? c.colorOnly : c.clear;
            // A null expectation means an empty list: the device must receive no clear, not a
            // clear with mask 0.
            EXPECT_EQ(expected ? std::vector<std::string>{expected} : std::vector<std::string>{}, clears());
        }
        device.ClearCalls();
        camera.Clear();
        EXPECT_EQ(c.clear ? std::vector<std::string>{c.clear} : std::vector<std::string>{}, clears()) << "no skybox material";
    }

    // The background colour is linearised for a linear colour space.
    UseLinearColorSpace();
    camera.SetClearFlags(kCameraClearSolidColor);
    device.ClearCalls();
    camera.ClearNoSkybox(false);
    // Each colour channel goes through the sRGB curve, so 0.2, 0.4 and 0.6 become about 0.033,
    // 0.133 and 0.319, while alpha stays 1. The text is built with %g because the recorded call is
    // compared as text, and only its start, so further arguments may follow.
    char expected[96];
    std::snprintf(expected, sizeof(expected), "Clear 7 %g %g %g %g", std::pow((0.2f + 0.055f) / 1.055f, 2.4f),
                  std::pow((0.4f + 0.055f) / 1.055f, 2.4f), std::pow((0.6f + 0.055f) / 1.055f, 2.4f), 1.0f);
    const std::vector<std::string> calls = device.GetCalls();
    EXPECT_NE(calls.end(), std::find_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(expected, 0) == 0; }));
}

TEST_F(CameraRenderTest, EqualObjectsShareOnePassSetUpAndDifferentMaterialsEachTakeOne)
{
    Camera& camera = NewListeningCamera();
    Tovix::Material* shared = MakeMaterial(shader);
    for (int i = 0; i < 5; ++i)
        NewRenderer(Vector3f(float(i) - 2.0f, 0, 10), {shared});
    device.ClearCalls();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    // The shader's pass sets a colour once per set-up, so counting SetColor counts set-ups. Five
    // objects with one material need one.
    EXPECT_EQ(1, device.CountCalls("SetColor"));

    for (int i = 0; i < 5; ++i)
        NewRenderer(Vector3f(float(i) - 2.0f, 1, 10), {MakeMaterial(shader)});
    device.ClearCalls();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    // The first five objects are still in the scene: one set-up for their shared material plus
    // five for the new ones makes 6, although all the materials use the same shader.
    EXPECT_EQ(6, device.CountCalls("SetColor"));
}

TEST_F(CameraRenderTest, ScreenshotsSeeTheWindowAndTheOnScreenCameras)
{
    ScreenshotScene* scene = GetInstalledScreenshotScene();
    ASSERT_NE(nullptr, scene) << "installed with the render manager";
    Camera& onScreen = NewListeningCamera("OnScreen");
    onScreen.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    Camera& offScreen = NewListeningCamera("OffScreen");
    // Set before the second camera is given its target texture. That target is what keeps the
    // camera out of the screenshot's list below.
    gGraphicsCaps.hasRenderToTexture = true;
    RenderTexture* texture = Make<RenderTexture>();
    texture->SetWidth(32);
    texture->SetHeight(32);
    offScreen.SetTargetTexture(texture);

    EXPECT_EQ(Rectf(0, 0, 256, 128), scene->GetWindowRect());
    std::vector<ScreenshotCamera*> cameras;
    scene->GetCameras(cameras);
    ASSERT_EQ(1u, cameras.size());
    // The normalised rectangle (0.5, 0, 0.5, 1) in the 256 x 128 window, in pixels.
    EXPECT_EQ(Rectf(128, 0, 128, 128), cameras[0]->GetCameraRect());
    // A super-size tile moves the projection; resetting gives the camera's own back.
    Matrix4x4f moved = cameras[0]->GetProjectionMatrix();
    moved.Get(0, 2) += 0.25f;
    cameras[0]->SetProjectionMatrix(moved);
    EXPECT_FALSE(onScreen.IsImplicitProjectionMatrix());
    cameras[0]->ResetProjectionMatrix();
    EXPECT_TRUE(onScreen.IsImplicitProjectionMatrix());

    // A 4-times shot sharpens every texture with mip maps: its mip bias
    // lowered by 1 + log2 4. One without mip maps has no level to pick.
    Texture2D* texture2D = Make<Texture2D>();
    ASSERT_TRUE(texture2D->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 1));
    texture2D->SetMipMapBias(0.5f);
    Texture2D* single = Make<Texture2D>();
    ASSERT_TRUE(single->InitTexture(8, 8, kTexFormatRGBA32, 0, 1));
    single->SetMipMapBias(0.5f);
    scene->BeginSuperSizeTextureSettings(4);
    EXPECT_FLOAT_EQ(-2.5f, texture2D->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(0.5f, single->GetSettings().m_MipBias);
    int minimum = 0, maximum = 0;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    // During a super-size shot the lower anisotropy limit is raised as well.
    EXPECT_EQ(16, minimum);
    scene->RestoreTextureSettings();
    EXPECT_FLOAT_EQ(0.5f, texture2D->GetSettings().m_MipBias);

    ReceivedMessages().clear();
    scene->RenderFrame();
    const std::vector<std::string> messages = ReceivedCameraMessages();
    // The frame includes the camera that draws into a texture, although GetCameras left it out.
    EXPECT_EQ(2, std::count(messages.begin(), messages.end(), "OnPreRender")) << "both cameras render";
}

TEST_F(CameraRenderTest, HDRRenderTextureAndAntiAliasingChoices)
{
    QualitySettings* quality = Make<QualitySettings>();
    Object* savedQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    // The rows below index the current quality level, so there must be one.
    ASSERT_FALSE(quality->GetLevels().empty());
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasPrePassRenderLoop = true;
    gGraphicsCaps.shaderLevel = 30;
    RenderTexture* multisampled = Make<RenderTexture>();
    multisampled->SetWidth(32);
    multisampled->SetHeight(32);
    multisampled->SetAntiAliasing(4);

    struct Case
    {
        const char* what;
        bool hdr, hdrFormat, multisample;
        int antiAliasing, path;
        unsigned clearFlags;
        bool target;
        bool usingHDR, intoRT;
        int rtAntiAliasing;
        bool screenCompositing;
    };
    // Anti-aliasing of 4 turns HDR off on path 1 but not on path 2, where the camera needs a
    // render texture instead. HDR also needs the device to support the format. The sample count
    // follows the target texture, not the quality setting: 4 for the multisampled target, and 1
    // when there is no target or the device cannot multisample. Screen compositing is chosen by
    // the depth-only clear, and by forward HDR that anti-aliasing has ruled out.
    const Case cases[] = {
        {"forward HDR without anti-aliasing", true, true, true, 0, 1, 2, false, true, false, 1, false},
        {"forward HDR with anti-aliasing", true, true, true, 4, 1, 2, false, false, false, 1, true},
        {"pre-pass HDR with anti-aliasing", true, true, true, 4, 2, 2, false, true, true, 1, false},
        {"HDR without the format", true, false, true, 0, 1, 2, false, false, false, 1, false},
        {"no HDR asked for", false, true, true, 0, 1, 2, false, false, false, 1, false},
        {"a multisampled target", false, true, true, 0, 1, 2, true, false, false, 4, false},
        {"a multisampled target without device multisampling", false, true, false, 0, 1, 2, true, false, false, 1, false},
        {"a depth-only clear composites on the screen", false, true, false, 0, 1, 3, false, false, false, 1, true},
    };
    // The screen's surfaces, as a windowed device has them.
    RenderSurfaceBase screenColor, screenDepth;
    screenColor.colorSurface = screenColor.backBuffer = screenDepth.backBuffer = true;
    device.SetBackBufferColorSurface(&screenColor);
    device.SetBackBufferDepthSurface(&screenDepth);
    Camera& camera = NewListeningCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        camera.SetHDR(c.hdr);
        // The capability is looked up by the device's own default HDR format, so the row switches
        // exactly the format the camera would ask for.
        gGraphicsCaps.supportsRenderTextureFormat[device.GetDefaultHDRRTFormat()] = c.hdrFormat;
        gGraphicsCaps.hasMultiSample = c.multisample;
        quality->GetLevels()[quality->GetCurrentIndex()].antiAliasing = c.antiAliasing;
        camera.SetRenderingPath(c.path);
        camera.SetClearFlags(c.clearFlags);
        camera.SetTargetTexture(c.target ? multisampled : nullptr);
        EXPECT_EQ(c.usingHDR, camera.CalculateUsingHDR());
        EXPECT_EQ(c.intoRT, camera.CalculateNeedsToRenderIntoRT());
        EXPECT_EQ(c.rtAntiAliasing, camera.CalculateAntiAliasingForRT());
        // Asked as the set-up asks: forced when the camera needs a render texture.
        EXPECT_EQ(c.screenCompositing, camera.GetUsesScreenForCompositing(camera.CalculateNeedsToRenderIntoRT()));
        EXPECT_FALSE(camera.GetUsesScreenForCompositing(true)) << "forced into a render texture";
    }

    // The warnings come when the camera is awoken, not per frame.
    camera.SetTargetTexture(nullptr);
    camera.SetHDR(true);
    camera.SetRenderingPath(1);
    // Repeats the second row's conflict, HDR on path 1 with anti-aliasing of 4, which is what the
    // warning is about.
    quality->GetLevels()[quality->GetCurrentIndex()].antiAliasing = 4;
    {
        CapturedLog log;
        camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        // The shorter text would catch the warning in other wordings too. The same log stays open,
        // so the 1 counted next comes from AwakeFromLoad alone.
        EXPECT_EQ(0, CountLines(log, "HDR and MultisampleAntiAliasing"));
        camera.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(1, CountLines(log, "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported."));
    }
    SetManagerPtrInContext(ManagerContext::kQualitySettings, savedQuality);
    camera.SetTargetTexture(multisampled);
    // The device was given pointers to two locals of this test, so they are taken away before the
    // function returns.
    device.SetBackBufferColorSurface(nullptr);
    device.SetBackBufferDepthSurface(nullptr);
}

namespace
{
// A camera renderable that leaves its queue on the device as a viewport.
class QueueMarker : public Renderable
{
public:
    explicit QueueMarker(int queue) : m_Queue(queue) {}
    // Draws nothing. The odd viewport is a mark in the device's call list, with the queue number
    // in the x position.
    void RenderRenderable(const CullResults&) override { GetGfxDevice().SetViewport(m_Queue, 0, 1, 1); }

private:
    int m_Queue;
};
} // namespace

TEST_F(CameraRenderTest, CameraRenderablesDrawWhenTheQueuesReachThem)
{
    Camera& camera = NewListeningCamera();
    Tovix::Material* opaque = MakeMaterial(shader);
    Tovix::Material* transparent = MakeMaterial(shader);
    // Puts this object between the markers at 2550 and 4000; the other keeps its shader's queue,
    // which the expected order places between 1000 and 2100.
    transparent->SetCustomRenderQueue(2600);
    NewRenderer(Vector3f(0, 0, 10), {opaque});
    NewRenderer(Vector3f(0, 0, 12), {transparent});
    QueueMarker markers[] = {QueueMarker(1000), QueueMarker(2100), QueueMarker(2550), QueueMarker(4000)};
    // Must match the markers entry by entry: a marker reports the number it was built with but is
    // called by the queue it is registered under.
    const int queues[] = {1000, 2100, 2550, 4000};
    for (int i = 0; i < 4; ++i)
        GetRenderManager().AddCameraRenderable(&markers[i], queues[i]);

    device.ClearCalls();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    // The markers are locals whose addresses the render manager holds, so each one is removed
    // before the test ends.
    for (QueueMarker& marker : markers)
        GetRenderManager().RemoveCameraRenderable(&marker);

    std::vector<std::string> events;
    for (const std::string& call : device.GetCalls())
    {
        int queue = 0;
        // Only the markers set a 1 x 1 viewport away from the origin.
        if (std::sscanf(call.c_str(), "SetViewport %d 0 1 1", &queue) == 1 && queue > 0)
            events.push_back("queue " + std::to_string(queue));
        else if (call.rfind("ImmediateBegin", 0) == 0)
            events.push_back("object");
    }
    EXPECT_EQ((std::vector<std::string>{"queue 1000", "object", "queue 2100", "queue 2550", "object", "queue 4000"}), events);
}
