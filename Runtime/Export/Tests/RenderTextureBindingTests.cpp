// Scripts that borrow, describe, create and bind render textures, on the GL
// device (EGL).
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/Graphics/Textures/ScriptingRenderBuffer.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/ColorSpace.h"

namespace
{
class RenderTextureBindingTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!gGraphicsCaps.hasRenderToTexture)
        {
            GTEST_SKIP() << "no frame buffer objects";
        }
        savedDevice = GetUncheckedGfxDevice();
        savedRealDevice = GetUncheckedRealGfxDevice();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
        if (GetRenderBufferManagerPtr() == nullptr)
            RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        if (!IsSkipped() && IsGfxDevice())
        {
            RenderTexture::SetActive(nullptr);
            for (int id : made)
                if (Object* object = Object::IDToPointer(id))
                    DestroySingleObject(object);
            GetRenderBufferManager().Cleanup();
            SetGfxDevice(savedDevice);
            SetRealGfxDevice(savedRealDevice);
        }
        GLDeviceTest::TearDown();
    }
    RenderTexture& NewRenderTexture(int width, int height, int depth = 24)
    {
        MonoObject* wrapper = CallProbe("CreateRenderTexture", {&width, &height, &depth});
        RenderTexture* rt = dynamic_cast<RenderTexture*>(Object::IDToPointer(scripting_detail::WrapperInstanceID(wrapper)));
        made.push_back(rt->GetInstanceID());
        return *rt;
    }

    GfxDevice* savedDevice = nullptr;
    GfxDevice* savedRealDevice = nullptr;
    std::vector<int> made;
};
} // namespace

