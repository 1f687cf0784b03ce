// The canvas component: its defaults, the effective render mode, the
// settings a nested canvas forwards to its root, parent tracking and the two
// lists a canvas can be in, the manager's render order, canvas alpha
// through canvas groups, and the default materials.
#include "Runtime/UI/Tests/UITestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"

using namespace ui_test;

namespace
{
// The tests build small hierarchies of canvases and check both sides of the bookkeeping: what a
// canvas says of its parent, and which list holds it. An enabled root, or a nested canvas that
// overrides sorting, is in the manager's list; other enabled nested canvases are in their parent's
// nested list. Most tests change one setting at a time and look at both sides again.
class CanvasTest : public UITest
{
protected:
    static bool Listed(const UI::Canvas& canvas) { return UI::GetCanvasManager()->Contains(&canvas); }
    static int RenderOrder(const UI::Canvas& canvas) { return UI::GetCanvasManager()->GetRenderOrder(&canvas); }
    static Transform& TransformOf(UI::Canvas& canvas) { return canvas.GetGameObject().GetTransform(); }
};
} // namespace

TEST_F(CanvasTest, MadeFromCodeIsAWorldSpaceRoot)
{
    UI::Canvas& canvas = MakeCanvas("canvas");
    EXPECT_EQ(UI::Canvas::kWorldSpace, canvas.GetRenderMode());
    EXPECT_EQ(100.0f, canvas.GetPlaneDistance());
    EXPECT_EQ(100.0f, canvas.GetReferencePixelsPerUnit());
    EXPECT_EQ(1.0f, canvas.GetScaleFactor());
    EXPECT_TRUE(canvas.GetReceivesEvents());
    EXPECT_TRUE(canvas.IsRootCanvas());
    EXPECT_TRUE(Listed(canvas));
}

TEST_F(CanvasTest, CameraModeWithoutCameraReportsOverlayButKeepsItsMode)
{
    UI::Canvas& canvas = MakeCanvas("canvas");
    canvas.SetRenderMode(UI::Canvas::kScreenSpaceCamera);
    // The getter reports the overlay only while there is no camera. The stored mode is untouched,
    // so setting a camera below is enough to bring the camera mode back.
    EXPECT_EQ(UI::Canvas::kScreenSpaceOverlay, canvas.GetRenderMode());
    EXPECT_EQ(UI::Canvas::kScreenSpaceCamera, canvas.GetStoredRenderMode());
    Tovix::GameObject& cameraObject = MakePlain("camera");
    canvas.SetCamera(&Add<Camera>(cameraObject));
    EXPECT_EQ(UI::Canvas::kScreenSpaceCamera, canvas.GetRenderMode());
}

TEST_F(CanvasTest, ScaleFactorHasALowerBoundAndConsistencyRaisesIt)
{
    UI::Canvas& canvas = MakeCanvas("canvas", nullptr, true);
    // Making the canvas may have sent messages already; the count below is to cover the scale
    // change alone.
    ReceivedMessages().clear();
    canvas.SetScaleFactor(0.0f);
    EXPECT_FLOAT_EQ(1e-4f, canvas.GetScaleFactor());
    EXPECT_EQ(1, CountReceived(canvas.GetGameObject(), "OnRectTransformDimensionsChange"));
    canvas.SetScaleFactor(std::nanf(""));
    EXPECT_FLOAT_EQ(1e-4f, canvas.GetScaleFactor()) << "NaN is ignored";
    // The two floors differ: the setter lets 0.0001 through, while the consistency check raises
    // everything below 0.001. A value accepted from code can therefore still change here.
    canvas.CheckConsistency();
    EXPECT_FLOAT_EQ(0.001f, canvas.GetScaleFactor());
    canvas.SetReferencePixelsPerUnit(-3.0f);
    EXPECT_FLOAT_EQ(1e-4f, canvas.GetReferencePixelsPerUnit());
}

TEST_F(CanvasTest, SortingLayerIsIgnoredOnOverlaysAndUnknownIDsBecomeZero)
{
    UI::Canvas& canvas = MakeCanvas("canvas");
    canvas.SetSortingLayerID(12345);
    EXPECT_EQ(0u, canvas.GetSortingLayerID()) << "an ID the table does not hold";
    canvas.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    canvas.SetSortingLayerID(0);
    EXPECT_EQ(0u, canvas.GetSortingLayerID());
}

