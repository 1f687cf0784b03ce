// One-frame mesh and sprite renderers: their lists, the values they store,
// what they draw, and what happens when their asset changes or goes away.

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
    // The mesh is noted before null is returned, so a Render call leaves its mark here even though
    // there is no buffer to draw from. The deleted-mesh test counts on one entry for one Render of
    // a live mesh.
    VBO* GetSharedVBO(Mesh& mesh, uint32_t) override
    {
        drawn.push_back(&mesh);
        return nullptr;
    }
    // Zero is reported even for a mesh with two sub-meshes, while StoredValues expects sub-mesh 1
    // to be kept, so the renderer's range check has to look at the mesh and not at this count.
    int GetSubMeshCount(const Mesh&) override { return 0; }
    SubMeshDrawRange GetSubMesh(const Mesh&, int) override { return SubMeshDrawRange(); }

    std::vector<Mesh*> drawn;
};

// Swaps in a recording device and the counting draw services for the length of one test. Renderers
// made through Add go into list, which is never registered with the scene, so a frame end in the
// scene leaves them alone.
class IntermediateRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        SetGfxDevice(&device);
        // Copied whole so that TearDown can put the global caps back, whatever the test or the
        // code under it changed.
        savedCaps = gGraphicsCaps;
        SetMeshDrawServices(&draws);
    }
    void TearDown() override
    {
        // Renderers go while their meshes still exist, so they unlink from live objects. The
        // opposite order has a test of its own.
        list.Clear();
        // Also drops renderers that a test gave to the scene by passing no list.
        Tovix::GetScene().ClearIntermediateRenderers();
        // A test that destroys a mesh itself must take it out of this vector first, or the mesh
        // would be destroyed a second time here.
        for (Mesh* mesh : meshes)
            if (mesh != nullptr)
                DestroySingleObject(mesh);
        gGraphicsCaps = savedCaps;
        // The device and the draw services are members of the fixture and die with it, so the
        // global pointers must stop naming them before that.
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
        // The SetIndices calls below address sub-meshes 0 and 1, so both are made first.
        mesh->SetSubMeshCount(2);
        // Two triangles that share the edge from vertex 0 to vertex 2. Both sub-meshes index the
        // same four vertices.
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetIndices(quad, 6, 0, kPrimitiveTriangles);
        mesh->SetIndices(triangle, 3, 1, kPrimitiveTriangles);
        // From here on the fixture owns the mesh and TearDown destroys it.
        meshes.push_back(mesh);
        return *mesh;
    }

    // Shadow casting is passed as true and receiving as false, so StoredValues would notice if the
    // two were swapped. The result belongs to list and must not be used once its entry is cleared.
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

// The layers 0 to 4 double as labels, so a surviving node can be recognised by its layer as well
// as by its pointer.
TEST_F(IntermediateRendererTest, ClearKeepsTheFirstEntriesInOrder)
{
    BaseRenderer* made[5];
    for (int i = 0; i < 5; ++i)
        made[i] = Add(nullptr, i);
    // The argument is the number of entries to keep, not to remove: of five, the first two stay in
    // their old places and three go.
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
    // The scene may already hold renderers, so the addition is checked against this count. After
    // the clear the count is zero whatever it was before.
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
        // The inner scope ends this list's life while it is still registered. The clear after the
        // scope would reach a dead list if destruction did not take it out of the scene's set.
        IntermediateRenderers cameraList;
        scene.RegisterCameraIntermediateRenderers(cameraList);
        AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Tovix::Material>(), 0, true, true, 0, &cameraList);
        // This one lands in the fixture's unregistered list and serves as the control: the same
        // clear must leave it in place.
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
    // Writes the x translation directly, after SetScale has filled the matrix. A point at x = 1
    // ends up at 2 * 1 + 5 = 7, and the inverse scale is 1 / 2 = 0.5.
    scaled.Get(0, 3) = 5.0f;

    // Layer 40 and sub-mesh 3 are both out of range, so this one renderer shows both fallbacks to
    // 0.
    MeshIntermediateRenderer* r = Add(&mesh, 40, 3, scaled);
    EXPECT_EQ(kRendererIntermediate, r->GetRendererType());
    EXPECT_EQ(0, r->GetLayer()) << "a layer past 31 is stored as 0";
    EXPECT_EQ(1u, r->GetLayerMask());
    // The scene node holds its own layer, which must agree with the corrected value in the
    // renderer and not with the 40 passed in.
    EXPECT_EQ(0, list.GetSceneNodes()[0].layer);
    // The argument has no influence on a mesh renderer: 1 yields 0 here and 0 yields 1 on the next
    // line, because the answer is the sub-mesh stored at creation.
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
    // Boxes and scene nodes are parallel arrays, so box 0 belongs to node 0. The expected box
    // comes from the same transform helper, which is why it can be compared exactly.
    EXPECT_EQ(expected, list.GetBoundingBoxes()[0]);
}

