#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
// Counts the batching entries and can refuse a dynamic batch.
class BatchCountingDevice : public RecordingGfxDevice
{
public:
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t inVBO, size_t vertices, size_t indices, GfxPrimitiveType topology) override
    {
        ++dynamicBegins;
        return refuseDynamic ? false : RecordingGfxDevice::BeginDynamicBatching(channels, inVBO, vertices, indices, topology);
    }
    uint32_t DynamicBatchMesh(const Matrix4x4f& m, const VertexBufferData& v, uint32_t fv, uint32_t vc, const IndexBufferData& i, uint32_t fb,
                              uint32_t ic) override
    {
        ++dynamicMeshes;
        return RecordingGfxDevice::DynamicBatchMesh(m, v, fv, vc, i, fb, ic);
    }
    bool refuseDynamic = false;
    int dynamicBegins = 0;
    int dynamicMeshes = 0;
};

class MeshRendererTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        SetGfxDevice(&counting);
        InstallMeshDeviceHooks();
    }
    void TearDown() override
    {
        UninstallMeshDeviceHooks();
        MeshTest::TearDown();
    }

    template<class T> T& Add(Tovix::GameObject& go)
    {
        T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        go.AddComponentInternal(component);
        component->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *component;
    }

    Tovix::GameObject& NewObject()
    {
        Tovix::GameObject& go = NewGameObject("object");
        gameObjects.push_back(&go);
        return go;
    }

    MeshRenderer& NewDrawn(Mesh& mesh)
    {
        Tovix::GameObject& go = NewObject();
        Add<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(&mesh));
        return Add<MeshRenderer>(go);
    }

    BatchCountingDevice counting;
};

TEST_F(MeshRendererTest, TheFilterFeedsItsRendererAlsoWhenTheRendererComesLater)
{
    Mesh& mesh = FilledMesh();
    Tovix::GameObject& go = NewObject();
    MeshFilter& filter = Add<MeshFilter>(go);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = Add<MeshRenderer>(go);
    EXPECT_EQ(&mesh, renderer.GetCachedMesh());

    filter.SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
}

TEST_F(MeshRendererTest, NonUniformScaleDrawsAScaledCopyWithUnitNormals)
{
    Mesh& mesh = FilledMesh();
    MeshRenderer& renderer = NewDrawn(mesh);
    Transform& transform = renderer.GetTransform();

    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(&mesh, renderer.GetMeshUsedForRendering()) << "uniform scale makes no copy";

    transform.SetLocalScale(Vector3f(1, 2, 1));
    Mesh* copy = renderer.GetMeshUsedForRendering();
    ASSERT_NE(&mesh, copy);
    std::vector<Vector3f> positions(copy->GetVertexCount()), normals(copy->GetVertexCount());
    copy->ExtractVertexArray(positions.data());
    copy->ExtractNormalArray(normals.data());
    EXPECT_FLOAT_EQ(4.0f, positions[4].y);
    for (const Vector3f& n : normals)
        EXPECT_NEAR(1.0f, Magnitude(n), 1e-5f);

    transform.SetLocalScale(Vector3f(1, 2.000005f, 1));
    EXPECT_EQ(copy, renderer.GetMeshUsedForRendering());
    copy->ExtractVertexArray(positions.data());
    EXPECT_FLOAT_EQ(4.0f, positions[4].y) << "a change within the tolerance rebuilds nothing";

    transform.SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(&mesh, renderer.GetMeshUsedForRendering());
    EXPECT_EQ(nullptr, renderer.GetScaledMesh());
}

TEST_F(MeshRendererTest, ARefusedDynamicBatchIsDrawnOneByOne)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = LinePositions(3);
    mesh.SetVertices(positions.data(), 3);
    const uint16_t triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    MeshRenderer& a = NewDrawn(mesh);
    MeshRenderer& b = NewDrawn(mesh);
    BatchInstanceData instances[2] = {{Matrix4x4f::identity, &a, 0, 0}, {Matrix4x4f::identity, &b, 0, 0}};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);

    for (bool refuse : {false, true})
    {
        counting.refuseDynamic = refuse;
        counting.dynamicBegins = counting.dynamicMeshes = 0;
        counting.ClearCalls();
        MeshRenderer::RenderMultiple(instances, 2, channels);
        EXPECT_EQ(1, counting.dynamicBegins) << refuse;
        EXPECT_EQ(refuse ? 0 : 2, counting.dynamicMeshes) << refuse;
        EXPECT_EQ(refuse ? 2 : 0, counting.CountCalls("VBO.DrawVBO")) << refuse;
    }
}
} // namespace
