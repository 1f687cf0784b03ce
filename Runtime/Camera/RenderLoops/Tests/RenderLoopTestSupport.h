#pragma once
// Cameras and test renderers over shaders made from text, on the recording
// device: the camera's game object listens for the messages of its road
// ("OnPreCull", "OnPreRender", "OnPostRender") and runs a test's action
// there, as a script would.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <functional>
#include <string>

// A script's reaction to a camera message, by message name.
std::function<void(const std::string& message)>& CameraMessageAction();

class RenderLoopTest : public ShaderAssetTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // On a listening game object, looking along +z from the origin.
    Camera& NewListeningCamera(const char* name = "Camera");
    // A test renderer at the position with one material per shader.
    TestRenderer& NewRenderer(const Vector3f& position, const std::vector<Tovix::Material*>& materials, bool listener = false);
    // One sub-shader with the tags and an unlit pass of the colour.
    Shader* MakeUnlitShader(const std::string& name, const std::string& tags, const char* color = "(1,1,1,1)");

    std::vector<int> gameObjects;
};

class GfxDeviceGL;

// An EGL device in the recording device's place for frame tests: installed
// from a fixture's SetUpDevice, none where EGL gives no context (the test then
// skips), freed after the fixture's own tear-down.
class TestGLDeviceSlot
{
public:
    TestGLDeviceSlot() = default;
    TestGLDeviceSlot(const TestGLDeviceSlot&) = delete;
    TestGLDeviceSlot& operator=(const TestGLDeviceSlot&) = delete;
    ~TestGLDeviceSlot() { Destroy(); }

    void Install();
    void Destroy();
    bool IsValid() const { return m_GL != nullptr; }

private:
    GfxDeviceGL* m_GL = nullptr;
};

// A render loop test drawing frames on the GL device: skipped where EGL
// gives no context; the device is freed after the loop test's own tear-down.
// Fixtures return from their SetUp when IsSkipped().
class RenderLoopFrameTest : public RenderLoopTest
{
protected:
    void SetUpDevice() override { m_GL.Install(); }
    void SetUp() override;
    void TearDown() override
    {
        RenderLoopTest::TearDown();
        m_GL.Destroy();
    }

    TestGLDeviceSlot m_GL;
};

// The names of the messages received since the last clear, in order.
std::vector<std::string> ReceivedCameraMessages();
