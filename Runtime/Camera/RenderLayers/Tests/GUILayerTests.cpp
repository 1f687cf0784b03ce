// The GUI element set and the GUI layer's hit test, on the scene without a
// device: membership changes wait for the next draw of any layer, and the
// hit test picks the topmost element under a point of the layer's camera.

#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"

#include <cmath>
#include <limits>

namespace
{
bool InSet(const GUIElement& element)
{
    const GUIElementSet::Elements& elements = GUILayer::GetElementSet()->GetElements();
    return elements.count(PPtr<GUIElement>(&element)) != 0;
}

class GUILayerTest : public testing::Test
{
protected:
    GUIScene scene; // a 640 x 480 window
};
} // namespace

TEST_F(GUILayerTest, ChangesTakeEffectAtTheNextDrawInRequestOrder)
{
    Camera& camera = scene.NewGUICamera();
    GUILayer& layer = scene.LayerOf(camera);
    layer.RenderGUILayer();

    GUITexture& kept = scene.NewGUITexture(0.5f, 0.5f, 0.2f, 0.2f);
    GUITexture& flicker = scene.NewGUITexture(0.5f, 0.5f, 0.2f, 0.2f, 1);
    flicker.SetEnabled(false); // enabled and disabled before any draw
    EXPECT_FALSE(InSet(kept));
    // A hit test before the next draw sees the old membership.
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(320, 240)));

    layer.RenderGUILayer();
    EXPECT_TRUE(InSet(kept));
    EXPECT_FALSE(InSet(flicker)) << "an add followed by a remove leaves it out";
    EXPECT_EQ(&kept, layer.HitTest(Vector2f(320, 240)));

    // A remove followed by an add leaves it in; the hit test still sees it meanwhile.
    kept.SetEnabled(false);
    EXPECT_EQ(&kept, layer.HitTest(Vector2f(320, 240)));
    kept.SetEnabled(true);
    layer.RenderGUILayer();
    EXPECT_TRUE(InSet(kept));

    // Deactivating the game object takes it out at the next draw.
    kept.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_TRUE(InSet(kept));
    layer.RenderGUILayer();
    EXPECT_FALSE(InSet(kept));
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(320, 240)));
}

TEST_F(GUILayerTest, DestroyedElementIsSkippedBeforeTheNextDraw)
{
    Camera& camera = scene.NewGUICamera();
    GUILayer& layer = scene.LayerOf(camera);
    GUITexture& below = scene.NewGUITexture(0.5f, 0.5f, 0.5f, 0.5f, 0);
    GUITexture& above = scene.NewGUITexture(0.5f, 0.5f, 0.5f, 0.5f, 1);
    layer.RenderGUILayer();
    ASSERT_EQ(&above, layer.HitTest(Vector2f(320, 240)));

    // Its removal is pending; its reference no longer resolves.
    DestroyObjectHighLevel(&above);
    EXPECT_EQ(&below, layer.HitTest(Vector2f(320, 240)));
    layer.RenderGUILayer(); // nothing resolves to the destroyed element
    EXPECT_EQ(&below, layer.HitTest(Vector2f(320, 240)));
}

TEST_F(GUILayerTest, HitTestPicksTheTopmostElementUnderThePoint)
{
    Camera& camera = scene.NewGUICamera();
    GUILayer& layer = scene.LayerOf(camera);
    // A 64 x 48 pixel box from (288, 216) to (352, 264): 0.1 of the window.
    GUITexture& box = scene.NewGUITexture(0.5f, 0.5f, 0.1f, 0.1f, 0);
    // The same box on the ignored layer 2, in front.
    GUITexture& ignored = scene.NewGUITexture(0.5f, 0.5f, 0.1f, 0.1f, 5, 2);
    // Overlapping on the right: z 2 beats z 1; and two of equal depth on the left.
    GUITexture& back = scene.NewGUITexture(0.75f, 0.5f, 0.1f, 0.1f, 1);
    GUITexture& front = scene.NewGUITexture(0.75f, 0.5f, 0.1f, 0.1f, 2);
    GUITexture& first = scene.NewGUITexture(0.25f, 0.5f, 0.1f, 0.1f, 3);
    GUITexture& second = scene.NewGUITexture(0.25f, 0.5f, 0.1f, 0.1f, 3);
    GUIElement* lowerID = first.GetInstanceID() < second.GetInstanceID() ? &first : &second;
    (void)ignored;
    (void)back;
    // Extends past the left of the window.
    GUITexture& wide = scene.NewGUITexture(0.0f, 0.9f, 0.5f, 0.1f);
    layer.RenderGUILayer();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        Vector2f point;
        GUIElement* expected;
    } cases[] = {
        {"inside", Vector2f(320, 240), &box},
        {"left edge hits", Vector2f(288, 240), &box},
        {"bottom edge hits", Vector2f(320, 216), &box},
        {"right edge does not", Vector2f(352, 240), nullptr},
        {"top edge does not", Vector2f(320, 264), nullptr},
        {"higher z wins", Vector2f(480, 240), &front},
        {"equal z: lower instance ID", Vector2f(160, 240), lowerID},
        {"inside the window part", Vector2f(10, 432), &wide},
        {"left of the viewport", Vector2f(-10, 432), nullptr},
        {"at the viewport's right", Vector2f(640, 240), nullptr},
        {"not a number", Vector2f(nan, 240), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, layer.HitTest(c.point)) << c.what;
}

