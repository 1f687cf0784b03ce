// The camera bindings as scripts use them: members stored unchecked, the
// layer distance array's checks, the active camera lists filled into new or
// given arrays, target buffer counts that only log, rays that ignore depth,
// the current camera set up or cleared, and the oblique projection compared
// with an independent evaluation (Data/ObliqueMatrixGolden.py).
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

namespace
{
#include "Runtime/Export/Tests/Data/ObliqueMatrixGolden.inc"

// Makes a script object that knows its camera only by ID. With the ID of a destroyed camera it
// acts like a reference a script kept too long.
MonoObject* BareWrapper(int classID, int instanceID)
{
    MonoObject* wrapper = scripting_object_new(ClassIDToScriptingClassChecked(classID));
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, instanceID);
    return wrapper;
}

// Gives each test a recording graphics device and a 640x480 window, and puts the global state back
// afterwards. Cameras from NewCamera are destroyed in TearDown, which matters because the list of
// active cameras is global and one test asserts that it starts empty.
class CameraBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        savedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));
    }
    void TearDown() override
    {
        // Game objects go first, while the device is still installed. The device is a member of
        // the fixture, so the global pointer to it has to be cleared before the fixture is
        // destroyed.
        for (Tovix::GameObject* go : objects)
            DestroyObjectHighLevel(go);
        GetRenderManager().SetCurrentCamera(nullptr);
        GetRenderManager().SetWindowRect(savedWindow);
        SetGfxDevice(nullptr);
    }

    Camera& NewCamera(const char* name, float depth = 0.0f)
    {
        Tovix::GameObject& go = CreateTestGameObject(name);
        // Tests rely on this order: objects.back() is the game object of the camera created last.
        objects.push_back(&go);
        Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        go.AddComponentInternal(camera);
        camera->AwakeFromLoad(kDefaultAwakeFromLoad);
        camera->SetDepth(depth);
        return *camera;
    }
    // The wrapper of a camera that no longer exists.
    MonoObject* DestroyedCamera()
    {
        Tovix::GameObject& go = CreateTestGameObject("gone");
        Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        go.AddComponentInternal(camera);
        // The ID is taken before the destruction. This game object is never added to objects,
        // since TearDown would then destroy it a second time.
        const int id = camera->GetInstanceID();
        DestroyObjectHighLevel(&go);
        return BareWrapper(ClassID(Camera), id);
    }

    RecordingGfxDevice device;
    Rectf savedWindow;
    std::vector<Tovix::GameObject*> objects;
};
} // namespace

TEST_F(CameraBindings, MembersAreStoredAsGivenAndReadBack)
{
    Camera& camera = NewCamera("members");
    // Script and native side show the same bits differently: 85 in the text is the culling mask
    // 0x55, and -1 is the event mask that reads as 0xFFFFFFFF unsigned.
    EXPECT_EQ("-5|0.5|50|3|True|2|2|85|-1|SolidColor|UsePlayerSettings|Orthographic|0.25|7|False|True|3|True|0.75|0.2,0.6",
              CallProbeText("CameraMembers", {WrapperOf(&camera)}));
    EXPECT_EQ(-5.0f, camera.GetFov()) << "no range check";
    EXPECT_EQ(0xFFFFFFFFu, camera.GetEventMask());
    EXPECT_EQ(0x55u, camera.GetCullingMask());
    EXPECT_EQ(unsigned(kCameraClearSolidColor), camera.GetClearFlags());
    EXPECT_EQ(-1, camera.GetRenderingPath());
    EXPECT_FALSE(camera.IsImplicitAspect());
    EXPECT_EQ(Rectf(0.1f, 0.2f, 0.5f, 0.6f), camera.GetNormalizedViewportRect());
}

TEST_F(CameraBindings, LayerCullDistancesTakeExactly32Floats)
{
    Camera& camera = NewCamera("layers");
    // A copy, not the pointer, because the getter's array is the one a wrongly accepted call would
    // overwrite.
    float before[kCameraLayerCount];
    std::memcpy(before, camera.GetLayerCullDistances(), sizeof(before));
    const std::string wrongLength = "TovixEngine.TovixException:  Array needs to contain exactly 32 floats for layerCullDistances.";
    const struct
    {
        int length; // -1: null
        std::string outcome;
    } refused[] = {{31, wrongLength}, {33, wrongLength}, {0, wrongLength}, {-1, "System.NullReferenceException: "}};
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.length);
        int length = c.length;
        EXPECT_EQ(c.outcome, CallProbeText("SetLayerCullDistances", {WrapperOf(&camera), &length}));
        EXPECT_EQ(0, std::memcmp(before, camera.GetLayerCullDistances(), sizeof(before))) << "unchanged";
    }
    int length = 32;
    EXPECT_EQ("ok", CallProbeText("SetLayerCullDistances", {WrapperOf(&camera), &length}));
    // The native side is checked at index 31, the last slot, so a copy that stopped early would
    // show up here.
    EXPECT_EQ(41.0f, camera.GetLayerCullDistances()[31]);
    EXPECT_EQ("32|10|41", CallProbeText("LayerCullDistances", {WrapperOf(&camera)}));
    // A bad array raises before the camera is looked at.
    EXPECT_EQ(wrongLength, CallProbeText("SetLayerCullDistances", {DestroyedCamera(), &(length = 31)}));
}

