// Grab passes against a camera and render-texture double: what is copied,
// when, at which size, and how the copy is published.
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/GrabPass.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "External/tessaline/Runtime/Tests/RuntimeShaderFixture.h"

#include <vector>

using namespace Tessaline;

namespace
{
// Textures are numbered in the order they are taken; calls are logged as text.
class GrabHostDouble : public GrabPassHost
{
public:
    bool hasCamera = true;
    GrabCamera camera;
    bool hasActiveTexture = false;
    int activeWidth = 0, activeHeight = 0;
    std::vector<std::string> calls;
    // Handed out by SetGlobalProperty for every name; the pass writes its matrix and coordinate
    // generation here for tests to read.
    TexEnv published;

    bool GetCurrentCamera(GrabCamera& out) override
    {
        // Filled in even when there is no camera, so the pass has to go by the return value.
        out = camera;
        return hasCamera;
    }
    bool GetActiveRenderTextureSize(int& width, int& height) override
    {
        width = activeWidth;
        height = activeHeight;
        return hasActiveTexture;
    }
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depth, RenderTextureFormat color, uint32_t flags, int readWrite,
                                 int antiAliasing) override
    {
        // Numbers start at 1 and are not reused after a release, so a number in the log identifies
        // one particular copy.
        const int n = ++m_Taken;
        Log("Get " + std::to_string(n) + " " + std::to_string(width) + "x" + std::to_string(height) + " depth " +
            std::to_string(int(depth)) + " colour " + std::to_string(int(color)) + " " + std::to_string(flags) + " " +
            std::to_string(readWrite) + " " + std::to_string(antiAliasing));
        return Texture(n);
    }
    void ReleaseTempBuffer(RenderTexture* texture) override { Log("Release " + Number(texture)); }
    void GrabPixels(RenderTexture* texture, int x, int y, int width, int height) override
    {
        Log("Grab " + Number(texture) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
            std::to_string(height));
    }
    void CorrectVerticalTexelSize(RenderTexture* texture, bool shouldFlip) override
    {
        Log("Correct " + Number(texture) + " " + std::to_string(shouldFlip));
    }
    void SetFilterMode(RenderTexture* texture, int mode) override { Log("Filter " + Number(texture) + " " + std::to_string(mode)); }
    TexEnv* SetGlobalProperty(RenderTexture* texture, FastPropertyName name) override
    {
        Log("Global " + Number(texture) + " " + name.GetName());
        return &published;
    }

private:
    void Log(const std::string& call) { calls.push_back(call); }
    // The address of a slot stands in for a texture and is not dereferenced here; Number turns it
    // back into its index by subtracting the array's start.
    RenderTexture* Texture(int n) { return reinterpret_cast<RenderTexture*>(&m_Slots[n]); }
    std::string Number(RenderTexture* texture) const
    {
        return std::to_string(reinterpret_cast<const char*>(texture) - m_Slots);
    }
    int m_Taken = 0;
    // Slot 0 stays unused, which leaves room for 63 textures per test.
    char m_Slots[64] = {};
};

class GrabPassTest : public RuntimeShaderTest
{
protected:
    void SetUp() override
    {
        RuntimeShaderTest::SetUp();
        // Fractions make the rounding visible: 99.6 x 50.4 becomes a 100x50 copy, and the
        // rectangle 10.5, 20.4, 30.2, 40.6 is grabbed as 11, 20, 30, 41.
        host.camera.cameraRect = Rectf(0, 0, 99.6f, 50.4f);
        host.camera.renderRectangle = Rectf(10.5f, 20.4f, 30.2f, 40.6f);
        host.camera.projection.SetIdentity();
        SetGrabPassHost(&host);
    }
    void TearDown() override
    {
        // Needs the host still installed, because remaining copies are given back through it. The
        // host is then unset, since it is a member that dies with the fixture.
        ClearGrabPassFrameState();
        SetGrabPassHost(nullptr);
        for (Pass* pass : m_Passes)
            pass->Release();
        RuntimeShaderTest::TearDown();
    }

    // A null name leaves the pass unnamed. The fixture holds the reference, so the result is valid
    // until TearDown.
    Pass& GrabPass(const char* name)
    {
        Pass* pass = new Pass(Pass::kPassGrab);
        if (name != nullptr)
            pass->SetGrabTextureName(Name(name).index);
        m_Passes.push_back(pass);
        return *pass;
    }
    // The host's calls made by one step, then forgotten.
    template <typename Step>
    std::vector<std::string> CallsOf(Step step)
    {
        host.calls.clear();
        step();
        return host.calls;
    }
    typedef std::vector<std::string> Calls;

    GrabHostDouble host;

private:
    std::vector<Pass*> m_Passes;
};
} // namespace

// The second apply gives back copy 1 before taking copy 2, so no more than one unnamed copy is
// held at a time. The last one is returned by the frame clear, and a second clear finds nothing
// left.
TEST_F(GrabPassTest, UnnamedGrabsCopyEveryTimeAndGiveTheLastCopyBack)
{
    Pass& pass = GrabPass(nullptr);
    EXPECT_EQ(nullptr, pass.ApplyPass(0, nullptr, nullptr));
    const Calls second = CallsOf([&] { pass.ApplyPass(0, nullptr, nullptr); });
    EXPECT_EQ((Calls{"Release 1", "Get 2 100x50 depth 2 colour 7 0 0 1", "Grab 2 11 20 30 41", "Correct 2 0", "Filter 2 1",
                     "Global 2 _GrabTexture"}),
              second);
    EXPECT_EQ(Calls{"Release 2"}, CallsOf([] { ClearGrabPassFrameState(); }));
    EXPECT_TRUE(CallsOf([] { ClearGrabPassFrameState(); }).empty());
}

