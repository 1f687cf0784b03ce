// Sprite renderers: chunking of queued runs, vertex colours, the texture
// properties, bounds and transform, and drawing alone, batched and refused.
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Shaders/Assets/Material.h"

#include "External/tessaline/Library/FastPropertyName.h"

namespace
{
// Checks sprite rendering without a GPU, by what the code asks of a recording device. The first
// test feeds sizes to SplitSpriteRun; most others build renderers with NewRenderer, draw them
// alone or as a run from Instances, and read the counts, colours and call names the device kept.
// Those records grow during a test, so ClearCalls comes right before the step whose calls are
// counted. The later tests follow the sprite reference through storage, animation and the draw
// helpers, and the default material through start-up and clean-up.
TEST(SpriteRunChunks, SplitAtTheIndexLimitWithLargeSpritesAlone)
{
    // Indices first, then vertices: a quad is two triangles over four corners.
    const SpriteGeometrySize quad = {6, 4}, none = {0, 0}, large = {3000, 1500};
    struct Case
    {
        const char* name;
        std::vector<SpriteGeometrySize> sizes;
        // A chunk holds begin, an exclusive end, and the sums of indices and vertices over that
        // range.
        std::vector<SpriteBatchChunk> chunks;
    };
    // The limit is 2048 indices: 341 quads need 2046, and one more would make 2052. A sprite above
    // the limit still gets a chunk of its own. Vertices are bounded too, since 16-bit indices
    // reach 65535: 40000 + 40000 splits, while 40000 + 4 fits. A sprite without indices adds
    // nothing and opens no chunk, so in the last row the chunk begins at 1, and its 70000 vertices
    // do not count.
    const std::vector<Case> cases = {
        {"three quads", {quad, quad, quad}, {{0, 3, 18, 12}}},
        {"342 quads", std::vector<SpriteGeometrySize>(342, quad), {{0, 341, 2046, 1364}, {341, 342, 6, 4}}},
        {"a large sprite between quads", {quad, large, quad}, {{0, 1, 6, 4}, {1, 2, 3000, 1500}, {2, 3, 6, 4}}},
        {"nothing to draw stays in its chunk", {quad, none, quad}, {{0, 3, 12, 8}}},
        {"only nothing to draw", {none, none}, {}},
        {"exactly the limit", std::vector<SpriteGeometrySize>(2048 / 8, {8, 4}), {{0, 256, 2048, 1024}}},
        {"unused vertices past 16 bits", {{6, 40000}, {6, 40000}, {6, 4}}, {{0, 1, 6, 40000}, {1, 3, 12, 40004}}},
        {"a sprite of more vertices than 16 bits alone", {quad, {6, 70000}, quad}, {{0, 1, 6, 4}, {1, 2, 6, 70000}, {2, 3, 6, 4}}},
        {"many unused vertices and nothing to draw", {{0, 70000}, quad}, {{1, 2, 6, 4}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<SpriteBatchChunk> chunks = SplitSpriteRun(c.sizes);
        // Fatal, because the loop below reads both lists by the same index.
        ASSERT_EQ(c.chunks.size(), chunks.size()) << c.name;
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            EXPECT_EQ(c.chunks[i].begin, chunks[i].begin) << c.name << " chunk " << i;
            EXPECT_EQ(c.chunks[i].end, chunks[i].end) << c.name << " chunk " << i;
            EXPECT_EQ(c.chunks[i].indices, chunks[i].indices) << c.name << " chunk " << i;
            EXPECT_EQ(c.chunks[i].vertices, chunks[i].vertices) << c.name << " chunk " << i;
        }
    }
}

// Counts the batching entries and can refuse a dynamic batch.
class SpriteBatchDevice : public RecordingGfxDevice
{
public:
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t inVBO, size_t vertices, size_t indices,
                              GfxPrimitiveType topology) override
    {
        // Recorded before the refusal is decided, so refused attempts count too. The arguments
        // come as vertices, then indices, and are swapped here to match SpriteGeometrySize.
        begins.push_back({uint32_t(indices), uint32_t(vertices)});
        // A refusal returns without calling the base class, so the recording device does not see a
        // batch begin.
        return refuse ? false : RecordingGfxDevice::BeginDynamicBatching(channels, inVBO, vertices, indices, topology);
    }
    uint32_t DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                uint32_t indexCount, const ColorRGBA32& color) override
    {
        ++batchedSprites;
        // Kept in call order, which lets a test match colours with the renderers of a run.
        colors.push_back(color);
        return RecordingGfxDevice::DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
    }
    // A fixed number, so that a later wait on exactly this fence can be recognised in the recorded
    // calls.
    uint32_t GetNextCPUFence() override { return 77; }
    bool refuse = false;
    std::vector<SpriteGeometrySize> begins;
    int batchedSprites = 0;
    std::vector<ColorRGBA32> colors;
};

class SpriteRendererTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Set after the base SetUp, so that this device is the one in place when the test body
        // runs.
        SetGfxDevice(&batching);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    void TearDown() override
    {
        for (Tovix::GameObject* go : gameObjects)
            DestroyHierarchy(*go);
        // The colour tests install their own query, a global setting that would otherwise carry
        // over into the next test.
        SetActiveColorSpaceQuery(nullptr);
        TextureTest::TearDown();
    }
    // The size is in pixels and must fit the 128 x 64 texture. At 100 pixels per unit the default
    // quad measures 0.64 x 0.32 units around its centre, hence the extents 0.32 and 0.16 expected
    // below. Each call makes its own texture as well.
    Sprite* QuadSprite(int width = 64, int height = 32)
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 0));
        Sprite* sprite = Make<Sprite>();
        sprite->Initialize(texture, Rectf(0, 0, float(width), float(height)), Vector2f(0.5f, 0.5f), 100.0f, 0,
                           kSpriteMeshTypeFullRect, Vector4f());
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return sprite;
    }
    // Builds a game object with an awake sprite renderer; a null sprite gives a renderer with
    // nothing to draw. The reference stays usable until TearDown destroys the game object.
    SpriteRenderer& NewRenderer(Sprite* sprite, Transform* parent = nullptr)
    {
        Tovix::GameObject& go = NewGameObject("sprite", parent);
        // Only roots are listed: a child goes with its parent's hierarchy and would otherwise be
        // destroyed twice. A caller that passes a parent has to list that parent itself.
        if (parent == nullptr)
            gameObjects.push_back(&go);
        SpriteRenderer* renderer =
            static_cast<SpriteRenderer*>(Object::Produce(ClassID(SpriteRenderer), 0, kMemBaseObject, kCreateObjectDefault));
        renderer->Reset();
        go.AddComponentInternal(renderer);
        renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
        renderer->SetSprite(PPtr<Sprite>(sprite));
        return *renderer;
    }
    // The world matrix is copied at this moment, so transforms must be final before the call.
    // Subset and transform type are 0 throughout.
    std::vector<BatchInstanceData> Instances(const std::vector<SpriteRenderer*>& renderers)
    {
        std::vector<BatchInstanceData> out;
        for (SpriteRenderer* r : renderers)
            out.push_back({r->GetTransformInfo().worldMatrix, r, 0, 0});
        return out;
    }

    // Filters the device's calls by the start of their text and keeps their order. A shorter
    // prefix catches more kinds of call.
    std::vector<std::string> BatchCalls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : batching.GetCalls())
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    SpriteBatchDevice batching;
    ChannelAssigns channels;
    std::vector<Tovix::GameObject*> gameObjects;
};

TEST_F(SpriteRendererTest, DeviceColorBytes)
{
    // In gamma space 0.5 becomes 127.5, rounded to 128. In linear space 0.5 converts to about
    // 0.214, which gives 55, while 0 and 1 stay put. Swizzling exchanges red and blue.
    const ColorRGBAf orange(1.0f, 0.5f, 0.0f, 1.0f);
    struct Case
    {
        ColorSpace space;
        bool swizzle;
        ColorRGBA32 expected;
    } cases[] = {
        {kGammaColorSpace, false, ColorRGBA32(255, 128, 0, 255)},
        {kLinearColorSpace, false, ColorRGBA32(255, 55, 0, 255)},
        {kGammaColorSpace, true, ColorRGBA32(0, 128, 255, 255)},
    };
    for (const Case& c : cases)
    {
        // Static, because a lambda passed as a plain function pointer cannot capture a local. The
        // value is assigned on its own line, since an initialiser would run for the first case
        // only.
        static ColorSpace space;
        space = c.space;
        SetActiveColorSpaceQuery([]() { return int(space); });
        gGraphicsCaps.needsToSwizzleVertexColors = c.swizzle;
        const ColorRGBA32 got = GetDeviceColor(orange, batching);
        EXPECT_EQ(c.expected.GetUInt32(), got.GetUInt32()) << int(c.space) << " " << c.swizzle;
    }
    // Alpha never converts; out-of-range values clamp.
    static ColorSpace linear = kLinearColorSpace;
    SetActiveColorSpaceQuery([]() { return int(linear); });
    // The caps are global, so this also undoes the swizzle left by the last case.
    gGraphicsCaps.needsToSwizzleVertexColors = false;
    // Red -1 becomes 0 and green 2 becomes 255. Alpha 0.5 gives 128 even in linear space, where a
    // converted channel would give 55.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 128).GetUInt32(), GetDeviceColor(ColorRGBAf(-1.0f, 2.0f, 0.0f, 0.5f), batching).GetUInt32());
}

