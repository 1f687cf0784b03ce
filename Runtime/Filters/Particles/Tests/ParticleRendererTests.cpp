// The particle renderer without a device: texture-sheet frames, the frame of
// a particle's age, the quads of every mode, the depth sort, the bounds and
// the stored form.

#include "Runtime/Filters/Particles/Tests/ParticleTestSupport.h"

#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <limits>

using namespace particle_test;

namespace
{
class Renderer_ : public ParticleTest
{
public:
    ParticleRenderer& MakeRenderer(EllipsoidParticleEmitter*& emitter)
    {
        emitter = &MakeEmitter("Drawn", 0.0f);
        emitter->SetEmit(false);
        return Add<ParticleRenderer>(emitter->GetGameObject());
    }
};

Particle At(const Vector3f& position, float size = 1.0f)
{
    Particle p{};
    p.position = position;
    p.size = size;
    p.energy = p.startEnergy = 1.0f;
    p.color = ColorRGBA32(10, 20, 30, 40);
    return p;
}

// An orthographic view looking down -z with no size limit in practice.
ParticleQuadSetup Ortho(int mode)
{
    ParticleQuadSetup s;
    s.toView = Matrix4x4f::identity;
    s.mode = mode;
    s.slope = 0.0f;
    s.offset = 1000.0f;
    return s;
}
} // namespace

TEST_F(Renderer_, TileCountsGiveTheSheetsFrames)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer& renderer = MakeRenderer(emitter);
    EXPECT_FALSE(renderer.GetVisible()) << "starts invisible";
    EXPECT_EQ(kRendererParticle, renderer.GetRendererType());
    EXPECT_TRUE(renderer.GetUVFrames().empty()) << "1 x 1 uses the whole texture";
    renderer.SetUVAnimationXTile(4);
    renderer.SetUVAnimationYTile(2);
    ASSERT_EQ(8u, renderer.GetUVFrames().size());
    const RectT<float>& f0 = renderer.GetUVFrames()[0];
    const RectT<float>& f5 = renderer.GetUVFrames()[5];
    EXPECT_EQ(RectT<float>(0, 0.5f, 0.25f, 0.5f).x, f0.x);
    EXPECT_EQ(0.5f, f0.y);
    EXPECT_EQ(0.25f, f0.width);
    EXPECT_EQ(0.5f, f0.height);
    EXPECT_EQ(0.25f, f5.x);
    EXPECT_EQ(0.0f, f5.y);

    renderer.SetUVAnimationXTile(0);
    EXPECT_EQ(1, renderer.GetUVAnimationXTile());
    EXPECT_EQ(2u, renderer.GetUVFrames().size());
    renderer.SetUVAnimationCycles(-3.0f);
    EXPECT_EQ(0.0f, renderer.GetUVAnimationCycles());

    // Tiles whose product does not fit an int, or is too large to hold, leave no frames.
    LogMessageCapture log;
    renderer.SetUVAnimationXTile(70000);
    renderer.SetUVAnimationYTile(70000);
    EXPECT_TRUE(renderer.GetUVFrames().empty());
    EXPECT_TRUE(log.Contains("Too many texture sheet frames", kLogTypeError));
    std::vector<RectT<float>> three(3, RectT<float>(0.1f, 0.2f, 0.3f, 0.4f));
    renderer.SetUVFrames(three.data(), 3);
    EXPECT_EQ(3u, renderer.GetUVFrames().size());
    renderer.SetUVFrames(three.data(), -1);
    EXPECT_TRUE(renderer.GetUVFrames().empty());
}

TEST(ParticleFrames, AgeSelectsTheFrame)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row { float energy, start; int perLife, frames, expected; const char* what; };
    const Row rows[] = {
        {1.0f, 1.0f, 8, 4, 0, "newborn: frame 0"},
        {1.5f, 1.0f, 8, 4, 0, "more energy than at birth"},
        {0.0001f, 1.0f, 8, 4, 3, "about to die: the last frame of the last cycle"},
        {0.6f, 1.0f, 8, 4, 3, "first cycle"},
        {0.4f, 1.0f, 8, 4, 0, "second cycle"},
        {0.3f, 1.0f, 0, 4, 0, "no cycles: frame 0"},
        {inf, 1.0f, 8, 4, 0, "an infinite energy"},
        {nan, 1.0f, 8, 4, 0, "not a number reads as 0: the end of the last cycle wraps to frame 0"},
        {1.0f, 0.0f, 8, 4, 0, "a zero start energy"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, ParticleFrameIndex(row.energy, row.start, row.perLife, row.frames)) << row.what;
}

