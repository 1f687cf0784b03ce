// The UI internal calls as scripts meet them: their registration order,
// the managed vertex's layout, the main-thread rule and the null raises,
// the vertex forms (lists, arrays with sizes past their length or below
// zero), the canvas values a nested canvas reads from its root, the rect
// values, the utilities' null arguments, and the managed notice before
// canvases render.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/Tests/UITestObjects.h"
#include "Runtime/UI/UIVertex.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace
{
// Fixture that owns what a test makes: root objects are remembered by instance ID and assets by
// pointer, and both are destroyed in TearDown.
class UIBindings : public testing::Test
{
protected:
    void TearDown() override
    {
        // Resolving the ID yields null for an object the test has already destroyed, as the
        // destroyed wrapper test does, so nothing is destroyed twice.
        for (int id : m_Made)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(id))
                DestroyObjectHighLevel(go);
        // Assets go after the scene objects, so a renderer does not outlive a material or texture
        // it was given.
        for (Object* object : m_Assets)
            DestroySingleObject(object);
    }

    Tovix::GameObject& Rect(const char* name, Tovix::GameObject* parent = nullptr)
    {
        Tovix::GameObject& go = ui_test::NewRectObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
        // Only roots are remembered, because destroying a root takes its children with it.
        if (parent == nullptr)
            m_Made.push_back(go.GetInstanceID());
        return go;
    }
    template<class T>
    T& Add(Tovix::GameObject& go)
    {
        return ui_test::AddTo<T>(go);
    }
    // Makes a bare asset of type T, resets it to its defaults and hands it to the fixture. The
    // caller must not destroy it, since TearDown uses the stored pointer.
    template<class T>
    T* Asset()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        m_Assets.push_back(object);
        return object;
    }

private:
    std::vector<int> m_Made;
    std::vector<Object*> m_Assets;
};

// Builds the expected text with the engine's own formatter, so it proves which member is named but
// not the wording; the thread test checks the wording literally as well.
std::string NotOnMainThread(const char* member)
{
    char message[1024];
    FormatNotOnMainThreadMessage(member, message, sizeof(message));
    return std::string("System.ArgumentException: ") + message;
}
} // namespace

TEST_F(UIBindings, CallsAreRegisteredClassByClass)
{
    // The position in this table is the class's rank in the expected order. The trailing "::"
    // matters: without it "TovixEngine.Canvas" would also match CanvasRenderer and CanvasGroup,
    // and RectTransform would match its utility class.
    const char* const classes[] = {"TovixEngine.CanvasRenderer::", "TovixEngine.CanvasGroup::", "TovixEngine.Canvas::",
                                   "TovixEngine.RectTransform::", "TovixEngine.RectTransformUtility::"};
    std::vector<int> classOf;
    // Walks the calls in registration order and notes each one's rank; calls of classes outside
    // the table match no prefix and are skipped.
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        for (int c = 0; c < 5; ++c)
            if (std::string(call.name).rfind(classes[c], 0) == 0)
                classOf.push_back(c);
    // The exact total over the five classes, so adding or removing a UI binding means changing
    // this number.
    EXPECT_EQ(67u, classOf.size());
    // Sorted ranks mean that each class's calls stand together and the classes follow the table:
    // 0, 0, 1, 2 passes, 0, 1, 0 does not.
    EXPECT_TRUE(std::is_sorted(classOf.begin(), classOf.end())) << "canvas renderer, canvas group, canvas, rect transform";
}

TEST_F(UIBindings, TheManagedVertexHasTheEnginesLayout)
{
    const std::string expected = std::to_string(sizeof(UI::UIVertex)) + "," + std::to_string(offsetof(UI::UIVertex, position)) + "," +
                                 std::to_string(offsetof(UI::UIVertex, normal)) + "," + std::to_string(offsetof(UI::UIVertex, color)) +
                                 "," + std::to_string(offsetof(UI::UIVertex, uv0)) + "," + std::to_string(offsetof(UI::UIVertex, uv1)) +
                                 "," + std::to_string(offsetof(UI::UIVertex, tangent));
    // The size, then the offsets of position, normal, color, uv0, uv1 and tangent. They are packed
    // without gaps: 12 + 12 + 4 + 8 + 8 + 16 = 60.
    EXPECT_EQ("60,0,12,24,28,36,44", expected);
    // The script side reports its own struct in the same format. Vertices cross as raw memory, so
    // a field moved on one side alone would make every later field read wrongly.
    EXPECT_EQ(expected, CallProbeText("UIVertexLayout", {}));
}

