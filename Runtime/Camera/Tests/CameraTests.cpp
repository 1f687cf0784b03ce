// The camera component: stored form, defaults and load-time repairs,
// rectangles and aspect, targets and copying.

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>
#include <cmath>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Checks the camera component from its stored bytes to the buffers it binds. Byte images written
// by hand are read into cameras and compared field by field; other tests set values through the
// setters, which store them as given, and then call CheckConsistency, IsValidToRender or
// AwakeFromLoad to see them repaired, refused or applied. CameraTest starts the scene, and
// CameraDeviceTest adds a recording device for tests that need real surfaces. The render manager's
// camera lists, the capabilities and the quality settings are global, so tests that change them
// put them back or take their cameras out.
void PutFloat(Bytes& b, float f, bool bigEndian)
{
    uint32_t bits;
    // Copying the bits keeps the exact value and avoids reading a float through a pointer of
    // another type.
    std::memcpy(&bits, &f, 4);
    (bigEndian ? PutBE : PutLE)(b, bits);
}

// Enabled; solid colour (0.25, 0.5, 0.75, 1); viewport (0.5, 0, 1, 1); near
// 0.5, far 200, field of view 45; orthographic, size 7; depth -1; mask
// 0x0F0F; forward; no target texture; display 3; HDR on, occlusion off;
// stereo 12 and 0.03.
Bytes CameraGolden(bool bigEndian)
{
    // The 32-bit values go through this one choice of byte order. Flags are inserted as single
    // bytes, which are the same in both orders.
    auto put = bigEndian ? PutBE : PutLE;
    Bytes b;
    // An object reference takes two 32-bit words, and both are zero for no object.
    put(b, 0); // m_GameObject
    put(b, 0);
    // A flag takes one byte, and three more pad it so that the next value starts on a multiple of
    // four.
    b.insert(b.end(), {1, 0, 0, 0});
    put(b, 2);
    // Eleven floats in a row: four for the colour, four for the viewport, then near, far and field
    // of view. Tests that patch these bytes count them as 11 * 4.
    for (float f : {0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.5f, 200.0f, 45.0f})
        PutFloat(b, f, bigEndian);
    b.insert(b.end(), {1, 0, 0, 0});
    PutFloat(b, 7.0f, bigEndian);
    PutFloat(b, -1.0f, bigEndian);
    put(b, 0x0F0F);
    put(b, 1);
    put(b, 0); // m_TargetTexture
    put(b, 0);
    put(b, 3);
    // Two flags share this word: HDR is 1 and occlusion culling 0, followed by two bytes of
    // padding.
    b.insert(b.end(), {1, 0, 0, 0});
    PutFloat(b, 12.0f, bigEndian);
    PutFloat(b, 0.03f, bigEndian);
    return b;
}

// Looks at direct children and returns the first with that name, or null. Callers must check the
// result unless an earlier check has proved that the child exists.
TypeTree* FindChild(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (std::strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}

class CameraTest : public testing::Test
{
protected:
    void SetUp() override { StartSceneForTests(); }

    // The texture has a size but no surfaces until Create is called. That is enough for tests
    // about rectangles and lists, which need no device.
    RenderTexture& NewRenderTexture(int width, int height)
    {
        RenderTexture* rt = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
        rt->SetWidth(width);
        rt->SetHeight(height);
        return *rt;
    }
};

// With the recording device installed and the capabilities restored after.
class CameraDeviceTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // Tests overwrite single capabilities in the global, so the whole structure is saved
        // before any of them runs.
        m_SavedCaps = gGraphicsCaps;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        // The device is a member of the fixture and dies with it; the global pointers must let go
        // of it first.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    RecordingGfxDevice device;

private:
    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(CameraTest, GoldenBytesInBothByteOrders)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "byte-swapped" : "plain");
        Camera& camera = NewCamera();
        const Bytes golden = CameraGolden(big);
        const size_t read = big ? ReadStored<true>(camera, golden) : ReadStored<false>(camera, golden);
        // The reader must use up all 104 bytes. A field that is missing or has the wrong width
        // changes this count even where the values happen to fit.
        EXPECT_EQ(golden.size(), read);
        EXPECT_EQ(2u, camera.GetClearFlags());
        EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), camera.GetBackgroundColor());
        // The viewport reaches past the right edge of the target and is read back as stored.
        // Clipping happens later, in GetCameraRect.
        EXPECT_EQ(Rectf(0.5f, 0.0f, 1.0f, 1.0f), camera.GetNormalizedViewportRect());
        EXPECT_EQ(0.5f, camera.GetNear());
        EXPECT_EQ(200.0f, camera.GetFar());
        EXPECT_EQ(45.0f, camera.GetFov());
        EXPECT_TRUE(camera.GetOrthographic());
        EXPECT_EQ(7.0f, camera.GetOrthographicSize());
        EXPECT_EQ(-1.0f, camera.GetDepth());
        EXPECT_EQ(0x0F0Fu, camera.GetCullingMask());
        EXPECT_EQ(1, camera.GetRenderingPath());
        EXPECT_EQ(3u, camera.GetTargetDisplay());
        EXPECT_TRUE(camera.GetHDR());
        EXPECT_FALSE(camera.GetUseOcclusionCulling());
        EXPECT_EQ(12.0f, camera.GetStereoConvergence());
        EXPECT_EQ(0.03f, camera.GetStereoSeparation());
        // Writing is compared in the plain order alone, because the bytes from WriteStored are
        // little-endian.
        if (!big)
        {
            EXPECT_EQ(golden, WriteStored(camera)) << "writing gives back the bytes read";
        }
    }
}

