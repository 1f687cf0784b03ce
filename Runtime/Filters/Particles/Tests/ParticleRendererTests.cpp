// The particle renderer without a device: texture-sheet frames, the frame of
// a particle's age, the quads of every mode, the depth sort, the bounds and
// the stored form.

#include "Runtime/Filters/Particles/Tests/ParticleTestSupport.h"

#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Tests/Support/LogMessageCapture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using namespace particle_test;

namespace
{
// Checks the renderer's work on the processor side, from frame choice and quad corners to depth
// order, bounds and serialized bytes. Tests on this fixture pair a renderer with a silent emitter
// on one game object, because the renderer takes its particles and bounds from that emitter. The
// plain tests skip the scene and call ParticleFrameIndex, FillParticleQuads and
// SortParticlesBackToFront directly, with particles from At and a view from Ortho. View space
// looks down -z throughout, so a smaller z is farther away and back to front means rising z.
class Renderer_ : public ParticleTest
{
public:
    // Hands the emitter back through the pointer reference, since tests need both halves of the
    // pair. With a rate of zero and emission off, the array holds just what a test emits itself.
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
    // Four different channels, so that an exchange of any two is visible.
    p.color = ColorRGBA32(10, 20, 30, 40);
    return p;
}

// An orthographic view looking down -z with no size limit in practice.
ParticleQuadSetup Ortho(int mode)
{
    ParticleQuadSetup s;
    s.toView = Matrix4x4f::identity;
    s.mode = mode;
    // The size limit is slope times view z plus offset. A zero slope makes it 1000 at any depth,
    // far above the sizes used with this setup.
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
    // Frames run along the rows from the top of the sheet, and v grows upwards, so frame 0 of a 4
    // × 2 sheet sits at (0, 0.5). Frame 5 is column 5 % 4 = 1 of row 5 / 4 = 1, the bottom one, at
    // (0.25, 0).
    const RectT<float>& f0 = renderer.GetUVFrames()[0];
    const RectT<float>& f5 = renderer.GetUVFrames()[5];
    EXPECT_EQ(RectT<float>(0, 0.5f, 0.25f, 0.5f).x, f0.x);
    EXPECT_EQ(0.5f, f0.y);
    EXPECT_EQ(0.25f, f0.width);
    EXPECT_EQ(0.5f, f0.height);
    EXPECT_EQ(0.25f, f5.x);
    EXPECT_EQ(0.0f, f5.y);

    // Zero tiles are raised to 1, which leaves 1 × 2 = 2 frames rather than an empty sheet.
    renderer.SetUVAnimationXTile(0);
    EXPECT_EQ(1, renderer.GetUVAnimationXTile());
    EXPECT_EQ(2u, renderer.GetUVFrames().size());
    renderer.SetUVAnimationCycles(-3.0f);
    EXPECT_EQ(0.0f, renderer.GetUVAnimationCycles());

    // Tiles whose product does not fit an int, or is too large to hold, leave no frames.
    LogMessageCapture log;
    renderer.SetUVAnimationXTile(70000);
    // 70000 × 70000 is 4.9 billion, past the int limit of 2147483647. Wrapped to 32 bits it would
    // read as 605032704, a positive number that a check for negatives alone would miss.
    renderer.SetUVAnimationYTile(70000);
    EXPECT_TRUE(renderer.GetUVFrames().empty());
    EXPECT_TRUE(log.Contains("Too many texture sheet frames", kLogTypeError));
    std::vector<RectT<float>> three(3, RectT<float>(0.1f, 0.2f, 0.3f, 0.4f));
    // Frames given directly replace those worked out from the tiles; a negative count acts as an
    // empty list.
    renderer.SetUVFrames(three.data(), 3);
    EXPECT_EQ(3u, renderer.GetUVFrames().size());
    renderer.SetUVFrames(three.data(), -1);
    EXPECT_TRUE(renderer.GetUVFrames().empty());
}

TEST(ParticleFrames, AgeSelectsTheFrame)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // perLife is the number of frames shown over a whole life, so 8 with 4 frames means two
    // cycles. Energy 0.6 of 1 means 0.4 of the life is gone: 0.4 × 8 = 3.2, frame 3. Energy 0.4
    // gives 4.8, and frame 4 wraps to 0. Just before death 7.9992 gives 7, which wraps to 3.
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
    // Corners go top left, top right, bottom right, bottom left, each half a size from the centre
    // (1, 2). The texture coordinates below follow the same order, with v = 1 at the top.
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
    // Only red and blue change places; green and alpha stay.
    s.swapRedBlue = true;
    FillParticleQuads(&p, 1, s, v);
    EXPECT_EQ(ColorRGBA32(30, 20, 10, 40), v[0].color);