TEST_F(IntermediateRendererTest, ADeletedMeshDrawsNothingAndChangesKeepTheBounds)
{
    Mesh& mesh = NewTwoSubMeshMesh();
    MeshIntermediateRenderer* r = Add(&mesh);
    // A copy, not a reference: a reference would follow later changes to the cached info and
    // compare it with itself.
    const AABB created = r->GetCachedTransformInfo().worldAABB;
    ChannelAssigns channels;

    r->Render(0, channels);
    EXPECT_EQ((std::vector<Mesh*>{&mesh}), draws.drawn) << "a live mesh draws";

    // The same quad moved by 10 along x. The mesh recalculates its own bounds, but the renderer
    // must keep the box taken when it was created.
    const Vector3f moved[4] = {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}};
    mesh.SetVertices(moved, 4);
    mesh.RecalculateBounds();
    EXPECT_EQ(created, r->GetCachedTransformInfo().worldAABB);

    DestroySingleObject(&mesh);
    // The mesh is already gone, so its pointer is dropped before TearDown can destroy it again.
    meshes.clear();
    EXPECT_EQ(nullptr, r->GetMesh());
    // Forgets the draw made while the mesh was alive, so that an entry found below could only come
    // from the second Render.
    draws.drawn.clear();
    r->Render(0, channels);
    EXPECT_TRUE(draws.drawn.empty());
}

TEST_F(IntermediateRendererTest, ARendererClearedBeforeItsMeshLeavesTheMeshsList)
{
    Mesh& mesh = NewTwoSubMeshMesh();
    // Two renderers share one mesh, so the mesh's list of users has to cope with more than one
    // link and lose both.
    Add(&mesh);
    Add(&mesh);
    list.Clear();
    EXPECT_TRUE(mesh.GetIntermediateUsers().IsEmpty());
}

TEST_F(IntermediateRendererTest, DistanceSortPriorityIsKept)
{
    // The 7 after the mesh is the priority. The plain function used by Add takes none and leaves
    // it at 0.
    BaseRenderer* r = AddMeshIntermediateRendererWithDistanceSortOrder(Matrix4x4f::identity, nullptr, 7, PPtr<Tovix::Material>(), 0,
                                                                       true, true, 0, &list);
    EXPECT_EQ(7, r->GetDistanceSortPriority());
    EXPECT_EQ(0, Add(nullptr)->GetDistanceSortPriority());
}

#include "Runtime/Camera/CameraDrawHelperServices.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Shaders/VBO.h"

#include "External/tessaline/Library/FastPropertyName.h"

#include <cstring>

namespace
{
// Keeps the bytes of the last chunk so that the vertex colours can be read.
class CapturingDynamicVBO : public DynamicVBO
{
public:
    // Lends out the vectors below in place of device memory. Each call replaces their contents, so
    // only the most recent chunk can be read back.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVB, void** outIB) override
    {
        m_LastChunkShaderChannelMask = channelMask;
        // Has to be known before the vertex buffer is sized from it: at a stride of 24 bytes, for
        // example, four vertices need 96.
        m_LastChunkStride = GetVertexSize(channelMask);
        m_LastRenderMode = mode;
        vertices.assign(size_t(maxVertices) * m_LastChunkStride, 0);
        indices.assign(maxIndices, 0);
        *outVB = vertices.data();
        // A caller that draws without indices may pass null here.
        if (outIB)
            *outIB = indices.data();
        return true;
    }
    // Takes the counts really written, which may be below the maximum asked for. The vectors keep
    // their full size, so tests must rely on these counts and not on size().
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        m_LastChunkVertices = actualVertices;
        m_LastChunkIndices = actualIndices;
    }
    // Only counts the call; the bytes stay in place for the test to inspect.
    void DrawChunk(const ChannelAssigns&) override { ++draws; }