TEST_F(UIBindings, CallsCheckTheThreadAndTheirObject)
{
    UI::CanvasGroup& group = Add<UI::CanvasGroup>(Rect("group"));
    {
        // Lives in its own block so that it collects only what the call from the other thread
        // logs.
        LogCollector log;
        const std::string outcome = CallProbeText("GroupAlphaOnOtherThread", {WrapperOf(&group)});
        EXPECT_EQ(NotOnMainThread("get_alpha"), outcome);
        EXPECT_NE(std::string::npos,
                  outcome.find("get_alpha can only be called from the main thread.\nConstructors and field initializers will be "
                               "executed from the loading thread when loading a scene.\nDon't use this function in the constructor "
                               "or field initializers, instead move initialization code to the Awake or Start function."));
        EXPECT_NE(std::string::npos, log.Text().find("get_alpha can only be called from the main thread."));
    }
    EXPECT_EQ("1,False,True,True", CallProbeText("GroupRoundTrip", {WrapperOf(&group)})) << "alpha clamps to 1 natively";
    // Read natively as well, so the clamp is known to be in the stored value and not only in what
    // the getter returned.
    EXPECT_EQ(1.0f, group.GetAlpha());

    Tovix::GameObject& gone = Rect("gone");
    UI::CanvasGroup& goneGroup = Add<UI::CanvasGroup>(gone);
    // Taken while the component is alive; after the destroy the script still holds this object,
    // but nothing native stands behind it.
    MonoObject* wrapper = WrapperOf(&goneGroup);
    DestroyObjectHighLevel(&gone);
    // 31 is the length of "System.NullReferenceException: ", so the type is checked and the rest
    // of the message left open.
    EXPECT_EQ("System.NullReferenceException: ", CallProbeText("GroupAlphaOf", {wrapper}).substr(0, 31));
    // The other way to have no object: the reference itself is null, not a wrapper whose object is
    // gone.
    EXPECT_EQ("System.NullReferenceException: ", CallProbeText("RendererOf", {nullptr}).substr(0, 31));
}

TEST_F(UIBindings, RendererValuesAndDepths)
{
    UI::Canvas& canvas = Add<UI::Canvas>(Rect("canvas"));
    UI::CanvasRenderer& loose = Add<UI::CanvasRenderer>(Rect("loose"));
    EXPECT_EQ("0.25,0.5,0.75,0.5|-1,-1", CallProbeText("RendererColorAndDepths", {WrapperOf(&loose)}))
        << "no canvas holds it: depths -1";
    Add<UI::CanvasRenderer>(Rect("first", &canvas.GetGameObject()));
    UI::CanvasRenderer& second = Add<UI::CanvasRenderer>(Rect("second", &canvas.GetGameObject()));
    // Run before the depths are read. The first child takes 0 and the second 1, which is the value
    // expected for `second`.
    canvas.UpdateBatchOrder();
    EXPECT_EQ("0.25,0.5,0.75,0.5|1,1", CallProbeText("RendererColorAndDepths", {WrapperOf(&second)}));

    Texture2D* texture = Asset<Texture2D>();
    Tovix::Material* material = Asset<Tovix::Material>();
    EXPECT_EQ("True,True,True", CallProbeText("RendererMaterial", {WrapperOf(&second), WrapperOf(material), WrapperOf(texture)}));
    EXPECT_EQ(0, second.GetTextureID());
    EXPECT_TRUE(second.GetIsMask());
    // Compares the managed objects themselves, so the script must receive the one wrapper of the
    // native default material and not an equal copy.
    EXPECT_EQ(WrapperOf(UI::GetDefaultUIMaterial()), CallProbe("DefaultCanvasMaterial", {}));
}