TEST_F(GUILayerTest, HitTestUsesTheCameraViewportAndMask)
{
    Camera& camera = scene.NewGUICamera();
    GUILayer& layer = scene.LayerOf(camera);
    GUITexture& element = scene.NewGUITexture(0.5f, 0.5f, 1.0f, 1.0f, 0, 3);
    layer.RenderGUILayer();
    EXPECT_EQ(&element, layer.HitTest(Vector2f(100, 100)));

    camera.SetCullingMask(~(1u << 3));
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(100, 100))) << "a layer the camera does not see";
    camera.SetCullingMask(0xffffffffu);

    // The right half of the window: points left of it are outside the viewport.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(100, 100)));
    EXPECT_EQ(&element, layer.HitTest(Vector2f(400, 100)));
}

TEST_F(GUILayerTest, LayerWithoutCameraHitsNothingAndDrawsNothing)
{
    Tovix::GameObject& go = NewGameObject("no camera");
    GUILayer& layer = scene.AddComponent<GUILayer>(go);
    GUITexture& element = scene.NewGUITexture(0.5f, 0.5f, 1.0f, 1.0f);
    layer.RenderGUILayer();
    EXPECT_TRUE(InSet(element)) << "the pending changes are applied all the same";
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(320, 240)));
    DestroyHierarchy(go);
}

TEST(GUIElementOrder, SortByDepthComparesLocalZOnly)
{
    GUIScene scene;
    GUITexture& near = scene.NewGUITexture(0.1f, 0.1f, 1, 1, -1);
    GUITexture& far = scene.NewGUITexture(0.9f, 0.9f, 1, 1, 4);
    EXPECT_TRUE(SortGUIByDepth(&near, &far));
    EXPECT_FALSE(SortGUIByDepth(&far, &near));
    EXPECT_FALSE(SortGUIByDepth(&near, &near));
}

TEST(GUIElementOrder, ADepthThatIsNotANumberIsRefusedAndTheOthersKeepTheirOrder)
{
    // The transform keeps its old depth (0) for the NaN, so the sort meets
    // numbers only and every element keeps its place by depth.
    GUIScene scene;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float depths[] = {3, nan, 1, 2, 0.5f, 5, 4};
    std::vector<GUIElement*> elements;
    for (float depth : depths)
        elements.push_back(&scene.NewGUITexture(0.5f, 0.5f, 1, 1, depth));
    std::sort(elements.begin(), elements.end(), SortGUIByDepth);
    auto depthOf = [](const GUIElement* e) { return e->GetGameObject().GetTransform().GetLocalPosition().z; };
    const float expected[] = {0, 0.5f, 1, 2, 3, 4, 5};
    for (size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(expected[i], depthOf(elements[i])) << i;
}

TEST(GUIElementSetNodes, ThousandsOfReferencesComeAndGoInOrder)
{
    // Far more nodes than one 32 KB bubble of the node pool holds.
    GUIElementSet set;
    for (int id = 1; id <= 5000; ++id)
        set.RequestAdd(PPtr<GUIElement>(id * 7919 % 5003));
    for (int id = 2; id <= 5000; id += 2)
        set.RequestRemove(PPtr<GUIElement>(id * 7919 % 5003));
    EXPECT_EQ(5000u, set.GetPendingChanges().size()) << "one pending change per element";
    set.ApplyPendingChanges();
    EXPECT_TRUE(set.GetPendingChanges().empty());
    ASSERT_EQ(2500u, set.GetElements().size());
    int previous = 0;
    for (const PPtr<GUIElement>& element : set.GetElements())
    {
        EXPECT_LT(previous, element.GetInstanceID()) << "ordered by instance ID";
        previous = element.GetInstanceID();
    }
}

// Nothing draws a GUI layer in batch mode: an element switched on and off
// every frame keeps one pending change, its last, with the same outcome.
TEST(GUIElementSetNodes, AnElementToggledManyTimesKeepsOnePendingChange)
{
    for (const bool endsAdded : {true, false})
    {
        SCOPED_TRACE(endsAdded);
        GUIElementSet set;
        const PPtr<GUIElement> element(4242);
        for (int i = 0; i < 5000; ++i)
        {
            if (i % 2 == 0)
                set.RequestAdd(element);
            else
                set.RequestRemove(element);
        }
        if (endsAdded)
            set.RequestAdd(element);
        EXPECT_EQ(1u, set.GetPendingChanges().size());
        set.ApplyPendingChanges();
        EXPECT_EQ(endsAdded ? 1u : 0u, set.GetElements().size());
        // A remove followed by an add leaves the element in, member or not.
        set.RequestRemove(element);
        set.RequestAdd(element);
        set.ApplyPendingChanges();
        EXPECT_EQ(1u, set.GetElements().size());
    }
}