    // These readers open up inherited bookkeeping fields that GetChunk and ReleaseChunk fill in.
    uint32_t Stride() const { return m_LastChunkStride; }
    uint32_t Mask() const { return m_LastChunkShaderChannelMask; }
    uint32_t VertexCount() const { return m_LastChunkVertices; }
    uint32_t IndexCount() const { return m_LastChunkIndices; }

    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int draws = 0;
};

// Redirects dynamic geometry into buffers the tests can read, and leaves the other recording as it
// is.
class CapturingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    CapturingDynamicVBO chunks;
};

// Works like the mesh fixture, but also owns textures, sprites and materials through made, and
// captures the vertices a sprite writes.
class SpriteIntermediateRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        savedCaps = gGraphicsCaps;
        // With swizzling off, the colour bytes in the vertex buffer keep the order of ColorRGBA32,
        // which the draw test compares as one raw 32-bit value. This must follow the copy of the
        // caps above.
        gGraphicsCaps.needsToSwizzleVertexColors = false;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        InstallCameraDrawHelperServices();
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        // An earlier test of the program may have cleared the property names
        // the sprite code resolved at start-up.
        InitializeSpriteMaterialProperties();
        // Resolved for each test, after the sprite code has resolved its own names, so that the
        // indices compared in FindProperty belong to the current set of names.
        mainTex.Init("_MainTex");
        texelSize.Init("_MainTex_TexelSize");
    }
    void TearDown() override
    {
        list.Clear();
        // The default material is global and may be one of the objects destroyed just below, so
        // the reference is reset first.
        SpriteRenderer::SetDefaultSpriteMaterial(PPtr<Tovix::Material>());
        // Null entries are the objects a test has already destroyed through Forget.
        for (Object* object : made)
            if (object != nullptr)
                DestroySingleObject(object);
        RemoveCameraDrawHelperServices();
        gGraphicsCaps = savedCaps;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    // The object is registered for TearDown but not awakened; QuadSprite does that itself once the
    // sprite has its data.
    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object);
        return object;
    }
    // A 64 x 32 pixel quad at 100 pixels a unit, pivot in the centre, on a 128 x 64 texture.
    Sprite* QuadSprite()
    {
        // The member names only the newest texture. Those of earlier calls stay in made and are
        // still destroyed.
        texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 0));
        Sprite* sprite = Make<Sprite>();
        // 64 x 32 pixels at 100 pixels a unit make 0.64 x 0.32 units, so with a centred pivot the
        // quad reaches 0.32 to each side and 0.16 up and down.
        sprite->Initialize(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f());
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return sprite;
    }
    // Empties the slot instead of erasing it, and does so before the object dies, so TearDown
    // skips it.
    void Forget(Object* object)
    {
        for (Object*& o : made)
            if (o == object)
                o = nullptr;
        DestroySingleObject(object);
    }
    // Without a material argument the renderer gets an empty reference, which sends it to the
    // default sprite material.
    SpriteIntermediateRenderer* Add(Sprite* sprite, const ColorRGBA32& color = ColorRGBA32(255, 255, 255, 255),
                                    PPtr<Tovix::Material> material = PPtr<Tovix::Material>(), int layer = 0,
                                    const Matrix4x4f& matrix = Matrix4x4f::identity)
    {
        return static_cast<SpriteIntermediateRenderer*>(AddSpriteIntermediateRenderer(matrix, sprite, material, layer, color, &list));
    }
    // Null means the property was never set, which the tests tell apart from a property set to
    // zero. The result points into the block's own buffer, at an offset counted in floats, so it
    // lasts only as long as the block is left unchanged.
    const float* FindProperty(const MaterialPropertyBlock& block, const Tessaline::FastPropertyName& name) const
    {
        for (const MaterialPropertyBlock::Property& p : block.GetProperties())
            if (p.nameIndex == name.index)
                return block.GetBufferBegin() + p.offset;
        return nullptr;
    }

    CapturingDevice device;
    GraphicsCaps savedCaps;
    ChannelAssigns channels;
    IntermediateRenderers list;
    std::vector<Object*> made;
    Texture2D* texture = nullptr;
    Tessaline::FastPropertyName mainTex, texelSize;
};
} // namespace

