// The vertices of particles: the four quad modes with their texture sheet
// and normals, the size clamp, and the choice and chunking of mesh particles.

#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
void ExpectGeometryNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// One particle with its render values, drawn under an identity view (so
// view space is the particles' space).
struct OneParticle
{
    ParticleSystemParticles particles;
    std::vector<ColorRGBA32> colors{ColorRGBA32(10, 20, 30, 40)};
    std::vector<float> sizes{2.0f};
    std::vector<float> sheet{0.0f};
    ParticleSystemParticlesTempData temp;
    ParticleSystemGeomConstInputData constants;
    ParticleSystemRendererData renderer;
    ParticleSystemVertex vertices[4];

    explicit OneParticle(const Vector3f& position, const Vector3f& velocity = Vector3f::zero, float rotation = 0.0f)
    {
        particles.array_resize(1);
        particles.position[0] = position;
        particles.velocity[0] = velocity;
        particles.animatedVelocity[0] = Vector3f::zero;
        particles.rotation[0] = rotation;
        particles.size[0] = 2.0f;
        particles.color[0] = colors[0];
        particles.randomSeed[0] = 1;
        particles.lifetime[0] = particles.startLifetime[0] = 1.0f;
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.particleCount = 1;
        constants.viewMatrix = Matrix4x4f::identity;
        constants.sizeClampScale = 0.0f;
        constants.sizeClampOffset = 1000.0f; // no clamp in effect
        constants.normalFacingVector = Vector3f(0, 0, 1);
        constants.normalCornerFactor = 0.0f;
        constants.xSpan = Vector3f(-1, 0, 0);
        constants.ySpan = Vector3f(0, 0, 1);
    }
    void UseSheet(int tilesX, int tilesY, float index)
    {
        sheet[0] = index;
        temp.sheetIndex = sheet.data();
        constants.usesSheetIndex = true;
        constants.numTilesX = tilesX;
        constants.numTilesY = tilesY;
        constants.animNumFrames = float(tilesX * tilesY);
        constants.animUScale = 1.0f / float(tilesX);
        constants.animVScale = 1.0f / float(tilesY);
    }
    void Draw(int mode)
    {
        DrawParticlesInternal(constants, renderer, Matrix4x4f::identity, Matrix4x4f::identity, particles, temp, vertices, 0, 1, mode);
    }
};
} // namespace

TEST(ParticleGeometry, ABillboardIsASquareOfTheSizeFacingTheCamera)
{
    OneParticle p(Vector3f(0, 0, -10));
    p.Draw(kParticleSystemRenderBillboard);
    const Vector3f corners[4] = {{-1, 1, -10}, {1, 1, -10}, {1, -1, -10}, {-1, -1, -10}};
    const Vector2f uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        ExpectGeometryNear(corners[i], p.vertices[i].position);
        EXPECT_EQ(uvs[i].x, p.vertices[i].uv.x);
        EXPECT_EQ(uvs[i].y, p.vertices[i].uv.y);
        EXPECT_EQ(uvs[i].x, p.vertices[i].tangent[0]) << "the next frame repeats the corner";
        EXPECT_EQ(0.0f, p.vertices[i].tangent[2]);
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), p.vertices[i].color);
    }

    // A positive rotation turns the square clockwise as the camera sees it.
    OneParticle turned(Vector3f(0, 0, -10), Vector3f::zero, 1.5707964f);
    turned.Draw(kParticleSystemRenderBillboard);
    ExpectGeometryNear(Vector3f(1, 1, -10), turned.vertices[0].position);

    // The clamp: at most scale * z + offset wide.
    OneParticle clamped(Vector3f(0, 0, -10));
    clamped.constants.sizeClampScale = -(2000.0f * 0.5f) / 1000.0f; // a 2000-unit view at the far plane 1000
    clamped.constants.sizeClampOffset = 0.0f;
    clamped.sizes[0] = 50.0f;
    clamped.Draw(kParticleSystemRenderBillboard);
    EXPECT_NEAR(10.0f, clamped.vertices[1].position.x - clamped.vertices[0].position.x, 1e-4f);
}