TEST_F(CanvasTest, NestedCanvasForwardsItsSettingsToTheRoot)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::Canvas& nested = MakeCanvas("nested", &TransformOf(root));
    ASSERT_EQ(&root, nested.GetParentCanvas());
    EXPECT_FALSE(Listed(nested));
    EXPECT_TRUE(root.NestedCanvasListContains(&nested));

    // Set on the nested canvas but stored in the root, as the checks on the root below show.
    nested.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    nested.SetScaleFactor(2.0f);
    nested.SetReferencePixelsPerUnit(50.0f);
    Tovix::GameObject& cameraObject = MakePlain("camera");
    Camera& camera = Add<Camera>(cameraObject);
    nested.SetCamera(&camera);
    EXPECT_EQ(UI::Canvas::kScreenSpaceOverlay, root.GetStoredRenderMode());
    EXPECT_EQ(2.0f, root.GetScaleFactor());
    EXPECT_EQ(50.0f, root.GetReferencePixelsPerUnit());
    EXPECT_EQ(&camera, root.GetCamera());
    EXPECT_EQ(1.0f, nested.GetScaleFactor()) << "the nested canvas keeps its own";

    root.SetPixelPerfect(true);
    EXPECT_TRUE(nested.GetPixelPerfect()) << "inherited";
    // The nested canvas never had its own flag set, so with the override it reads false although
    // the root is still pixel perfect.
    nested.SetOverridePixelPerfect(true);
    EXPECT_FALSE(nested.GetPixelPerfect()) << "its own";
}

TEST_F(CanvasTest, DisabledCanvasBetweenTwoIsSkipped)
{
    UI::Canvas& top = MakeCanvas("top");
    UI::Canvas& middle = MakeCanvas("middle", &TransformOf(top));
    UI::Canvas& bottom = MakeCanvas("bottom", &TransformOf(middle));
    EXPECT_EQ(&middle, bottom.GetParentCanvas());

    // The canvases below have to look for a parent again: bottom goes past the disabled middle to
    // top and enters top's nested list.
    middle.SetEnabled(false);
    EXPECT_EQ(&top, bottom.GetParentCanvas());
    EXPECT_TRUE(top.NestedCanvasListContains(&bottom));
    EXPECT_FALSE(top.NestedCanvasListContains(&middle));
    // A disabled canvas has no parent and is in neither list, though its transform still sits
    // below top.
    EXPECT_EQ(nullptr, middle.GetParentCanvas());
    EXPECT_FALSE(Listed(middle));

    // Enabling puts middle back between the two. Bottom has to leave top's list, or it would be in
    // two lists at once.
    middle.SetEnabled(true);
    EXPECT_EQ(&middle, bottom.GetParentCanvas());
    EXPECT_EQ(&top, middle.GetParentCanvas());
    EXPECT_FALSE(top.NestedCanvasListContains(&bottom));
}

TEST_F(CanvasTest, OverrideSortingMovesBetweenTheTwoLists)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::Canvas& nested = MakeCanvas("nested", &TransformOf(root));
    root.SetOverrideSorting(true);
    EXPECT_FALSE(root.GetOverrideSorting()) << "ignored on a root canvas";

    // Cleared by hand, so that the check below shows the override marking the root's order as
    // dirty when nested leaves its list.
    root.GetCanvasData().orderDirty = false;
    nested.SetOverrideSorting(true);
    EXPECT_TRUE(Listed(nested));
    EXPECT_FALSE(root.NestedCanvasListContains(&nested));
    EXPECT_TRUE(root.GetCanvasData().orderDirty);
    EXPECT_EQ(&root, nested.GetParentCanvas()) << "still nested";
    // An order below the list's size means that the canvas was found in it.
    EXPECT_LT(RenderOrder(nested), int(UI::GetCanvasManager()->GetCanvases().size()));

    nested.SetOverrideSorting(false);
    EXPECT_FALSE(Listed(nested));
    EXPECT_TRUE(root.NestedCanvasListContains(&nested));
    // A canvas that the manager does not list gets the list's size as its order, one past the last
    // real index.
    EXPECT_EQ(int(UI::GetCanvasManager()->GetCanvases().size()), RenderOrder(nested));
}