TEST_F(SpriteRendererTest, TheSpriteTextureReachesThePropertyBlock)
{
    Sprite* sprite = QuadSprite();
    SpriteRenderer& renderer = NewRenderer(sprite);
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(nullptr, block);
    // Properties are stored by name index, not by text, so the names are turned into indices
    // before the search.
    Tessaline::FastPropertyName mainTex, texelSize;
    mainTex.Init("_MainTex");
    texelSize.Init("_MainTex_TexelSize");
    // The checks in the loop run only for properties that are found. Without these flags a block
    // lacking them would pass.
    bool sawTexture = false, sawSize = false;
    for (const MaterialPropertyBlock::Property& p : block->GetProperties())
    {
        if (p.nameIndex == mainTex.index)
        {
            sawTexture = true;
            EXPECT_EQ(uint8_t(kTexDim2D), p.texDim);
        }
        if (p.nameIndex == texelSize.index)
        {
            sawSize = true;
            // The offset counts floats from the start of the buffer. The four values are 1 /
            // width, 1 / height, width and height, exact here because both sizes are powers of
            // two.
            const float* v = block->GetBufferBegin() + p.offset;
            EXPECT_EQ(1.0f / 128.0f, v[0]);
            EXPECT_EQ(1.0f / 64.0f, v[1]);
            EXPECT_EQ(128.0f, v[2]);
            EXPECT_EQ(64.0f, v[3]);
        }
    }
    EXPECT_TRUE(sawTexture);
    EXPECT_TRUE(sawSize);
    EXPECT_NE(0u, renderer.GetCustomPropertiesHash());
}

TEST_F(SpriteRendererTest, BoundsFollowTheSpriteAndOnlyARealChangeMarksThem)
{
    Sprite* sprite = QuadSprite();
    SpriteRenderer& renderer = NewRenderer(sprite);
    // Reading the transform info brings the bounds up to date and clears the dirty mark, which the
    // check two lines below relies on.
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_EQ(Vector3f(0.32f, 0.16f, 0.1f), info.localAABB.GetExtent());
    EXPECT_FALSE(renderer.IsBoundsDirty());
    renderer.SetSprite(PPtr<Sprite>(sprite));
    EXPECT_FALSE(renderer.IsBoundsDirty()) << "the same sprite again";
    // Removing the sprite is a real change: the bounds are marked and shrink to nothing at the
    // next read.
    renderer.SetSprite(PPtr<Sprite>());
    EXPECT_TRUE(renderer.IsBoundsDirty());
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetTransformInfo().localAABB.GetExtent());
}

TEST_F(SpriteRendererTest, AScaledParentStillReportsNonUniformScaleWithInverseScaleOne)
{
    Tovix::GameObject& parent = NewGameObject("parent");
    // NewRenderer lists roots only, so the parent is listed here and takes the child with it.
    gameObjects.push_back(&parent);
    parent.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    SpriteRenderer& renderer = NewRenderer(QuadSprite(), &parent.GetTransform());
    const TransformInfo& info = renderer.GetTransformInfo();
    // The low two bits hold the scale class. The parent scales by 2 on every axis, yet the class
    // is non-uniform, and the inverse scale stays 1 instead of 0.5.
    EXPECT_EQ(int(kNonUniformScaleTransform), info.transformType & 3);
    EXPECT_EQ(1.0f, info.invScale);
    // The scale does reach the world bounds: 0.32, 0.16 and 0.1 are doubled.
    EXPECT_EQ(Vector3f(0.64f, 0.32f, 0.2f), info.worldAABB.GetExtent());
}

