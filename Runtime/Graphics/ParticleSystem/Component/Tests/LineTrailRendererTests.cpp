// Line and trail renderers: the strip builder, the line's positions, flags
// and stored form, and the trail's recording, expiry, autodestruct and head.

#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace particle_system_test;

namespace
{
class LinesAndTrails : public ParticleSystemTest
{
protected:
    template<class T>
    T& Add(const char* name, const Vector3f& position = Vector3f::zero)
    {
        Tovix::GameObject& go = Make(name, position);
        std::string error;
        Tovix::Component* component = AddComponent(go, T::GetClassIDStatic(), &error);
        EXPECT_NE(nullptr, component) << error;
        return *static_cast<T*>(component);
    }
};

std::vector<LineVertex> Build(LineParameters params, const std::vector<Vector3f>& points)
{
    std::vector<LineVertex> vertices(points.size() * 2);
    MinMaxAABB bounds;
    params.outVertices = vertices.data();
    params.outAABB = &bounds;
    Build3DLine(&params, points.data(), points.size());
    return vertices;
}
} // namespace

TEST_F(LinesAndTrails, TheStripTapersAlongTheLineSeenFromTheCamera)
{
    // A line along x, 10 units in front of a camera at the origin looking
    // down -z (the camera matrix is the identity).
    LineParameters params;
    params.startWidth = 1.0f;
    params.endWidth = 0.0f;
    params.color1 = ColorRGBA32(255, 0, 0, 255);
    params.color2 = ColorRGBA32(0, 0, 255, 0);
    const std::vector<LineVertex> v = Build(params, {{-1, 0, -10}, {0, 0, -10}, {1, 0, -10}});
    EXPECT_NEAR(1.0f, Magnitude(v[0].position - v[1].position), 1e-5f) << "start width 1";
    EXPECT_NEAR(0.0f, Magnitude(v[4].position - v[5].position), 1e-5f) << "tapers to a point";
    EXPECT_EQ(0.0f, v[0].uv.x);
    EXPECT_EQ(1.0f, v[0].uv.y);
    EXPECT_EQ(0.0f, v[1].uv.y);
    EXPECT_EQ(1.0f, v[5].uv.x);
    EXPECT_EQ(ColorRGBA32(128, 0, 128, 128), v[2].color) << "halfway from opaque red to transparent blue";

    // Pointing straight at the camera: no side, nothing visible.
    const std::vector<LineVertex> end = Build(params, {{0, 0, -5}, {0, 0, -10}});
    EXPECT_EQ(end[0].position, end[1].position);

    // A five-colour gradient: at the end 255/256 of the way to the last.
    ColorRGBA32 gradient[5] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}};
    params.gradient = gradient;
    const std::vector<LineVertex> g = Build(params, {{-1, 0, -10}, {1, 0, -10}});
    EXPECT_EQ(254, g[2].color.r);
}

