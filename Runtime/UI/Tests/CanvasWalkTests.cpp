// The canvas manager's layout walk tells scripts of changed rects
// ("OnRectTransformDimensionsChange") while it drives the canvases' rect
// transforms. A script there may destroy its own canvas, another one, its
// parent canvas or a nested one, or add a component: the walk goes on with
// what is left, tells every survivor once and writes into nothing else.
#include "Runtime/UI/Tests/UITestSupport.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace ui_test;

namespace
{
const char* const kDimensions = "OnRectTransformDimensionsChange";

// What a new object holds when made; nothing of the walk may reach it.
struct Made
{
    int instanceID;
    Vector2f sizeDelta;
    Vector2f anchoredPosition;
    Vector3f localScale;
};

class CanvasWalkTest : public UITest
{
protected:
    // Overlay canvases A (scale factor 2) and B, A listed first, and N, a
    // nested canvas stretched over A; a listener on each.
    void Build()
    {
        m_IDs.clear();
        UI::Canvas& a = MakeCanvas("A", nullptr, true);
        a.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        a.SetScaleFactor(2.0f);
        a.SetSortingOrder(0);
        UI::Canvas& b = MakeCanvas("B", nullptr, true);
        b.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        b.SetSortingOrder(1);
        UI::Canvas& n = MakeCanvas("N", &a.GetGameObject().GetTransform(), true);
        UI::RectTransform& nested = Rect(n.GetGameObject());
        nested.SetAnchorMinRaw(Vector2f(0, 0));
        nested.SetAnchorMaxRaw(Vector2f(1, 1));
        nested.DirtyRect();
        for (UI::Canvas* canvas : {&a, &b, &n})
            m_IDs[canvas->GetGameObject().GetName()] = canvas->GetGameObject().GetInstanceID();
        UI::GetCanvasManager()->UpdateCanvasRectTransform();
    }

    Tovix::GameObject* Named(const std::string& name)
    {
        return PPtr<Tovix::GameObject>(m_IDs[name]);
    }

    // Rect-transform game objects with a world-space canvas, made right after
    // a destruction so that they take the freed blocks.
    void MakeObjects(Transform* parent = nullptr)
    {
        for (int i = 0; i < 8; ++i)
        {
            UI::Canvas& canvas = MakeCanvas("Replacement", parent);
            if (parent == nullptr)
                canvas.SetRenderMode(UI::Canvas::kWorldSpace);
            UI::RectTransform& rt = Rect(canvas.GetGameObject());
            rt.SetSizeDelta(Vector2f(7, 7));
            m_Made.push_back({canvas.GetGameObject().GetInstanceID(), rt.GetSizeDelta(), rt.GetAnchoredPosition(),
                              rt.GetLocalScale()});
        }
    }

    std::map<std::string, int> m_IDs;
    std::vector<Made> m_Made;
};

struct Row
{
    const char* what;
    const char* actor;  // whose first message acts
    const char* victim; // destroyed at once; null: a canvas group is added to the actor
};

const Row kRows[] = {
    {"destroys its own canvas", "A", "A"},
    {"destroys a later canvas", "A", "B"},
    {"destroys an earlier canvas", "B", "A"},
    {"destroys its parent canvas from inside the parent's layout", "N", "A"},
    {"destroys a nested canvas", "A", "N"},
    {"adds a component", "A", nullptr},
};
} // namespace

TEST_F(CanvasWalkTest, LayoutSurvivesWhatTheScriptsDo)
{
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.what);
        Build();
        m_Made.clear();
        const int actorID = m_IDs[row.actor];
        const int victimID = row.victim != nullptr ? m_IDs[row.victim] : 0;
        bool acted = false;
        ListenerAction() = [&](Tovix::Component& receiver, const std::string& message) {
            if (acted || message != kDimensions || receiver.GetGameObject().GetInstanceID() != actorID)
                return;
            acted = true;
            if (victimID != 0)
            {
                DestroyObjectHighLevel(PPtr<Tovix::GameObject>(victimID));
                MakeObjects();
            }
            else
                Add<UI::CanvasGroup>(receiver.GetGameObject());
        };
        ReceivedMessages().clear();
        screen.width = 800;
        screen.height = 600;
        UI::GetCanvasManager()->UpdateCanvasRectTransform();
        ListenerAction() = nullptr;
        EXPECT_TRUE(acted);

        for (const char* name : {"A", "B", "N"})
        {
            const int received = int(std::count_if(ReceivedMessages().begin(), ReceivedMessages().end(),
                                                   [&](const Received& r) {
                                                       return r.gameObject == m_IDs[name] && r.message == kDimensions;
                                                   }));
            if (Named(name) != nullptr)
            {
                EXPECT_EQ(1, received) << name << " survives and is told once";
            }
            else
            {
                EXPECT_LE(received, 1) << name;
            }
        }
        if (Tovix::GameObject* b = Named("B"))
        {
            EXPECT_EQ(Vector2f(800, 600), Rect(*b).GetSizeDelta()) << "the walk went on to B";
        }
        for (const Made& made : m_Made)
        {
            Tovix::GameObject* go = PPtr<Tovix::GameObject>(made.instanceID);
            ASSERT_NE(nullptr, go);
            UI::RectTransform& rt = Rect(*go);
            EXPECT_EQ(made.sizeDelta, rt.GetSizeDelta());
            EXPECT_EQ(made.anchoredPosition, rt.GetAnchoredPosition());
            EXPECT_EQ(made.localScale, rt.GetLocalScale());
        }
        for (const char* name : {"A", "B"})
            if (Tovix::GameObject* go = Named(name))
                DestroyObjectHighLevel(go);
        for (const Made& made : m_Made)
            DestroyObjectHighLevel(PPtr<Tovix::GameObject>(made.instanceID));
        screen.width = 1024;
        screen.height = 768;
    }
}