TEST_F(CameraBindings, AllCamerasListOnScreenCamerasFirstAndFillGivenArrays)
{
    ASSERT_EQ(0, CallProbeValue<int>("AllCamerasCount", {})) << "no camera left over from another test";
    Camera& front = NewCamera("front", 5.0f);
    Camera& back = NewCamera("back", -1.0f);
    Camera& offscreen = NewCamera("offscreen", -10.0f);
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    // A target texture makes the camera off-screen. Its depth of -10 is the lowest of the three,
    // so it would come first if depth alone decided the order.
    offscreen.SetTargetTexture(texture);
    ASSERT_EQ(3, CallProbeValue<int>("AllCamerasCount", {}));

    MonoArray* all = reinterpret_cast<MonoArray*>(CallProbe("AllCameras", {}));
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(3u, scripting_array_length(all));
    // Depth -1 comes before depth 5, although the camera at depth 5 was created first.
    EXPECT_EQ(WrapperOf(&back), Scripting::GetScriptingArrayObjectElementNoRefImpl(all, 0)) << "on-screen, in depth order";
    EXPECT_EQ(WrapperOf(&front), Scripting::GetScriptingArrayObjectElementNoRefImpl(all, 1));
    EXPECT_EQ(WrapperOf(&offscreen), Scripting::GetScriptingArrayObjectElementNoRefImpl(all, 2)) << "after every on-screen one";

    const std::string tooSmall = "System.ArgumentException: Passed in array to fill with cameras is to small to hold the number of "
                                 "cameras. Use Camera.allCamerasCount to get the needed size.";
    const struct
    {
        int length; // -1: null
        std::string outcome;
    } cases[] = {
        {3, "3|c0c1c2"},
        {5, "3|c0c1c2nn"},
        {2, tooSmall + "|ss"}, // nothing written
        {-1, "System.NullReferenceException: "},
    };
    // Fills the given array beforehand, so untouched slots can be told from written ones. With
    // length 5 the text ends in nn, the two slots past the cameras having lost the sentinel; with
    // length 2 both slots still hold it.
    MonoObject* sentinel = DestroyedCamera();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        int length = c.length;
        EXPECT_EQ(c.outcome, CallProbeText("FillCameras", {&length, sentinel}));
    }
    // The camera lets go of the texture before the texture is destroyed, because the camera itself
    // lives on until TearDown.
    offscreen.SetTargetTexture(nullptr);
    DestroySingleObject(texture);
}

TEST_F(CameraBindings, ColourBufferCountsOutsideOneToFourOnlyLog)
{
    Camera& camera = NewCamera("buffers");
    const int countBefore = camera.GetTargetColorBufferCount();
    const RenderSurfaceHandle colorBefore = camera.GetTargetColorBuffer(0);
    MonoObject* gone = DestroyedCamera();
    for (MonoObject* target : {WrapperOf(&camera), gone})
    {
        // 0 and 5 are the nearest values on either side of the accepted range 1 to 4.
        for (int count : {0, 5})
        {
            SCOPED_TRACE(count);
            LogCollector log;
            // The count is tested before the camera is resolved, so the destroyed camera gives
            // "ok" here, while the same wrapper with a count of 1 raises below.
            EXPECT_EQ("ok", CallProbeText("SetTargetBufferCount", {target, &count})) << "no raise, even without a camera";
            EXPECT_EQ(1, log.Count());
            EXPECT_NE(std::string::npos, log.Text().find("Invalid color buffer count for SetTargetBuffers"));
        }
    }
    // Checked after the rejected counts and before the valid call, so it covers only the calls
    // that must change nothing.
    EXPECT_EQ(countBefore, camera.GetTargetColorBufferCount());
    EXPECT_TRUE(colorBefore == camera.GetTargetColorBuffer(0));
    // A count in range reaches the camera: a destroyed one raises.
    int one = 1;
    EXPECT_EQ("System.NullReferenceException: ", CallProbeText("SetTargetBufferCount", {gone, &one}));
    EXPECT_EQ("ok", CallProbeText("SetTargetBufferCount", {WrapperOf(&camera), &one}));
}

