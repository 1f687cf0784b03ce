// A canvas's instruction list in hierarchy order (masks closed after their
// last descendant, one placeholder per inline nested canvas), the running
// element order across the sorting root, and the one-frame renderers that
// world and camera canvases hand to the scene and to cameras, with their
// shared sort counter, sorting key and depth-test mode.
#include "Runtime/UI/Tests/UITestSupport.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"

#include <algorithm>

using namespace ui_test;

namespace
{
// Adds to the base fixture a scene check, the global shader properties and bare material objects.
// Tests build small hierarchies with Element and Nested, then call the ordering or emitting step
// themselves.
class CanvasDrawingTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the scene without checking it again.
        ASSERT_NE(nullptr, Tovix::GetScenePtr());
        // The global property sheet outlives a single test because TearDown leaves it in place, so
        // it is set up just once per process.
        if (Tessaline::g_GlobalProperties == nullptr)
            Tessaline::InitTessaline();
    }
    void TearDown() override
    {
        // Emitted renderers stay in the scene's list until it is cleared, and leftovers would
        // upset the next test's counts. They go before the materials they were emitted with.
        Tovix::GetScene().ClearIntermediateRenderers();
        for (Object* object : m_Materials)
            DestroySingleObject(object);
        UITest::TearDown();
    }

    // A material object: batching and emitting read only its ID.
    int Material()
    {
        Object* material = Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
        // Kept so that TearDown can destroy it. Callers receive just the instance ID.
        m_Materials.push_back(material);
        return material->GetInstanceID();
    }

    // A 10 by 10 quad element at (x, y) below `parent`.
    UI::CanvasRenderer& Element(const char* name, Transform& parent, float x = 0.0f, float y = 0.0f, int material = 0)
    {
        Tovix::GameObject& go = MakeRect(name, &parent);
        // The corners below are local to the element and start at its origin, so this position
        // alone decides which elements overlap.
        Rect(go).SetLocalPosition(Vector3f(x, y, 0));
        UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(go);
        std::vector<UI::UIVertex> quad(4, UI::UIVertex());
        const Vector3f corners[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
        for (int i = 0; i < 4; ++i)
        {
            quad[size_t(i)].position = corners[i];
            quad[size_t(i)].color = ColorRGBA32(255, 255, 255, 255);
        }
        renderer.SetVertices(quad.data(), 4);
        // Material 0 leaves the element without one. That is enough for tests about hierarchy
        // order, but such an element is not drawable, so the tests that emit geometry pass a real
        // ID.
        if (material != 0)
            renderer.SetMaterial(PPtr<Tovix::Material>(material), nullptr);
        return renderer;
    }

    // Nesting comes from the transform hierarchy: the new canvas is simply created below the
    // parent's transform.
    UI::Canvas& Nested(const char* name, UI::Canvas& parent)
    {
        return MakeCanvas(name, &Rect(parent.GetGameObject()));
    }

    static Transform& T(UI::Canvas& canvas) { return Rect(canvas.GetGameObject()); }
    static Transform& T(UI::CanvasRenderer& renderer) { return Rect(renderer.GetGameObject()); }

    // Collects plain pointers in emission order. They belong to the list and must not be used
    // after it is cleared.
    static std::vector<const BaseRenderer*> Renderers(IntermediateRenderers& list)
    {
        std::vector<const BaseRenderer*> out;
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            out.push_back(list.GetSceneNodes()[i].renderer);
        return out;
    }

    static float ZTestMode()
    {
        // The lookup returns null when the property has not been set. -1 then stands for "unset"
        // and cannot be mistaken for the mode a test expects.
        const float* value = Tessaline::g_GlobalProperties->GetFloat(Tessaline::MakeFastPropertyName("tovix_GUIZTestMode"));
        return value != nullptr ? *value : -1.0f;
    }

private:
    // Materials created by Material(), destroyed in TearDown after the scene's renderers are gone.
    std::vector<Object*> m_Materials;
};
} // namespace

