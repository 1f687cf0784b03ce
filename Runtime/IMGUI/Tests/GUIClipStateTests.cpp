// The clip stack outside repaints: physical rectangles cut to the parent,
// scroll offsets, mouse values in clip coordinates and back, the clip and
// unclip conversions, the GUI matrix, and the messages for misuse.

#include "Runtime/IMGUI/Tests/GUITestSupport.h"

#include "Tests/Support/LogMessageCapture.h"

namespace
{
class GUIClipTest : public GUIPassTest
{
protected:
    void Begin(const InputEvent& event)
    {
        state.SetEvent(event);
        clips().BeginOnGUI(Event());
    }
    void Push(const Rectf& rect, Vector2f scroll = Vector2f(0, 0)) { clips().Push(Event(), rect, scroll, Vector2f(0, 0), false); }
    GUIClipState& clips() { return state.m_GUIClipState; }
    // back() needs at least one clip, so Top() must not be used once EndThroughException() has
    // emptied the stack; GetTopRect() copes with that case.
    const GUIClip& Top() { return clips().GetClips().back(); }
};

TEST_F(GUIClipTest, ChildrenAreCutToTheirParentAndTheCutMovesTheirScroll)
{
    Begin(MakeEvent(InputEvent::kMouseMove));
    Push(Rectf(-20, 10, 100, 50), Vector2f(3, 4));
    EXPECT_EQ(Rectf(-20, 10, 100, 50), Top().m_PhysicalRect) << "the root reaches far past the screen";
    EXPECT_EQ(Vector2f(3, 4), Top().m_ScrollOffset);
    clips().Pop(Event());

    Push(Rectf(100, 100, 200, 200));
    // On screen the child spans x 70 to 120 and y 90 to 140. The parent starts at (100, 100), so
    // 30 is cut from the left and 10 from the top, leaving 20 by 40. The scroll takes up the cut,
    // (-30, -10), which keeps the content where it was.
    Push(Rectf(-30, -10, 50, 50));
    EXPECT_EQ(Rectf(100, 100, 20, 40), Top().m_PhysicalRect);
    EXPECT_EQ(Vector2f(-30, -10), Top().m_ScrollOffset);
    EXPECT_EQ(Vector2f(-30, -10), Top().m_GlobalScrollOffset);
    EXPECT_EQ(Rectf(-30, -10, 50, 50), clips().GetTopRect()) << "the screen rectangle is kept as pushed";
    EXPECT_EQ(Rectf(30, 10, 20, 40), clips().GetVisibleRect());
    clips().Pop(Event());

    // Wholly outside: nothing visible, never negative, and the mouse never inside.
    const Rectf outside[] = {Rectf(250, 10, 50, 50), Rectf(10, 250, 50, 50), Rectf(-100, 10, 50, 50)};
    // The (100, 100, 200, 200) parent is still on the stack. 250 lies beyond its 200 on either
    // axis, and -100 plus 50 ends at -50, before its left edge.
    for (const Rectf& rect : outside)
    {
        state.GetOwnEvent().mousePosition = Vector2f(0, 0);
        Push(rect);
        EXPECT_TRUE(Top().m_PhysicalRect.width == 0 || Top().m_PhysicalRect.height == 0) << rect.x << "," << rect.y;
        EXPECT_GE(Top().m_PhysicalRect.width, 0);
        EXPECT_GE(Top().m_PhysicalRect.height, 0);
        EXPECT_FALSE(clips().GetEnabled());
        clips().Pop(Event());
    }
}

TEST_F(GUIClipTest, MouseValuesFollowTheTopClipAndComeBackAfterThePass)
{
    InputEvent move = MakeEvent(InputEvent::kMouseDrag, 130, 120);
    move.delta = Vector2f(5, 6);
    Begin(move);
    EXPECT_EQ(Vector2f(130, 120), Event().mousePosition);
    Push(Rectf(100, 100, 50, 50));
    EXPECT_EQ(Vector2f(30, 20), Event().mousePosition);
    EXPECT_EQ(Vector2f(5, 6), Event().delta);
    EXPECT_TRUE(clips().GetEnabled());
    Push(Rectf(40, 0, 50, 50)); // (140, 100) on screen, cut to 10 wide
    // 130 - 140 gives -10, left of the clip, so the top clip is not enabled although the mouse is
    // still inside the parent.
    EXPECT_EQ(Vector2f(-10, 20), Event().mousePosition);
    EXPECT_FALSE(clips().GetEnabled());
    clips().Pop(Event());
    clips().Pop(Event());
    clips().EndOnGUI(Event());
    EXPECT_EQ(Vector2f(130, 120), Event().mousePosition);
    EXPECT_EQ(Vector2f(5, 6), Event().delta);

    // A scroll event's delta is its scroll amount, whatever the clips.
    InputEvent scroll = MakeEvent(InputEvent::kScrollWheel, 130, 120);
    scroll.delta = Vector2f(0, 3);
    Begin(scroll);
    Push(Rectf(100, 100, 50, 50));
    EXPECT_EQ(Vector2f(0, 3), Event().delta);
    clips().Pop(Event());
    EXPECT_EQ(Vector2f(0, 3), Event().delta);
}

TEST_F(GUIClipTest, ClipSubtractsTheGlobalScrollAndUnclipAddsTheOwnScroll)
{
    Begin(MakeEvent(InputEvent::kMouseMove));
    Push(Rectf(10, 10, 100, 100), Vector2f(-5, 0));
    // The parent's scroll shifts the child: 10 - 5 + 20 = 25 across, 10 + 0 + 20 = 30 down. It
    // fits inside the parent, so nothing is cut and its scroll stays as given.
    Push(Rectf(20, 20, 50, 50), Vector2f(-7, -3));
    // Physical (25, 30); own scroll (-7, -3); global (-12, -3).
    EXPECT_EQ(Rectf(25, 30, 50, 50), Top().m_PhysicalRect);
    EXPECT_EQ(Rectf(18, 27, 4, 4), clips().Unclip(Rectf(0, 0, 4, 4)));
    // The rectangle overload takes off the physical origin and the global scroll: 0 - 25 + 12 =
    // -13 and 0 - 30 + 3 = -27. With nested scrolls it is therefore not the inverse of Unclip().
    EXPECT_EQ(Rectf(-13, -27, 4, 4), clips().Clip(Rectf(0, 0, 4, 4)));
    EXPECT_EQ(Vector2f(18, 27), clips().Unclip(Vector2f(0, 0)));
    // The point overload goes by the own scroll instead, 18 - 25 + 7 = 0, and so undoes Unclip();
    // the global scroll would give 5.
    EXPECT_EQ(Vector2f(0, 0), clips().Clip(Vector2f(18, 27)));

    clips().EndThroughException();
    EXPECT_EQ(Rectf(0, 0, 0, 0), clips().GetTopRect()) << "an empty stack answers empty values";
    EXPECT_EQ(Vector2f(0, 0), clips().Unclip(Vector2f(4, 4)));
    EXPECT_EQ(Rectf(0, 0, 0, 0), clips().Clip(Rectf(1, 1, 1, 1)));
}

TEST_F(GUIClipTest, TheGUIMatrixMovesTheMouseAndAnInvalidOneIsRefused)
{
    Begin(MakeEvent(InputEvent::kMouseMove, 40, 60));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clips().SetMatrix(Event(), scale);
    // The mouse goes through the inverse matrix, 40 / 2 and 60 / 2; Unclip() below applies the
    // matrix itself and returns to (40, 60).
    EXPECT_EQ(Vector2f(20, 30), Event().mousePosition);
    EXPECT_EQ(Vector2f(40, 60), clips().Unclip(Vector2f(20, 30)));

    LogMessageCapture log;
    Matrix4x4f flat;
    // A zero factor on z alone makes the determinant 0, so there is no inverse, even though x and
    // y are untouched.
    flat.SetScale(Vector3f(1, 1, 0));
    clips().SetMatrix(Event(), flat);
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on "
                             "Z-axis?"));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(scale.m_Data[i], clips().GetMatrix().m_Data[i]) << "the previous matrix stays";
    // The refused call must not convert the mouse again: halving (20, 30) once more would give
    // (10, 15).
    EXPECT_EQ(Vector2f(20, 30), Event().mousePosition);
}