TEST_F(CameraBindings, RaysIgnoreTheDepthOfThePoint)
{
    Camera& camera = NewCamera("rays");
    TransformOf(*objects.back()).SetLocalPosition(Vector3f(1, 2, 3));
    const float points[][2] = {{0.25f, 0.75f}, {320.0f, 17.0f}};
    for (const auto& p : points)
    {
        float x = p[0], y = p[1];
        const std::string rays = CallProbeText("Rays", {WrapperOf(&camera), &x, &y});
        const size_t split = rays.find(';');
        ASSERT_NE(std::string::npos, split);
        // The probe's text has two halves, each closed by a semicolon. For "A;A;" the split is at
        // the first one, and the first part keeps its semicolon so that "A;" is compared with
        // "A;".
        EXPECT_EQ(rays.substr(0, split + 1), rays.substr(split + 1)) << rays;
    }
    const Ray ray = camera.ScreenPointToRay(Vector2f(320, 240));
    // (320, 240) is the centre of the 640x480 window, so the ray does not lean sideways: its
    // direction has x = 0 and its origin keeps the camera's x of 1.
    EXPECT_NEAR(1.0f, ray.GetOrigin().x, 1e-4f);
    EXPECT_NEAR(0.0f, ray.GetDirection().x, 1e-5f);
}

TEST_F(CameraBindings, SetupCurrentWithoutCameraClearsTheCurrentOneAndTargetsTheScreen)
{
    Camera& camera = NewCamera("current");
    GetRenderManager().SetCurrentCamera(&camera);
    // The cast gives both list entries the type MonoObject*, without which the list's type could
    // not be deduced.
    for (MonoObject* argument : {static_cast<MonoObject*>(nullptr), DestroyedCamera()})
    {
        // Set again in each round. After the first round the current camera is null, and the
        // second would pass without having cleared anything.
        GetRenderManager().SetCurrentCamera(&camera);
        EXPECT_EQ(nullptr, CallProbe("SetupCurrentThenCurrent", {argument})) << "never raises";
        EXPECT_EQ(nullptr, GetRenderManager().GetCurrentCameraPtr());
        EXPECT_TRUE(device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface());
    }
    EXPECT_EQ(WrapperOf(&camera), CallProbe("SetupCurrentThenCurrent", {WrapperOf(&camera)}));
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCameraPtr());
}

TEST_F(CameraBindings, IsFilteredIsTrueForAnyArguments)
{
    Camera& camera = NewCamera("filter");
    EXPECT_EQ("True", CallProbeText("IsFiltered", {WrapperOf(&camera), WrapperOf(objects.back())}));
    // Neither a null object nor, in the next line, a destroyed camera raises, so the call does not
    // depend on resolving its arguments.
    EXPECT_EQ("True", CallProbeText("IsFiltered", {WrapperOf(&camera), nullptr}));
    EXPECT_EQ("True", CallProbeText("IsFiltered", {DestroyedCamera(), nullptr}));
}

TEST_F(CameraBindings, ScreenSizeIsReadEvenThroughADestroyedCamera)
{
    ScreenManager* saved = GetScreenManagerPtr();
    ScreenManager screen;
    // 320x200 differs from the 640x480 window of the fixture, so the expected text can only come
    // from this screen manager.
    screen.SetupScreenManagerEditor(320.0f, 200.0f);
    SetScreenManager(&screen);
    EXPECT_EQ("320x200", CallProbeText("ScreenSizeOf", {DestroyedCamera()}));
    // The replacement is a local, so the saved pointer has to be back before the function ends.
    SetScreenManager(saved);
}

TEST_F(CameraBindings, MissingCopySourcesAndCubeMapsOnlyLog)
{
    Camera& camera = NewCamera("logged");
    for (MonoObject* target : {WrapperOf(&camera), DestroyedCamera()})
    {
        LogCollector log;
        EXPECT_EQ("ok|ok,False|ok,False", CallProbeText("LoggedArguments", {target}));
        // One entry for each of the three calls in the probe's text: the missing copy source and
        // the two cube map calls that return False. A destroyed target gives the same result, so
        // the arguments are tested before the camera.
        EXPECT_EQ(3, log.Count());
        EXPECT_NE(std::string::npos, log.Text().find("Camera to copy from must not be null"));
        EXPECT_NE(std::string::npos, log.Text().find("Cubemap must not be null"));
    }
}

