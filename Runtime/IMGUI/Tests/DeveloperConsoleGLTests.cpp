// The developer console drawn by the GUI manager's repaint on the GL device
// (EGL) with the built-in resources: what its box and buttons hand the GUI
// texture routine, and what reaches the frame buffer.

#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"

#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/IMGUI/DeveloperConsole.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

namespace
{
struct ConsoleTextureDraw
{
    Rectf rect;
    std::string texture;
};
// At namespace scope because the draw hook is a plain function and cannot carry state of its own.
// Tests clear it between repaints to see one pass alone.
std::vector<ConsoleTextureDraw> s_ConsoleDraws;

// Takes the place of the texture routine and only notes the rectangle and texture name, so nothing
// is drawn through it. A draw without a texture is kept with an empty name.
void RecordConsoleDraw(const Rectf& rect, Tovix::Texture* texture, int, int, int, int, ColorRGBA32, Tovix::Material*)
{
    s_ConsoleDraws.push_back({rect, texture != nullptr ? texture->GetName() : ""});
}

class DeveloperConsoleGLTest : public GUIGLTest
{
protected:
    static constexpr int kWidth = 400, kHeight = 300;

    void SetUp() override
    {
        GUIGLTest::SetUp();
        // The base may skip the test; TearDown makes the same check, so it cleans up only what was
        // set up here.
        if (IsSkipped())
            return;
        MakeFrameBuffer(kWidth, kHeight);
        screen.SetupScreenManagerEditor(float(kWidth), float(kHeight));
        SetScreenManager(&screen);
        InitGUIManager();
        s_ConsoleDraws.clear();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // TearDown also runs after a failed ASSERT, so the recorder does not stay installed
            // for the next test.
            IMGUI::SetDrawGUITextureFunction(nullptr);
            CleanupGUIManager();
            CleanupGUIStyleResources();
            SetScreenManager(nullptr);
        }
        GUIGLTest::TearDown();
    }
    static void Repaint()
    {
        InputEvent event;
        event.type = InputEvent::kRepaint;
        GetGUIManager().DoGUIEvent(event, false);
    }
    // Compares rectangles exactly, which works because the expected values are whole numbers. The
    // pointer is good only until s_ConsoleDraws changes.
    static const ConsoleTextureDraw* DrawAt(const Rectf& rect)
    {
        for (const ConsoleTextureDraw& draw : s_ConsoleDraws)
            if (draw.rect == rect)
                return &draw;
        return nullptr;
    }
    // GUI coordinates run down from the top; the frame buffer's rows run up.
    std::array<int, 4> At(int x, int y) { return Pixel(x, kHeight - 1 - y); }

    ScreenManager screen;
};
} // namespace

TEST_F(DeveloperConsoleGLTest, TheBoxSitsAtTheBottomLeftWithItsButtonsBesideIt)
{
    IMGUI::SetDrawGUITextureFunction(&RecordConsoleDraw);
    Repaint();
    EXPECT_TRUE(s_ConsoleDraws.empty()) << "an empty console draws nothing";

    GetDeveloperConsole().HandleLog("a failure", "at the caller", kLogTypeError);
    Repaint();
    const float half = kWidth / 2.0f;
    // On the 400 by 300 screen Clear covers y 250 to 270 and Close y 275 to 295, both from x 200
    // to 270.
    const ConsoleTextureDraw* clear = DrawAt(Rectf(half, kHeight - 50, 70, 20));
    const ConsoleTextureDraw* close = DrawAt(Rectf(half, kHeight - 25, 70, 20));
    ASSERT_NE(nullptr, clear);
    ASSERT_NE(nullptr, close);
    EXPECT_EQ("GameSkin/button.png", clear->texture);
    EXPECT_EQ("GameSkin/button.png", close->texture);
    const ConsoleTextureDraw* box = nullptr;
    for (const ConsoleTextureDraw& draw : s_ConsoleDraws)
        if (draw.texture == "GameSkin/box.png")
            box = &draw;
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(0.0f, box->rect.x);
    EXPECT_EQ(half, box->rect.width) << "half the screen wide";
    EXPECT_EQ(float(kHeight), box->rect.y + box->rect.height) << "down to the bottom edge";
    EXPECT_GT(box->rect.height, 0.0f);

    // Clearing the list invalidates clear, close and box, so their checks come first. The error is
    // still in the console, so an empty list now comes from the closed state alone.
    s_ConsoleDraws.clear();
    GetDeveloperConsole().SetOpen(false);
    Repaint();
    EXPECT_TRUE(s_ConsoleDraws.empty()) << "a closed console draws nothing";
}

// No recorder is installed here, so the repaint really draws, and the fourth component of a pixel
// tells whether anything landed there. The points are (235, 260) in Clear, (10, 295) in the box,
// (395, 5) far away, and (300, 260), level with Clear but past its right edge at 270.
TEST_F(DeveloperConsoleGLTest, TheRepaintReachesTheFrameBufferOnlyWhereTheConsoleIs)
{
    GetDeveloperConsole().HandleLog("a failure", "at the caller", kLogTypeError);
    Repaint();
    EXPECT_GT(At(kWidth / 2 + 35, kHeight - 40)[3], 0) << "inside the Clear button";
    EXPECT_GT(At(10, kHeight - 5)[3], 0) << "inside the box";
    EXPECT_EQ(0, At(kWidth - 5, 5)[3]) << "the top right stays clear";
    EXPECT_EQ(0, At(kWidth / 2 + 100, kHeight - 40)[3]) << "right of the buttons";
}
