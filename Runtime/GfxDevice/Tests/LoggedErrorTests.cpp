/*
 * Checks misuse that the code answers with a logged message instead of a crash. The fixture
 * captures the log from before the test body runs, and gtest builds a new fixture for each test,
 * so messages don't carry over.
 */
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class LoggedErrors : public testing::Test
{
protected:
    LogMessageCapture logged;
};
}

TEST_F(LoggedErrors, MatrixStackLimits)
{
    MatrixStack stack;
    for (int i = 0; i < 15; ++i)
        stack.Push();
    EXPECT_TRUE(logged.Empty());
    // Fifteen pushes pass silently, and the sixteenth is the first to be reported.
    stack.Push();
    EXPECT_TRUE(logged.Contains("Matrix stack full depth reached"));
    stack.Reset();
    stack.Pop();
    EXPECT_TRUE(logged.Contains("Matrix stack empty"));
}

TEST_F(LoggedErrors, ThreadableDeviceRefusesMainThreadShaders)
{
    RecordingGfxDevice device;
    Tessaline::SubProgram* programs[kShaderTypeCount] = {};
    device.ClearCalls();
    device.SetShadersMainThread(programs, nullptr);
    EXPECT_TRUE(logged.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    // Refusing means that nothing reaches the backend, not merely that a message is logged.
    EXPECT_TRUE(device.GetCalls().empty());
    EXPECT_FALSE(device.BeginRecording());
}