TEST_F(CameraTest, TypeTreeCarriesVersionNamesAndFlags)
{
    Camera& camera = NewCamera();
    TypeTree tree;
    BuildTypeTree(camera, tree);
    // The version and the field names are what a reader of older files goes by, so changing either
    // affects files already saved.
    EXPECT_EQ(2, tree.m_Version);
    const struct
    {
        const char* name;
        const char* type;
        int metaFlags; // without the alignment marks
    } cases[] = {
        {"m_ClearFlags", "unsigned int", 0x800},
        {"m_BackGroundColor", "ColorRGBA", 0x200800},
        {"m_NormalizedViewPortRect", "Rectf", 0},
        {"near clip plane", "float", 0},
        {"far clip plane", "float", 0},
        {"field of view", "float", 0x800},
        {"orthographic", "bool", 0},
        {"orthographic size", "float", 0},
        {"m_CullingMask", "BitField", 0},
        {"m_RenderingPath", "int", 0},
        {"m_TargetTexture", "PPtr<RenderTexture>", 0},
        {"m_TargetDisplay", "unsigned int", 0},
        {"m_StereoSeparation", "float", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree* node = FindChild(tree, c.name);
        // Stops the test if a field is missing, so the node can be used here and the lookups after
        // the loop need no check of their own.
        ASSERT_NE(nullptr, node);
        EXPECT_STREQ(c.type, node->m_Type.c_str());
        // The alignment marks say where padding falls and are masked off, which leaves the table
        // with the flags declared for the field itself.
        EXPECT_EQ(c.metaFlags, node->m_MetaFlag & ~(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag));
    }
    TypeTree* color = FindChild(tree, "m_BackGroundColor");
    ASSERT_EQ(4u, color->m_Children.size());
    // Hidden themselves; the field's tool flag passes down, its plain-vector mark does not.
    for (const TypeTree& component : color->m_Children)
        EXPECT_EQ(0x801, component.m_MetaFlag) << component.m_Name.c_str();
    // Version 2 of the mask is what separates current files from those whose layer bits have to be
    // converted on reading.
    TypeTree* mask = FindChild(tree, "m_CullingMask");
    EXPECT_EQ(2, mask->m_Version);
    ASSERT_EQ(1u, mask->m_Children.size());
    EXPECT_EQ(0x400001, mask->m_Children.front().m_MetaFlag);
    for (const TypeTree& id : FindChild(tree, "m_TargetTexture")->m_Children)
        EXPECT_EQ(1, id.m_MetaFlag) << id.m_Name.c_str();
}

// Older files: the orthographic flag under its former name, and version-1
// layer masks whose bit 5 stood for every layer above 15 as well.
TEST_F(CameraTest, TolerantReaderTakesOlderNamesAndMasks)
{
    // A version 1 mask of 0x0020 has bit 5 set, so bits 16 to 31 are switched on and it reads as
    // 0xFFFF0020. 0x0F0F has bit 5 clear and stays the same in either version, as does 0x0020 when
    // it is already version 2.
    const struct
    {
        uint32_t storedMask;
        int maskVersion;
        uint32_t expected;
    } cases[] = {
        {0x0F0F, 2, 0x0F0F},
        {0x0020, 2, 0x0020},
        {0x0020, 1, 0xFFFF0020},
        {0x0F0F, 1, 0x0F0F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.storedMask << " v" << c.maskVersion);
        // This camera serves to build a type tree, which is then changed to describe an older
        // file.
        Camera& source = NewCamera();
        TypeTree tree;
        BuildTypeTree(source, tree);
        TypeTree* orthographic = FindChild(tree, "orthographic");
        ASSERT_NE(nullptr, orthographic);
        orthographic->m_Name = "is ortho graphic";
        FindChild(tree, "m_CullingMask")->m_Version = c.maskVersion;

        Bytes bytes = CameraGolden(false);
        // The offset is 72: 8 for the object reference, 4 for the enabled flag, 4 for the clear
        // flags, 44 for the floats, 4 for the orthographic flag and 8 for size and depth. A field
        // added before the mask moves it.
        const size_t maskAt = 8 + 4 + 4 + 11 * 4 + 4 + 8;
        // Writes the lowest byte first, to match the plain order of the image: 0x0020 becomes 20
        // 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes[maskAt + i] = uint8_t(c.storedMask >> (8 * i));

        Camera& camera = NewCamera();
        ReadSafe(camera, tree, bytes);
        // The value arrives although the tree knows the field by its former name.
        EXPECT_TRUE(camera.GetOrthographic());
        EXPECT_EQ(c.expected, camera.GetCullingMask());
        EXPECT_EQ(0.03f, camera.GetStereoSeparation()) << "the fields after the mask still line up";
    }
}

TEST_F(CameraTest, ResetGivesTheDefaultsAndLeavesMaskAndStereo)
{
    Camera& camera = NewCamera();
    EXPECT_EQ(1u, camera.GetClearFlags());
    // The channels are whole steps of 255: 49, 77, 121 and 5. Alpha is close to zero and not 1.
    EXPECT_NEAR(0.192157f, camera.GetBackgroundColor().r, 1e-6f);
    EXPECT_NEAR(0.301961f, camera.GetBackgroundColor().g, 1e-6f);
    EXPECT_NEAR(0.47451f, camera.GetBackgroundColor().b, 1e-6f);
    EXPECT_NEAR(0.0196078f, camera.GetBackgroundColor().a, 1e-6f);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 1.0f, 1.0f), camera.GetNormalizedViewportRect());
    EXPECT_EQ(0.3f, camera.GetNear());
    EXPECT_EQ(1000.0f, camera.GetFar());
    EXPECT_EQ(60.0f, camera.GetFov());
    EXPECT_EQ(5.0f, camera.GetOrthographicSize());
    EXPECT_EQ(0.0f, camera.GetDepth());
    EXPECT_EQ(-1, camera.GetRenderingPath());
    // NewCamera has called Reset already, but the second half shows that Reset does not touch the
    // mask, occlusion culling or stereo values. These are what the camera starts with.
    EXPECT_EQ(0xFFFFFFFFu, camera.GetCullingMask());
    EXPECT_TRUE(camera.GetUseOcclusionCulling());
    EXPECT_EQ(0.022f, camera.GetStereoSeparation());
    EXPECT_EQ(10.0f, camera.GetStereoConvergence());

    // Each value is moved away from its default, so that a field put back by Reset can be told
    // from one it leaves alone.
    camera.SetCullingMask(0x3);
    camera.SetStereoSeparation(0.5f);
    camera.SetUseOcclusionCulling(false);
    camera.SetFov(10.0f);
    camera.SetTargetDisplay(2);
    camera.Reset();
    // Field of view and display return to their defaults. The next three checks hold the fields
    // that must keep what was set.
    EXPECT_EQ(60.0f, camera.GetFov());
    EXPECT_EQ(0u, camera.GetTargetDisplay());
    EXPECT_EQ(0x3u, camera.GetCullingMask());
    EXPECT_EQ(0.5f, camera.GetStereoSeparation());
    EXPECT_FALSE(camera.GetUseOcclusionCulling());
}