TEST(ParticleQuads, BillboardsCoverTheirSizeAndKeepTheirColour)
{
    const Particle p = At(Vector3f(1, 2, -5), 1.0f);
    ParticleQuadSetup s = Ortho(kParticleBillboard);
    ParticleVertex v[4];
    FillParticleQuads(&p, 1, s, v);
    const Vector3f expected[4] = {{0.5f, 2.5f, -5}, {1.5f, 2.5f, -5}, {1.5f, 1.5f, -5}, {0.5f, 1.5f, -5}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i], v[i].position) << i;
        EXPECT_EQ(Vector3f(0, 0, 1), v[i].normal);
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), v[i].color);
        EXPECT_EQ(uv[i][0], v[i].u);
        EXPECT_EQ(uv[i][1], v[i].v);
    }
    s.swapRedBlue = true;
    FillParticleQuads(&p, 1, s, v);
    EXPECT_EQ(ColorRGBA32(30, 20, 10, 40), v[0].color);

    // The size limit: a quarter of the far plane's width there, at most.
    s = Ortho(kParticleSortedBillboard);
    const float farWidth = 400.0f, farClip = 100.0f;
    s.slope = -farWidth * 0.25f / farClip;
    s.offset = 0.0f;
    const Particle huge = At(Vector3f(0, 0, -farClip), 1000.0f);
    FillParticleQuads(&huge, 1, s, v);
    EXPECT_FLOAT_EQ(farWidth * 0.25f, v[1].position.x - v[0].position.x);
}

TEST(ParticleQuads, EveryModeBuildsItsQuad)
{
    ParticleVertex v[4];
    // Stretched at rest: a zero-length quad at the particle.
    Particle rest = At(Vector3f(0, 0, -5), 1.0f);
    FillParticleQuads(&rest, 1, Ortho(kParticleStretched), v);
    for (const ParticleVertex& corner : v)
        EXPECT_EQ(Vector3f(0, 0, -5), corner.position);

    // Stretched ahead, moving straight toward the camera: the quad's width lies along the view's y.
    Particle toward = At(Vector3f(0, 0, -5), 1.0f);
    toward.velocity = Vector3f(0, 0, 3);
    FillParticleQuads(&toward, 1, Ortho(kParticleStretchedAhead), v);
    EXPECT_EQ(v[0].position.x, v[3].position.x);
    EXPECT_FLOAT_EQ(1.0f, v[0].position.y - v[3].position.y);

    // Stretched: the tail lies behind by length scale sizes.
    Particle moving = At(Vector3f(0, 0, -5), 1.0f);
    moving.velocity = Vector3f(4, 0, 0);
    FillParticleQuads(&moving, 1, Ortho(kParticleStretched), v);
    EXPECT_FLOAT_EQ(-2.0f, v[1].position.x);
    EXPECT_FLOAT_EQ(0.0f, v[0].position.x);

    // Horizontal billboards lie in the xz plane; a tiny rotation changes practically nothing.
    ParticleQuadSetup flat = Ortho(kParticleHorizontalBillboard);
    flat.right = Vector3f(1, 0, 0);
    flat.up = Vector3f(0, 0, 1);
    Particle level = At(Vector3f(0, 0, -5), 2.0f);
    ParticleVertex turned[4];
    FillParticleQuads(&level, 1, flat, v);
    level.rotation = 1e-6f;
    FillParticleQuads(&level, 1, flat, turned);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(0.0f, v[i].position.y);
        EXPECT_NEAR(v[i].position.x, turned[i].position.x, 1e-5f);
        EXPECT_NEAR(v[i].position.z, turned[i].position.z, 1e-5f);
    }
    EXPECT_EQ(Vector3f(-1, 0, -4), v[0].position);

    // An unknown mode leaves the corners at the origin.
    FillParticleQuads(&level, 1, Ortho(9), v);
    EXPECT_EQ(Vector3f::zero, v[2].position);
}