    // The size limit: a quarter of the far plane's width there, at most.
    s = Ortho(kParticleSortedBillboard);
    const float farWidth = 400.0f, farClip = 100.0f;
    // Gives -400 × 0.25 / 100 = -1, so at z = -100 the limit is 100 and the particle of size 1000
    // is drawn 100 wide. The offset is zero because a perspective view has no width at the eye and
    // widens in proportion to distance.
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
    // Without a velocity there is no direction to stretch along, and the corners must still be
    // finite.
    FillParticleQuads(&rest, 1, Ortho(kParticleStretched), v);
    for (const ParticleVertex& corner : v)
        EXPECT_EQ(Vector3f(0, 0, -5), corner.position);

    // Stretched ahead, moving straight toward the camera: the quad's width lies along the view's y.
    Particle toward = At(Vector3f(0, 0, -5), 1.0f);
    // With an identity view, +z points at the camera, so the velocity has no x or y part on the
    // screen to take a direction from.
    toward.velocity = Vector3f(0, 0, 3);
    FillParticleQuads(&toward, 1, Ortho(kParticleStretchedAhead), v);
    EXPECT_EQ(v[0].position.x, v[3].position.x);
    EXPECT_FLOAT_EQ(1.0f, v[0].position.y - v[3].position.y);

    // Stretched: the tail lies behind by length scale sizes.
    Particle moving = At(Vector3f(0, 0, -5), 1.0f);
    moving.velocity = Vector3f(4, 0, 0);
    FillParticleQuads(&moving, 1, Ortho(kParticleStretched), v);
    // The tail is 2 sizes behind the head, which sits on the particle. The speed of 4 does not
    // lengthen it.
    EXPECT_FLOAT_EQ(-2.0f, v[1].position.x);
    EXPECT_FLOAT_EQ(0.0f, v[0].position.x);

    // Horizontal billboards lie in the xz plane; a tiny rotation changes practically nothing.
    ParticleQuadSetup flat = Ortho(kParticleHorizontalBillboard);
    // This mode takes its axes from the setup instead of the screen, so they have to be filled in
    // before the quads are.
    flat.right = Vector3f(1, 0, 0);
    flat.up = Vector3f(0, 0, 1);
    Particle level = At(Vector3f(0, 0, -5), 2.0f);
    ParticleVertex turned[4];
    FillParticleQuads(&level, 1, flat, v);
    // A rotation just off zero must give the same corners in the same order as none, or a particle
    // would jump as it begins to turn.
    level.rotation = 1e-6f;
    FillParticleQuads(&level, 1, flat, turned);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(0.0f, v[i].position.y);
        EXPECT_NEAR(v[i].position.x, turned[i].position.x, 1e-5f);
        EXPECT_NEAR(v[i].position.z, turned[i].position.z, 1e-5f);
    }
    // Size 2 puts the corners 1 away from the centre: x = 0 - 1 and z = -5 + 1.
    EXPECT_EQ(Vector3f(-1, 0, -4), v[0].position);

    // An unknown mode leaves the corners at the origin.
    FillParticleQuads(&level, 1, Ortho(9), v);
    // The array still held the previous quad, so a zero here shows that the corners were
    // overwritten, not skipped.
    EXPECT_EQ(Vector3f::zero, v[2].position);
}