TEST_F(CameraTest, CheckConsistencyRepairsLoadedValues)
{
    // A perspective near plane is raised to at least 0.01, and a far plane not beyond it goes 0.01
    // past it: near 10 with far 5 gives 10.01. An orthographic near plane may lie behind the
    // camera, so -5 stays. Rendering paths are limited to the range -1 to 2, which turns 7 into 2
    // and -3 into -1.
    const struct
    {
        bool orthographic;
        float nearClip, farClip;
        int path;
        float expectedNear, expectedFar;
        int expectedPath;
    } cases[] = {
        {false, 0.0f, 1000.0f, 1, 0.01f, 1000.0f, 1},
        {false, 10.0f, 5.0f, 0, 10.0f, 10.01f, 0},
        {true, -5.0f, 100.0f, 2, -5.0f, 100.0f, 2},
        {false, 0.3f, 1000.0f, 7, 0.3f, 1000.0f, 2},
        {false, 0.3f, 1000.0f, -3, 0.3f, 1000.0f, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nearClip << ".." << c.farClip << " path " << c.path);
        Camera& camera = NewCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetRenderingPath(c.path);
        // Bad values must get into the camera unchanged, or the call below would have nothing to
        // repair.
        EXPECT_EQ(c.nearClip, camera.GetNear()) << "setters do not clamp";
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedNear, camera.GetNear());
        EXPECT_FLOAT_EQ(c.expectedFar, camera.GetFar());
        EXPECT_EQ(c.expectedPath, camera.GetRenderingPath());
    }
}

TEST_F(CameraTest, CheckConsistencyGivesACameraValuesItCanDrawWithAndSaysSo)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A row has at most one bad value, so one warning is expected. A size of zero or below becomes
    // 0.01, but NaN gives no hint of what was meant and becomes the default 5. A field of view is
    // brought to 1 or 179, the nearer end. Size and field of view are repaired only in the mode
    // that uses them: a perspective camera keeps size -3.
    const struct
    {
        const char* name;
        bool orthographic;
        float size, fov;
        Rectf rect;
        float expectedSize, expectedFov;
        const char* warning; // null: none
    } cases[] = {
        {"drawable", false, 5, 60, Rectf(0, 0, 1, 1), 5, 60, nullptr},
        {"zero orthographic size", true, 0, 60, Rectf(0, 0, 1, 1), 0.01f, 60, "orthographic size 0 is not positive"},
        {"negative orthographic size", true, -3, 60, Rectf(0, 0, 1, 1), 0.01f, 60, "orthographic size -3"},
        {"orthographic size not a number", true, nan, 60, Rectf(0, 0, 1, 1), 5, 60, "orthographic size nan"},
        {"a perspective camera's size is not used", false, -3, 60, Rectf(0, 0, 1, 1), -3, 60, nullptr},
        {"zero field of view", false, 5, 0, Rectf(0, 0, 1, 1), 5, 1, "field of view 0 is outside (0, 180)"},
        {"field of view of 180", false, 5, 180, Rectf(0, 0, 1, 1), 5, 179, "field of view 180"},
        {"field of view beyond 180", false, 5, 250, Rectf(0, 0, 1, 1), 5, 179, "field of view 250"},
        {"an orthographic camera's field of view is not used", true, 5, 0, Rectf(0, 0, 1, 1), 5, 0, nullptr},
        {"viewport of no width", false, 5, 60, Rectf(0.5f, 0, 0, 1), 5, 60, "viewport rectangle (0.5, 0, 0, 1)"},
        {"viewport of negative height", false, 5, 60, Rectf(0, 0, 1, -1), 5, 60, "viewport rectangle (0, 0, 1, -1)"},
        {"viewport not finite", false, 5, 60, Rectf(0, nan, inf, 1), 5, 60, "viewport rectangle (0, nan, inf, 1)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = NewCamera("Watcher");
        camera.SetOrthographic(c.orthographic);
        camera.SetOrthographicSize(c.size);
        camera.SetFov(c.fov);
        camera.SetNormalizedViewportRect(c.rect);
        // Capturing starts after the setters, so the messages counted are those of
        // CheckConsistency.
        LogMessageCapture log;
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedSize, camera.GetOrthographicSize());
        EXPECT_FLOAT_EQ(c.expectedFov, camera.GetFov());
        if (c.warning == nullptr)
        {
            EXPECT_TRUE(log.Empty()) << log.Last();
            // An unused bad value must stay silent as well as unchanged, since a warning would
            // point to a setting without effect.
            continue;
        }
        // Holds for all rows with a warning: a bad viewport is replaced by the full one, and the
        // others had the full one from the start.
        EXPECT_EQ(Rectf(0, 0, 1, 1), camera.GetNormalizedViewportRect());
        ASSERT_EQ(1u, log.Count());
        EXPECT_TRUE(log.Contains(std::string("Camera 'Watcher': ") + c.warning, kLogTypeWarning)) << log.Last();
    }
}

