// Projectors on the recording device: the queue they register at, the three
// matrices the receivers get, which visible renderers receive, the repairs
// after loading and the stored form with its older field names.

#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/Quaternion.h"

#include <cstring>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Looks at the direct children only, not deeper levels. The pointer leads into the tree itself, so
// the stored form test can rename a field in place through it; null means that no child has the
// name.
TypeTree* FindChild(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (std::strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}
} // namespace

// Drives projectors through the real render manager. NewProjector makes one, QueueOf tells whether
// and where it is registered, and ProjectFor runs one cull and one projector draw and counts what
// each receiver was asked to render.
class ProjectorTest : public RenderLoopTest
{
protected:
    // The material and the enabled flag are set before the component is attached and awakened, so
    // the registration that QueueOf finds starts from them. A projector made with enabled false is
    // therefore not among the renderables even at first.
    Projector& NewProjector(Tovix::Material* material, bool enabled = true)
    {
        Tovix::GameObject& go = NewGameObject("Projector");
        gameObjects.push_back(go.GetInstanceID());
        Projector* projector = static_cast<Projector*>(Object::Produce(ClassID(Projector), 0, kMemBaseObject, kCreateObjectDefault));
        projector->Reset();
        projector->SetMaterial(material);
        projector->SetEnabled(enabled);
        go.AddComponentInternal(projector);
        projector->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *projector;
    }
    // The queue the projector is registered at, or -1.
    static int QueueOf(const Projector& projector)
    {
        // Matched by address, so several projectors at the same queue are told apart.
        for (const auto& entry : GetRenderManager().GetRenderables())
            if (entry.second == &projector)
                return entry.first;
        return -1;
    }
    Tovix::Material* Material(const char* tags = "")
    {
        return MakeMaterial(MakeUnlitShader("Test/Receiver", tags));
    }
    // The camera culls and the projector draws with its results; returns
    // how often each renderer was drawn by the projector.
    std::vector<int> ProjectFor(Camera& camera, Projector& projector, const std::vector<TestRenderer*>& receivers)
    {
        // The cull has to come first: the projector picks its receivers from these results, not
        // from the whole scene.
        CullResults results;
        camera.Cull(results);
        GetRenderManager().SetCurrentCamera(&camera);
        // Zeroed before each draw, because tests call this more than once with the same receivers
        // and the counts would otherwise add up.
        for (TestRenderer* receiver : receivers)
            receiver->renderCount = 0;
        projector.RenderRenderable(results);
        std::vector<int> counts;
        // Counts keep the order of the receivers passed in, which lets tests compare them with a
        // plain list.
        for (TestRenderer* receiver : receivers)
            counts.push_back(receiver->renderCount);
        return counts;
    }
};

TEST_F(ProjectorTest, RegistersAtItsMaterialsQueueOpaqueMovesPastTheOpaqueGeometry)
{
    struct Case
    {
        const char* tags;
        bool material;
        int queue;
    };
    // Geometry is queue 2000 and moves to 2501, just past the opaque range that ends at 2500. A
    // queue of 2001 is left alone although it lies in that range, and so is 3000. Without a
    // material the projector is registered at 2501 as well.
    for (const Case& c : {Case{"\"Queue\" = \"Geometry\"", true, 2501}, Case{"\"Queue\" = \"Transparent\"", true, 3000},
                          Case{"\"Queue\" = \"Geometry+1\"", true, 2001}, Case{"", false, 2501}})
    {
        Projector& projector = NewProjector(c.material ? Material(c.tags) : nullptr);
        EXPECT_EQ(c.queue, QueueOf(projector)) << c.tags;
        projector.SetEnabled(false);
        EXPECT_EQ(-1, QueueOf(projector)) << "a disabled projector leaves the renderables";
    }
    // Unlike the loop above, which disables a registered projector, this one is disabled before it
    // awakes and must not register at all.
    Projector& disabled = NewProjector(Material(), false);
    EXPECT_EQ(-1, QueueOf(disabled));
}