TEST_F(Renderer_, BoundsPadTheParticlesAndFollowTheirSpace)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer& renderer = MakeRenderer(emitter);
    emitter->GetGameObject().GetTransform().SetPosition(Vector3f(10, 0, 0));
    emitter->SetMaxSize(1.0f);
    emitter->Emit(Vector3f(1, 2, 3), Vector3f(0, 0, 2), 1.0f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
    emitter->UpdateParticleSystem(0.02f);
    const float pad = 0.70710677f;
    renderer.TransformChanged();
    renderer.UpdateTransformInfo();
    const AABB& world = renderer.GetTransformInfo().worldAABB;
    EXPECT_NEAR(1.0f, world.GetCenter().x, 1e-5f);
    EXPECT_NEAR(pad, world.GetExtent().x, 1e-5f);
    EXPECT_NEAR(-9.0f, renderer.GetTransformInfo().localAABB.GetCenter().x, 1e-5f) << "local: moved by the transform";

    // Stretched particles include their tails: 2 sizes behind.
    renderer.SetRenderMode(kParticleStretched);
    renderer.BoundsChanged();
    renderer.UpdateTransformInfo();
    EXPECT_NEAR(3.0f - 2.0f - pad, renderer.GetTransformInfo().worldAABB.GetMin().z, 1e-5f);

    // Local-space particles: the world bounds move with the transform, unscaled.
    emitter->SetUseWorldSpace(false);
    emitter->GetGameObject().GetTransform().SetLocalScale(Vector3f(3, 3, 3));
    emitter->UpdateParticleSystem(0.02f);
    renderer.SetRenderMode(kParticleBillboard);
    renderer.BoundsChanged();
    renderer.UpdateTransformInfo();
    EXPECT_NEAR(11.0f, renderer.GetTransformInfo().worldAABB.GetCenter().x, 1e-5f);
    EXPECT_NEAR(pad, renderer.GetTransformInfo().worldAABB.GetExtent().x, 1e-5f);
}

TEST_F(Renderer_, StoredFormHoldsTheAnimationBlockAndReadsTheOlderCount)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer& renderer = MakeRenderer(emitter);
    renderer.SetRenderMode(kParticleStretched);
    renderer.SetUVAnimationXTile(3);
    renderer.SetUVAnimationYTile(5);
    renderer.SetUVAnimationCycles(2.5f);
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &renderer, 0);
    renderer.VirtualRedirectTransfer(proxy);
    EXPECT_EQ(2, tree.m_Version);
    const TypeTree& block = tree.m_Children.back();
    EXPECT_EQ("UV Animation", block.m_Name);
    EXPECT_EQ("UVAnimation", block.m_Type);
    std::vector<std::string> names;
    for (const TypeTree& child : block.m_Children)
        names.push_back(child.m_Name.c_str());
    EXPECT_EQ((std::vector<std::string>{"x Tile", "y Tile", "cycles"}), names);

    const std::vector<uint8_t> bytes = WriteStreamedObject(renderer);
    ParticleRenderer& copy = *static_cast<ParticleRenderer*>(
        Object::Produce(ClassID(ParticleRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    copy.VirtualRedirectTransfer(reader);
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    EXPECT_EQ(bytes, WriteStreamedObject(copy));
    EXPECT_EQ(5, copy.GetUVAnimationYTile());

    // An older renderer: no block, only the column count.
    TypeTree older = tree;
    older.m_Version = 1;
    older.m_Children.pop_back();
    TypeTree countNode = block.m_Children.front();
    countNode.m_Name = "m_AnimatedTextureCount";
    older.m_Children.push_back(countNode);
    std::vector<uint8_t> olderBytes(bytes.begin(), bytes.end() - 12);
    const int32_t six = 6;
    olderBytes.insert(olderBytes.end(), reinterpret_cast<const uint8_t*>(&six), reinterpret_cast<const uint8_t*>(&six) + 4);
    ParticleRenderer& loaded = *static_cast<ParticleRenderer*>(
        Object::Produce(ClassID(ParticleRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    loaded.Reset();
    StoredObject stored{older, olderBytes};
    ReadTolerantly(loaded, stored);
    EXPECT_EQ(6, loaded.GetUVAnimationXTile());
    EXPECT_EQ(1, loaded.GetUVAnimationYTile());
    EXPECT_EQ(kParticleStretched, loaded.GetRenderMode());
}

TEST_F(Renderer_, VisibleOnlyWhileTheEmitterHasParticles)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer& renderer = MakeRenderer(emitter);
    emitter->UpdateParticleSystem(0.02f);
    EXPECT_TRUE(renderer.IsQueuedForUpdate()) << "the emitter's update asks for the renderer's";
    renderer.UpdateRenderer();
    EXPECT_FALSE(renderer.GetVisible());
    emitter->Emit(Vector3f::zero, Vector3f::zero, 1.0f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
    renderer.UpdateRenderer();
    EXPECT_TRUE(renderer.GetVisible());
}