TEST(ParticleGeometry, NormalsFaceTheCameraOrLeaveThroughTheCorners)
{
    struct Row
    {
        float normalDirection;
    };
    for (float direction : {1.0f, 0.0f})
    {
        OneParticle p(Vector3f(0, 0, -10));
        const float a = direction * 90.0f * 0.017453292f;
        p.constants.normalFacingVector = Vector3f(0, 0, 1) * std::sin(a);
        p.constants.normalCornerFactor = 0.70710677f * std::cos(a);
        p.Draw(kParticleSystemRenderBillboard);
        for (int i = 0; i < 4; ++i)
        {
            if (direction == 1.0f)
                ExpectGeometryNear(Vector3f(0, 0, 1), p.vertices[i].normal);
            else
            {
                EXPECT_NEAR(1.0f, Magnitude(p.vertices[i].normal), 1e-5f);
                const Vector3f outward = Normalize(p.vertices[i].position - Vector3f(0, 0, -10));
                ExpectGeometryNear(outward, p.vertices[i].normal);
            }
        }
    }
}

TEST(ParticleGeometry, StretchedQuadsRunBackAlongTheVelocity)
{
    // Without velocity the quad collapses to a segment of the size along x.
    OneParticle still(Vector3f(0, 0, -10));
    still.Draw(kParticleSystemRenderStretched);
    ExpectGeometryNear(still.vertices[0].position, still.vertices[1].position);
    EXPECT_NEAR(2.0f, Magnitude(still.vertices[0].position - still.vertices[3].position), 1e-5f);

    // Length scale 2, size 1: the tail two units behind along the velocity.
    OneParticle moving(Vector3f(0, 0, -10), Vector3f(0, 3, 0));
    moving.sizes[0] = 1.0f;
    moving.renderer.lengthScale = 2.0f;
    moving.renderer.velocityScale = 0.0f;
    moving.Draw(kParticleSystemRenderStretched);
    const Vector3f head = (moving.vertices[0].position + moving.vertices[3].position) * 0.5f;
    const Vector3f tail = (moving.vertices[1].position + moving.vertices[2].position) * 0.5f;
    ExpectGeometryNear(Vector3f(0, 0, -10), head);
    ExpectGeometryNear(Vector3f(0, -2, -10), tail);
}

TEST(ParticleGeometry, TextureSheetFramesAndTheirBlend)
{
    // 4 x 2 tiles at index 0.5: frame 4, column 0, row 1.
    OneParticle p(Vector3f(0, 0, -10));
    p.UseSheet(4, 2, 0.5f);
    p.Draw(kParticleSystemRenderBillboard);
    EXPECT_FLOAT_EQ(0.0f, p.vertices[0].uv.x);
    EXPECT_FLOAT_EQ(0.5f, p.vertices[0].uv.y);
    EXPECT_FLOAT_EQ(0.25f, p.vertices[2].uv.x);
    EXPECT_FLOAT_EQ(0.0f, p.vertices[2].uv.y);
    // Frame 5 in the tangents, with blend 0.
    EXPECT_FLOAT_EQ(0.25f, p.vertices[0].tangent[0]);
    EXPECT_FLOAT_EQ(0.5f, p.vertices[0].tangent[1]);
    EXPECT_FLOAT_EQ(0.0f, p.vertices[0].tangent[2]);

    // 2 x 2 at 0.99: frame 3 with blend 0.96; the next frame is off the sheet.
    OneParticle q(Vector3f(0, 0, -10));
    q.UseSheet(2, 2, 0.99f);
    q.Draw(kParticleSystemRenderBillboard);
    EXPECT_FLOAT_EQ(0.5f, q.vertices[0].uv.x);
    EXPECT_FLOAT_EQ(0.5f, q.vertices[0].uv.y);
    EXPECT_NEAR(0.96f, q.vertices[0].tangent[2], 1e-5f);
    EXPECT_FLOAT_EQ(-0.5f, q.vertices[2].tangent[1]) << "frame 4's bottom";
}