TEST_F(ProjectorTest, MatricesMeasureDepthAcrossTheVolumeAndMapItToTextureSpace)
{
    Projector& projector = NewProjector(Material());
    Transform& transform = projector.GetGameObject().GetTransform();
    // Moved and turned away from the origin, so the matrices give the expected values only if they
    // take world points into the projector's own space first.
    transform.SetPosition(Vector3f(1, 2, 3));
    transform.SetRotation(EulerToQuaternion(Vector3f(0.3f, 1.1f, 0)));
    ProjectorRenderSettings settings;
    projector.SetupProjectorSettings(projector.GetMaterial(), settings);
    const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));
    // 50.05 is the middle of the default range from 0.1 to 100: (0.1 + 100) / 2.
    const Vector3f onAxis = Vector3f(1, 2, 3) + forward * 50.05f;
    // The clip matrix measures from the near plane: (50.05 - 0.1) / (100 - 0.1) = 0.5.
    EXPECT_NEAR(0.5f, settings.clipMatrix.MultiplyPoint3(onAxis).x, 1e-4f);
    // The distance matrix measures from the projector itself: 50.05 / 100 = 0.5005. The small
    // difference from 0.5 is what tells the two matrices apart, hence the tighter tolerance.
    EXPECT_NEAR(0.5005f, settings.distanceMatrix.MultiplyPoint3(onAxis).x, 1e-5f);
    // Texture coordinates: the centre of the volume on the axis, and a
    // corner direction of the 60 degree, square opening at 0 and 1.
    const Vector4f centre = settings.projectorMatrix.MultiplyVector4(Vector4f(onAxis.x, onAxis.y, onAxis.z, 1));
    // The projection is a perspective one, so x and y are texture coordinates only after the
    // division by w.
    EXPECT_NEAR(0.5f, centre.x / centre.w, 1e-5f);
    EXPECT_NEAR(0.5f, centre.y / centre.w, 1e-5f);
    // Half of the 60 degree opening. At depth 10 the edge lies 10 * tan(30) = 5.77 from the axis,
    // so the corner at (5.77, -5.77, 10) must map to u = 1 and v = 0. The opposite signs also
    // catch swapped or flipped axes.
    const float t = std::tan(30.0f * float(M_PI) / 180.0f);
    const Vector3f corner = transform.TransformPoint(Vector3f(t * 10.0f, -t * 10.0f, 10.0f));
    const Vector4f uv = settings.projectorMatrix.MultiplyVector4(Vector4f(corner.x, corner.y, corner.z, 1));
    EXPECT_NEAR(1.0f, uv.x / uv.w, 1e-4f);
    EXPECT_NEAR(0.0f, uv.y / uv.w, 1e-4f);
    EXPECT_EQ(1, settings.passCount);
    EXPECT_EQ(0, settings.subShaderIndex);
}

TEST_F(ProjectorTest, OnlyVisibleRenderersInsideTheVolumeAndNotOnIgnoredLayersReceive)
{
    Camera& camera = NewListeningCamera();
    Tovix::Material* receiverMaterial = Material();
    TestRenderer& inside = NewRenderer(Vector3f(0, 0, 10), {receiverMaterial});
    TestRenderer& outside = NewRenderer(Vector3f(30, 0, 10), {receiverMaterial});
    TestRenderer& ignored = NewRenderer(Vector3f(0, 0, 12), {receiverMaterial});
    ignored.GetGameObject().SetLayer(9);
    // The second slot's shader opts out: only the first subset receives.
    TestRenderer& optingOut = NewRenderer(Vector3f(0, 1, 10), {receiverMaterial, Material("\"IgnoreProjector\" = \"True\"")});
    Renderer::UpdateAllRenderersInternal();
    Projector& projector = NewProjector(MakeMaterial(MakeShader(
        "Shader \"Test/TwoPasses\" { SubShader { Pass { Color (1,0,0,1) } Pass { Color (0,1,0,1) } } }")));
    // One bit per layer: bit 9 matches the layer given to the ignored renderer, which otherwise
    // stands inside the volume.
    projector.SetIgnoreLayers(1u << 9);
    // Looking along +z from the camera's position, ten degrees wide.
    projector.SetFieldOfView(20.0f);
    const std::vector<TestRenderer*> receivers = {&inside, &outside, &ignored, &optingOut};
    // One receiving subset times two passes gives 2. If the second slot of the last renderer
    // received too, its count would be 4.
    EXPECT_EQ((std::vector<int>{2, 0, 0, 2}), ProjectFor(camera, projector, receivers)) << "two passes each";

    // A camera that does not see the projector's layer draws no projection.
    camera.SetCullingMask(~(1u << 4));
    // The mask clears bit 4 alone, so the receivers stay visible to the camera and the zeros come
    // from the projector's layer.
    projector.GetGameObject().SetLayer(4);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), ProjectFor(camera, projector, receivers));
}