TEST_F(UIBindings, VerticesComeFromListsAndArraysWithinTheirLength)
{
    UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(Rect("element"));
    struct Case
    {
        int form;
        int count;
    };
    // Each row is a form the probe knows and the vertex count it must leave. Form 1 comes back
    // before form 4 so that the renderer holds four vertices again; otherwise the final 0 could be
    // left over from form 3.
    const Case cases[] = {{0, 5}, {1, 4}, {2, 0}, {3, 0}, {1, 4}, {4, 0}};
    for (const Case& c : cases)
    {
        // A value argument reaches the managed method by address, and the argument list takes
        // non-const pointers, hence the cast.
        EXPECT_EQ("ok", CallProbeText("SetVerticesForms", {WrapperOf(&renderer), const_cast<int*>(&c.form)}));
        ASSERT_EQ(c.count, renderer.GetVertexCount()) << "form " << c.form;
        // The probe writes vertex i at (i, 2i, 0), so vertex 3 is at (3, 6, 0); a wrong stride or
        // start would show here even if the count were right.
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(Vector3f(float(i), float(2 * i), 0), renderer.GetVertices()[i].position) << "form " << c.form << " vertex " << i;
    }
    // A position that is not finite is refused and the vertices stay.
    CallProbeText("SetVerticesForms", {WrapperOf(&renderer), const_cast<int*>(&cases[1].form)});
    // A named variable because the call needs its address.
    const int refusing = 5;
    EXPECT_EQ("System.ArgumentException: CanvasRenderer.SetVertices: vertex 2 has a position that is not finite",
              CallProbeText("SetVerticesForms", {WrapperOf(&renderer), const_cast<int*>(&refusing)}));
    // Still the four vertices of form 1: the whole call is refused, without keeping the good
    // vertices before the bad one.
    EXPECT_EQ(4, renderer.GetVertexCount());
}

TEST_F(UIBindings, ANestedCanvasReadsItsRootsValues)
{
    UI::Canvas& root = Add<UI::Canvas>(Rect("root"));
    UI::Canvas& nested = Add<UI::Canvas>(Rect("nested", &root.GetGameObject()));
    // Fatal, because the values below mean nothing unless the nested canvas has found its root.
    ASSERT_EQ(&root, nested.GetParentCanvas());
    // Made without the fixture's Rect, so it is not remembered for TearDown and the test destroys
    // it at the end.
    Tovix::GameObject& cameraObject = CreateGameObject("camera", "Transform", nullptr);
    Camera& camera = Add<Camera>(cameraObject);
    // Counted at run time, not written as 2, so canvases from elsewhere in the process do not
    // upset the comparison.
    const int listed = int(UI::GetCanvasManager()->GetCanvases().size());
    EXPECT_EQ("ScreenSpaceCamera,ScreenSpaceCamera,2,7,100,False,True,-3," + std::to_string(listed) + "," +
                  std::to_string(UI::GetCanvasManager()->GetRenderOrder(&root)),
              CallProbeText("CanvasValues", {WrapperOf(&nested), WrapperOf(&root), WrapperOf(&camera)}));
    EXPECT_EQ(&camera, root.GetCamera()) << "the nested canvas's camera is its root's";
    DestroyObjectHighLevel(&cameraObject);
}

TEST_F(UIBindings, RectValuesAndUtilitiesThatNeverRaise)
{
    // The cast holds because Rect makes its objects with a RectTransform as their transform.
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(Rect("rect").GetTransform());
    EXPECT_EQ("0,-20,40,20|True,0", CallProbeText("RectValues", {WrapperOf(&rect)}));
    EXPECT_EQ(Vector2f(3, 4), rect.GetAnchoredPosition());
    // An exception would come back as its type and message in place of these values, so this one
    // comparison also shows that nothing was raised.
    EXPECT_EQ("True,10.4,20.6,0", CallProbeText("UtilitiesWithNulls", {}));
}