TEST_F(CanvasDrawingTest, MasksCloseAfterTheirLastDescendant)
{
    UI::Canvas& canvas = MakeCanvas("canvas");
    UI::CanvasRenderer& a = Element("A", T(canvas));
    a.SetIsMask(true);
    // C hangs below B, not directly below A, so A's closing instruction must wait for a
    // grandchild.
    UI::CanvasRenderer& b = Element("B", T(a));
    UI::CanvasRenderer& c = Element("C", T(b));
    UI::CanvasRenderer& d = Element("D", T(canvas));
    UI::CanvasRenderer& e = Element("E", T(canvas));
    e.SetIsMask(true);
    // Ordering runs first, so each renderer has its instruction slot before the dirty ones are
    // brought up to date.
    canvas.UpdateBatchOrder();
    UI::GetCanvasManager()->UpdateDirtyRenderers(&canvas);

    EXPECT_EQ(0, a.GetHandle().instructionIndex);
    EXPECT_EQ(1, b.GetHandle().instructionIndex);
    EXPECT_EQ(2, c.GetHandle().instructionIndex);
    // A mask has two handles, one for its opening instruction and one for its closing one. A opens
    // at 0 and closes at 3, after B and C, which pushes D to 4.
    EXPECT_EQ(3, a.GetMaskEndHandle().instructionIndex);
    EXPECT_EQ(4, d.GetHandle().instructionIndex);
    EXPECT_EQ(5, e.GetHandle().instructionIndex);
    EXPECT_EQ(6, e.GetMaskEndHandle().instructionIndex) << "a mask without descendants closes at once";
    const auto& instructions = canvas.GetCanvasData().instructions;
    ASSERT_EQ(7u, instructions.size());
    // 1 opens a mask, 2 closes it and 0 is an ordinary element. In order these are A, B, C, the
    // end of A, D, E and the end of E.
    const int modes[7] = {1, 0, 0, 2, 0, 1, 2};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(modes[i], instructions[size_t(i)].maskMode) << "instruction " << i;
    EXPECT_FALSE(canvas.GetCanvasData().orderDirty);
}

// The hierarchy mixes elements with nested canvases that hold one, two and no elements, so the
// instruction index, the handle index and the running depth all drift apart.
TEST_F(CanvasDrawingTest, NestedCanvasesGetOnePlaceholderAtTheirFirstElement)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::CanvasRenderer& a = Element("a", T(root));
    UI::Canvas& first = Nested("N1", root);
    UI::CanvasRenderer& firstA = Element("n1a", T(first));
    UI::CanvasRenderer& b = Element("b", T(root));
    UI::Canvas& second = Nested("N2", root);
    UI::CanvasRenderer& secondA = Element("n2a", T(second));
    UI::CanvasRenderer& secondB = Element("n2b", T(second));
    UI::CanvasRenderer& c = Element("c", T(root));
    // Still listed among the root's nested canvases, which makes three, but with no element there
    // is no place to put a placeholder.
    Nested("empty", root);
    ASSERT_EQ(3u, root.GetNestedCanvases().size());

    root.UpdateBatchOrder();
    first.UpdateBatchOrder();
    second.UpdateBatchOrder();
    const auto& instructions = root.GetCanvasData().instructions;
    ASSERT_EQ(5u, instructions.size()) << "a, N1, b, N2, c: a canvas without elements has no placeholder";
    EXPECT_TRUE(instructions[1].isNestedCanvas);
    EXPECT_TRUE(instructions[3].isNestedCanvas);
    // This order counts placeholders, not instructions: N1 is instruction 1 with order 0, and N2
    // is instruction 3 with order 1.
    EXPECT_EQ(0.0f, first.GetNestedOrder());
    EXPECT_EQ(1.0f, second.GetNestedOrder());
    EXPECT_EQ(&first, root.GetNestedCanvases()[0]);
    EXPECT_EQ(&second, root.GetNestedCanvases()[1]) << "equal sorting values keep hierarchy order; none last";
    // a, N1, b and N2 come before c in the instructions, but just a and b come before it among the
    // handles, so code must not swap one index for the other.
    EXPECT_EQ(4, c.GetHandle().instructionIndex);
    EXPECT_EQ(2, c.GetHandle().handleIndex) << "placeholders have no handle";

    // Each nested canvas's elements are counted where its placeholder sits.
    const UI::CanvasRenderer* order[] = {&a, &firstA, &b, &secondA, &secondB, &c};
    // The depth runs through the whole tree. n1a is 1 between a at 0 and b at 2, and c reaches 5
    // because the three nested elements are counted on the way.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i, order[i]->GetHandle().absoluteDepth) << order[i]->GetGameObject().GetName();
}

TEST_F(CanvasDrawingTest, AHigherSortingOrderTakesTheLaterPlaceholder)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::Canvas& early = Nested("early", root);
    Element("e", T(early));
    UI::Canvas& late = Nested("late", root);
    Element("l", T(late));
    // `early` comes first in the hierarchy but now has the higher sorting order, so the two
    // criteria disagree.
    early.SetSortingOrder(5);
    root.UpdateBatchOrder();
    // The nested order still reflects the hierarchy. What the sorting order changes is the list:
    // the canvas at position i of the list is drawn at placeholder i, so `early` moves to the
    // second one.
    EXPECT_EQ(0.0f, early.GetNestedOrder());
    ASSERT_EQ(2u, root.GetNestedCanvases().size());
    EXPECT_EQ(&late, root.GetNestedCanvases()[0]);
    EXPECT_EQ(&early, root.GetNestedCanvases()[1]) << "drawn at the second placeholder";
}