TEST_F(CameraTest, AFarPlaneNotBeyondTheNearPlaneIsMovedBeyondItWithAWarning)
{
    Camera& camera = NewCamera("Watcher");
    camera.SetNear(50.0f);
    camera.SetFar(1.0f);
    LogMessageCapture log;
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(50.01f, camera.GetFar());
    EXPECT_TRUE(log.Contains("Camera 'Watcher': far clip plane 1 is not beyond the near clip plane 50; it is set to 50.01.",
                             kLogTypeWarning))
        << log.Last();
    // The repair has to end in a camera that can draw, not merely in different numbers.
    EXPECT_TRUE(camera.IsValidToRender());

    // A NaN near plane takes the smallest one, and the far plane stays.
    for (bool orthographic : {false, true})
    {
        camera.SetOrthographic(orthographic);
        // Comparisons with NaN are false, so a plain test for a value below the minimum would let
        // it through. The orthographic pass matters too, as negative near planes are accepted
        // there and NaN still is not.
        camera.SetNear(NAN);
        camera.SetFar(100.0f);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(0.01f, camera.GetNear()) << orthographic;
        EXPECT_FLOAT_EQ(100.0f, camera.GetFar()) << orthographic;
    }
}

TEST_F(CameraTest, ViewportScalesIntoTheWindowAndSetsTheAspect)
{
    ScopedWindowRect window(Rectf(10.0f, 20.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 1.0f, 1.0f));
    // The viewport starts at 320 and would reach to 960, so the window cuts it at 640 and leaves a
    // width of 320. The argument true leaves out the window's own offset.
    EXPECT_EQ(Rectf(320.0f, 0.0f, 320.0f, 480.0f), camera.GetCameraRect(true)) << "clipped to the window";
    // With false the window's corner at (10, 20) is added: 0.5 * 640 + 10 = 330.
    EXPECT_EQ(Rectf(330.0f, 20.0f, 320.0f, 480.0f), camera.GetCameraRect(false));
    // The aspect comes from the clipped rectangle, 320 / 480. The unclipped width of 640 would
    // give 4/3.
    EXPECT_FLOAT_EQ(2.0f / 3.0f, camera.GetAspect());
    // Without a camera the result is the whole window, again starting at zero.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 640.0f, 480.0f), GetCameraOrWindowRect(nullptr));
    EXPECT_EQ(Rectf(320.0f, 0.0f, 320.0f, 480.0f), GetCameraOrWindowRect(&camera));

    camera.SetScreenViewportRect(Rectf(160.0f, 120.0f, 320.0f, 240.0f));
    // Pixels are divided by the window's size: 160 / 640 and 120 / 480 give 0.25, 320 / 640 and
    // 240 / 480 give 0.5.
    EXPECT_EQ(Rectf(0.25f, 0.25f, 0.5f, 0.5f), camera.GetNormalizedViewportRect());
}

TEST_F(CameraTest, ExplicitAspectSurvivesResizesUntilReset)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    EXPECT_FLOAT_EQ(640.0f / 480.0f, camera.GetAspect());
    camera.SetAspect(2.0f);
    // An implicit aspect would follow this resize and become 1. The former rectangle still comes
    // back at the end, because window saved it before the first change.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 300.0f, 300.0f));
    EXPECT_EQ(2.0f, camera.GetAspect());
    EXPECT_FALSE(camera.IsImplicitAspect());
    camera.ResetAspect();
    // The reset works the aspect out from the current window, 300 / 300, and does not return to
    // the 4:3 from before.
    EXPECT_EQ(1.0f, camera.GetAspect());
    EXPECT_TRUE(camera.IsImplicitAspect());

    // A target without height gives aspect 1, not a division by zero.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(1.0f, camera.GetAspect());
}