TEST_F(UIBindings, ScriptsHearThatCanvasesAreAboutToRender)
{
    CallProbe("ListenToWillRender", {});
    // Fatal, because the next line calls through this pointer.
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.WillRenderCanvases);
    gPlayerLoopCallbacks.WillRenderCanvases();
    EXPECT_EQ(1, CallProbeValue<int>("WillRenderCount", {})) << "the frame's slot calls the script event";
    // The listener was added once and stays subscribed, so a second frame takes the count from 1
    // to 2.
    gPlayerLoopCallbacks.WillRenderCanvases();
    EXPECT_EQ(2, CallProbeValue<int>("WillRenderCount", {})) << "and again on the next frame";
}

// A NaN or an infinity in a rectangle's values or a canvas's scales would
// spread to every child laid out or sorted under it, and a finite value past
// its range would overflow their sums: refused, the old value kept.
TEST_F(UIBindings, NonFiniteRectAndCanvasValuesAreRefused)
{
    Tovix::GameObject& go = Rect("refusing");
    UI::Canvas& canvas = Add<UI::Canvas>(go);
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(Rect("refused rect", &go).GetTransform());
    // The part after the bar is the probe's report on the member after the attempt: "kept" means
    // the old value is still there.
    auto finite = [](const char* member) {
        return std::string("System.ArgumentException: ") + member + ": the value must be finite (not NaN or infinite) | kept";
    };
    auto range = [](const char* member, const char* limits) {
        return std::string("System.ArgumentOutOfRangeException: ") + member + ": every component must lie within " + limits + " | kept";
    };
    // Each row names the member, the value tried and, for vectors, the component. NaN and infinity
    // meet the finite check; 3e38 and MaxValue are finite floats, so they pass it and are refused
    // by the range. A sizeDelta of exactly 1e9 is accepted, so the limits are inclusive.
    const struct
    {
        const char* row;
        std::string expected;
    } cases[] = {
        {"RectTransform.anchorMin NaN x", finite("RectTransform.anchorMin")},
        {"RectTransform.anchorMax inf y", finite("RectTransform.anchorMax")},
        {"RectTransform.anchoredPosition NaN x", finite("RectTransform.anchoredPosition")},
        {"RectTransform.sizeDelta inf y", finite("RectTransform.sizeDelta")},
        {"RectTransform.pivot NaN x", finite("RectTransform.pivot")},
        {"RectTransform.pivot MaxValue y",
         "System.ArgumentOutOfRangeException: RectTransform.pivot: every component must lie within -1e+06..1e+06 | kept"},
        {"RectTransform.anchorMin MaxValue x", range("RectTransform.anchorMin", "-1e+06..1e+06")},
        {"RectTransform.anchorMax -3e38 y", range("RectTransform.anchorMax", "-1e+06..1e+06")},
        {"RectTransform.anchoredPosition 3e38 x", range("RectTransform.anchoredPosition", "-1e+09..1e+09")},
        {"RectTransform.sizeDelta MaxValue x", range("RectTransform.sizeDelta", "-1e+09..1e+09")},
        {"RectTransform.sizeDelta 1e9 x", "ok | changed"},
        {"Canvas.scaleFactor 3e38", range("Canvas.scaleFactor", "-1e+09..1e+09")},
        {"Canvas.planeDistance -MaxValue", range("Canvas.planeDistance", "-1e+09..1e+09")},
        {"Canvas.scaleFactor inf", finite("Canvas.scaleFactor")},
        {"Canvas.referencePixelsPerUnit NaN", finite("Canvas.referencePixelsPerUnit")},
        {"Canvas.planeDistance NaN", finite("Canvas.planeDistance")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CallProbeText("NonFiniteLayoutValue", {ManagedString(c.row), WrapperOf(&rect), WrapperOf(&canvas)}))
            << c.row;
    // Laid out after every row, including the accepted 1e9, so the largest allowed size must still
    // give a finite rectangle.
    const Rectf laidOut = rect.GetRect();
    EXPECT_TRUE(IsFinite(Vector4f(laidOut.x, laidOut.y, laidOut.width, laidOut.height)));
}