TEST_F(CanvasDrawingTest, ACanvasThatSortsOnItsOwnGetsNoPlaceholder)
{
    UI::Canvas& root = MakeCanvas("root");
    Element("a", T(root));
    UI::Canvas& apart = Nested("apart", root);
    // With its own sorting this canvas is no longer drawn in the root's sequence, so neither it
    // nor its element takes an instruction there.
    apart.SetOverrideSorting(true);
    Element("o", T(apart));
    UI::Canvas& inline_ = Nested("inline", root);
    Element("n", T(inline_));
    root.UpdateBatchOrder();
    const auto& instructions = root.GetCanvasData().instructions;
    ASSERT_EQ(2u, instructions.size()) << "a and the inline canvas's placeholder";
    EXPECT_TRUE(instructions[1].isNestedCanvas);
    EXPECT_EQ(0.0f, inline_.GetNestedOrder()) << "the first placeholder is the inline canvas's";
    // Overriding the sorting does not cut the link to the parent. The canvas keeps root as its
    // parent and is also held by the manager.
    EXPECT_EQ(&root, apart.GetParentCanvas());
    EXPECT_TRUE(UI::GetCanvasManager()->Contains(&apart));
}

TEST_F(CanvasDrawingTest, WorldCanvasesShareOneCounterAndCarryTheirSortingKey)
{
    const int m1 = Material(), m2 = Material();
    UI::Canvas& w1 = MakeCanvas("w1");
    w1.SetSortingOrder(3);
    Element("x", T(w1), 0, 0, m1);
    // Placed 100 away from x, so the two do not overlap and share depth 0. That leaves the
    // material ID to decide which is emitted first.
    Element("y", T(w1), 100, 0, m2);
    UI::Canvas& w2 = MakeCanvas("w2");
    w2.SetSortingOrder(-2);
    Element("z", T(w2), 0, 0, m1);

    UI::GetCanvasManager()->EmitWorldGeometry();
    EXPECT_EQ(4.0f, ZTestMode()) << "less-or-equal for geometry drawn by cameras";
    const std::vector<const BaseRenderer*> emitted = Renderers(Tovix::GetScene().GetIntermediateRenderers());
    ASSERT_EQ(3u, emitted.size());
    // One counter runs through both canvases: w1's two sub-batches get 1 and 2, and w2 continues
    // with 3 instead of starting again.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i + 1, emitted[size_t(i)]->GetDistanceSortPriority());
    // The sorting order sits in the upper 16 bits: 3 becomes 0x30000, and -2 wraps to 0xFFFE
    // before the shift. w1 is emitted first despite its higher order, so the key carries the
    // sorting, not the position in the list.
    EXPECT_EQ(3u << 16, emitted[0]->GetLayeringData());
    EXPECT_EQ(0xFFFEu << 16, emitted[2]->GetLayeringData());
    EXPECT_EQ(std::min(m1, m2), emitted[0]->GetMaterial(0).GetInstanceID()) << "disjoint elements sort by material";
    EXPECT_EQ(std::max(m1, m2), emitted[1]->GetMaterial(0).GetInstanceID());
    EXPECT_EQ(m1, emitted[2]->GetMaterial(0).GetInstanceID());
}