TEST_F(SpriteRendererTest, ARunDrawsAsOneBatchWithTheFenceInEverySprite)
{
    Sprite* sprite = QuadSprite();
    SpriteRenderer& a = NewRenderer(sprite);
    SpriteRenderer& missing = NewRenderer(nullptr);
    SpriteRenderer& b = NewRenderer(sprite);
    b.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    // The renderer without a sprite stands between the others, to show that it neither breaks the
    // run in two nor adds geometry.
    const std::vector<BatchInstanceData> run = Instances({&a, &missing, &b});
    SpriteRenderer::RenderMultiple(run.data(), run.size(), channels);
    ASSERT_EQ(1u, batching.begins.size());
    // Two quads: 2 * 6 indices and 2 * 4 vertices.
    EXPECT_EQ(12u, batching.begins[0].indices);
    EXPECT_EQ(8u, batching.begins[0].vertices);
    EXPECT_EQ(2, batching.batchedSprites);
    // The last recorded colour belongs to b, the last renderer of the run.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255).GetUInt32(), batching.colors.back().GetUInt32());
    // Destruction waits for the render thread's use of the arrays.
    batching.ClearCalls();
    // The sprite has kept the fence the device gave out during the batch, and waits on it exactly
    // once.
    sprite->WaitOnRenderThreadUse();
    EXPECT_EQ(std::vector<std::string>{"WaitOnCPUFence 77"}, BatchCalls("WaitOnCPUFence"));
}

TEST_F(SpriteRendererTest, EachRendererOfARunKeepsItsOwnTint)
{
    Sprite* sprite = QuadSprite();
    const ColorRGBAf orange(1.0f, 0.5f, 0.0f, 1.0f);
    std::vector<SpriteRenderer*> renderers;
    // The four renderers share one sprite, so the colour must come from the renderer. The pattern
    // covers a change, a repeat and a change back.
    for (bool tinted : {false, true, true, false})
    {
        renderers.push_back(&NewRenderer(sprite));
        if (tinted)
            renderers.back()->SetColor(orange);
    }
    const std::vector<BatchInstanceData> run = Instances(renderers);
    SpriteRenderer::RenderMultiple(run.data(), run.size(), channels);
    // White is what a renderer has after Reset; the untinted ones never call SetColor.
    const uint32_t white = ColorRGBA32(255, 255, 255, 255).GetUInt32(), tint = ColorRGBA32(255, 128, 0, 255).GetUInt32();
    std::vector<uint32_t> got;
    for (const ColorRGBA32& c : batching.colors)
        got.push_back(c.GetUInt32());
    EXPECT_EQ((std::vector<uint32_t>{white, tint, tint, white}), got);
}

TEST_F(SpriteRendererTest, ARefusedBatchDrawsEachRendererAlone)
{
    Sprite* sprite = QuadSprite();
    SpriteRenderer& a = NewRenderer(sprite);
    SpriteRenderer& b = NewRenderer(sprite);
    // Set before the run is drawn, since the device reads it when the batch begins.
    batching.refuse = true;
    const std::vector<BatchInstanceData> run = Instances({&a, &b});
    batching.ClearCalls();
    SpriteRenderer::RenderMultiple(run.data(), run.size(), channels);
    // The batch is tried once for the run, not once per renderer.
    EXPECT_EQ(1u, batching.begins.size());
    EXPECT_EQ(0, batching.batchedSprites);
    const std::vector<std::string> draws = BatchCalls("DynamicVBO.DrawChunk");
    ASSERT_EQ(2u, draws.size()) << "each drawn alone through the dynamic buffer";
    // Four vertices and six indices: each draw holds a single quad.
    EXPECT_NE(std::string::npos, draws[0].find(" 4 6"));
}
} // namespace

