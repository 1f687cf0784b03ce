// The skybox on the recording device: which material a camera draws, how
// pass counts pick six quads or whole cubes, the matrices the cube is drawn
// with, and that the device's matrices come back unchanged.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Shaders/VBO.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The recording device's buffer, refusing one chunk request when asked.
class RefusingVBO : public DynamicVBO
{
public:
    // Only a reference is kept, so the inner buffer has to outlive this wrapper. MatrixProbeDevice
    // meets that by taking it from its own base class, which is built before the wrapper and
    // destroyed after it.
    explicit RefusingVBO(DynamicVBO& inner) : m_Inner(inner) {}
    bool GetChunk(uint32_t mask, uint32_t vertices, uint32_t indices, RenderMode mode, void** vb, void** ib) override
    {
        // The count rises on every request, refused or not, and starts at zero: with refuse at 2
        // the third request fails and the fourth goes through. A refused request returns before
        // the inner buffer sees it, and leaves vb and ib unwritten.
        if (requests++ == refuse)
            return false;
        return m_Inner.GetChunk(mask, vertices, indices, mode, vb, ib);
    }
    void ReleaseChunk(uint32_t vertices, uint32_t indices) override { m_Inner.ReleaseChunk(vertices, indices); }
    void DrawChunk(const ChannelAssigns& channels) override { m_Inner.DrawChunk(channels); }
    // Zero-based number of the request to refuse. The default of -1 matches no request, because
    // the counter starts at 0 and goes up.
    int refuse = -1;
    int requests = 0;

private:
    DynamicVBO& m_Inner;
};

// Keeps the device's world and projection matrices of each immediate batch.
class MatrixProbeDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return refusing; }
    // The qualified call skips the override above. A plain GetDynamicVBO() would return this very
    // member while it is still being built, and the wrapper would forward to itself.
    RefusingVBO refusing{RecordingGfxDevice::GetDynamicVBO()};
    void ImmediateBegin(GfxPrimitiveType type) override
    {
        // Both matrices are read when the batch begins, because RenderSkybox puts the old ones
        // back before it returns and a test could not see them afterwards.
        worlds.push_back(GetWorldMatrix());
        projections.push_back(GetProjectionMatrix());
        RecordingGfxDevice::ImmediateBegin(type);
    }
    // Entry i here and entry i of projections belong to the same batch. Both grow until a test
    // clears them.
    std::vector<Matrix4x4f> worlds;
    std::vector<Matrix4x4f> projections;
};

// Answers yes to the stereo question, which the stereo test relies on to get a camera whose
// GetStereoEnabled() is true.
class StereoScreen : public ScreenManager
{
public:
    bool IsStereoscopic() const override { return true; }
};

// Pass i sets the colour (i / 10, 0, 0, 1), so the recording names the pass.
std::string PassesShader(int passCount)
{
    std::string text = "Shader \"Test/Sky" + std::to_string(passCount) + "\" { SubShader {";
    // The index is pasted in as one decimal digit, so pass 3 gets 0.3. This tells passes apart
    // only up to index 9, since 0.10 would equal pass 1's 0.1. A count of 0 gives a sub-shader
    // without passes.
    for (int i = 0; i < passCount; ++i)
        text += " Pass { Lighting Off Color (0." + std::to_string(i) + ",0,0,1) }";
    return text + " } }";
}

// Compares exactly, without a tolerance, because a restored matrix must hold the very values that
// were saved.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.GetPtr()[i] != b.GetPtr()[i])
            return false;
    return true;
}
} // namespace

class SkyboxTest : public RenderLoopTest
{
protected:
    void SetUpDevice() override
    {
        SetGfxDevice(&probe);
        SetRealGfxDevice(&probe);
    }
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        // The current managers are remembered before the test's own settings replace them, so
        // TearDown can put them back.
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
        m_SavedScreen = GetScreenManagerPtr();
        settings = Make<RenderSettings>();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    }
    void TearDown() override
    {
        // Runs for every test, including the stereo one, which leaves the screen manager null at
        // its end.
        SetScreenManager(m_SavedScreen);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_SavedSettings);
        RenderLoopTest::TearDown();
    }
    Skybox& AddSkybox(Camera& camera)
    {
        Skybox* skybox = static_cast<Skybox*>(Object::Produce(ClassID(Skybox), 0, kMemBaseObject, kCreateObjectDefault));
        skybox->Reset();
        // The component is attached before AwakeFromLoad, so it already has its game object when
        // it wakes.
        camera.GetGameObject().AddComponentInternal(skybox);
        skybox->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *skybox;
    }
    std::vector<std::string> DrawLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& call : probe.GetCalls())
            if (call.rfind("SetColor", 0) == 0 || call.rfind("DynamicVBO.DrawChunk", 0) == 0 || call.rfind("ImmediateBegin", 0) == 0 ||
                call.rfind("ImmediateEnd", 0) == 0)
                lines.push_back(call);
        return lines;
    }

    MatrixProbeDevice probe;
    RenderSettings* settings = nullptr;