// The sort's order is the stable order by view depth, whichever way it gets
// there; NaN depths stand where they are and split the array into runs that
// are sorted on their own (no comparison crosses them).
TEST(ParticleDepthSort, BackToFrontAndStableFromAnyStart)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto depths = [](size_t count, auto depthOf) {
        std::vector<float> d(count);
        for (size_t i = 0; i < count; ++i)
            d[i] = depthOf(i);
        return d;
    };
    struct Row
    {
        const char* what;
        std::vector<float> depths; // an identity view: the depth is z
    };
    const Row rows[] = {
        {"already back to front", depths(50, [](size_t i) { return float(i); })},
        {"reversed: a sudden turn", depths(3000, [](size_t i) { return -float(i); })},
        {"many equal depths, reversed", depths(3000, [](size_t i) { return -float(i / 100); })},
        {"scattered", depths(3000, [](size_t i) { return float((i * 7919) % 1013); })},
        {"reversed runs between NaNs",
         depths(3000, [nan](size_t i) { return i % 1000 == 500 ? nan : -float(i % 37); })},
    };
    for (const Row& row : rows)
    {
        ParticleArray particles;
        for (size_t i = 0; i < row.depths.size(); ++i)
        {
            Particle p = At(Vector3f(0, 0, row.depths[i]));
            // The index is the particle's identity: comparing energies afterwards catches a swap
            // between equal depths, which comparing z would miss.
            p.energy = float(i); // tells equal depths apart
            particles.push_back(p);
        }
        std::vector<Particle> expected(particles.begin(), particles.end());
        auto run = expected.begin();
        // The loop has no end condition because the end must also close the last run. Testing for
        // the end first keeps the iterator from being read there.
        for (auto it = expected.begin();; ++it)
            if (it == expected.end() || std::isnan(it->position.z))
            {
                std::stable_sort(run, it, [](const Particle& a, const Particle& b) { return a.position.z < b.position.z; });
                if (it == expected.end())
                    break;
                // The NaN particle belongs to neither run, so it keeps its index.
                run = it + 1;
            }
        SortParticlesBackToFront(particles, Matrix4x4f::identity);
        ASSERT_EQ(expected.size(), particles.size()) << row.what;
        size_t wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            wrong += expected[i].energy != particles[i].energy;
        EXPECT_EQ(0u, wrong) << row.what;
    }
}

TEST(ParticleDepthSort, AFullEmitterAfterAHalfTurnSortsWithinAFrame)
{
    ParticleArray particles;
    // Depths fall from 0 to about -162.5 without repeats, so the half turn reverses the entire
    // order, the worst start for a sort that shifts neighbours.
    for (int i = 0; i < kMaxParticleCount; ++i)
        particles.push_back(At(Vector3f(float(i % 97), 0, -float(i) * 0.01f)));
    Matrix4x4f turned = Matrix4x4f::identity;
    // Negating x and z is a half turn about the y axis; view depth becomes -z.
    turned.Get(0, 0) = -1.0f;
    turned.Get(2, 2) = -1.0f;
    // The best of a few tries, so a busy machine does not decide.
    double best = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Restores the opposite order outside the timed part. Without it, later attempts would
        // time an array that is already sorted.
        SortParticlesBackToFront(particles, Matrix4x4f::identity);
        const auto start = std::chrono::steady_clock::now();
        SortParticlesBackToFront(particles, turned);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
    }
#if defined(__SANITIZE_THREAD__)
    // Every load and store is checked there: the time would be the checker's,
    // so only the order is.
    (void)best;
#elif defined(__SANITIZE_ADDRESS__)
    // Instrumented code runs several times slower; the quadratic sort took 520 ms.
    EXPECT_LT(best, 50.0);
#else
    EXPECT_LT(best, 5.0);
#endif
    // Positions are still in world space, and the turned view's depth is -z, so back to front now
    // reads as falling z.
    for (size_t i = 1; i < particles.size(); ++i)
        ASSERT_LE(particles[i].position.z, particles[i - 1].position.z) << i;
}