TEST_F(SpriteIntermediateRendererTest, StoredValues)
{
    Sprite* sprite = QuadSprite();
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    scaled.Get(1, 3) = -3.0f;

    SpriteIntermediateRenderer* r = Add(sprite, ColorRGBA32(255, 128, 0, 255), PPtr<Tovix::Material>(), 40, scaled);
    EXPECT_EQ(kRendererIntermediate, r->GetRendererType());
    EXPECT_EQ(sprite, r->GetSprite());
    // Colour bytes become fractions of 255. The ends 0 and 255 map exactly to 0 and 1, while 128
    // becomes about 0.502 and is compared with a tolerance.
    EXPECT_EQ(1.0f, r->GetColor().r);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, r->GetColor().g);
    EXPECT_EQ(0.0f, r->GetColor().b);
    EXPECT_EQ(1.0f, r->GetColor().a);
    EXPECT_EQ(0, r->GetLayer()) << "a layer past 31 is stored as 0";
    EXPECT_EQ(1u, r->GetLayerMask());
    EXPECT_EQ(0, list.GetSceneNodes()[0].layer);
    EXPECT_FALSE(r->GetCastShadows() || r->GetReceiveShadows()) << "sprites never take part in shadows";
    // Unlike the mesh renderer, which ignores this argument and returns its stored sub-mesh.
    EXPECT_EQ(2, r->GetSubsetIndex(2)) << "the subset is the material index";
    EXPECT_TRUE(r->IsVisibleInScene());
    EXPECT_FALSE(r->IsTransformDirty() || r->IsBoundsDirty());

    const TransformInfo& info = r->GetCachedTransformInfo();
    EXPECT_EQ(0.5f, info.invScale);
    EXPECT_EQ(int(kUniformScaleTransform), info.transformType);
    EXPECT_EQ(sprite->GetBounds(), info.localAABB);
    AABB expected;
    TransformAABB(sprite->GetBounds(), scaled, expected);
    EXPECT_EQ(expected, list.GetBoundingBoxes()[0]);

    // Layer 31 is the highest one kept as given. Its mask is the top bit of 32, hence the unsigned
    // 1u in the check below.
    SpriteIntermediateRenderer* none = Add(nullptr, ColorRGBA32(0, 0, 0, 0), PPtr<Tovix::Material>(), 31);
    EXPECT_EQ(AABB::zero, none->GetCachedTransformInfo().localAABB) << "no sprite, zero bounds";
    EXPECT_EQ(31, none->GetLayer());
    EXPECT_EQ(1u << 31, none->GetLayerMask());

    // The sprite has bounds of its own, but a box passed in explicitly takes their place.
    const AABB given(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    BaseRenderer* explicitBounds =
        AddSpriteIntermediateRenderer(Matrix4x4f::identity, sprite, given, PPtr<Tovix::Material>(), 0, ColorRGBA32(), &list);
    EXPECT_EQ(given, explicitBounds->GetCachedTransformInfo().localAABB);
}

