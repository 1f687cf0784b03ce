// Bounds of game objects: from a shown renderer, else from the mesh filter's
// mesh, in world space, local space and as corners.

#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Pipeline.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
// Compares with a tolerance because rotated bounds carry rounding error. The checks do not stop
// the test, so one run reports every differing axis, labelled with the given name.
void ExpectBox(const AABB& expected, const AABB& actual, const char* what)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(expected.m_Center[i], actual.m_Center[i], 1e-4f) << what << " centre " << i;
        EXPECT_NEAR(expected.m_Extent[i], actual.m_Extent[i], 1e-4f) << what << " extent " << i;
    }
}

// Owns what the tests create: tracked game objects and one mesh shared by the filters of a test.
class AABBUtilityTest : public testing::Test
{
protected:
    void SetUp() override { StartSceneForTests(); }
    void TearDown() override
    {
        // Game objects go first because their mesh filters refer to the mesh, which belongs to no
        // hierarchy and has to be destroyed separately.
        for (Tovix::GameObject* go : m_Objects)
            DestroyHierarchy(*go);
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
    }

    // A mesh whose bounds are centre (0, 1, 0), extent (1, 2, 3), named by a
    // filter on the game object.
    MeshFilter& AddMeshFilter(Tovix::GameObject& go)
    {
        // Made on first use, so tests without a filter create no mesh and TearDown finds a null
        // pointer.
        if (m_Mesh == nullptr)
        {
            m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
            m_Mesh->Reset();
            m_Mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));
        }
        MeshFilter* filter = static_cast<MeshFilter*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kCreateObjectDefault));
        filter->Reset();
        go.AddComponentInternal(filter);
        filter->SetSharedMesh(PPtr<Mesh>(m_Mesh));
        return *filter;
    }

    // Registers an object for destruction in TearDown and returns it, so a creation call can be
    // wrapped in place.
    Tovix::GameObject& Track(Tovix::GameObject& go)
    {
        m_Objects.push_back(&go);
        return go;
    }

    std::vector<Tovix::GameObject*> m_Objects;
    Mesh* m_Mesh = nullptr;
};
} // namespace

TEST_F(AABBUtilityTest, ARendererOnAScaledRotatedObjectGivesBoundsInItsOwnSpace)
{
    TestRenderer& r = NewRendererInScene("Shown");
    Tovix::GameObject& go = Track(r.GetGameObject());
    // The centre is off the origin and the extents all differ, so a swapped axis or a missed scale
    // shows up in the results.
    r.SetLocalBounds(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 0.5f)));
    Transform& t = go.GetTransform();
    t.SetPosition(Vector3f(5, 0, 0));
    t.SetRotation(Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f))); // a quarter turn about z
    t.SetLocalScale(Vector3f(2, 3, 1));

    AABB local;
    ASSERT_TRUE(CalculateLocalAABB(go, local));
    // The transform must have no effect here: the local box is exactly the one that was set.
    ExpectBox(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 0.5f)), local, "local");

    // Scaled, then a quarter turn about z: x spans 5 ± 6, y 2 ± 2.
    AABB world;
    ASSERT_TRUE(CalculateWorldAABB(go, world));
    // Scaling by (2, 3, 1) gives centre (2, 0, 0) and extent (2, 6, 0.5). The quarter turn moves x
    // onto y, giving centre (0, 2, 0) and extent (6, 2, 0.5), and the position then adds 5 to x.
    ExpectBox(AABB(Vector3f(5, 2, 0), Vector3f(6, 2, 0.5f)), world, "world");

    Vector3f corners[8];
    ASSERT_TRUE(CalculateAABBCornerVertices(go, corners));
    // Starts as a zero-size box at the first corner; starting from a box at the origin could
    // wrongly widen the result. After a quarter turn the corners still span an axis-aligned box,
    // so their bounds equal the world bounds.
    AABB fromCorners(corners[0], Vector3f(0, 0, 0));
    for (const Vector3f& c : corners)
        fromCorners.Encapsulate(c);
    ExpectBox(world, fromCorners, "corners");
}

