#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Messages;

void Collect(const std::string& condition, const std::string&, int)
{
    s_Messages.push_back(condition);
}

class LoggedErrors : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Messages.clear();
        RegisterLogCallback(Collect, true);
    }
    void TearDown() override { RegisterLogCallback(nullptr, true); }

    static bool Logged(const char* text)
    {
        for (const std::string& m : s_Messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }
};
}

TEST_F(LoggedErrors, MatrixStackLimits)
{
    MatrixStack stack;
    for (int i = 0; i < 15; ++i)
        stack.Push();
    EXPECT_TRUE(s_Messages.empty());
    stack.Push();
    EXPECT_TRUE(Logged("Matrix stack full depth reached"));
    stack.Reset();
    stack.Pop();
    EXPECT_TRUE(Logged("Matrix stack empty"));
}

TEST_F(LoggedErrors, ThreadableDeviceRefusesMainThreadShaders)
{
    RecordingGfxDevice device;
    Tessaline::SubProgram* programs[kShaderTypeCount] = {};
    device.ClearCalls();
    device.SetShadersMainThread(programs, nullptr);
    EXPECT_TRUE(Logged("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    EXPECT_TRUE(device.GetCalls().empty());
    EXPECT_FALSE(device.BeginRecording());
}