TEST_F(CameraBindings, ObliqueMatrixMatchesTheIndependentEvaluation)
{
    Camera& camera = NewCamera("oblique");
    Matrix4x4f projection;
    std::memcpy(projection.GetPtr(), kObliqueProjection, sizeof(kObliqueProjection));
    camera.SetProjectionMatrix(projection);
    for (const auto& c : kObliqueCases)
    {
        SCOPED_TRACE(testing::Message() << c.plane[0] << "," << c.plane[1] << "," << c.plane[2] << "," << c.plane[3]);
        float x = c.plane[0], y = c.plane[1], z = c.plane[2], w = c.plane[3];
        const Matrix4x4f result = CallProbeValue<Matrix4x4f>("Oblique", {WrapperOf(&camera), &x, &y, &z, &w});
        // The tolerance is relative with a floor: an expected 50 allows 0.01, while anything of
        // magnitude 1 or below allows 0.0002, so elements near zero are not held to an impossibly
        // small error.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(c.expected[i], result[i], 2e-4f * std::max(1.0f, std::fabs(c.expected[i]))) << "element " << i;
    }
    EXPECT_EQ(0, std::memcmp(kObliqueProjection, camera.GetProjectionMatrix().GetPtr(), sizeof(kObliqueProjection)))
        << "the camera keeps its projection";
}

TEST_F(CameraBindings, HdrReadsWhatTheCameraReallyRendersWith)
{
    Camera& camera = NewCamera("hdr");
    const int format = int(device.GetDefaultHDRRTFormat());
    // The format is used as an index into the capability table below, so it must be in range
    // before the table is touched.
    ASSERT_TRUE(format >= 0 && format < kGraphicsCapsRenderTextureFormatCount);
    const bool saved = gGraphicsCaps.supportsRenderTextureFormat[format];
    // With the format unsupported the script reads False, yet GetHDR stays true: the request is
    // stored, and only what is reported depends on the device.
    gGraphicsCaps.supportsRenderTextureFormat[format] = false;
    EXPECT_EQ("False", CallProbeText("HdrAfterSet", {WrapperOf(&camera)})) << "asked for, not possible";
    EXPECT_TRUE(camera.GetHDR());
    gGraphicsCaps.supportsRenderTextureFormat[format] = true;
    // Supporting the format need not be enough for HDR, so the expected text follows the camera's
    // own calculation instead of a fixed True.
    EXPECT_EQ(camera.CalculateUsingHDR() ? "True" : "False", CallProbeText("HdrAfterSet", {WrapperOf(&camera)}));
    // The capability table is global and TearDown does not restore it.
    gGraphicsCaps.supportsRenderTextureFormat[format] = saved;
}

TEST_F(CameraBindings, MainCameraIsTheFirstEnabledTaggedOne)
{
    EXPECT_EQ(nullptr, CallProbe("MainCamera", {}));
    Camera& untagged = NewCamera("untagged");
    (void)untagged;
    // An enabled camera exists by now, so a null result shows that the tag is required.
    EXPECT_EQ(nullptr, CallProbe("MainCamera", {}));
    Camera& tagged = NewCamera("tagged");
    const UInt32 kMainCameraTag = 5;
    // Tags the newest game object, which belongs to the camera called "tagged".
    objects.back()->SetTag(kMainCameraTag);
    EXPECT_EQ(WrapperOf(&tagged), CallProbe("MainCamera", {}));
    tagged.SetEnabled(false);
    EXPECT_EQ(nullptr, CallProbe("MainCamera", {})) << "searched anew on every read";
}

TEST_F(CameraBindings, ExplicitMatricesHoldUntilReset)
{
    Camera& camera = NewCamera("matrices");
    Matrix4x4f view, projection;
    view.SetTranslate(Vector3f(1, 2, 3));
    std::memcpy(projection.GetPtr(), kObliqueProjection, sizeof(kObliqueProjection));
    CallProbe("SetMatrices", {WrapperOf(&camera), &view, &projection});
    EXPECT_FALSE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_FALSE(camera.IsImplicitProjectionMatrix());
    // The size of the projection array serves for the view matrix as well, both being 16 floats.
    // The comparison is bitwise, so the matrices must arrive without any recalculation.
    EXPECT_EQ(0, std::memcmp(view.GetPtr(), camera.GetWorldToCameraMatrix().GetPtr(), sizeof(kObliqueProjection)));
    EXPECT_EQ(0, std::memcmp(kObliqueProjection, camera.GetProjectionMatrix().GetPtr(), sizeof(kObliqueProjection)));
    CallProbe("ResetMatrices", {WrapperOf(&camera)});
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());
    // After the reset the projection is worked out from the camera's settings again, so it must no
    // longer equal the explicit one.
    EXPECT_NE(0, std::memcmp(kObliqueProjection, camera.GetProjectionMatrix().GetPtr(), sizeof(kObliqueProjection)));
}

TEST_F(CameraBindings, TargetTextureRoundTripsAndNullReturnsToTheScreen)
{
    Camera& camera = NewCamera("target");
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ("True|True", CallProbeText("TargetTextureRoundTrip", {WrapperOf(&camera), WrapperOf(texture)}));
    // The script text covers both steps as scripts see them; this confirms that the native camera
    // ended without a target, so the texture can be destroyed next.
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    DestroySingleObject(texture);
}
