/*
 * Checks which mesh a renderer draws and how a list of renderers is split into draws. The
 * recording device at the top counts batch calls before passing them on, so tests can tell dynamic
 * batches, static batches and single draws apart by numbers and buffer addresses. The fixture puts
 * that device in place before the mesh hooks and builds objects from components; the tests then
 * pass instances to RenderMultiple or ask a renderer for its mesh. Others follow the mesh from a
 * filter to the renderer on the same object, or read a filter back from stored data.
 */
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/Vector2.h"

namespace
{
// Counts the batching entries and can refuse a dynamic batch.
class BatchCountingDevice : public RecordingGfxDevice
{
public:
    // The attempt and its vertex total are counted even when it is refused. A refusal returns
    // before the base class is reached, so that class never sees the batch.
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t inVBO, size_t vertices, size_t indices, GfxPrimitiveType topology) override
    {
        ++dynamicBegins;
        dynamicVertices.push_back(vertices);
        return refuseDynamic ? false : RecordingGfxDevice::BeginDynamicBatching(channels, inVBO, vertices, indices, topology);
    }
    uint32_t DynamicBatchMesh(const Matrix4x4f& m, const VertexBufferData& v, uint32_t fv, uint32_t vc, const IndexBufferData& i, uint32_t fb,
                              uint32_t ic) override
    {
        ++dynamicMeshes;
        // Addresses are kept, not contents, so two meshes with equal data can still be told apart.
        dynamicSources.push_back({v.buffer, i.indices});
        return RecordingGfxDevice::DynamicBatchMesh(m, v, fv, vc, i, fb, ic);
    }
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int sourceChannels) override
    {
        // A static run ends once, which makes this the number of static batches.
        ++staticEnds;
        RecordingGfxDevice::EndStaticBatching(vbo, matrix, transformType, sourceChannels);
    }
    bool refuseDynamic = false;
    int dynamicBegins = 0;
    int dynamicMeshes = 0;
    int staticEnds = 0;
    std::vector<size_t> dynamicVertices;
    std::vector<std::pair<const void*, const void*>> dynamicSources; // vertices, indices of each batched mesh
};

class MeshRendererTest : public MeshTest
{
protected:
    // The base class sets up first and the device is replaced after it, so the counting device is
    // the current one when the hooks are installed.
    void SetUp() override
    {
        MeshTest::SetUp();
        SetGfxDevice(&counting);
        InstallMeshDeviceHooks();
    }
    void TearDown() override
    {
        // In reverse order: the hooks go before the base class takes down the setup they were
        // installed on.
        UninstallMeshDeviceHooks();
        MeshTest::TearDown();
    }

    // Makes a component, attaches it and only then wakes it, so that it already belongs to its
    // object while waking. The class ID may name a class other than T as long as T is a base of
    // it: the cast is unchecked.
    template<class T> T& Add(Tovix::GameObject& go, int classID = T::GetClassIDStatic())
    {
        T* component = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
        go.AddComponentInternal(component);
        component->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *component;
    }

    Tovix::GameObject& NewObject()
    {
        Tovix::GameObject& go = NewGameObject("object");
        // Goes on the same list that NewDrawn hands to its helper, so both kinds of object are
        // kept together.
        gameObjects.push_back(&go);
        return go;
    }

    MeshRenderer& NewDrawn(Mesh& mesh) { return NewMeshRendererObject(mesh, gameObjects); }

    // GoogleTest makes a new fixture for each test, so the counters start from zero. Within a test
    // they add up until they are reset.
    BatchCountingDevice counting;
};

TEST_F(MeshRendererTest, TheFilterFeedsItsRendererAlsoWhenTheRendererComesLater)
{
    Mesh& mesh = FilledMesh();
    Tovix::GameObject& go = NewObject();
    MeshFilter& filter = Add<MeshFilter>(go);
    // There is no renderer to tell yet, so the renderer has to pick the mesh up when it is added.
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = Add<MeshRenderer>(go);
    EXPECT_EQ(&mesh, renderer.GetCachedMesh());

    // With both present, a change in the filter must reach the renderer, and an empty reference
    // has to clear the cached mesh rather than leave the old one.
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

    // Vertex 4 has y = 2 in the filled mesh, so a y scale of 2 puts it at 4. Normals can't just be
    // scaled along, or they would lose their unit length.
    transform.SetLocalScale(Vector3f(1, 2, 1));
    Mesh* copy = renderer.GetMeshUsedForRendering();
    ASSERT_NE(&mesh, copy);
    std::vector<Vector3f> positions(copy->GetVertexCount()), normals(copy->GetVertexCount());
    copy->ExtractVertexArray(positions.data());
    copy->ExtractNormalArray(normals.data());
    EXPECT_FLOAT_EQ(4.0f, positions[4].y);
    for (const Vector3f& n : normals)
        EXPECT_NEAR(1.0f, Magnitude(n), 1e-5f);

    // A rebuild would put y at 4.00001, about twenty float steps from 4, where EXPECT_FLOAT_EQ
    // accepts four. The same pointer and the old value together show that the copy was reused.
    transform.SetLocalScale(Vector3f(1, 2.000005f, 1));
    EXPECT_EQ(copy, renderer.GetMeshUsedForRendering());
    copy->ExtractVertexArray(positions.data());
    EXPECT_FLOAT_EQ(4.0f, positions[4].y) << "a change within the tolerance rebuilds nothing";

    // Back at uniform scale the renderer gives up its copy, so the pointer to it isn't used again.
    transform.SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(&mesh, renderer.GetMeshUsedForRendering());
    EXPECT_EQ(nullptr, renderer.GetScaledMesh());
}