TEST_F(CameraTest, IsValidToRenderRefusesDegenerateCameras)
{
    // A viewport that begins at the target's edge or beyond covers nothing, while one from (-0.5,
    // 0.5) still overlaps the upper left quarter. An orthographic camera is not judged by its
    // field of view, so 0 passes there. Its size may be negative but not 0, which would leave no
    // height to project.
    const struct
    {
        const char* what;
        Rectf viewport;
        bool orthographic;
        float nearClip, farClip, fov, size;
        bool valid;
    } cases[] = {
        {"default", Rectf(0, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, true},
        {"thin viewport", Rectf(0, 0, 0.00001f, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"right of the target", Rectf(1, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"left of the target", Rectf(-1, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"above the target", Rectf(0, 1, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"partly outside", Rectf(-0.5f, 0.5f, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, true},
        {"near equals far", Rectf(0, 0, 1, 1), false, 5.0f, 5.0f, 60.0f, 5.0f, false},
        {"perspective near 0", Rectf(0, 0, 1, 1), false, 0.0f, 1000.0f, 60.0f, 5.0f, false},
        {"no field of view", Rectf(0, 0, 1, 1), false, 0.3f, 1000.0f, 0.0f, 5.0f, false},
        {"orthographic near below 0", Rectf(0, 0, 1, 1), true, -5.0f, 1000.0f, 0.0f, 5.0f, true},
        {"orthographic size 0", Rectf(0, 0, 1, 1), true, 0.3f, 1000.0f, 60.0f, 0.0f, false},
        {"negative size", Rectf(0, 0, 1, 1), true, 0.3f, 1000.0f, 60.0f, -2.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& camera = NewCamera();
        // CheckConsistency is left out on purpose of the test: the degenerate values have to reach
        // IsValidToRender unrepaired.
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(c.valid, camera.IsValidToRender());
    }
}

TEST_F(CameraTest, TargetTextureGivesTheRectangle)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    RenderTexture& rt = NewRenderTexture(256, 128);
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    camera.SetTargetTexture(&rt);
    EXPECT_EQ(rt.GetInstanceID(), camera.GetTargetTexturePPtr().GetInstanceID());
    EXPECT_EQ(&rt, camera.GetTargetBuffersOriginatingTexture(0));
    // A texture has no place in the window, so its rectangle starts at zero even when the window's
    // offset is asked for.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 256.0f, 128.0f), GetCameraTargetRect(camera, false));
    // The viewport is applied to the texture and not to the window: half of 256 is 128, which with
    // a height of 128 also gives aspect 1.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 128.0f, 128.0f), camera.GetCameraRect(false));
    EXPECT_EQ(1.0f, camera.GetAspect());
    // An intermediate texture of the image filters is covered whole.
    RenderTexture& intermediate = NewRenderTexture(64, 32);
    camera.SetCurrentTargetTexture(&intermediate);
    // The viewport of 0.5 is not applied here; otherwise the width would be 32.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 64.0f, 32.0f), camera.GetRenderRectangle());
    camera.SetCurrentTargetTexture(&rt);
    // When the current target is the camera's own texture, the viewport counts again.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 128.0f, 128.0f), camera.GetRenderRectangle());
    camera.SetCurrentTargetTexture(nullptr);
    // An intermediate that a script destroyed is not read: not even when a
    // new texture took its memory.
    camera.SetCurrentTargetTexture(&intermediate);
    DestroySingleObject(&intermediate);
    // The new texture may land at the address just freed, which would make a remembered pointer
    // look alive. The camera has to report no current target even so.
    RenderTexture& taker = NewRenderTexture(32, 16);
    EXPECT_EQ(nullptr, camera.GetCurrentTargetTexture());
    // With the intermediate gone the rectangle comes from the camera's own target, which still
    // exists at this point.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 128.0f, 128.0f), camera.GetRenderRectangle());
    DestroySingleObject(&taker);

    // The texture gone, the rectangles fall back to the window.
    DestroySingleObject(&rt);
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    // A destroyed target counts as none, before anybody clears it from the camera.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 640.0f, 480.0f), GetCameraTargetRect(camera, true));

    camera.SetTargetTexture(nullptr);
    EXPECT_EQ(0, camera.GetTargetTexturePPtr().GetInstanceID());
    EXPECT_EQ(nullptr, camera.GetTargetBuffersOriginatingTexture(0));
}

TEST_F(CameraTest, ExplicitColourSurfaceGivesTheRectangle)
{
    ScopedWindowRect window(Rectf(5.0f, 5.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    RenderSurfaceBase color;
    color.width = 100;
    color.height = 50;
    // The surface is a plain local with just a size and a kind. The camera must take the rectangle
    // from the surface, as no texture stands behind it.
    color.colorSurface = true;
    RenderSurfaceBase screen;
    screen.backBuffer = true;
    const RenderSurfaceHandle colorHandle(&color);
    camera.SetTargetBuffers(1, &colorHandle, RenderSurfaceHandle(), nullptr);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 100.0f, 50.0f), GetCameraTargetRect(camera, false));
    EXPECT_EQ(2.0f, camera.GetAspect());

    const RenderSurfaceHandle screenHandle(&screen);
    camera.SetTargetBuffers(1, &screenHandle, RenderSurfaceHandle(), nullptr);
    // A back buffer surface has no size set here; the rectangle comes from the window, with its
    // offset for false and without it for true.
    EXPECT_EQ(Rectf(5.0f, 5.0f, 640.0f, 480.0f), GetCameraTargetRect(camera, false));
    EXPECT_EQ(Rectf(0.0f, 0.0f, 640.0f, 480.0f), GetCameraTargetRect(camera, true));
    // The surfaces are only borrowed: leave the camera on the screen.
    camera.SetTargetTexture(nullptr);
}

TEST_F(CameraTest, ScriptTargetBuffersRefuseMixedOrMismatchedBuffers)
{
    RenderSurfaceBase a, b, small, depth;
    a.width = b.width = depth.width = 64;
    a.height = b.height = depth.height = 64;
    small.width = small.height = 32;
    const int rt = 9001; // any render texture's instance ID marks the buffer as one of a texture
    // A buffer with ID 0 and no surface stands for the screen. In rows with a count of 1 the
    // second colour is a filler that is not looked at. The refused rows break one rule each:
    // colours from one kind of source, depth from the same kind as colour, and one size for all.
    const struct
    {
        const char* what;
        int count;
        ScriptingRenderBuffer colors[2];
        ScriptingRenderBuffer depth;
        const char* error; // null: accepted
    } cases[] = {
        {"two texture buffers", 2, {{rt, &a}, {rt, &b}}, {rt, &depth}, nullptr},
        {"texture and screen colour", 2, {{rt, &a}, {0, nullptr}}, {rt, &depth},
         "You're trying to mix color buffers from RenderTexture and from screen."},
        {"screen colour, texture depth", 1, {{0, nullptr}, {}}, {rt, &depth},
         "You're trying to mix color and depth buffers from RenderTexture and from screen."},
        {"colour sizes differ", 2, {{rt, &a}, {rt, &small}}, {rt, &depth},
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
        {"depth size differs", 1, {{rt, &a}, {}}, {rt, &small},
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& camera = NewCamera();
        // Remembered to prove that a refused call leaves the camera as it was.
        const RenderSurfaceHandle before = camera.GetTargetColorBuffer(0);
        CapturedLog log;
        camera.SetTargetBuffersScript(c.count, c.colors, c.depth);
        if (c.error == nullptr)
        {
            EXPECT_TRUE(log.lines().empty());
            EXPECT_EQ(c.count, camera.GetTargetColorBufferCount());
            EXPECT_EQ(&b, camera.GetTargetColorBuffer(1).object);
            EXPECT_EQ(&depth, camera.GetTargetDepthBuffer().object);
            // The surfaces are locals of this test, so the accepting camera has to drop them
            // before they go out of scope.
            camera.SetTargetTexture(nullptr);
            continue;
        }
        ASSERT_EQ(1u, log.lines().size());
        EXPECT_NE(std::string::npos, log.lines()[0].find(c.error)) << log.lines()[0];
        // A refusal must come before anything is stored: with two colours passed, a count of 2
        // here would mean a half-applied change.
        EXPECT_EQ(1, camera.GetTargetColorBufferCount()) << "unchanged";
        EXPECT_EQ(before, camera.GetTargetColorBuffer(0));
    }
}

TEST_F(CameraTest, CopyFromTakesTheViewButNotHDR)
{
    Camera& source = NewCamera("Source");
    // The values differ from those of a new camera, so a field that was not copied shows up in the
    // checks below.
    source.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    source.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    source.GetGameObject().SetLayer(4);
    source.SetHDR(true);
    source.SetFov(30.0f);
    source.SetDepth(5.0f);
    source.SetEventMask(0x10);
    source.SetTargetDisplay(2);
    source.SetLayerCullSpherical(true);
    float distances[kCameraLayerCount] = {};
    distances[7] = 42.0f;
    source.SetLayerCullDistances(distances);
    source.SetCurrentCubeFace(3);

    Camera& copy = NewCamera("Copy");
    // Copies to the game object as well: its layer, position and scale change along with the
    // camera's settings.
    copy.CopyFrom(source);
    // HDR was switched on in the source, so this shows that it is left out and not merely equal.
    EXPECT_FALSE(copy.GetHDR());
    EXPECT_EQ(-1, copy.GetCurrentCubeFace()) << "the cube face of a render is not copied";
    EXPECT_EQ(30.0f, copy.GetFov());
    EXPECT_EQ(5.0f, copy.GetDepth());
    EXPECT_EQ(0x10u, copy.GetEventMask());
    EXPECT_EQ(2u, copy.GetTargetDisplay());
    EXPECT_TRUE(copy.GetLayerCullSpherical());
    EXPECT_EQ(42.0f, copy.GetLayerCullDistances()[7]);
    EXPECT_EQ(4, copy.GetGameObject().GetLayer());
    const Transform& t = copy.GetGameObject().GetTransform();
    EXPECT_TRUE(CompareApproximately(Vector3f(1.0f, 2.0f, 3.0f), t.GetPosition()));
    EXPECT_TRUE(CompareApproximately(Vector3f(2.0f, 2.0f, 2.0f), t.GetLocalScale()));
}

// The surfaces of a destroyed target texture are freed with it: the camera
// must not keep reading them.
TEST_F(CameraDeviceTest, DestroyedTargetTextureLeavesTheScreenBuffers)
{
    // Create refuses without these capabilities. They are set here by hand and taken back in
    // TearDown.
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[0] = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.npotRT = 1;
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));

    Camera& camera = NewCamera();
    RenderTexture& rt = NewRenderTexture(256, 128);
    ASSERT_TRUE(rt.Create());
    camera.SetTargetTexture(&rt);
    // Makes sure that the camera holds a real surface first; otherwise the fallback below would
    // prove nothing.
    ASSERT_TRUE(camera.GetTargetColorBuffer(0).IsValid());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 256.0f, 128.0f), GetCameraTargetRect(camera, true));

    DestroySingleObject(&rt);
    EXPECT_EQ(nullptr, camera.GetTargetBuffersOriginatingTexture(0));
    // The getters give the device's own surfaces once the texture is gone, so callers get
    // something they can bind without checking for it.
    EXPECT_EQ(device.GetBackBufferColorSurface(), camera.GetTargetColorBuffer(0));
    EXPECT_EQ(device.GetBackBufferDepthSurface(), camera.GetTargetDepthBuffer());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 640.0f, 480.0f), GetCameraTargetRect(camera, true));

    camera.SetTargetTexture(nullptr);
}

TEST_F(CameraDeviceTest, BuffersKeptAcrossAReleaseAreRefusedOrCountAsLost)
{
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[0] = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.npotRT = 1;
    RenderTexture& rt = NewRenderTexture(16, 16);
    ASSERT_TRUE(rt.Create());
    const int id = rt.GetInstanceID();
    // A script's buffer is an instance ID and a raw surface pointer. Nothing keeps the surface
    // alive, so the pair can outlive it.
    const ScriptingRenderBuffer color = {id, rt.GetColorSurfaceHandle().object};
    const ScriptingRenderBuffer depth = {id, rt.GetDepthSurfaceHandle().object};

    // Set while live, then released: the stored surfaces are no longer its.
    Camera& kept = NewCamera();
    kept.SetTargetBuffersScript(1, &color, depth);
    ASSERT_EQ(color.m_BufferPtr, kept.GetTargetColorBuffer(0).object);
    // Release frees the surfaces but not the texture object. Its ID still finds a live texture, so
    // the ID alone cannot tell that the pointer is stale.
    rt.Release();
    EXPECT_EQ(device.GetBackBufferColorSurface(), kept.GetTargetColorBuffer(0));
    EXPECT_EQ(device.GetBackBufferDepthSurface(), kept.GetTargetDepthBuffer());

    // Set after the release: refused, the target unchanged.
    RenderTexture& other = NewRenderTexture(16, 16);
    // A second texture made after the release may reuse the freed memory, so the stale pointer can
    // even point to a valid surface that belongs to another texture.
    ASSERT_TRUE(other.Create());
    Camera& camera = NewCamera();
    const RenderSurfaceHandle before = camera.GetTargetColorBuffer(0);
    CapturedLog log;
    camera.SetTargetBuffersScript(1, &color, depth);
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_NE(std::string::npos, log.lines()[0].find("no longer a surface of its RenderTexture")) << log.lines()[0];
    // Refusing leaves the former buffers in place, and the next line checks that no texture was
    // noted for them.
    EXPECT_EQ(before, camera.GetTargetColorBuffer(0));
    EXPECT_EQ(nullptr, camera.GetTargetBuffersOriginatingTexture(0));
    kept.SetTargetTexture(nullptr);
}

// Colour from one texture, depth from another: releasing either takes all
// the buffers back to the screen's, and the camera never binds the freed
// surface (the recording device deletes it on release).
TEST_F(CameraDeviceTest, ReleasingTheColourOrTheDepthTextureFallsBackToTheBackBuffer)
{
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[0] = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.npotRT = 1;
    // The last row releases both, to show that the fallback does not depend on one of the two
    // still being alive.
    const struct
    {
        const char* what;
        bool releaseColour, releaseDepth;
    } cases[] = {{"colour released", true, false}, {"depth released", false, true}, {"both released", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture& a = NewRenderTexture(16, 16);
        RenderTexture& b = NewRenderTexture(16, 16);
        ASSERT_TRUE(a.Create());
        ASSERT_TRUE(b.Create());
        // The IDs differ between colour and depth, so each buffer has to be checked against its
        // own texture.
        const ScriptingRenderBuffer color = {a.GetInstanceID(), a.GetColorSurfaceHandle().object};
        const ScriptingRenderBuffer depth = {b.GetInstanceID(), b.GetDepthSurfaceHandle().object};
        Camera& camera = NewCamera();
        camera.SetTargetBuffersScript(1, &color, depth);
        ASSERT_EQ(depth.m_BufferPtr, camera.GetTargetDepthBuffer().object);
        if (c.releaseColour)
            a.Release();
        if (c.releaseDepth)
            b.Release();
        // Textures made afterwards may take the freed surfaces' memory.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(NewRenderTexture(16, 16).Create());
        // Both go back to the screen even if one texture is still alive. Keeping the live one
        // would pair a texture's buffer with one of the screen, a mix that SetTargetBuffersScript
        // refuses.
        EXPECT_EQ(device.GetBackBufferColorSurface(), camera.GetTargetColorBuffer(0));
        EXPECT_EQ(device.GetBackBufferDepthSurface(), camera.GetTargetDepthBuffer());
        // Goes past the getters and binds the targets, so the next line sees what the device was
        // really given.
        camera.ApplyRenderTexture();
        EXPECT_EQ(device.GetBackBufferDepthSurface(), device.GetActiveRenderDepthSurface());
        camera.SetTargetTexture(nullptr);
    }
}

TEST_F(CameraDeviceTest, HDRNeedsTheFormatAndNoMultisampledForwardTarget)
{
    gGraphicsCaps.hasPrePassRenderLoop = true;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.shaderLevel = 30;
    QualitySettings* quality =
        static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
    // Fills in the quality levels that the loop below changes.
    quality->Reset();
    // The camera finds the quality settings through the manager context, so this object has to be
    // in place before anti-aliasing can have an effect.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);

    const char* kMultisampleWarning = "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported.";
    const char* kFormatWarning = "HDR RenderTexture format is not supported on this platform.";
    // Path 1 is forward and path 2 light pre-pass. Four samples rule out HDR in forward alone, and
    // a missing format rules it out before anti-aliasing comes into it.
    const struct
    {
        const char* what;
        int antiAliasing;
        int path;
        bool formatSupported;
        bool usingHDR;
        const char* warning; // null: none
    } cases[] = {
        {"forward without anti-aliasing", 0, 1, true, true, nullptr},
        {"forward with anti-aliasing", 4, 1, true, false, kMultisampleWarning},
        {"light pre-pass with anti-aliasing", 4, 2, true, true, nullptr},
        {"no half-float target", 0, 1, false, false, kFormatWarning},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All levels get the same value, so it does not matter which one is current.
        for (QualitySettings::QualitySetting& level : quality->GetLevels())
            level.antiAliasing = c.antiAliasing;
        gGraphicsCaps.supportsRenderTextureFormat[int(device.GetDefaultHDRRTFormat())] = c.formatSupported;
        Camera& camera = NewCamera();
        camera.SetRenderingPath(c.path);
        camera.SetHDR(true);
        EXPECT_EQ(c.usingHDR, camera.CalculateUsingHDR());
        CapturedLog log;
        // NewCamera has woken the camera already, before HDR was set. Waking it again is what
        // brings out the warning, and the log is open by then.
        camera.AwakeFromLoad(kDefaultAwakeFromLoad);
        if (c.warning == nullptr)
        {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(1u, log.lines().size());
        EXPECT_NE(std::string::npos, log.lines()[0].find(c.warning)) << log.lines()[0];
    }

    // The context must let go of the settings before they are destroyed, or later tests would
    // reach a dead object through it.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}

namespace
{
// Turns the references into pointers in list order, so that two snapshots can be compared with ==.
std::vector<Camera*> Listed(RenderManager::CameraContainer& list)
{
    std::vector<Camera*> cameras;
    for (const PPtr<Camera>& camera : list)
        cameras.push_back(camera.Get());
    return cameras;
}

bool IsListed(RenderManager::CameraContainer& list, const Camera& camera)
{
    const std::vector<Camera*> cameras = Listed(list);
    return std::find(cameras.begin(), cameras.end(), &camera) != cameras.end();
}
} // namespace

TEST_F(CameraTest, TargetTextureMovesTheCameraBetweenTheLists)
{
    RenderManager& manager = GetRenderManager();
    Camera& camera = NewCamera();
    // NewCamera wakes the camera, and that puts it among the onscreen cameras without further
    // steps.
    ASSERT_TRUE(IsListed(manager.GetOnscreenCameras(), camera));
    RenderTexture& rt = NewRenderTexture(64, 64);
    camera.SetTargetTexture(&rt);
    // A camera is in one of the two lists, so the move has to remove it here as well as add it
    // there.
    EXPECT_FALSE(IsListed(manager.GetOnscreenCameras(), camera));
    EXPECT_TRUE(IsListed(manager.GetOffscreenCameras(), camera));

    // Setting the same texture again changes nothing: re-adding would have
    // moved the camera behind another of its depth.
    Camera& other = NewCamera("Other");
    // Both cameras have depth 0, so their order depends on when they were added, and adding the
    // first one again would show.
    other.SetTargetTexture(&NewRenderTexture(32, 32));
    const std::vector<Camera*> before = Listed(manager.GetOffscreenCameras());
    camera.SetTargetTexture(&rt);
    EXPECT_EQ(before, Listed(manager.GetOffscreenCameras()));

    camera.SetTargetTexture(nullptr);
    EXPECT_TRUE(IsListed(manager.GetOnscreenCameras(), camera));
    EXPECT_FALSE(IsListed(manager.GetOffscreenCameras(), camera));
    // Disabling takes a camera out of its list, which also keeps these two from turning up in
    // later tests.
    other.SetEnabled(false);
    camera.SetEnabled(false);
    EXPECT_FALSE(IsListed(manager.GetOnscreenCameras(), camera));
}

TEST_F(CameraTest, DepthChangesReSortActiveCameras)
{
    RenderManager& manager = GetRenderManager();
    Camera& first = NewCamera("First");
    Camera& second = NewCamera("Second");
    // Other cameras of the scene may be in the list too, so the order is taken among these two
    // alone.
    auto order = [&] {
        std::vector<Camera*> ours;
        for (Camera* c : Listed(manager.GetOnscreenCameras()))
            if (c == &first || c == &second)
                ours.push_back(c);
        return ours;
    };
    // With equal depth the camera that came first stays first.
    EXPECT_EQ((std::vector<Camera*>{&first, &second}), order());
    first.SetDepth(3.0f);
    // Lower depths come first: second is still at 0 and first now at 3.
    EXPECT_EQ((std::vector<Camera*>{&second, &first}), order());

    // A depth written without the setter takes effect at the next awakening
    // that is not a load.
    Bytes stored = WriteStored(second);
    Camera& reader = second;
    // The offset is 68, four bytes before the mask: the orthographic size comes first, then the
    // depth. It moves if a field is added before it.
    const size_t depthAt = 8 + 4 + 4 + 11 * 4 + 4 + 4;
    const float deeper = 5.0f;
    std::memcpy(&stored[depthAt], &deeper, 4);
    // Reading writes the field directly and bypasses SetDepth, so the list is not told of the
    // change.
    ReadStored<false>(reader, stored);
    EXPECT_EQ(5.0f, second.GetDepth());
    EXPECT_EQ((std::vector<Camera*>{&second, &first}), order()) << "still where it was";
    second.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<Camera*>{&second, &first}), order()) << "a load does not re-sort";
    second.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Now that the list is sorted again, first at 3 comes before second at 5.
    EXPECT_EQ((std::vector<Camera*>{&first, &second}), order());

    first.SetEnabled(false);
    second.SetEnabled(false);
}

// A loading thread makes cameras while the main thread empties the frame-end
// lists: a camera it makes joins them only when it wakes on the main thread.
TEST_F(CameraTest, ACameraMadeByALoadingThreadJoinsTheFrameEndListsWhenItWakes)
{
    Camera* camera = nullptr;
    std::thread loader([&] {
        camera = static_cast<Camera*>(Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    });
    // The thread writes camera, so it has to finish before the pointer is read here.
    loader.join();
    ASSERT_NE(nullptr, camera);
    // The frame-end lists belong to the main thread. Joining them from the constructor would
    // change them while the main thread may be walking through them.
    EXPECT_FALSE(camera->GetIntermediateRenderers().IsRegisteredAsCameraList());

    // An object made off the main thread is registered here by hand. The steps that follow are
    // those of NewCamera, with a load in place of the default awakening.
    Object::RegisterInstanceID(camera);
    camera->Reset();
    NewGameObject("Loaded").AddComponentInternal(camera);
    camera->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(camera->GetIntermediateRenderers().IsRegisteredAsCameraList());
    camera->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(camera->GetIntermediateRenderers().IsRegisteredAsCameraList()) << "waking again keeps one link";

    Camera& made = NewCamera("Made");
    // Shows that the delay applies to the loading thread alone and that a camera made in the usual
    // way is not left out.
    EXPECT_TRUE(made.GetIntermediateRenderers().IsRegisteredAsCameraList()) << "made on the main thread: at once";
}