TEST_F(SpriteIntermediateRendererTest, TheSpriteTextureReachesTheOwnPropertyBlock)
{
    SpriteIntermediateRenderer* r = Add(QuadSprite());
    ASSERT_NE(nullptr, r->GetCustomProperties());
    EXPECT_NE(0u, r->GetCustomPropertiesHash());
    const float* id = FindProperty(*r->GetCustomProperties(), mainTex);
    ASSERT_NE(nullptr, id);
    int bits;
    // The texture id is an integer stored bit for bit in a float slot, so its bytes are copied;
    // converting the float's value would give a different number.
    std::memcpy(&bits, id, sizeof bits);
    EXPECT_NE(0, bits);
    EXPECT_EQ(texture->GetUnscaledTextureID().m_ID, bits);
    const float* size = FindProperty(*r->GetCustomProperties(), texelSize);
    ASSERT_NE(nullptr, size);
    // The order is 1/width, 1/height, width, height. The numbers are those of the whole 128 x 64
    // texture, not of the 64 x 32 part the sprite shows.
    EXPECT_EQ(Vector4f(1.0f / 128.0f, 1.0f / 64.0f, 128.0f, 64.0f), Vector4f(size[0], size[1], size[2], size[3]));

    // Without a sprite the properties are still set, to no texture, so that
    // a material's own texture never shows through.
    SpriteIntermediateRenderer* none = Add(nullptr);
    ASSERT_NE(nullptr, none->GetCustomProperties());
    const float* noId = FindProperty(*none->GetCustomProperties(), mainTex);
    ASSERT_NE(nullptr, noId);
    std::memcpy(&bits, noId, sizeof bits);
    EXPECT_EQ(0, bits);
    const float* noSize = FindProperty(*none->GetCustomProperties(), texelSize);
    ASSERT_NE(nullptr, noSize);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), Vector4f(noSize[0], noSize[1], noSize[2], noSize[3]));
}

TEST_F(SpriteIntermediateRendererTest, AnUnresolvableMaterialFallsBackToTheDefaultSpriteMaterial)
{
    Tovix::Material* own = Make<Tovix::Material>();
    Tovix::Material* fallback = Make<Tovix::Material>();
    const PPtr<Tovix::Material> none;
    // An id a million away from a live object's is taken to name nothing. The reference is
    // therefore not empty, yet cannot be resolved, which is a different case from none.
    const PPtr<Tovix::Material> dangling(own->GetInstanceID() + 1000000);
    struct Case
    {
        const char* name;
        PPtr<Tovix::Material> given;
        Tovix::Material* defaultMaterial;
        PPtr<Tovix::Material> expected;
    } cases[] = {
        {"a live material is kept", PPtr<Tovix::Material>(own), fallback, PPtr<Tovix::Material>(own)},
        {"no material", none, fallback, PPtr<Tovix::Material>(fallback)},
        {"a reference to nothing", dangling, fallback, PPtr<Tovix::Material>(fallback)},
        {"no default either", none, nullptr, none},
    };
    for (const Case& c : cases)
    {
        // Set before the renderer is made, so the default is in place at whichever moment the
        // fallback is looked up.
        SpriteRenderer::SetDefaultSpriteMaterial(PPtr<Tovix::Material>(c.defaultMaterial));
        SpriteIntermediateRenderer* r = Add(nullptr, ColorRGBA32(255, 255, 255, 255), c.given);
        EXPECT_EQ(c.expected, r->GetMaterial(0)) << c.name;
        EXPECT_EQ(c.expected, r->GetMaterial(3)) << c.name << ": one material for every index";
        // The count stays 1 even in the last case, where the one material is an empty reference.
        EXPECT_EQ(1, r->GetMaterialCount());
    }
}