TEST_F(ProjectorTest, ReceiversGetTheProjectorMatricesTimesTheirOwnAndTheDeviceMatricesComeBack)
{
    Camera& camera = NewListeningCamera();
    TestRenderer& receiver = NewRenderer(Vector3f(0.5f, 0, 10), {Material()});
    Projector& projector = NewProjector(Material());
    ProjectorRenderSettings settings;
    projector.SetupProjectorSettings(projector.GetMaterial(), settings);
    Matrix4x4f view, world;
    // Two different matrices that the projector has no reason to set itself, so finding them
    // afterwards shows that both were put back.
    view.SetTranslate(Vector3f(0, 0, -7));
    world.SetTranslate(Vector3f(4, 4, 4));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    // Asserted, since without a draw the parameters read below would not come from this projector.
    ASSERT_EQ((std::vector<int>{1}), ProjectFor(camera, projector, {&receiver}));

    const Matrix4x4f& object = receiver.GetTransformInfo().worldMatrix;
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    Matrix4x4f expected[3];
    // The receiver's world matrix is applied first and the projector's second, so the products
    // take points straight from the receiver's object space. The receiver's offset of 0.5 in x
    // keeps its matrix from being the identity, which would hide a missing factor.
    MultiplyMatrices4x4(&settings.projectorMatrix, &object, &expected[0]);
    MultiplyMatrices4x4(&settings.distanceMatrix, &object, &expected[1]);
    MultiplyMatrices4x4(&settings.clipMatrix, &object, &expected[2]);
    const char* names[3] = {"_Projector", "_ProjectorDistance", "_ProjectorClip"};
    for (int i = 0; i < 3; ++i)
    {
        int index = -1;
        // Turns the shader name into the index that GetMatrixParam needs. A failure stops the test
        // before the index of -1 is used.
        ASSERT_TRUE(IsMatrixBuiltinParam(names[i], &index)) << names[i];
        for (int e = 0; e < 16; ++e)
            EXPECT_FLOAT_EQ(expected[i].GetPtr()[e], params.GetMatrixParam(index).GetPtr()[e]) << names[i] << " element " << e;
    }
    for (int e = 0; e < 16; ++e)
    {
        // Compared exactly, with no tolerance: the old matrices must return unchanged.
        EXPECT_EQ(view.GetPtr()[e], device.GetViewMatrix().GetPtr()[e]);
        EXPECT_EQ(world.GetPtr()[e], device.GetWorldMatrix().GetPtr()[e]);
    }
}

TEST_F(ProjectorTest, NothingIsDrawnWithoutAMaterialOrUnderAReplacementShader)
{
    Camera& camera = NewListeningCamera();
    TestRenderer& receiver = NewRenderer(Vector3f(0, 0, 10), {Material()});
    Projector& noMaterial = NewProjector(nullptr);
    // Drops the calls recorded during setup, so the count below covers just the cull and the draw
    // in ProjectFor.
    device.ClearCalls();
    EXPECT_EQ((std::vector<int>{0}), ProjectFor(camera, noMaterial, {&receiver}));
    EXPECT_EQ(0, device.CountCalls("SetViewMatrix")) << "the device is left untouched";

    Projector& projector = NewProjector(Material());
    camera.SetReplacementShader(MakeUnlitShader("Test/Replacement", ""), "");
    EXPECT_EQ((std::vector<int>{0}), ProjectFor(camera, projector, {&receiver}));

    // Equal planes set by a script: an empty volume, not infinite matrices.
    camera.SetReplacementShader(nullptr, "");
    Projector& flat = NewProjector(Material());
    // Shows first that this projector does draw with its default planes, so the zero below is due
    // to the equal planes. With both at 5 the clip range is 5 - 5 = 0, and depth across the volume
    // cannot be divided by it.
    ASSERT_EQ((std::vector<int>{1}), ProjectFor(camera, flat, {&receiver}));
    flat.SetNearClipPlane(5.0f);
    flat.SetFarClipPlane(5.0f);
    EXPECT_EQ((std::vector<int>{0}), ProjectFor(camera, flat, {&receiver}));
}