TEST_F(AABBUtilityTest, AHiddenRendererFallsBackToTheMeshAndNothingGivesZero)
{
    TestRenderer& r = NewRendererInScene("Hidden");
    Tovix::GameObject& go = Track(r.GetGameObject());
    // Deliberately far from the mesh's bounds, so a result taken from the hidden renderer would
    // fail the checks below.
    r.SetLocalBounds(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));
    go.GetTransform().SetPosition(Vector3f(0, 0, 10));
    AddMeshFilter(go);
    // SetVisible is protected in Renderer, so the test reaches it through a derived type.
    struct HideRenderer : TestRenderer
    {
        static void Hide(Renderer& renderer) { static_cast<HideRenderer&>(renderer).SetVisible(false); }
    };
    HideRenderer::Hide(r);
    ASSERT_FALSE(r.GetVisible());

    AABB world;
    ASSERT_TRUE(CalculateWorldAABB(go, world));
    // The mesh's centre (0, 1, 0) moved by the object's position (0, 0, 10); with no rotation or
    // scale the extent stays the same.
    ExpectBox(AABB(Vector3f(0, 1, 10), Vector3f(1, 2, 3)), world, "world from the mesh");
    AABB local;
    ASSERT_TRUE(CalculateLocalAABB(go, local));
    ExpectBox(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)), local, "local from the mesh");
    Vector3f corners[8];
    ASSERT_TRUE(CalculateAABBCornerVertices(go, corners));
    const auto byZ = [](const Vector3f& a, const Vector3f& b) { return a.z < b.z; };
    // The corners are in world space: centre z 10 with extent 3 spans 7 to 13.
    EXPECT_FLOAT_EQ(7.0f, std::min_element(corners, corners + 8, byZ)->z);
    EXPECT_FLOAT_EQ(13.0f, std::max_element(corners, corners + 8, byZ)->z);

    Tovix::GameObject& bare = Track(NewGameObject("Bare"));
    // Starts non-zero, so the check after the failed call proves that the box was cleared and not
    // merely left alone.
    AABB none(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(CalculateWorldAABB(bare, none));
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), none);
    EXPECT_FALSE(CalculateLocalAABB(bare, none));
    EXPECT_FALSE(CalculateAABBCornerVertices(bare, corners));
    // The form that returns the box has no success flag, so an object without bounds gives the
    // zero box.
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), CalculateWorldAABB(bare));
}

// A sprite renderer that is not shown still gives its sprite's bounds.
TEST_F(AABBUtilityTest, AHiddenSpriteRendererGivesItsSpriteBounds)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 0));
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID(Sprite), 0, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    // 64 pixels at 32 per unit make the sprite 2 units wide, hence the extent of 1 expected below.
    // The middle pivot centres it on the object.
    sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 32.0f, 0, kSpriteMeshTypeFullRect, Vector4f());
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    Tovix::GameObject& go = Track(NewGameObject("Sprite"));
    go.GetTransform().SetPosition(Vector3f(5, 0, 0));
    SpriteRenderer* renderer =
        static_cast<SpriteRenderer*>(Object::Produce(ClassID(SpriteRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    go.AddComponentInternal(renderer);
    renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    renderer->SetSprite(PPtr<Sprite>(sprite));

    AABB shown;
    // Measured while the object is still active, to give the reference that the inactive result
    // must match.
    ASSERT_TRUE(CalculateWorldAABB(go, shown));
    go.Deactivate(kNormalDeactivate);
    AABB hidden;
    EXPECT_TRUE(CalculateWorldAABB(go, hidden));
    ExpectBox(shown, hidden, "inactive sprite");
    // Checked against the sprite itself as well, since two equally wrong boxes would pass the
    // comparison above.
    ExpectBox(AABB(Vector3f(5, 0, 0), sprite->GetBounds().m_Extent), hidden, "the sprite's bounds at the object");
    EXPECT_NEAR(1.0f, hidden.m_Extent.x, 1e-4f);

    // Neither is tracked by the fixture, so the test destroys them itself; the sprite goes before
    // the texture it was built from.
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

// Uses no fixture, so it starts the scene and destroys its component itself.
TEST(Pipeline, AnEmptyComponentStoringOnlyItsGameObject)
{
    StartSceneForTests();
    EXPECT_STREQ("Pipeline", Object::ClassIDToString(17).c_str());
    Pipeline* pipeline = static_cast<Pipeline*>(Object::Produce(17, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, pipeline);
    EXPECT_TRUE(pipeline->IsDerivedFrom(ClassID(Component)));
    Bytes expected;
    // The component was never added to a game object, so its stored reference is null and is
    // written as two zeros. Comparing the whole output also shows that nothing else is stored.
    PutLE(expected, 0);
    PutLE(expected, 0);
    EXPECT_EQ(expected, WriteStored(*pipeline));
    DestroySingleObject(pipeline);
}