TEST_F(SpriteIntermediateRendererTest, DrawsTheSpriteTintedWithItsOverrides)
{
    SpriteIntermediateRenderer* r = Add(QuadSprite(), ColorRGBA32(255, 128, 0, 64));
    // Empties the device's block first, so that finding the texture property afterwards shows that
    // Render put it there.
    device.SetMaterialProperties(MaterialPropertyBlock());
    // Subset 5 still yields a single draw of the whole quad: four corners and two triangles of
    // three indices.
    r->Render(5, channels);
    ASSERT_EQ(1, device.chunks.draws);
    EXPECT_EQ(4u, device.chunks.VertexCount());
    EXPECT_EQ(6u, device.chunks.IndexCount());
    EXPECT_NE(nullptr, FindProperty(device.GetMaterialProperties(), mainTex)) << "the overrides reach the device first";

    // Every vertex carries the colour after its position.
    ASSERT_NE(0u, device.chunks.Mask() & (1u << kShaderChannelColor));
    const uint32_t stride = device.chunks.Stride();
    for (uint32_t v = 0; v < 4; ++v)
    {
        ColorRGBA32 color;
        // Vertex v starts at v * stride and its colour follows the 12 bytes of position. The bytes
        // must equal the colour passed in, so alpha 64 is not multiplied into red 255.
        std::memcpy(&color, device.chunks.vertices.data() + v * stride + sizeof(Vector3f), sizeof color);
        EXPECT_EQ(ColorRGBA32(255, 128, 0, 64).GetUInt32(), color.GetUInt32()) << "vertex " << v;
    }

    Add(nullptr)->Render(0, channels);
    EXPECT_EQ(1, device.chunks.draws) << "nothing without a sprite";
}

TEST_F(SpriteIntermediateRendererTest, ADestroyedSpriteIsForgottenAndDrawsNothing)
{
    Sprite* sprite = QuadSprite();
    SpriteIntermediateRenderer* first = Add(sprite);
    // A second user of the same sprite, because its destruction must reach every linked renderer
    // and not just one.
    SpriteIntermediateRenderer* second = Add(sprite);
    const AABB created = first->GetCachedTransformInfo().worldAABB;

    Forget(sprite);
    EXPECT_EQ(nullptr, first->GetSprite());
    EXPECT_EQ(nullptr, second->GetSprite());
    EXPECT_EQ(created, first->GetCachedTransformInfo().worldAABB) << "the bounds it was made with";
    first->Render(0, channels);
    EXPECT_EQ(0, device.chunks.draws);
    list.Clear(); // renderers that outlived their sprite unlink nothing
    EXPECT_EQ(0u, list.GetRendererCount());
}

TEST_F(SpriteIntermediateRendererTest, ClearedRenderersLeaveTheSpritesListAndReinitialisingMovesTheLink)
{
    Sprite* a = QuadSprite();
    Sprite* b = QuadSprite();
    Add(a);
    SpriteIntermediateRenderer* moved = Add(a);
    // The renderer is already linked to sprite a, so initialising it again has to take it out of
    // that list before it joins b's. Afterwards a has the first renderer and b the second.
    moved->Initialize(Matrix4x4f::identity, b, b->GetBounds(), PPtr<Tovix::Material>(), 0, ColorRGBA32(255, 255, 255, 255));
    EXPECT_FALSE(b->GetIntermediateUsers().IsEmpty());

    // Keeps entry 0, which uses a, and destroys the moved one. Had the link stayed with a, the
    // check on b above would have failed.
    list.Clear(1);
    EXPECT_TRUE(b->GetIntermediateUsers().IsEmpty());
    EXPECT_FALSE(a->GetIntermediateUsers().IsEmpty());
    list.Clear();
    EXPECT_TRUE(a->GetIntermediateUsers().IsEmpty());

    // Destroying the sprite after its renderers are gone tells nobody.
    Forget(a);
}

TEST_F(SpriteIntermediateRendererTest, WithoutAListTheSceneDrawsItUntilTheFrameEnds)
{
    Tovix::Scene& scene = Tovix::GetScene();
    const size_t before = scene.GetIntermediateObjectCount();
    Sprite* sprite = QuadSprite();
    AddSpriteIntermediateRenderer(Matrix4x4f::identity, sprite, PPtr<Tovix::Material>(), 0, ColorRGBA32(), nullptr);
    EXPECT_EQ(before + 1, scene.GetIntermediateObjectCount());
    EXPECT_EQ(0u, list.GetRendererCount());
    scene.ClearIntermediateRenderers();
    EXPECT_EQ(0u, scene.GetIntermediateObjectCount());
    // The scene's clear must destroy the renderer and not merely drop it from a list, or the
    // sprite would still have a user.
    EXPECT_TRUE(sprite->GetIntermediateUsers().IsEmpty());
}