TEST_F(MeshRendererTest, ADynamicBatchReadsEachRenderersOwnMesh)
{
    Mesh* meshes[2];
    for (Mesh*& mesh : meshes)
    {
        // Both meshes get equal contents, so only their buffer addresses show which one was read.
        // The loop variable is a reference because it fills the array's own pointers.
        mesh = &NewMesh();
        const std::vector<Vector3f> positions = LinePositions(3);
        mesh->SetVertices(positions.data(), 3);
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    }
    // One mesh with the other in third place: a batch that read the first mesh for all four, or
    // that grouped them by mesh, would give a different list of addresses.
    const int order[] = {0, 0, 1, 0};
    std::vector<BatchInstanceData> run;
    std::vector<std::pair<const void*, const void*>> expected;
    for (int m : order)
    {
        run.push_back({Matrix4x4f::identity, &NewDrawn(*meshes[m]), 0, 0});
        expected.push_back({meshes[m]->GetVertexData().m_Data, meshes[m]->GetIndexBuffer().data()});
    }
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    MeshRenderer::RenderMultiple(run.data(), run.size(), channels);
    EXPECT_EQ(1, counting.dynamicBegins);
    EXPECT_EQ(expected, counting.dynamicSources);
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

    // The same two instances go through both outcomes. A refused batch is still asked for once,
    // but then gives no batched meshes and two plain draws.
    for (bool refuse : {false, true})
    {
        counting.refuseDynamic = refuse;
        // Counters and recorded calls are cleared on each pass, or the second would include those
        // of the first.
        counting.dynamicBegins = counting.dynamicMeshes = 0;
        counting.ClearCalls();
        MeshRenderer::RenderMultiple(instances, 2, channels);
        EXPECT_EQ(1, counting.dynamicBegins) << refuse;
        EXPECT_EQ(refuse ? 0 : 2, counting.dynamicMeshes) << refuse;
        EXPECT_EQ(refuse ? 2 : 0, counting.CountCalls("VBO.DrawVBO")) << refuse;
    }
}

TEST_F(MeshRendererTest, A262ndSubMeshOf250VerticesFillsTheBatchAndThe263rdStartsTheNext)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = LinePositions(250);
    mesh.SetVertices(positions.data(), 250);
    const std::vector<Vector3f> normals(250, Vector3f(0, 1, 0));
    mesh.SetNormals(normals.data(), 250);
    const std::vector<Vector2f> uv(250, Vector2f(0, 0));
    mesh.SetUv(0, uv.data(), 250);
    std::vector<uint16_t> indices(120);
    for (uint16_t i = 0; i < 120; ++i)
        indices[i] = i;
    // Indices 0 to 119 would span only 120 vertices. Pointing the last one at 249 stretches the
    // sub-mesh's range to all 250.
    indices[119] = 249;
    mesh.SetIndices(indices.data(), 120, 0, kPrimitiveTriangles);
    ASSERT_EQ(250u, mesh.GetSubMesh(0).vertexCount);

    // 262 * 250 = 65500 vertices can still be addressed with 16-bit indices. One more mesh would
    // make 65750, beyond 65535.
    std::vector<BatchInstanceData> run;
    for (int i = 0; i < 263; ++i)
        run.push_back({Matrix4x4f::identity, &NewDrawn(mesh), 0, kNoScaleTransform});
    ChannelAssigns three;
    three.Bind(kShaderChannelVertex, kVertexCompVertex);
    three.Bind(kShaderChannelNormal, kVertexCompNormal);
    three.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    MeshRenderer::RenderMultiple(run.data(), run.size(), three);
    // A single element also means that only one batch was asked for: the leftover renderer doesn't
    // try for a second.
    EXPECT_EQ((std::vector<size_t>{65500}), counting.dynamicVertices) << "the 263rd is a run of one, drawn alone";
    EXPECT_EQ(262, counting.dynamicMeshes);
    EXPECT_EQ(1, counting.CountCalls("VBO.DrawVBO"));
}