TEST_F(GrabPassTest, NamedGrabsCopyOncePerFrame)
{
    Pass& first = GrabPass("_Tex");
    Pass& second = GrabPass("_Tex");
    EXPECT_EQ((Calls{"Get 1 100x50 depth 2 colour 7 0 0 1", "Grab 1 11 20 30 41", "Correct 1 0", "Filter 1 1", "Global 1 _Tex"}),
              CallsOf([&] { first.ApplyPass(0, nullptr, nullptr); }));
    // Neither Get nor Grab appears: the second pass finds the copy by its name and just publishes
    // it again.
    EXPECT_EQ((Calls{"Filter 1 1", "Global 1 _Tex"}), CallsOf([&] { second.ApplyPass(0, nullptr, nullptr); }));
    // Another name is its own copy; the frame's end gives both back.
    GrabPass("_Other").ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ((Calls{"Release 1", "Release 2"}), CallsOf([] { ClearGrabPassFrameState(); }));
    // The frame clear also forgot the name, so the same pass takes a fresh texture, number 3.
    EXPECT_EQ("Get 3 100x50 depth 2 colour 7 0 0 1", CallsOf([&] { second.ApplyPass(0, nullptr, nullptr); }).at(0));
}

// An active render texture decides the size, 128x64 instead of the camera's 100x50, and an HDR
// camera changes the colour format from 7 to 9.
TEST_F(GrabPassTest, CopiesTakeTheActiveTargetsSizeAndTheCamerasRange)
{
    host.hasActiveTexture = true;
    host.activeWidth = 128;
    host.activeHeight = 64;
    host.camera.hdr = true;
    EXPECT_EQ("Get 1 128x64 depth 2 colour 9 0 0 1", CallsOf([&] { GrabPass(nullptr).ApplyPass(0, nullptr, nullptr); }).at(0));
    host.hasCamera = false;
    // Not even the earlier unnamed copy is released, so the camera is checked before anything else
    // is touched.
    EXPECT_TRUE(CallsOf([&] { GrabPass(nullptr).ApplyPass(0, nullptr, nullptr); }).empty());
    SetGrabPassHost(nullptr);
    // Without a host the pass must return before making any host call.
    EXPECT_EQ(nullptr, GrabPass(nullptr).ApplyPass(0, nullptr, nullptr));
}

TEST_F(GrabPassTest, PublishedTextureProjectsEyePositionsIntoTheCopy)
{
    // A projection other than identity shows that it is multiplied into the published matrix and
    // not replaced by it.
    host.camera.projection.Get(0, 0) = 2;
    struct Case
    {
        bool openGLCoords, invert;
        float yScale;
    } cases[] = {{true, false, 0.5f}, {false, true, 0.5f}, {false, false, -0.5f}};
    for (const Case& c : cases)
    {
        m_Device->SetUsesOpenGLTextureCoords(c.openGLCoords);
        m_Device->SetInvertProjectionMatrix(c.invert);
        GrabPass(nullptr).ApplyPass(0, nullptr, nullptr);
        const Matrix4x4f& m = host.published.GetMatrix();
        EXPECT_FLOAT_EQ(1.0f, m.Get(0, 0)) << c.yScale; // 0.5 times the projection's 2
        EXPECT_FLOAT_EQ(c.yScale, m.Get(1, 1));
        EXPECT_FLOAT_EQ(0.5f, m.Get(2, 2));
        // Scale and offset of 0.5 move -1..1 into 0..1: an eye x of 0.5 is projected to 1 and
        // gives 0.5 * 1 + 0.5 = 1, the copy's edge.
        EXPECT_FLOAT_EQ(0.5f, m.Get(0, 3));
        EXPECT_FLOAT_EQ(0.5f, m.Get(1, 3));
        EXPECT_FLOAT_EQ(1.0f, m.Get(3, 3));
        EXPECT_FALSE(host.published.IsIdentityMatrix());
        // Eye-linear generation feeds eye-space positions into the matrix, which is why the
        // projection has to be part of it.
        EXPECT_EQ(kTexGenEyeLinear, host.published.GetTexGen());
    }
}

// One unnamed and one named copy, since both kinds are remembered until the frame clear and both
// must be forgotten.
TEST_F(GrabPassTest, TexturesForgottenAfterThePoolWasEmptiedAreNotGivenBack)
{
    GrabPass(nullptr).ApplyPass(0, nullptr, nullptr);
    GrabPass("_Tex").ApplyPass(0, nullptr, nullptr);
    Pass::DidClearAllTempRenderTextures();
    EXPECT_TRUE(CallsOf([] { ClearGrabPassFrameState(); }).empty());
}

TEST_F(GrabPassTest, ParsedGrabPassesKeepTheirTextureName)
{
    // Set before the parse so the caps are in place when passes are checked for support; an
    // unsupported grab pass would be missing from the count of three.
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.npotRT = 1;
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { GrabPass { } GrabPass { "_Tex" } Pass { } } })");
    ASSERT_NE(nullptr, shader);
    const SubShader& sub = shader->GetSubShader(0);
    ASSERT_EQ(3, sub.GetValidPassCount());
    EXPECT_EQ(Pass::kPassGrab, sub.GetPass(0)->GetType());
    // -1 marks a grab pass without a name, the kind that publishes as _GrabTexture.
    EXPECT_EQ(-1, sub.GetPass(0)->GetGrabTextureName());
    EXPECT_EQ(Name("_Tex").index, sub.GetPass(1)->GetGrabTextureName());
    sub.GetPass(1)->ApplyPass(0, nullptr, nullptr);
    // Publishing is the last step of a grab, so the final call shows the parsed name reaching the
    // host.
    EXPECT_EQ("Global 1 _Tex", host.calls.back());
}