TEST_F(Renderer_, BoundsPadTheParticlesAndFollowTheirSpace)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer& renderer = MakeRenderer(emitter);
    emitter->GetGameObject().GetTransform().SetPosition(Vector3f(10, 0, 0));
    emitter->SetMaxSize(1.0f);
    emitter->Emit(Vector3f(1, 2, 3), Vector3f(0, 0, 2), 1.0f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
    // The renderer's bounds come from the emitter, whose update has to run after the Emit. There
    // is no animator, so the particle stays at (1, 2, 3) despite its velocity.
    emitter->UpdateParticleSystem(0.02f);
    // Half the diagonal of a unit square, √2 / 2: the reach of a corner however the quad is
    // rotated.
    const float pad = 0.70710677f;
    renderer.TransformChanged();
    renderer.UpdateTransformInfo();
    const AABB& world = renderer.GetTransformInfo().worldAABB;
    EXPECT_NEAR(1.0f, world.GetCenter().x, 1e-5f);
    EXPECT_NEAR(pad, world.GetExtent().x, 1e-5f);
    // The particle lives in world space at x = 1 and the object stands at 10, so the local centre
    // is 1 - 10 = -9.
    EXPECT_NEAR(-9.0f, renderer.GetTransformInfo().localAABB.GetCenter().x, 1e-5f) << "local: moved by the transform";

    // Stretched particles include their tails: 2 sizes behind.
    renderer.SetRenderMode(kParticleStretched);
    renderer.BoundsChanged();
    renderer.UpdateTransformInfo();
    // The velocity points along +z, so the tail reaches from 3 back to 1, and the padding is taken
    // off beyond that.
    EXPECT_NEAR(3.0f - 2.0f - pad, renderer.GetTransformInfo().worldAABB.GetMin().z, 1e-5f);

    // Local-space particles: the world bounds move with the transform, unscaled.
    emitter->SetUseWorldSpace(false);
    emitter->GetGameObject().GetTransform().SetLocalScale(Vector3f(3, 3, 3));
    emitter->UpdateParticleSystem(0.02f);
    renderer.SetRenderMode(kParticleBillboard);
    renderer.BoundsChanged();
    renderer.UpdateTransformInfo();
    // Now x = 1 is relative to the object, so the world centre is 10 + 1 = 11. Had the scale of 3
    // been applied, it would be 13, with the padding tripled as well.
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
    // The block is the last child, which the older layout built below depends on.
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
    // The reader must end exactly at the last byte; writing the copy again then shows that no
    // value was lost.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    EXPECT_EQ(bytes, WriteStreamedObject(copy));
    EXPECT_EQ(5, copy.GetUVAnimationYTile());

    // An older renderer: no block, only the column count.
    TypeTree older = tree;
    older.m_Version = 1;
    older.m_Children.pop_back();
    // Borrowing the x Tile node keeps its integer type; only the name changes.
    TypeTree countNode = block.m_Children.front();
    countNode.m_Name = "m_AnimatedTextureCount";
    older.m_Children.push_back(countNode);
    // The block is three values of 4 bytes, x tile, y tile and cycles, so cutting 12 bytes removes
    // just that and leaves room for the single count.
    std::vector<uint8_t> olderBytes(bytes.begin(), bytes.end() - 12);
    const int32_t six = 6;
    olderBytes.insert(olderBytes.end(), reinterpret_cast<const uint8_t*>(&six), reinterpret_cast<const uint8_t*>(&six) + 4);
    ParticleRenderer& loaded = *static_cast<ParticleRenderer*>(
        Object::Produce(ClassID(ParticleRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    // Defaults go in before the read, because the older data says nothing about the rows: y stays
    // at 1 while x takes the stored 6.
    loaded.Reset();
    StoredObject stored{older, olderBytes};
    ReadTolerantly(loaded, stored);
    EXPECT_EQ(6, loaded.GetUVAnimationXTile());
    EXPECT_EQ(1, loaded.GetUVAnimationYTile());
    // Shows that the fields ahead of the replaced block are still read from their places.
    EXPECT_EQ(kParticleStretched, loaded.GetRenderMode());
}

TEST_F(Renderer_, VisibleOnlyWhileTheEmitterHasParticles)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer& renderer = MakeRenderer(emitter);
    // This update runs with no particles and must still queue the renderer, or one whose last
    // particle had died would never be told to hide.
    emitter->UpdateParticleSystem(0.02f);
    EXPECT_TRUE(renderer.IsQueuedForUpdate()) << "the emitter's update asks for the renderer's";
    renderer.UpdateRenderer();
    EXPECT_FALSE(renderer.GetVisible());
    emitter->Emit(Vector3f::zero, Vector3f::zero, 1.0f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
    // Visibility is worked out from the particle count at this moment, without another emitter
    // update after the Emit.
    renderer.UpdateRenderer();
    EXPECT_TRUE(renderer.GetVisible());
}