TEST_F(GUIClipTest, MisuseIsReportedAndRepairedByTheNextPass)
{
    LogMessageCapture log;
    Begin(MakeEvent(InputEvent::kLayout));
    clips().Pop(Event());
    EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
    EXPECT_EQ(1u, clips().GetClips().size()) << "the root stays";

    // Three clips at the end of a pass: one message, one clip removed.
    Begin(MakeEvent(InputEvent::kMouseMove));
    Push(Rectf(0, 0, 10, 10));
    Push(Rectf(0, 0, 5, 5));
    clips().EndOnGUI(Event());
    EXPECT_TRUE(log.Contains("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"));
    EXPECT_EQ(2u, clips().GetClips().size());

    clips().EndThroughException();
    // The stack is empty here, one short of the root that a balanced pass ends with.
    clips().EndOnGUI(Event());
    EXPECT_TRUE(log.Contains("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"));
    clips().Push(Event(), Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
    EXPECT_TRUE(clips().GetClips().empty());

    // Used and ignored events end quietly.
    const size_t before = log.Count();
    Begin(MakeEvent(InputEvent::kMouseMove));
    Push(Rectf(0, 0, 10, 10));
    // The pushed clip is still there, which for an unused mouse move is reported as above; the
    // type alone silences it. The log already holds earlier messages, so the test compares counts.
    Event().type = InputEvent::kUsed;
    clips().EndOnGUI(Event());
    EXPECT_EQ(before, log.Count());

    Begin(MakeEvent(InputEvent::kMouseMove));
    EXPECT_EQ(1u, clips().GetClips().size()) << "a pass starts from the root alone";
}

TEST_F(GUIClipTest, ResettingTheRenderOffsetStartsItAtTheClip)
{
    Begin(MakeEvent(InputEvent::kMouseMove));
    clips().Push(Event(), Rectf(10, 20, 50, 50), Vector2f(1, 2), Vector2f(3, 4), true);
    EXPECT_EQ(Vector2f(10 + 1 + 3, 20 + 2 + 4), Top().m_RenderOffset);
    // Adds only (1, 1) to the parent's (14, 26); the clip's own origin (5, 5) does not count.
    clips().Push(Event(), Rectf(5, 5, 10, 10), Vector2f(0, 0), Vector2f(1, 1), false);
    EXPECT_EQ(Vector2f(15, 27), Top().m_RenderOffset) << "without the flag the parent's plus the given";
}
} // namespace