TEST_F(CanvasDrawingTest, CameraCanvasesEmitFarthestFirstIntoTheirCamera)
{
    const int material = Material();
    Tovix::GameObject& cameraObject = MakePlain("camera");
    Camera& camera = Add<Camera>(cameraObject);
    Tovix::GameObject& otherObject = MakePlain("other");
    Camera& other = Add<Camera>(otherObject);
    UI::Canvas& near = MakeCanvas("near");
    UI::Canvas& far = MakeCanvas("far");
    // Both canvases use the same camera and material, so plane distance is what sets them apart.
    // The nearer one is created first, so emission in creation order would fail the check below.
    for (UI::Canvas* canvas : {&near, &far})
    {
        canvas->SetCamera(&camera);
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceCamera);
        Element("e", T(*canvas), 0, 0, material);
    }
    near.SetPlaneDistance(10);
    far.SetPlaneDistance(100);
    UI::Canvas& world = MakeCanvas("world");
    // Present to show that the camera pass leaves world canvases alone: the scene's list must stay
    // empty afterwards.
    Element("w", T(world), 0, 0, material);

    UI::GetCanvasManager()->EmitScreenSpaceCamerasGeometry();
    const std::vector<const BaseRenderer*> emitted = Renderers(camera.GetIntermediateRenderers());
    ASSERT_EQ(2u, emitted.size());
    EXPECT_EQ(1, emitted[0]->GetDistanceSortPriority());
    // The shared material cannot tell the canvases apart, so the mesh pointer does. The cast
    // relies on canvases emitting mesh renderers.
    EXPECT_EQ(far.GetBatchOutputs()[0].mesh, static_cast<const MeshIntermediateRenderer*>(emitted[0])->GetMesh()) << "100 before 10";
    EXPECT_EQ(0u, Tovix::GetScene().GetIntermediateRenderers().GetRendererCount());
    // Emptied here so that the last check, which expects zero, sees just what the disabled camera
    // receives.
    camera.GetIntermediateRenderers().Clear();

    // This call emits world canvases plus those bound to the given camera. `near` and `far` belong
    // to the first camera, which leaves one renderer.
    UI::GetCanvasManager()->EmitGeometryForCamera(&other);
    EXPECT_EQ(1u, other.GetIntermediateRenderers().GetRendererCount()) << "only the world canvas";
    other.GetIntermediateRenderers().Clear();

    camera.SetEnabled(false);
    UI::GetCanvasManager()->EmitGeometryForCamera(&camera);
    EXPECT_EQ(0u, camera.GetIntermediateRenderers().GetRendererCount()) << "a disabled camera gets nothing";
}

TEST_F(CanvasDrawingTest, AnInvisibleCanvasStillVisitsItsNestedCanvases)
{
    const int material = Material();
    UI::Canvas& root = MakeCanvas("root");
    Element("hidden", T(root), 0, 0, material);
    UI::CanvasGroup& group = Add<UI::CanvasGroup>(root.GetGameObject());
    // The group sits on the root object, so its zero alpha would also reach the nested canvas if
    // that canvas's own group did not ignore its parents.
    group.SetAlpha(0);
    UI::Canvas& nested = Nested("nested", root);
    UI::CanvasGroup& own = Add<UI::CanvasGroup>(nested.GetGameObject());
    own.SetIgnoreParentGroups(true);
    Element("shown", T(nested), 0, 0, material);

    EXPECT_FALSE(root.UpdateBatch()) << "alpha 0: no sub-batches of its own";
    // Passed by reference and advanced for each emitted sub-batch. It ends at 1, so the hidden
    // root element used up no number.
    std::uint16_t counter = 0;
    // With a null camera the geometry goes to the scene's list, where the next line looks for it.
    root.EmitWorldGeometry(nullptr, counter, false, false);
    EXPECT_EQ(1u, Tovix::GetScene().GetIntermediateRenderers().GetRendererCount());
    EXPECT_EQ(1, counter);
}

TEST_F(CanvasDrawingTest, MeshBoundsJoinTheNestedCanvasesUntilSomethingChanges)
{
    const int material = Material();
    UI::Canvas& root = MakeCanvas("root");
    Element("a", T(root), 10, 20, material);
    UI::Canvas& nested = Nested("nested", root);
    Element("b", T(nested), 50, 0, material);
    // Both canvases are batched first, because the root's bounds are joined from the boxes their
    // batches produce.
    root.UpdateBatch();
    nested.UpdateBatch();
    // The root's box is x 10 to 20, y 20 to 30, and the nested one is x 50 to 60, y 0 to 10.
    // Together they give (10, 0) to (60, 30). The query also stores the result and leaves the
    // dirty flag off.
    const MinMaxAABB bounds = root.GetRootCanvasMeshBounds();
    EXPECT_EQ(Vector3f(10, 0, 0), bounds.GetMin()) << "each box as its own canvas has it";
    EXPECT_EQ(Vector3f(60, 30, 0), bounds.GetMax());
    EXPECT_FALSE(root.GetCachedMeshBoundsDirty());
    nested.SetCachedMeshBoundsDirty();
    EXPECT_TRUE(root.GetCachedMeshBoundsDirty()) << "marked up the parent chain";
}

TEST_F(CanvasDrawingTest, TheCanvasClassFillsTheUISlots)
{
    const PlayerLoopCallbacks& slots = gPlayerLoopCallbacks;
    // Checks that each slot has been filled, not which function it holds. The order of the list
    // has no meaning.
    for (PlayerLoopCallbacks::Callback* slot :
         {slots.CanvasManagerEmitWorldGeometry, slots.CanvasmanagerEmitScreenSpaceCameraGeometry, slots.CanvasManagerRenderOverlays,
          slots.UpdateCanvasRectTransform, slots.AlignCanvasRectTransformWithCamera, slots.WillRenderCanvases})
        EXPECT_NE(nullptr, slot);
}