TEST_F(CanvasTest, ReparentingFindsTheNewParent)
{
    UI::Canvas& a = MakeCanvas("a");
    UI::Canvas& b = MakeCanvas("b");
    UI::Canvas& moved = MakeCanvas("moved", &TransformOf(a));
    // The move alone must update three places: the canvas's parent, the old parent's list and the
    // new parent's list.
    TransformOf(moved).SetParent(&TransformOf(b), kWorldPositionStays);
    EXPECT_EQ(&b, moved.GetParentCanvas());
    EXPECT_FALSE(a.NestedCanvasListContains(&moved));
    EXPECT_TRUE(b.NestedCanvasListContains(&moved));
    // Without a canvas above it, the canvas becomes a root and moves from b's list to the
    // manager's.
    TransformOf(moved).SetParent(nullptr, kWorldPositionStays);
    EXPECT_EQ(nullptr, moved.GetParentCanvas());
    EXPECT_TRUE(Listed(moved));
}

TEST_F(CanvasTest, ManagerOrdersOverlaysAndCameraCanvases)
{
    UI::CanvasManager& manager = *UI::GetCanvasManager();
    std::vector<UI::Canvas*> overlays;
    // Deliberately out of order, so that a list which merely appended would show 5, 1, 3.
    for (int order : {5, 1, 3})
    {
        UI::Canvas& canvas = MakeCanvas("overlay");
        // Disabled while its mode and order are set, so that the canvas enters the list with its
        // final values and the placing on entry is tested, not a later re-sort.
        canvas.SetEnabled(false);
        canvas.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        canvas.SetSortingOrder(order);
        canvas.SetEnabled(true);
        overlays.push_back(&canvas);
    }
    UI::Canvas& world = MakeCanvas("world");
    std::vector<int> orders;
    for (UI::Canvas* canvas : manager.GetCanvases())
        if (canvas->GetRenderMode() == UI::Canvas::kScreenSpaceOverlay)
            orders.push_back(canvas->GetSortingOrder());
    EXPECT_EQ((std::vector<int>{1, 3, 5}), orders);
    EXPECT_EQ(&world, manager.GetCanvases().back()) << "a world canvas goes to the end";

    // The canvas made with order 5 was last of the overlays. Changing the order of an enabled
    // canvas has to move it at once.
    overlays[0]->SetSortingOrder(-1);
    EXPECT_EQ(overlays[0], manager.GetCanvases().front()) << "re-sorted";

    Tovix::GameObject& cameraObject = MakePlain("camera");
    Camera& camera = Add<Camera>(cameraObject);
    UI::Canvas& near = MakeCanvas("near");
    UI::Canvas& far = MakeCanvas("far");
    // Both get the same mode and the same camera, which leaves the plane distance to decide
    // between them.
    for (UI::Canvas* canvas : {&near, &far})
    {
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceCamera);
        canvas->SetCamera(&camera);
    }
    near.SetPlaneDistance(10.0f);
    far.SetPlaneDistance(100.0f);
    EXPECT_LT(RenderOrder(far), RenderOrder(near)) << "farther planes first";

    // A plane distance that is not a number goes behind the others instead of
    // breaking the order: the farther plane still comes first.
    UI::Canvas& lost = MakeCanvas("lost");
    lost.SetRenderMode(UI::Canvas::kScreenSpaceCamera);
    lost.SetCamera(&camera);
    // Puts far behind near for now (5 against 10), so that the change back to 100 has to move it
    // past near again with the NaN canvas in the list.
    far.SetPlaneDistance(5.0f);
    // A NaN compares false both ways and would count as equal to 10 and to 100, which are not
    // equal to each other. Sorting needs a consistent order, so NaN has to have a fixed place.
    lost.SetPlaneDistance(std::nanf(""));
    far.SetPlaneDistance(100.0f);
    EXPECT_LT(RenderOrder(far), RenderOrder(near));
    EXPECT_LT(RenderOrder(near), RenderOrder(lost));
}

TEST_F(CanvasTest, DirtyRenderersAreKeptPerCanvas)
{
    UI::CanvasManager& manager = *UI::GetCanvasManager();
    UI::Canvas& canvas = MakeCanvas("canvas");
    UI::CanvasRenderer* renderer = reinterpret_cast<UI::CanvasRenderer*>(&canvas); // only compared
    manager.AddDirtyRenderer(&canvas, renderer);
    manager.AddDirtyRenderer(&canvas, renderer);
    manager.AddDirtyRenderer(nullptr, renderer);
    EXPECT_EQ(1u, manager.GetDirtyRenderers().at(&canvas).size()) << "once";
    manager.RemoveDirtyRenderer(&canvas, renderer);
    // Removing the last renderer leaves an empty set under the canvas; at() would throw if the
    // entry were gone. Only disabling the canvas drops the entry itself.
    EXPECT_TRUE(manager.GetDirtyRenderers().at(&canvas).empty());
    canvas.SetEnabled(false);
    EXPECT_EQ(0u, manager.GetDirtyRenderers().count(&canvas)) << "dropped with the canvas";
}