TEST_F(ProjectorTest, LoadingRepairsDepthRangesAndVanishingValues)
{
    struct Case
    {
        bool orthographic;
        float nearClip, farClip, fov, aspect, size;
        float expectedNear, expectedFar, expectedFov, expectedAspect, expectedSize;
    };
    // Far must stay at least 0.01 from near, on the side where it already lies: 5 and 5 give 5.01,
    // while 4.995 is pushed down to 4.99. A perspective near plane is raised to 0.01, but an
    // orthographic one may be negative. Opening, aspect and size keep a magnitude of at least 1e-8
    // with their sign, so -1e-9 becomes -1e-8. NaN needs its own rows because every ordered
    // comparison with it is false.
    const Case cases[] = {
        {true, 5.0f, 5.0f, 60, 1, 10, 5.0f, 5.01f, 60, 1, 10},
        {true, 5.0f, 4.995f, 60, 1, 10, 5.0f, 4.99f, 60, 1, 10},
        {true, -3.0f, 8.0f, 60, 1, 10, -3.0f, 8.0f, 60, 1, 10},
        {false, 0.0f, 100.0f, 60, 1, 10, 0.01f, 100.0f, 60, 1, 10},
        {false, 10.0f, 10.0f, 60, 1, 10, 10.0f, 10.01f, 60, 1, 10},
        {false, 1.0f, 50.0f, 0.0f, -1e-9f, 1e-12f, 1.0f, 50.0f, 1e-8f, -1e-8f, 1e-8f},
        // NaN planes take the smallest depth and range.
        {false, NAN, 50.0f, 60, 1, 10, 0.01f, 50.0f, 60, 1, 10},
        {false, 1.0f, NAN, 60, 1, 10, 1.0f, 1.01f, 60, 1, 10},
        {true, 2.0f, NAN, 60, 1, 10, 2.0f, 2.01f, 60, 1, 10},
        {false, 1.0f, 50.0f, NAN, 1, 10, 1.0f, 50.0f, 1e-8f, 1, 10},
    };
    for (const Case& c : cases)
    {
        Projector& projector = NewProjector(nullptr);
        projector.SetOrthographic(c.orthographic);
        projector.SetNearClipPlane(c.nearClip);
        projector.SetFarClipPlane(c.farClip);
        projector.SetFieldOfView(c.fov);
        projector.SetAspectRatio(c.aspect);
        projector.SetOrthographicSize(c.size);
        // Called after all the setters, as the repair of the planes depends on both of them and on
        // the orthographic flag together.
        projector.CheckConsistency();
        const std::string what = std::string(c.orthographic ? "ortho " : "perspective ") + std::to_string(c.nearClip) + " " +
                                 std::to_string(c.farClip);
        EXPECT_FLOAT_EQ(c.expectedNear, projector.GetNearClipPlane()) << what;
        EXPECT_FLOAT_EQ(c.expectedFar, projector.GetFarClipPlane()) << what;
        EXPECT_FLOAT_EQ(c.expectedFov, projector.GetFieldOfView()) << what;
        EXPECT_FLOAT_EQ(c.expectedAspect, projector.GetAspectRatio()) << what;
        EXPECT_FLOAT_EQ(c.expectedSize, projector.GetOrthographicSize()) << what;
    }
}

TEST_F(ProjectorTest, StoredFormKeepsItsFieldOrderAndReadsTheOlderNames)
{
    Projector& projector = NewProjector(nullptr);
    TypeTree tree;
    BuildTypeTree(projector, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // The order is part of the stored form, so a field moved or added in the projector's transfer
    // code fails here.
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_NearClipPlane", "m_FarClipPlane", "m_FieldOfView",
                                        "m_AspectRatio", "m_Orthographic", "m_OrthographicSize", "m_Material", "m_IgnoreLayers"}),
              names);
    EXPECT_EQ(2, tree.m_Version);

    projector.SetOrthographic(true);
    projector.SetOrthographicSize(3.5f);
    projector.SetIgnoreLayers(0x30);
    // Only the description is renamed. The bytes written below keep the same layout, so the tree
    // still fits them and stands for data stored under the older names.
    FindChild(tree, "m_Orthographic")->m_Name = "m_IsOrthoGraphic";
    FindChild(tree, "m_OrthographicSize")->m_Name = "m_OrthoGraphicSize";
    const Bytes bytes = WriteStored(projector);
    // A fresh projector is perspective, so the orthographic flag can only come from the stored
    // bytes.
    Projector& read = NewProjector(nullptr);
    ReadSafe(read, tree, bytes);
    EXPECT_TRUE(read.GetOrthographic());
    EXPECT_FLOAT_EQ(3.5f, read.GetOrthographicSize());
    // This field kept its name. 0x30 sets the bits of layers 4 and 5, and reading it back shows
    // that the fields after the renamed ones are still found.
    EXPECT_EQ(0x30u, read.GetIgnoreLayers());
}