private:
    Object* m_SavedSettings = nullptr;
    ScreenManager* m_SavedScreen = nullptr;
};

TEST_F(SkyboxTest, CameraTakesItsOwnEnabledSkyboxElseTheRenderSettingsOne)
{
    // The two materials use the same shader text, as the test compares pointers and only needs two
    // distinct objects.
    Tovix::Material* own = MakeMaterial(MakeShader(PassesShader(1)));
    Tovix::Material* scene = MakeMaterial(MakeShader(PassesShader(1)));
    struct Case
    {
        bool component, enabled, ownMaterial, sceneMaterial;
        Tovix::Material* expected;
    };
    // An own material wins only when the component exists, is enabled and has one. The fifth case
    // has a disabled component with a material and no scene material: the answer is null, not the
    // disabled component's material.
    const Case cases[] = {
        {false, false, false, true, scene}, {true, true, true, true, own},    {true, true, false, true, scene},
        {true, false, true, true, scene},   {true, false, true, false, nullptr}, {false, false, false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new camera for each case keeps a skybox component added by one case out of the next.
        Camera& camera = NewListeningCamera();
        if (c.component)
        {
            Skybox& skybox = AddSkybox(camera);
            skybox.SetMaterial(c.ownMaterial ? own : nullptr);
            skybox.SetEnabled(c.enabled);
        }
        settings->SetSkyboxMaterial(c.sceneMaterial ? scene : nullptr);
        EXPECT_EQ(c.expected, camera.GetSkyboxMaterial())
            << "component " << c.component << " enabled " << c.enabled << " own " << c.ownMaterial << " scene " << c.sceneMaterial;
    }
}

TEST_F(SkyboxTest, SixPassesDrawOneQuadPerFaceOtherCountsTheWholeCubePerPass)
{
    Camera& camera = NewListeningCamera();
    // Six is tried beside its neighbours 5 and 7, so a test for "six or more" or "at most six"
    // would fail here.
    for (int passCount : {6, 5, 7, 1})
    {
        Tovix::Material* material = MakeMaterial(MakeShader(PassesShader(passCount)));
        probe.ClearCalls();
        Skybox::RenderSkybox(material, camera);
        std::vector<std::string> expected;
        for (int pass = 0; pass < passCount; ++pass)
        {
            // Pass 0 needs its own spelling because the recording writes its red value as 0, not
            // 0.0.
            expected.push_back(pass == 0 ? "SetColor 0 0 0 1" : "SetColor 0." + std::to_string(pass) + " 0 0 1");
            if (passCount == 6)
                expected.push_back("DynamicVBO.DrawChunk 2 4 0");
            else
            {
                expected.push_back("ImmediateBegin " + std::to_string(int(kPrimitiveQuads)));
                // A whole cube is 6 faces of 4 corners, hence 24. Five passes therefore expect
                // five colours and five full cubes, 15 lines, while six passes expect 12 lines.
                expected.push_back("ImmediateEnd 24");
            }
        }
        EXPECT_EQ(expected, DrawLines()) << passCount << " passes";
    }
}

TEST_F(SkyboxTest, CubeSendsEachCornerAsDirectionThenAsVertex)
{
    Camera& camera = NewListeningCamera();
    probe.ClearCalls();
    Skybox::RenderSkybox(MakeMaterial(MakeShader(PassesShader(1))), camera);
    std::vector<std::string> firstFace;
    for (const std::string& call : probe.GetCalls())
        if (call.rfind("Immediate", 0) == 0 && firstFace.size() < 9)
            firstFace.push_back(call);
    const std::vector<std::string> expected = {
        "ImmediateBegin " + std::to_string(int(kPrimitiveQuads)),
        "ImmediateTexCoordAll -1 1 1", "ImmediateVertex -1 1 1", "ImmediateTexCoordAll 1 1 1", "ImmediateVertex 1 1 1",
        "ImmediateTexCoordAll 1 -1 1", "ImmediateVertex 1 -1 1", "ImmediateTexCoordAll -1 -1 1", "ImmediateVertex -1 -1 1"};
    EXPECT_EQ(expected, firstFace);
}

TEST_F(SkyboxTest, NullMaterialTouchesNothingAndNoPassesStillRestoreTheMatrices)
{
    Camera& camera = NewListeningCamera();
    probe.ClearCalls();
    // Null must return before any device call, matrix loads included.
    Skybox::RenderSkybox(nullptr, camera);
    EXPECT_TRUE(probe.GetCalls().empty());

    Matrix4x4f world, projection;
    // Values unlike those of the camera make a matrix that was left behind show up. The view
    // matrix is read back instead of set, and compared with itself later.
    world.SetTranslate(Vector3f(1, 2, 3));
    projection.SetPerspective(45, 2, 1, 50);
    probe.SetWorldMatrix(world.GetPtr());
    probe.SetProjectionMatrix(projection);
    const Matrix4x4f view = probe.GetViewMatrix();
    // The counts cover a shader that draws nothing, the whole-cube path and the path of one quad
    // per face.
    for (int passCount : {0, 1, 6})
    {
        Skybox::RenderSkybox(MakeMaterial(MakeShader(PassesShader(passCount))), camera);
        EXPECT_TRUE(SameMatrix(world, probe.GetWorldMatrix())) << passCount;
        EXPECT_TRUE(SameMatrix(view, probe.GetViewMatrix())) << passCount;
        EXPECT_TRUE(SameMatrix(projection, probe.GetProjectionMatrix())) << passCount;
    }
}

TEST_F(SkyboxTest, CubeIsCentredOnTheEyeWithItsFarPlaneAtInfinity)
{
    struct Case
    {
        bool orthographic;
        float nearClip, farClip;
    };
    for (const Case& c : {Case{false, 0.3f, 1000.0f}, Case{true, 0.3f, 1000.0f}, Case{false, 2.0f, 50.0f}})
    {
        Camera& camera = NewListeningCamera();
        camera.GetGameObject().GetTransform().SetPosition(Vector3f(4, 5, 6));
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        probe.worlds.clear();
        probe.projections.clear();
        Skybox::RenderSkybox(MakeMaterial(MakeShader(PassesShader(1))), camera);
        ASSERT_EQ(1u, probe.worlds.size());
        const Matrix4x4f& world = probe.worlds[0];
        const Matrix4x4f& p = probe.projections[0];
        // The sky uses a near plane at a hundredth of the camera's: 0.3 gives 0.003. The cube
        // scales with the far plane instead, so 1000 gives 10000 and 50 gives 500.
        const float n = c.nearClip * 0.01f;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(c.farClip * 10.0f, world.Get(axis, axis));
        EXPECT_EQ(Vector3f(4, 5, 6), Vector3f(world.Get(0, 3), world.Get(1, 3), world.Get(2, 3)));
        // With these entries a point at depth d gets z / w = 0.999999 - 1.999999 * n / d. That is
        // -1 at d = n and nears 0.999999 as d grows, so no distant point of the cube passes the
        // far limit of 1.
        EXPECT_FLOAT_EQ(-0.999999f, p.Get(2, 2));
        EXPECT_FLOAT_EQ(-1.0f, p.Get(3, 2));
        EXPECT_FLOAT_EQ(-1.999999f * n, p.Get(2, 3));
        if (c.orthographic)
        {
            EXPECT_EQ(1.0f, p.Get(0, 0));
            EXPECT_EQ(1.0f, p.Get(3, 3));
        }
        else
        {
            Matrix4x4f expected;
            // Only the x and y scales are compared with the camera's own sky projection, as the
            // depth entries are checked above for all cases.
            camera.GetSkyboxProjectionMatrix(n, expected);
            EXPECT_FLOAT_EQ(expected.Get(0, 0), p.Get(0, 0));
            EXPECT_FLOAT_EQ(expected.Get(1, 1), p.Get(1, 1));
        }
    }
}

TEST_F(SkyboxTest, StereoCameraScalesTheCubeInsideItsFarPlaneAndKeepsTheEyeProjection)
{
    StereoScreen screen;
    SetScreenManager(&screen);
    Camera& camera = NewListeningCamera();
    camera.SetFar(1000.0f);
    // Stops here if stereo is off, because the scale and projection checked below belong to the
    // stereo path.
    ASSERT_TRUE(camera.GetStereoEnabled());
    Matrix4x4f eye;
    eye.SetPerspective(70, 1.5f, 0.5f, 200);
    probe.SetProjectionMatrix(eye);
    Skybox::RenderSkybox(MakeMaterial(MakeShader(PassesShader(1))), camera);
    ASSERT_EQ(1u, probe.worlds.size());
    // Corners lie at scale * sqrt(3) from the centre: 571.58 * 1.732 is about 990, inside the far
    // plane of 1000. The scale of ten times the far plane, expected of other cameras, would put
    // the cube beyond it.
    EXPECT_NEAR(571.58f, probe.worlds[0].Get(0, 0), 0.01f);
    EXPECT_TRUE(SameMatrix(eye, probe.projections[0]));
    // The screen is a local object, so the global pointer is dropped before it is destroyed.
    SetScreenManager(nullptr);
}

TEST_F(SkyboxTest, SkyboxClearDrawsAfterClearingDepthAndStencilOnly)
{
    Camera& camera = NewListeningCamera();
    camera.SetClearFlags(kCameraClearSkybox);
    settings->SetSkyboxMaterial(MakeMaterial(MakeShader(PassesShader(1))));
    probe.ClearCalls();
    camera.Clear();
    std::vector<std::string> lines;
    for (const std::string& call : probe.GetCalls())
        if (call.rfind("Clear ", 0) == 0 || call.rfind("ImmediateEnd", 0) == 0)
            lines.push_back(call.substr(0, call.find(' ', 6)));
    EXPECT_EQ((std::vector<std::string>{"Clear 6", "ImmediateEnd"}), lines);

    probe.ClearCalls();
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.RenderSkybox();
    EXPECT_EQ(0, probe.CountCalls("ImmediateBegin")) << "only the skybox clear flag draws the sky";
}

TEST_F(SkyboxTest, ClearWithSkyboxLoadsTheCamerasSkyMatricesAndClearsDepthWhenAsked)
{
    probe.ClearCalls();
    ClearWithSkybox(true, nullptr);
    EXPECT_TRUE(probe.GetCalls().empty());

    Camera& camera = NewListeningCamera();
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, -3));
    ClearWithSkybox(true, &camera);
    // The calls were not cleared since the null camera, so creating and moving this camera must
    // record nothing either. Asking for a depth clear makes no difference without a material.
    EXPECT_TRUE(probe.GetCalls().empty()) << "no skybox material: nothing";

    settings->SetSkyboxMaterial(MakeMaterial(MakeShader(PassesShader(1))));
    for (bool clearDepth : {true, false})
    {
        probe.ClearCalls();
        probe.worlds.clear();
        ClearWithSkybox(clearDepth, &camera);
        EXPECT_EQ(clearDepth ? 1 : 0, probe.CountCalls("Clear 6")) << clearDepth;
        EXPECT_EQ(1u, probe.worlds.size()) << clearDepth;
        Matrix4x4f sky;
        // The camera's near plane is used unscaled here, unlike the hundredth that RenderSkybox
        // uses, and the matrices stay loaded after the call.
        camera.GetSkyboxProjectionMatrix(camera.GetNear(), sky);
        EXPECT_TRUE(SameMatrix(sky, probe.GetProjectionMatrix())) << "left as the call set it";
        EXPECT_TRUE(SameMatrix(camera.GetWorldToCameraMatrix(), probe.GetViewMatrix()));
    }
}

