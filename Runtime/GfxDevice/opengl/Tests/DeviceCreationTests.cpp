/*
 * Creates real OpenGL devices and checks them from creation to destruction: one straight from
 * CreateGLGfxDevice, then one per forced threading mode through InitializeGfxDevice, and at last
 * one that RecreateGfxDevice replaces. Clearing to red and reading a pixel back shows that a
 * device draws. The tests share process-wide state, namely the forced renderer and mode, the log
 * handler and the current device, so a device is destroyed before the next test or pass makes its
 * own.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Ignores its arguments and returns false. It is installed around device creation and recreation,
// and SetLogEntryHandler(nullptr) takes it out again.
bool QuietLog(LogType, const char*, va_list)
{
    return false;
}

// Frees the device through TOVIX_DELETE with the kMemGfxDevice label instead of a plain delete,
// also when a failed ASSERT leaves the test early.
struct DeleteDevice
{
    void operator()(GfxDeviceGL* device) const { TOVIX_DELETE(device, kMemGfxDevice); }
};
} // namespace

TEST(GLDeviceCreation, MasterBecomesMainAndTheDeviceFollowsContextSwitches)
{
    REQUIRE_GL_MASTER_CONTEXT();
    SetLogEntryHandler(QuietLog);
    std::unique_ptr<GfxDeviceGL, DeleteDevice> device(CreateGLGfxDevice());
    // Taken out before the assertion, which returns from the test on failure and would leave the
    // handler installed for later tests.
    SetLogEntryHandler(nullptr);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(device.get(), GetRealGfxDeviceGL());
    EXPECT_EQ(GetMasterGraphicsContext(), GetMainGraphicsContext());
    EXPECT_GT(gGraphicsCaps.glVersion, 0);
    EXPECT_EQ(4, gGraphicsCaps.maxSwapInterval);

    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearColor, red, 1, 0);
    uint8_t pixel[4] = {};
    // The pixel is read while the frame is open, ahead of the present. A channel of 1.0 comes back
    // as 255 and one of 0 as 0.
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, 1, 1, pixel));
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(255, pixel[3]);
    device->EndFrame();
    device->PresentFrame();
    EXPECT_FALSE(device->IsInsideFrame());

    // A context switch with flags 0 invalidates the device's shadow state.
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    EXPECT_EQ(kFuncLess, device->GetState().depthFunc);
    ActivateGraphicsContext(GetMasterGraphicsContext(), true, 0);
    // -1 stands for no known compare function; kFuncLess here would mean that the shadow state
    // outlived the switch.
    EXPECT_EQ(-1, device->GetState().depthFunc);
    ActivateGraphicsContext(GetMasterGraphicsContext(), true, kActivateSkipInvalidateState);
    // depthFunc has been -1 since the first switch, so setting the same depth state again must
    // fill it in once more.
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    EXPECT_EQ(kFuncLess, device->GetState().depthFunc);

    VBO* vbo = device->CreateVBO();
    EXPECT_NE(nullptr, vbo);
    device->DeleteVBO(vbo);
    // Two calls must return the same object: the dynamic VBO is not made anew per call.
    EXPECT_EQ(&device->GetDynamicVBO(), &device->GetDynamicVBO());

    // Runs DeleteDevice; destroying the device must also clear the global pointer behind
    // GetRealGfxDeviceGL.
    device.reset();
    EXPECT_EQ(nullptr, GetRealGfxDeviceGL());
}

namespace
{
// Lives at namespace level because the hooks that append to it are lambdas without captures.
std::vector<std::string> gRecreateOrder;

// Takes the base class, so the same check runs on the real device and on a client in front of it.
// It opens and closes its own frame, so none may be open at the call.
void ExpectRedAfterClear(GfxDevice& device)
{
    device.BeginFrame();
    const float red[4] = {1, 0, 0, 1};
    device.Clear(kGfxClearColor, red, 1, 0);
    uint8_t pixel[4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, 1, 1, pixel));
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
    device.EndFrame();
}
} // namespace

TEST(GLDeviceCreation, InitializedDeviceClearsAndSurvivesRecreation)
{
    REQUIRE_GL_MASTER_CONTEXT();
    // Mode 0 uses the GL device directly; the others talk to it through the
    // client, except the unthreadable renderer forced with mode 1, which is
    // used directly. The default picks by the machine: the render thread for
    // a window on two or more cores.
    for (int mode : {0, 1, 2, 3})
    {
        g_ForcedGfxRenderer = mode == 1 ? 3 : -1; // an unbuildable renderer falls back to GL
        g_ForcedGfxThreadingMode = mode;
        SetLogEntryHandler(QuietLog);
        ASSERT_TRUE(InitializeGfxDevice()) << mode;
        SetLogEntryHandler(nullptr);
        ASSERT_TRUE(IsGfxDevice());
        EXPECT_EQ(&GetRealGfxDevice(), GetRealGfxDeviceGL());
        EXPECT_EQ(mode <= 1, &GetGfxDevice() == &GetRealGfxDevice()) << mode;
        // The expectation for mode 3 is worked out from the running machine, so the test holds on
        // one core or in batch mode too, where the threaded flag is absent.
        const bool defaultThreaded = (GetGfxDeviceCreationFlags(GetPhysicalProcessorCount(), IsHumanControllingUs(), true) & kGfxCreateDeviceThreaded) != 0;
        const GfxThreadingMode expected[] = {kGfxThreadingModeDirect, kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded,
                                             defaultThreaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded};
        EXPECT_EQ(expected[mode], GetGfxThreadingMode()) << mode;
        EXPECT_EQ(kGfxRendererOpenGL, GetGfxDevice().GetRenderer());
        ExpectRedAfterClear(GetGfxDevice());
        DestroyGfxDevice();
        EXPECT_EQ(nullptr, GetRealGfxDeviceGL());
    }
    // Back to no forced renderer and the default mode, for the recreation below and for later
    // tests.
    g_ForcedGfxRenderer = -1;
    g_ForcedGfxThreadingMode = 3;

    SetLogEntryHandler(QuietLog);
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDeviceRecreateHooks hooks;
    hooks.releaseResources = [] { gRecreateOrder.push_back(IsGfxDevice() ? "release with device" : "release without device"); };
    hooks.rebuildResources = [] { gRecreateOrder.push_back(IsGfxDevice() ? "rebuild with device" : "rebuild without device"); };
    SetGfxDeviceRecreateHooks(&hooks);
    gRecreateOrder.clear();
    EXPECT_TRUE(RecreateGfxDevice());
    // The hooks object is a local, so it is unregistered before the test ends. Both hooks must
    // have run with a device present: release on the old one, rebuild on the new one.
    SetGfxDeviceRecreateHooks(nullptr);
    SetLogEntryHandler(nullptr);
    EXPECT_EQ((std::vector<std::string>{"release with device", "rebuild with device"}), gRecreateOrder);
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_GT(gGraphicsCaps.glVersion, 0);
    ExpectRedAfterClear(GetGfxDevice());
    DestroyGfxDevice();
}