TEST_F(CanvasTest, AlphaMultipliesEnabledGroupsUpToAnIgnoringOne)
{
    // This game object has no canvas, yet a group on it counts: the search for groups goes on
    // above the root canvas.
    Tovix::GameObject& above = MakeRect("above");
    UI::Canvas& canvas = MakeCanvas("canvas", &above.GetTransform());
    UI::CanvasGroup& own = Add<UI::CanvasGroup>(canvas.GetGameObject());
    own.SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(0.5f, canvas.CalculateCanvasAlpha());
    UI::CanvasGroup& upper = Add<UI::CanvasGroup>(above);
    upper.SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(0.25f, canvas.CalculateCanvasAlpha());
    // The ignoring group still counts itself and then ends the climb: 0.5, not 0.5 * 0.5 = 0.25.
    own.SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(0.5f, canvas.CalculateCanvasAlpha());
    // Switched back first, so that the next result depends on the disabling alone: the upper
    // group's 0.5 is left.
    own.SetIgnoreParentGroups(false);
    own.SetEnabled(false);
    EXPECT_FLOAT_EQ(0.5f, canvas.CalculateCanvasAlpha()) << "a disabled group does not count";
}

TEST_F(CanvasTest, NestedCanvasAlphaInheritsUnlessItsGroupIgnoresParents)
{
    UI::Canvas& root = MakeCanvas("root");
    Add<UI::CanvasGroup>(root.GetGameObject()).SetAlpha(0.5f);
    Tovix::GameObject& between = MakeRect("between", &TransformOf(root));
    Add<UI::CanvasGroup>(between).SetAlpha(0.5f);
    UI::Canvas& nested = MakeCanvas("nested", &between.GetTransform());
    ASSERT_EQ(&root, nested.GetParentCanvas());
    // The group between the canvases and the one on the root both count: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(0.25f, nested.CalculateCanvasAlpha());
    UI::CanvasGroup& own = Add<UI::CanvasGroup>(nested.GetGameObject());
    own.SetAlpha(0.8f);
    own.SetIgnoreParentGroups(true);
    // Neither the group between nor the root's alpha comes in, or this would be 0.8 * 0.25 = 0.2.
    EXPECT_FLOAT_EQ(0.8f, nested.CalculateCanvasAlpha());
}

TEST_F(CanvasTest, DefaultMaterialsComeFromTheNamedShadersOrTheDefaultOne)
{
    // The shaders are made by way of materials, which parse the source text. The two have
    // different names, so the checks can tell which one was used.
    Shader* named = Tovix::Material::CreateMaterial("Shader \"UI/Default\" { SubShader { Pass { } } }", 0)->GetShader();
    Shader* fallback = Tovix::Material::CreateMaterial("Shader \"Fallback\" { SubShader { Pass { } } }", 0)->GetShader();
    ASSERT_NE(nullptr, named);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper), 0, kMemBaseObject, kCreateObjectDefault));
    mapper->Reset();
    // Only this name is registered. The text material's shader is not found and has to come from
    // the default set below.
    mapper->AddBuiltinShader("UI/Default", PPtr<Shader>(named));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    Shader::UseAsDefault(fallback);

    Tovix::Material* ui = UI::GetDefaultUIMaterial();
    Tovix::Material* text = UI::GetDefaultUITextMaterial();
    // Both globals are reset before the first ASSERT, which would leave the test early and pass
    // them on to later tests.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    Shader::UseAsDefault(nullptr);
    ASSERT_NE(nullptr, ui);
    ASSERT_NE(nullptr, text) << "no \"UI/Default Font\": made with the default shader";
    EXPECT_STREQ("Default UI Material", ui->GetName());
    EXPECT_STREQ("Default Text Material", text->GetName());
    EXPECT_EQ(named, ui->GetShader());
    EXPECT_EQ(fallback, text->GetShader());
    EXPECT_EQ(13, ui->GetHideFlags());
    EXPECT_EQ(13, text->GetHideFlags());
    // By now the mapper and the default shader are gone, so the same pointer can only come from a
    // material kept since the first call.
    EXPECT_EQ(ui, UI::GetDefaultUIMaterial()) << "kept";
}