TEST_F(LinesAndTrails, LinePositionsAndVisibility)
{
    LineRenderer& line = Add<LineRenderer>("Line");
    EXPECT_TRUE(line.GetVisible());
    ASSERT_EQ(2u, line.GetPositions().size());
    EXPECT_TRUE(line.GetUseWorldSpace());
    {
        LogMessageCapture log;
        line.SetVertexCount(-1);
        EXPECT_TRUE(log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!", kLogTypeError));
    }
    EXPECT_EQ(0u, line.GetPositions().size());
    EXPECT_FALSE(line.GetVisible());
    line.SetVertexCount(1);
    EXPECT_FALSE(line.GetVisible());
    line.SetVertexCount(2);
    EXPECT_TRUE(line.GetVisible());
    EXPECT_EQ(Vector3f::zero, line.GetPositions()[1]);
    {
        LogMessageCapture log;
        line.SetPosition(2, Vector3f(1, 2, 3));
        EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index out of bounds!", kLogTypeError));
    }
    line.SetPosition(1, Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(1, 2, 3), line.GetPositions()[1]);
    line.SetColors(ColorRGBAf(2.0f, 0.5f, -1.0f, 1.0f), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), line.GetParameters().color1);
    line.SetColors(ColorRGBAf(NAN, 0.5f, 1.0f, NAN), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(ColorRGBA32(0, 128, 255, 0), line.GetParameters().color1) << "NaN takes 0";

    // Local space: the points follow the transform (scale included).
    line.SetUseWorldSpace(false);
    line.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    AABB world;
    line.GetWorldAABB(world);
    EXPECT_NEAR(2.0f, world.GetMax().x, 1e-5f);
    EXPECT_NEAR(6.0f, world.GetMax().z, 1e-5f);
}

TEST_F(LinesAndTrails, LineStoredFormAndTheOldWorldSpaceName)
{
    LineRenderer& line = Add<LineRenderer>("Stored");
    line.SetVertexCount(3);
    line.SetPosition(2, Vector3f(4, 5, 6));
    line.SetWidth(0.5f, 0.25f);
    line.SetUseWorldSpace(false);
    const std::vector<uint8_t> bytes = WriteStreamedObject(line);
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &line, 0);
    line.VirtualRedirectTransfer(proxy);
    const TypeTree& last = tree.m_Children.back();
    EXPECT_EQ("m_UseWorldSpace", last.m_Name);
    LineRenderer& copy = *static_cast<LineRenderer*>(Object::Produce(ClassID(LineRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    {
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        copy.VirtualRedirectTransfer(reader);
    }
    EXPECT_EQ(bytes, WriteStreamedObject(copy));
    ASSERT_EQ(3u, copy.GetPositions().size());
    EXPECT_EQ(Vector3f(4, 5, 6), copy.GetPositions()[2]);

    // Stored under the old name, read into the new one.
    TypeTree old = tree;
    old.m_Children.back().m_Name = "m_WorldSpace";
    LineRenderer& renamed = *static_cast<LineRenderer*>(Object::Produce(ClassID(LineRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    renamed.Reset();
    ASSERT_TRUE(renamed.GetUseWorldSpace());
    {
        MemoryCacheReader source(bytes);
        SafeBinaryRead reader;
        reader.Init(old, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
        renamed.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
    EXPECT_FALSE(renamed.GetUseWorldSpace());
    DestroySingleObject(&copy);
    DestroySingleObject(&renamed);
}

// Positions at both ends of the float range give finite world and local
// bounds, in world space and in the transform's turned space; stored
// positions and widths that are not finite are repaired on read.
TEST_F(LinesAndTrails, LineBoundsStayFiniteAndStoredNaNIsRepaired)
{
    const float big = std::numeric_limits<float>::max();
    auto finite = [](const AABB& box) { return IsFinite(box.m_Center) && IsFinite(box.m_Extent); };
    LineRenderer& line = Add<LineRenderer>("Far", Vector3f(1, 2, 3));
    line.GetGameObject().GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(0, 0.5f, 0)));
    line.SetVertexCount(2);
    line.SetPosition(0, Vector3f(-big, 0, 0));
    line.SetPosition(1, Vector3f(big, 0, 0));
    for (bool worldSpace : {true, false})
    {
        SCOPED_TRACE(worldSpace);
        line.SetUseWorldSpace(worldSpace);
        AABB world, local;
        line.GetWorldAABB(world);
        line.GetLocalAABB(local);
        EXPECT_TRUE(finite(world));
        EXPECT_TRUE(finite(local));
        EXPECT_EQ(big, (worldSpace ? world : local).m_Extent.x);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    line.SetVertexCount(3);
    line.SetPosition(0, Vector3f(1, 2, 3));
    line.SetPosition(2, Vector3f(4, 5, 6));
    line.SetPosition(1, Vector3f(7, 8, 9));
    line.SetWidth(0.5f, 0.25f);
    const std::vector<uint8_t> sound = WriteStreamedObject(line);
    std::vector<uint8_t> damaged = sound;
    // Each damaged float is found by its value in the stored bytes.
    auto damage = [&damaged](float stored, float value) {
        for (size_t at = 0; at + 4 <= damaged.size(); at += 4)
            if (std::memcmp(&damaged[at], &stored, 4) == 0)
            {
                std::memcpy(&damaged[at], &value, 4);
                return;
            }
        ADD_FAILURE() << "no stored " << stored;
    };
    damage(8.0f, nan);
    damage(0.25f, std::numeric_limits<float>::infinity());
    LineRenderer& copy = *static_cast<LineRenderer*>(Object::Produce(ClassID(LineRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    // Read as a load does, the repair pass after it; the copy stays out of
    // the original's game object.
    auto read = [&copy](const std::vector<uint8_t>& bytes) {
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        copy.VirtualRedirectTransfer(reader);
        copy.SetGameObjectInternal(nullptr);
        copy.CheckConsistency();
    };
    LogMessageCapture log;
    read(damaged);
    EXPECT_TRUE(log.Contains("LineRenderer: stored positions or widths that are not finite are replaced", kLogTypeWarning));
    ASSERT_EQ(3u, copy.GetPositions().size());
    EXPECT_EQ(Vector3f(1, 2, 3), copy.GetPositions()[1]) << "the position before it";
    EXPECT_EQ(Vector3f(4, 5, 6), copy.GetPositions()[2]);
    EXPECT_EQ(0.5f, copy.GetParameters().startWidth);
    EXPECT_EQ(1.0f, copy.GetParameters().endWidth);

    LogMessageCapture quiet;
    read(sound);
    EXPECT_EQ(Vector3f(7, 8, 9), copy.GetPositions()[1]);
    EXPECT_EQ(0.25f, copy.GetParameters().endWidth);
    EXPECT_FALSE(quiet.Contains("LineRenderer:", kLogTypeWarning));
    DestroySingleObject(&copy);
}

TEST_F(LinesAndTrails, TrailsRecordExpireAndDestroy)
{
    TrailRenderer& trail = Add<TrailRenderer>("Trail");
    Transform& transform = trail.GetGameObject().GetTransform();
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), trail.GetColors()[0]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 0), trail.GetColors()[4]) << "fades to transparent white";

    // Without moving: one point after the first update.
    time->SetTime(10.0);
    trail.UpdateRenderer();
    EXPECT_EQ(1u, trail.GetTrailPositions().size());

    // A move of exactly the minimum distance adds nothing; more adds a point.
    transform.SetPosition(Vector3f(0.1f, 0, 0));
    trail.UpdateRenderer();
    EXPECT_EQ(1u, trail.GetTrailPositions().size());
    transform.SetPosition(Vector3f(0.5f, 0, 0));
    time->SetTime(11.0);
    trail.UpdateRenderer();
    EXPECT_EQ(2u, trail.GetTrailPositions().size());
    EXPECT_EQ(Vector3f(0.5f, 0, 0), trail.GetTrailPositions().front()) << "newest first";

    // The point of time 10 goes in the first update after 15.
    time->SetTime(15.0);
    trail.UpdateRenderer();
    EXPECT_EQ(2u, trail.GetTrailPositions().size());
    time->SetTime(15.01);
    trail.UpdateRenderer();
    EXPECT_EQ(1u, trail.GetTrailPositions().size());

    // Autodestruct: only once a trail that was long has shrunk to one point.
    int destroyed = 0;
    static int* counter = nullptr;
    counter = &destroyed;
    TrailRenderer::SetDestroyObjectFunction([](Object*, float delay) {
        EXPECT_EQ(-100.0f, delay);
        ++*counter;
    });
    TrailRenderer& never = Add<TrailRenderer>("Never");
    never.SetAutodestruct(true);
    never.UpdateRenderer();
    never.UpdateRenderer();
    EXPECT_EQ(0, destroyed) << "never long, never destroyed";
    trail.SetAutodestruct(true);
    time->SetTime(16.0);
    trail.UpdateRenderer();
    EXPECT_EQ(1, destroyed);
    SetIsWorldPlaying(false);
    trail.UpdateRenderer();
    EXPECT_EQ(1, destroyed) << "only while the world plays";
    SetIsWorldPlaying(true);
    TrailRenderer::SetDestroyObjectFunction(&DestroyObjectDelayed);
}