namespace
{
// Adds nothing of its own; it gives the stored-form test a separate suite name with the same
// helpers.
class SpriteRendererStoredForm : public SpriteRendererTest
{
};

TEST_F(SpriteRendererStoredForm, SpriteAndColourFollowTheRendererFields)
{
    Sprite* sprite = QuadSprite();
    SpriteRenderer& renderer = NewRenderer(sprite);
    renderer.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    TypeTree tree;
    BuildTypeTree(renderer, tree);
    const std::string described = DescribeTree(tree);
    // Sizes add up from the parts: the reference is two ints of 4 bytes, the colour four floats.
    // Only the end of the tree is compared, because fields described before the sprite are not
    // part of this check.
    const std::string tail = R"(  m_Sprite PPtr<Sprite> 8 0
    m_FileID int 4 1
    m_PathID int 4 1
  m_Color ColorRGBA 16 4000
    r float 4 0
    g float 4 0
    b float 4 0
    a float 4 0
)";
    // Must come first: with a shorter description the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(described.size(), tail.size());
    EXPECT_EQ(tail, described.substr(described.size() - tail.size())) << described;

    const Bytes bytes = WriteStored(renderer);
    SpriteRenderer* read =
        static_cast<SpriteRenderer*>(Object::Produce(ClassID(SpriteRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    // Reading has to use up exactly the bytes that were written; a field missing on one side shows
    // as a different count.
    EXPECT_EQ(bytes.size(), ReadStored<false>(*read, bytes));
    EXPECT_EQ(renderer.GetSprite(), read->GetSprite());
    EXPECT_EQ(0.75f, read->GetColor().b);
    // Made without a game object and listed nowhere, so it is destroyed by hand.
    DestroySingleObject(read);

    // Records the instance IDs the transfer visits. The sprite must be among them, or a pass that
    // remaps references would miss it.
    RecordingRemap remap;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    renderer.VirtualRedirectTransfer(transfer);
    bool sawSprite = false;
    for (const auto& seen : remap.seen)
        sawSprite |= seen.first == sprite->GetInstanceID();
    EXPECT_TRUE(sawSprite);
}

TEST_F(SpriteRendererTest, ASingleDrawCopiesTheMeshIntoTheDynamicBuffer)
{
    SpriteRenderer& renderer = NewRenderer(QuadSprite());
    batching.ClearCalls();
    renderer.Render(0, channels);
    const std::vector<std::string> draws = BatchCalls("DynamicVBO.DrawChunk");
    ASSERT_EQ(1u, draws.size());
    EXPECT_NE(std::string::npos, draws[0].find(" 4 6"));

    batching.ClearCalls();
    // The wider prefix also rules out other dynamic buffer calls, not just the draw.
    NewRenderer(nullptr).Render(0, channels);
    EXPECT_TRUE(BatchCalls("DynamicVBO").empty()) << "nothing without a sprite";
}
} // namespace

#include "Runtime/Graphics/Sprites/SpriteRendererAnimationBinding.h"
#include "Runtime/Interfaces/IAnimationBinding.h"

namespace
{
TEST_F(SpriteRendererTest, AnimationBindingTakesOnlyTheSpriteReferenceCurve)
{
    const IAnimationBinding* binding = GetSpriteRendererAnimationBinding();
    ASSERT_NE(nullptr, binding) << "registered while the sprite renderer class lives";
    // The whole name has to match, as m_Sprites shows, and the curve must carry object references;
    // name and kind count together.
    struct Case
    {
        const char* attribute;
        bool objectReference;
        bool bound;
    } cases[] = {
        {"m_Sprite", true, true},
        {"m_Sprite", false, false}, // a float curve of that name
        {"m_Sprites", true, false},
        {"m_Color", true, false},
        {"", true, false},
    };
    for (const Case& c : cases)
    {
        IAnimationBinding::GenericBinding generic;
        // A marker value: an accepted curve overwrites it with 0 and a refused one leaves it at
        // 99.
        generic.attribute = 99;
        EXPECT_EQ(c.bound, binding->GenerateBinding(c.attribute, c.objectReference, generic)) << c.attribute;
        EXPECT_EQ(c.bound ? 0u : 99u, generic.attribute) << c.attribute;
    }
}

TEST_F(SpriteRendererTest, AnimatedSpriteSwitchUpdatesBoundsAndTexture)
{
    const IAnimationBinding* binding = GetSpriteRendererAnimationBinding();
    ASSERT_NE(nullptr, binding);
    // The two sprites differ in width and texture, so the switch shows in the bounds.
    Sprite* small = QuadSprite(32, 32);
    Sprite* wide = QuadSprite(64, 32);
    SpriteRenderer& renderer = NewRenderer(small);
    IAnimationBinding::BoundCurve bound;
    ASSERT_EQ(ClassID(Sprite), binding->BindValue(renderer, IAnimationBinding::GenericBinding(), bound));
    EXPECT_EQ(kBindFailedValueType, binding->BindValue(*small, IAnimationBinding::GenericBinding(), bound))
        << "only sprite renderers carry the curve";
    // The setter and getter below reach the renderer through this pointer.
    bound.targetObject = &renderer;
    // Clears the dirty mark left by the set-up, so the one seen later comes from the animated
    // switch.
    renderer.GetTransformInfo();
    binding->SetPPtrValue(bound, wide->GetInstanceID());
    EXPECT_EQ(wide->GetInstanceID(), binding->GetPPtrValue(bound));
    // Checked before the transform info is read again, since that read clears the mark.
    EXPECT_TRUE(renderer.IsBoundsDirty());
    EXPECT_EQ(Vector3f(0.32f, 0.16f, 0.1f), renderer.GetTransformInfo().localAABB.GetExtent());
    // Taken after the switch, to show that setting the same reference again leaves the properties
    // alone.
    const uint32_t hash = renderer.GetCustomPropertiesHash();
    binding->SetPPtrValue(bound, wide->GetInstanceID());
    EXPECT_FALSE(renderer.IsBoundsDirty()) << "the same reference again changes nothing";
    EXPECT_EQ(hash, renderer.GetCustomPropertiesHash());
}
} // namespace

#include "Runtime/Graphics/DrawHelperServices.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"

namespace
{
TEST_F(SpriteRendererTest, DrawHelpersSeeTheSpriteMeshInBytes)
{
    Sprite* sprite = QuadSprite();
    const SpriteDrawData data = GetSpriteDrawData(*sprite);
    // The pointers lead into the sprite's own arrays, not to copies, so they hold only as long as
    // the sprite keeps those arrays.
    EXPECT_EQ(sprite->GetRenderData().vertices.data(), data.vertices);
    EXPECT_EQ(4u * sizeof(SpriteVertex), data.vertexBytes);
    EXPECT_EQ(sprite->GetRenderData().indices.data(), data.indices);
    // Six 16-bit indices, counted in bytes.
    EXPECT_EQ(12u, data.indexBytes);

    // Never initialised, so it has no mesh; the helper then gives null pointers and a size of 0.
    Sprite* empty = Make<Sprite>();
    const SpriteDrawData none = GetSpriteDrawData(*empty);
    EXPECT_EQ(nullptr, none.vertices);
    EXPECT_EQ(nullptr, none.indices);
    EXPECT_EQ(0u, none.indexBytes);
}
TEST_F(SpriteRendererTest, NewRenderersTakeTheBuiltInMaterialOnceTheGraphicsAreUp)
{
    FakePersistentManager files;
    files.AddStoredObject("resources", ClassID(Material));
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // Registered before SortResources, and both before the graphics callback that looks the
    // material up.
    resources.RegisterResource(1, "Sprites-Default.mat", "Material");
    resources.SortResources();

    // What a component added from code or a script gets.
    auto slotOfNewRenderer = [this] {
        SpriteRenderer& renderer = NewRenderer(nullptr);
        // Fills the material slot with the default. The slot exists either way; an empty one gives
        // instance ID 0.
        renderer.SmartReset();
        EXPECT_EQ(1, renderer.GetMaterialCount());
        return renderer.GetMaterial(0).GetInstanceID();
    };
    // Before the graphics start-up nothing is looked up: the slot stays empty.
    EXPECT_EQ(nullptr, SpriteRenderer::GetDefaultSpriteMaterial());
    EXPECT_EQ(0, slotOfNewRenderer());

    // Stands for the graphics start-up. Only renderers reset after this point get the material.
    GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
    Tovix::Material* material = SpriteRenderer::GetDefaultSpriteMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(material->GetInstanceID(), slotOfNewRenderer());

    // Drops the held default before the resources behind it are destroyed below.
    SpriteRenderer::CleanupClass();
    EXPECT_EQ(nullptr, SpriteRenderer::GetDefaultSpriteMaterial());
    // Sets the class up again for the tests that follow, since the clean-up above acts on the
    // class and not just on this fixture.
    SpriteRenderer::InitializeClass();
    resources.DestroyAllResources();
    CleanupBuiltinResourceManager();
}
} // namespace