TEST_F(MeshRendererTest, ARendererOfAnotherStaticBatchSplitsTheRun)
{
    // Two combined meshes of three triangles each.
    Mesh& small = NewMesh("small");
    const std::vector<Vector3f> positions = LinePositions(3);
    small.SetVertices(positions.data(), 3);
    const uint16_t triangle[3] = {0, 1, 2};
    small.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    // The explicit return type keeps this a reference. A deduced one would drop it and return a
    // Mesh by value.
    auto combine = [&](const char* name) -> Mesh& {
        CombineInstances sources(3);
        for (int i = 0; i < 3; ++i)
        {
            sources[i].mesh = &small;
            // Each source starts where the previous one ends: 0, 3, 6.
            sources[i].vertexOffset = 3 * i;
        }
        Mesh& combined = NewMesh(name);
        EXPECT_TRUE(CombineMeshVerticesForStaticBatching(sources, name, combined, true));
        EXPECT_TRUE(CombineMeshIndicesForStaticBatching(sources, combined, false, true));
        return combined;
    };
    Mesh& first = combine("first");
    Mesh& second = combine("second");
    // Sets up a renderer for one sub-mesh of a combined mesh: its single material slot is mapped
    // to that sub-mesh, and the instance carries the same number.
    auto member = [&](Mesh& combined, int subMesh) {
        MeshRenderer& renderer = NewDrawn(combined);
        renderer.SetMaterialCount(1);
        renderer.SetSubsetIndex(0, subMesh);
        return BatchInstanceData{Matrix4x4f::identity, &renderer, subMesh, kNoScaleTransform};
    };
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);

    // Three sub-meshes of one combined mesh in a row make one static run.
    const BatchInstanceData together[3] = {member(first, 0), member(first, 1), member(first, 2)};
    MeshRenderer::RenderMultiple(together, 3, channels);
    EXPECT_EQ(1, counting.staticEnds);

    counting.staticEnds = 0;
    counting.ClearCalls();
    // The renderer of the second mesh cuts the list into runs of 2, 1 and 2, which gives two
    // static batches and one plain draw. The later instances of the first mesh don't rejoin the
    // earlier run.
    const BatchInstanceData split[5] = {member(first, 0), member(first, 1), member(second, 0), member(first, 2), member(first, 0)};
    MeshRenderer::RenderMultiple(split, 5, channels);
    EXPECT_EQ(2, counting.staticEnds);
    EXPECT_EQ(1, counting.CountCalls("VBO.DrawVBO")) << "the other batch's renderer is a run of one";
}

TEST_F(MeshRendererTest, AScaledObjectWhoseMeshKeepsNoVerticesDrawsTheMeshUnscaled)
{
    Mesh& mesh = FilledMesh();
    mesh.SetBoneWeights(nullptr, 0); // a skinned mesh keeps its vertices for the skinning
    mesh.SetIsPersistent(true);      // it can be read again from its file
    mesh.UploadMeshData(true);
    // Makes sure the vertices are really gone, as the rest of the test depends on there being
    // nothing to scale.
    ASSERT_EQ(nullptr, mesh.GetVertexData().m_Data);
    MeshRenderer& renderer = NewDrawn(mesh);
    renderer.GetTransform().SetLocalScale(Vector3f(1, 2, 1));
    // The renderer falls back to the mesh itself rather than to an empty copy, although the scale
    // is not uniform.
    EXPECT_EQ(&mesh, renderer.GetMeshUsedForRendering());
    EXPECT_EQ(nullptr, renderer.GetScaledMesh());
    // The mesh was built in memory and has no file, so the mark is taken back before teardown.
    mesh.SetIsPersistent(false);
}

TEST_F(MeshRendererTest, TheFilterFeedsOnlyTheRendererOfExactlyTheMeshRendererClass)
{
    Mesh& mesh = FilledMesh();
    Tovix::GameObject& go = NewObject();
    // Made through the base class with the class ID of the skinned renderer, so it is already on
    // the object when the filter looks for a renderer to feed.
    Object& skinned = Add<Tovix::Component>(go, Object::StringToClassID("SkinnedMeshRenderer"));
    MeshFilter& filter = Add<MeshFilter>(go);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    EXPECT_EQ(&skinned, go.GetComponentPtrAtIndex(1)) << "a renderer class, but not the mesh renderer";
    // The mesh renderer gets the mesh even though the skinned one comes before it on the object.
    MeshRenderer& renderer = Add<MeshRenderer>(go);
    EXPECT_EQ(&mesh, renderer.GetCachedMesh());
}

TEST_F(MeshRendererTest, AFilterStoredWithTheOldFieldNameReadsItsMesh)
{
    // The rename is the filter class's own: registered when it initialises.
    Mesh& mesh = FilledMesh();
    Tovix::GameObject& go = NewObject();
    MeshFilter& stored = Add<MeshFilter>(go);
    stored.SetSharedMesh(PPtr<Mesh>(&mesh));
    // The bytes stay as written. Only the tree that describes them is changed below, which is how
    // data stored under another field name looks to the reader.
    const Bytes bytes = WriteStored(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    bool renamed = false;
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_Mesh")
        {
            child.m_Name = "m_LodMesh";
            renamed = true;
        }
    // If no field had been renamed, the read would succeed without ever meeting the old name.
    ASSERT_TRUE(renamed);

    // A new filter on its own object has been given no mesh, so a matching ID has to come from the
    // stored bytes.
    MeshFilter& read = Add<MeshFilter>(NewObject());
    ReadSafe(read, tree, bytes);
    EXPECT_EQ(mesh.GetInstanceID(), read.GetSharedMesh().GetInstanceID());
}
} // namespace