TEST_F(SkyboxTest, RefusedChunkLeavesOnlyItsFaceUndrawn)
{
    Camera& camera = NewListeningCamera();
    Tovix::Material* material = MakeMaterial(MakeShader(PassesShader(6)));
    probe.refusing.refuse = 2;
    // Restarting the count makes refuse mean face 2 of the coming draw, whatever was requested
    // before.
    probe.refusing.requests = 0;
    probe.ClearCalls();
    Skybox::RenderSkybox(material, camera);
    probe.refusing.refuse = -1;
    std::vector<std::string> expected;
    // Face 2 lacks its colour line as well as its draw, so the chunk has to be obtained before the
    // pass is applied. Five faces leave ten lines.
    for (int face : {0, 1, 3, 4, 5})
    {
        expected.push_back(face == 0 ? "SetColor 0 0 0 1" : "SetColor 0." + std::to_string(face) + " 0 0 1");
        expected.push_back("DynamicVBO.DrawChunk 2 4 0");
    }
    EXPECT_EQ(expected, DrawLines()) << "face 2's pass is not applied";
}

TEST_F(SkyboxTest, StoredFormIsTheBehaviourThenTheMaterialReference)
{
    Camera& camera = NewListeningCamera();
    Skybox& skybox = AddSkybox(camera);
    EXPECT_TRUE(skybox.GetEnabled());
    EXPECT_EQ(nullptr, skybox.GetMaterial());
    TypeTree tree;
    BuildTypeTree(skybox, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // Comparing the whole list fixes the order of the fields as well as their names.
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_CustomSkybox"}), names);
    EXPECT_NE(0, tree.m_Children.back().m_MetaFlag & 2048);
}
