// One-frame mesh renderers: their lists, the values they store, and what
// happens when their mesh changes or goes away.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/MeshDrawServices.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// Counts the meshes asked to draw; draws nothing itself.
class CountingDrawServices : public IMeshDrawServices
{
public:
    VBO* GetSharedVBO(Mesh& mesh, uint32_t) override
    {
        drawn.push_back(&mesh);
        return nullptr;
    }
    int GetSubMeshCount(const Mesh&) override { return 0; }
    SubMeshDrawRange GetSubMesh(const Mesh&, int) override { return SubMeshDrawRange(); }

    std::vector<Mesh*> drawn;
};

class IntermediateRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        SetGfxDevice(&device);
        savedCaps = gGraphicsCaps;
        SetMeshDrawServices(&draws);
    }
    void TearDown() override
    {
        list.Clear();
        Tovix::GetScene().ClearIntermediateRenderers();
        for (Mesh* mesh : meshes)
            if (mesh != nullptr)
                DestroySingleObject(mesh);
        gGraphicsCaps = savedCaps;
        SetGfxDevice(nullptr);
        SetMeshDrawServices(nullptr);
    }

    // A quad in sub-mesh 0 and a triangle in sub-mesh 1.
    Mesh& NewTwoSubMeshMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        const Vector3f vertices[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        mesh->SetVertices(vertices, 4);
        mesh->SetSubMeshCount(2);
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetIndices(quad, 6, 0, kPrimitiveTriangles);
        mesh->SetIndices(triangle, 3, 1, kPrimitiveTriangles);
        meshes.push_back(mesh);
        return *mesh;
    }

    MeshIntermediateRenderer* Add(Mesh* mesh, int layer = 0, int subMesh = 0, const Matrix4x4f& matrix = Matrix4x4f::identity)
    {
        return static_cast<MeshIntermediateRenderer*>(
            AddMeshIntermediateRenderer(matrix, mesh, PPtr<Tovix::Material>(), layer, true, false, subMesh, &list));
    }

    RecordingGfxDevice device;
    CountingDrawServices draws;
    GraphicsCaps savedCaps;
    IntermediateRenderers list;
    std::vector<Mesh*> meshes;
};
} // namespace

TEST_F(IntermediateRendererTest, ClearKeepsTheFirstEntriesInOrder)
{
    BaseRenderer* made[5];
    for (int i = 0; i < 5; ++i)
        made[i] = Add(nullptr, i);
    list.Clear(2);
    ASSERT_EQ(2u, list.GetRendererCount());
    EXPECT_EQ(made[0], list.GetSceneNodes()[0].renderer);
    EXPECT_EQ(made[1], list.GetSceneNodes()[1].renderer);
    EXPECT_EQ(1, list.GetSceneNodes()[1].layer);
    list.Clear(0);
    EXPECT_EQ(0u, list.GetRendererCount());
}

TEST_F(IntermediateRendererTest, WithoutACameraListTheSceneDrawsIt)
{
    Tovix::Scene& scene = Tovix::GetScene();
    const size_t before = scene.GetIntermediateObjectCount();
    AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Tovix::Material>(), 0, true, true, 0, nullptr);
    EXPECT_EQ(before + 1, scene.GetIntermediateObjectCount());
    EXPECT_EQ(0u, list.GetRendererCount());
    scene.ClearIntermediateRenderers();
    EXPECT_EQ(0u, scene.GetIntermediateObjectCount());
}

TEST_F(IntermediateRendererTest, ACameraListIsEmptiedAtTheFrameEndEvenWhenItsCameraDoesNotRender)
{
    Tovix::Scene& scene = Tovix::GetScene();
    {
        IntermediateRenderers cameraList;
        scene.RegisterCameraIntermediateRenderers(cameraList);
        AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Tovix::Material>(), 0, true, true, 0, &cameraList);
        Add(nullptr);
        scene.ClearIntermediateRenderers();
        EXPECT_EQ(0u, cameraList.GetRendererCount());
        EXPECT_EQ(1u, list.GetRendererCount()) << "lists that are not cameras' keep their renderers";
    }
    scene.ClearIntermediateRenderers(); // a destroyed camera's list has left the set
}

TEST_F(IntermediateRendererTest, StoredValues)
{
    Mesh& mesh = NewTwoSubMeshMesh();
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    scaled.Get(0, 3) = 5.0f;

    MeshIntermediateRenderer* r = Add(&mesh, 40, 3, scaled);
    EXPECT_EQ(kRendererIntermediate, r->GetRendererType());
    EXPECT_EQ(0, r->GetLayer()) << "a layer past 31 is stored as 0";
    EXPECT_EQ(1u, r->GetLayerMask());
    EXPECT_EQ(0, list.GetSceneNodes()[0].layer);
    EXPECT_EQ(0, r->GetSubsetIndex(1)) << "sub-mesh 3 of two draws sub-mesh 0";
    EXPECT_EQ(1, Add(&mesh, 3, 1)->GetSubsetIndex(0));
    EXPECT_EQ(0, Add(&mesh, 3, -1)->GetSubsetIndex(0));
    EXPECT_TRUE(r->GetCastShadows());
    EXPECT_FALSE(r->GetReceiveShadows());
    EXPECT_TRUE(r->IsVisibleInScene());

    const TransformInfo& info = r->GetCachedTransformInfo();
    EXPECT_EQ(0.5f, info.invScale);
    EXPECT_EQ(int(kUniformScaleTransform), info.transformType);
    EXPECT_FALSE(r->IsTransformDirty() || r->IsBoundsDirty()) << "never updated after creation";
    AABB expected;
    TransformAABB(mesh.GetBounds(), scaled, expected);
    EXPECT_EQ(expected, list.GetBoundingBoxes()[0]);
}

TEST_F(IntermediateRendererTest, ADeletedMeshDrawsNothingAndChangesKeepTheBounds)
{
    Mesh& mesh = NewTwoSubMeshMesh();
    MeshIntermediateRenderer* r = Add(&mesh);
    const AABB created = r->GetCachedTransformInfo().worldAABB;
    ChannelAssigns channels;

    r->Render(0, channels);
    EXPECT_EQ((std::vector<Mesh*>{&mesh}), draws.drawn) << "a live mesh draws";

    const Vector3f moved[4] = {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}};
    mesh.SetVertices(moved, 4);
    mesh.RecalculateBounds();
    EXPECT_EQ(created, r->GetCachedTransformInfo().worldAABB);

    DestroySingleObject(&mesh);
    meshes.clear();
    EXPECT_EQ(nullptr, r->GetMesh());
    draws.drawn.clear();
    r->Render(0, channels);
    EXPECT_TRUE(draws.drawn.empty());
}

TEST_F(IntermediateRendererTest, ARendererClearedBeforeItsMeshLeavesTheMeshsList)
{
    Mesh& mesh = NewTwoSubMeshMesh();
    Add(&mesh);
    Add(&mesh);
    list.Clear();
    EXPECT_TRUE(mesh.GetIntermediateUsers().IsEmpty());
}

TEST_F(IntermediateRendererTest, DistanceSortPriorityIsKept)
{
    BaseRenderer* r = AddMeshIntermediateRendererWithDistanceSortOrder(Matrix4x4f::identity, nullptr, 7, PPtr<Tovix::Material>(), 0,
                                                                       true, true, 0, &list);
    EXPECT_EQ(7, r->GetDistanceSortPriority());
    EXPECT_EQ(0, Add(nullptr)->GetDistanceSortPriority());
}