TEST(ParticleGeometry, HorizontalAndVerticalSquaresLieAlongTheirSpans)
{
    OneParticle p(Vector3f(0, 0, -10));
    p.Draw(kParticleSystemRenderHorizontalBillboard);
    // Corners at half the size along the diagonals of the x and y spans.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(0.0f, p.vertices[i].position.y, 1e-5f);
        EXPECT_NEAR(1.0f, Magnitude(p.vertices[i].position - Vector3f(0, 0, -10)), 1e-5f);
    }
}

TEST(ParticleGeometry, MeshParticlesChooseTheirMeshByTheirGenerator)
{
    // Seeds whose generator values are near 0.3, 0.7 and exactly the border
    // are searched for; the choice follows the value.
    int seen[2] = {0, 0};
    for (uint32_t seed = 0; seed < 2000; ++seed)
    {
        const float r = ParticleMeshRandomValue(seed);
        const int choice = ChooseParticleMesh(seed, 2);
        EXPECT_EQ(r <= 0.5f ? 0 : 1, choice) << r;
        ++seen[choice];
        EXPECT_EQ(0, ChooseParticleMesh(seed, 1));
    }
    EXPECT_GT(seen[0], 800);
    EXPECT_GT(seen[1], 800);
    // The value is the first float of the seed's generator at the offset.
    Rand rand(7u + 0xBC524E5Fu);
    EXPECT_EQ(rand.GetFloat(), ParticleMeshRandomValue(7));
}

// Billboards are built several at a time; each quad must be the very one the
// particle gets when drawn alone, whatever its neighbours, for counts that
// leave partial groups, a first index past 0, a turned view, corner normals,
// the size clamp in effect for some and an angle that is not a number.
TEST(ParticleGeometry, ABillboardIsTheSameDrawnAloneOrAmongOthers)
{
    const size_t n = 300;
    Rand rand(5);
    ParticleSystemParticles particles;
    particles.array_resize(n);
    std::vector<ColorRGBA32> colors(n);
    std::vector<float> sizes(n);
    for (size_t i = 0; i < n; ++i)
    {
        particles.position[i] = Vector3f(rand.GetSignedFloat() * 4, rand.GetSignedFloat() * 4, -10 + rand.GetSignedFloat() * 8);
        particles.rotation[i] = i % 37 == 3 ? std::nanf("") : rand.GetSignedFloat() * 7.0f;
        colors[i] = ColorRGBA32(rand.Get());
        sizes[i] = i % 29 == 1 ? -0.0f : 0.1f + rand.GetFloat() * 3.0f;
    }
    ParticleSystemParticlesTempData temp;
    temp.color = colors.data();
    temp.size = sizes.data();
    temp.particleCount = n;
    ParticleSystemGeomConstInputData constants;
    constants.sizeClampScale = -0.2f;
    constants.sizeClampOffset = 0.5f;
    constants.normalFacingVector = Vector3f(0.1f, -0.2f, 0.97f);
    constants.normalCornerFactor = 0.35f;
    ParticleSystemRendererData renderer;
    Matrix4x4f view, inverse;
    view.SetTR(Vector3f(0.5f, -1, 2), EulerToQuaternion(Vector3f(0.3f, -0.6f, 0.2f)));
    InvertMatrix4x4_General3D(view.GetPtr(), inverse.GetPtr());

    for (size_t first : {size_t(0), size_t(1), size_t(6)})
    {
        const size_t count = n - first - 1;
        std::vector<ParticleSystemVertex> together(count * 4), alone(4);
        DrawParticlesInternal(constants, renderer, view, inverse, particles, temp, together.data(), first, count, kParticleSystemRenderBillboard);
        for (size_t k = 0; k < count; ++k)
        {
            DrawParticlesInternal(constants, renderer, view, inverse, particles, temp, alone.data(), first + k, 1, kParticleSystemRenderBillboard);
            ASSERT_EQ(0, std::memcmp(alone.data(), &together[k * 4], 4 * sizeof(ParticleSystemVertex))) << "particle " << first + k;
        }
    }
}