// The canvas's own notice of a changed hierarchy reaches scripts as well:
// one that destroys the canvas there leaves nothing for the rest of the
// canvas's enabling or disabling to touch, such as the nested canvases made
// right afterwards.
TEST_F(CanvasWalkTest, HierarchyNoticeMayDestroyTheCanvas)
{
    UI::Canvas& root = MakeCanvas("R");
    root.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    for (const bool enabling : {true, false})
    {
        SCOPED_TRACE(enabling ? "enabling" : "disabling");
        UI::Canvas& canvas = MakeCanvas("C", nullptr, true);
        canvas.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        const int goID = canvas.GetGameObject().GetInstanceID();
        if (enabling)
            canvas.SetEnabled(false);
        m_Made.clear();
        bool acted = false;
        ListenerAction() = [&](Tovix::Component&, const std::string& message) {
            if (acted || message != "OnCanvasHierarchyChanged")
                return;
            acted = true;
            DestroyObjectHighLevel(PPtr<Tovix::GameObject>(goID));
            MakeObjects(&root.GetGameObject().GetTransform());
        };
        canvas.SetEnabled(enabling);
        ListenerAction() = nullptr;
        EXPECT_TRUE(acted);
        EXPECT_EQ(nullptr, Object::IDToPointer(goID));
        for (const Made& made : m_Made)
        {
            Tovix::GameObject* go = PPtr<Tovix::GameObject>(made.instanceID);
            ASSERT_NE(nullptr, go);
            UI::Canvas* nested = static_cast<UI::Canvas*>(go->QueryComponentExactTypeImplementation(ClassID(Canvas)));
            ASSERT_NE(nullptr, nested);
            EXPECT_EQ(&root, nested->GetParentCanvas());
            DestroyObjectHighLevel(go);
        }
    }
}

// A canvas group or a canvas added to a game object tells scripts at once
// ("OnCanvasGroupChanged", "OnCanvasHierarchyChanged"); one that destroys the
// game object there, then makes new game objects that may take its blocks,
// leaves nothing for the rest of the component's awake to announce to them.
TEST_F(CanvasWalkTest, AddingNoticesMayDestroyTheComponent)
{
    for (const bool group : {true, false})
    {
        SCOPED_TRACE(group ? "canvas group" : "canvas");
        Tovix::GameObject& go = MakeRect("Added", nullptr, true);
        const int goID = go.GetInstanceID();
        const char* notice = group ? "OnCanvasGroupChanged" : "OnCanvasHierarchyChanged";
        std::vector<int> made;
        bool acted = false;
        ListenerAction() = [&](Tovix::Component&, const std::string& message) {
            if (acted || message != notice)
                return;
            acted = true;
            DestroyObjectHighLevel(PPtr<Tovix::GameObject>(goID));
            for (int i = 0; i < 8; ++i)
                made.push_back(MakeRect("Made", nullptr, true).GetInstanceID());
        };
        ReceivedMessages().clear();
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(go, group ? ClassID(CanvasGroup) : ClassID(Canvas), &error)) << "gone with its game object";
        ListenerAction() = nullptr;
        EXPECT_TRUE(acted);
        EXPECT_EQ(nullptr, Object::IDToPointer(goID));
        for (const Received& received : ReceivedMessages())
            EXPECT_EQ(made.end(), std::find(made.begin(), made.end(), received.gameObject))
                << received.message << " reached a game object made afterwards";
    }
}