TEST_F(RenderTextureBindingTest, TemporariesTranslateDepthBits)
{
    const struct
    {
        int asked, got;
    } cases[] = {{24, 24}, {16, 16}, {8, 16}, {0, 0}, {-1, 0}, {32, 24}};
    for (const auto& c : cases)
    {
        int depth = c.asked;
        EXPECT_EQ(CallProbeValue<int>("TemporaryDepth", {&depth}), c.got) << c.asked;
    }
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << "every temporary went back";
    for (int samples : {3, 0, 16})
        EXPECT_TRUE(CallProbeBool("TemporaryIsNull", {&samples})) << samples;
    LogCollector log;
    EXPECT_EQ(CallProbeText("ReleaseNullTemporary", {}), "ok");
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST_F(RenderTextureBindingTest, TemporariesOfUnknownFormatsAreRefusedAndNothingIsTaken)
{
    const std::string refused = "System.ArgumentOutOfRangeException: RenderTexture.GetTemporary format: ";
    const struct
    {
        int format;
        std::string outcome;
    } cases[] = {
        {0, "ok"},
        {-1, refused + "-1 is outside 0..20"},
        {int(kRTFormatCount), refused + "21 is outside 0..20"},
        {INT_MIN, refused + "-2147483648 is outside 0..20"},
    };
    for (const auto& c : cases)
    {
        int format = c.format;
        EXPECT_EQ(CallProbeText("TemporaryOfFormat", {&format}), c.outcome) << c.format;
    }
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

TEST_F(RenderTextureBindingTest, DepthAndPowerOfTwoFollowTheDescription)
{
    RenderTexture& rt = NewRenderTexture(64, 64, 0);
    int bits = 32;
    EXPECT_EQ(CallProbeValue<int>("DepthAfterSetting", {WrapperOf(&rt), &bits}), 24);
    EXPECT_EQ(rt.GetDepthFormat(), kDepthFormat24);

    const struct
    {
        int width, height;
        bool powerOfTwo;
    } sizes[] = {{256, 512, true}, {300, 256, false}, {0, 256, true}, {256, 0, true}, {1, 1, true}};
    for (const auto& size : sizes)
    {
        RenderTexture& sized = NewRenderTexture(size.width, size.height, 0);
        EXPECT_EQ(CallProbeBool("PowerOfTwo", {WrapperOf(&sized)}), size.powerOfTwo) << size.width << "x" << size.height;
    }

    RenderTexture& gone = NewRenderTexture(300, 256, 0);
    MonoObject* wrapper = WrapperOf(&gone);
    bool value = true;
    EXPECT_EQ(CallProbeText("SetPowerOfTwo", {wrapper, &value}), "ok");
    EXPECT_FALSE(CallProbeBool("PowerOfTwo", {wrapper})) << "the setter changes nothing";
    DestroySingleObject(&gone);
    EXPECT_EQ(CallProbeText("SetPowerOfTwo", {wrapper, &value}), "ok") << "nor looks the texture up";
}

TEST_F(RenderTextureBindingTest, NotAVolumeTurnsACubeMapBackInto2D)
{
    RenderTexture& rt = NewRenderTexture(64, 64);
    EXPECT_EQ(CallProbeText("CubeThenNotVolume", {WrapperOf(&rt)}), "True False False");
    EXPECT_EQ(rt.GetDimension(), kTexDim2D);
}

TEST_F(RenderTextureBindingTest, ColourBufferMakesTheSurfacesFirstAndIsEmptyForAGoneTexture)
{
    RenderTexture& rt = NewRenderTexture(32, 32);
    EXPECT_FALSE(rt.IsCreated());
    const ScriptingRenderBuffer buffer = CallProbeValue<ScriptingRenderBuffer>("ColorBuffer", {WrapperOf(&rt)});
    EXPECT_TRUE(rt.IsCreated());
    EXPECT_EQ(buffer.m_RenderTextureInstanceID, rt.GetInstanceID());
    EXPECT_NE(buffer.m_BufferPtr, nullptr);
    EXPECT_EQ(buffer.m_BufferPtr, rt.GetColorSurfaceHandle().object);

    MonoObject* wrapper = WrapperOf(&rt);
    DestroySingleObject(&rt);
    const ScriptingRenderBuffer empty = CallProbeValue<ScriptingRenderBuffer>("ColorBuffer", {wrapper});
    EXPECT_EQ(empty.m_RenderTextureInstanceID, 0);
    EXPECT_EQ(empty.m_BufferPtr, nullptr);
}

TEST_F(RenderTextureBindingTest, ActiveNullSelectsTheScreen)
{
    RenderTexture& rt = NewRenderTexture(32, 32);
    CallProbe("SetActive", {WrapperOf(&rt)});
    EXPECT_EQ(RenderTexture::GetActive(), &rt);
    EXPECT_EQ(CallProbe("Active", {}), WrapperOf(&rt));
    EXPECT_TRUE(rt.IsCreated()) << "binding makes the surfaces";
    CallProbe("SetActive", {nullptr});
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(CallProbe("Active", {}), nullptr);

    // The screen writes sRGB exactly when the project renders in linear space.
    for (int space : {int(kLinearColorSpace), int(kGammaColorSpace)})
    {
        static int s_Space;
        s_Space = space;
        SetActiveColorSpaceQuery([] { return s_Space; });
        Device().SetSRGBWrite(space != kLinearColorSpace);
        CallProbe("SetActive", {WrapperOf(&rt)});
        EXPECT_FALSE(Device().GetSRGBWrite()) << "a texture without sRGB, space " << space;
        CallProbe("SetActive", {nullptr});
        EXPECT_EQ(Device().GetSRGBWrite(), space == kLinearColorSpace) << space;
    }
    SetActiveColorSpaceQuery(nullptr);
}

TEST_F(RenderTextureBindingTest, TheGLDeviceHasNoTexelOffset)
{
    ASSERT_FALSE(Device().UsesHalfTexelOffset());
    RenderTexture& rt = NewRenderTexture(64, 32);
    EXPECT_EQ(CallProbeText("TexelOffset", {WrapperOf(&rt)}), "0 0");
    MonoObject* wrapper = WrapperOf(&rt);
    DestroySingleObject(&rt);
    EXPECT_EQ(CallProbeText("TexelOffset", {wrapper}), "0 0") << "not even looked up";
}

TEST_F(RenderTextureBindingTest, SwitchingRenderTexturesOffReleasesThemAndSelectsTheScreen)
{
    EXPECT_EQ(CallProbeText("SupportsStencilOfNull", {}), "ok");
    RenderTexture& rt = NewRenderTexture(32, 32);
    CallProbe("SetActive", {WrapperOf(&rt)});
    ASSERT_TRUE(rt.IsCreated());
    bool off = false, on = true;
    CallProbe("SetRenderTexturesEnabled", {&off});
    EXPECT_FALSE(CallProbeBool("RenderTexturesEnabled", {}));
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    CallProbe("SetRenderTexturesEnabled", {&on});
    EXPECT_TRUE(CallProbeBool("RenderTexturesEnabled", {}));
}
