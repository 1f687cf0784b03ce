// A script's button drawn on the GL device (EGL) with the built-in skin and
// read back from the frame buffer: it paints inside its rectangle only.
#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"

#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"

#include <string>
#include <vector>

// From the binding tests' runtime (BindingTestSupport.h, whose scene helpers
// clash with the drawing fixture's).
bool CallProbeBool(const char* name, std::vector<void*> arguments);
MonoString* ManagedString(const char* text);

namespace
{
class ScriptGUIReadBack : public GUIGLTest
{
protected:
    static constexpr int kWidth = 96, kHeight = 64;
    void SetUp() override
    {
        GUIGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InitGUIState();
        MakeFrameBuffer(kWidth, kHeight);
        screen.SetupScreenManagerEditor(float(kWidth), float(kHeight));
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            CleanupGUIStyleResources();
            CleanupGUIState();
            SetScreenManager(nullptr);
            GetEternalGUIState().m_HotControl = 0;
        }
        GUIGLTest::TearDown();
    }
    // GUI coordinates run down from the top; the frame buffer's rows run up.
    std::array<int, 4> At(int x, int y) { return Pixel(x, kHeight - 1 - y); }

    ScreenManager screen;
    ObjectGUIState script;
};
} // namespace

TEST_F(ScriptGUIReadBack, AScriptButtonPaintsInsideItsRectangleOnly)
{
    GUIState& state = GetGUIState();
    InputEvent repaint;
    repaint.type = InputEvent::kRepaint;
    state.SetEvent(repaint);
    state.m_GUIClipState.BeginOnGUI(*state.m_CurrentEvent);
    state.BeginOnGUI(script);
    float x = 10, y = 8, w = 60, h = 40;
    CallProbeBool("Button", {&x, &y, &w, &h, ManagedString("OK")});
    state.EndOnGUI();
    state.m_GUIClipState.EndOnGUI(*state.m_CurrentEvent);

    // The skin's button image: a translucent grey panel with a lighter rim.
    const std::array<int, 4> rim = At(10, 8), inside = At(14, 12);
    EXPECT_GT(rim[3], 0) << "the top-left corner";
    EXPECT_GT(inside[3], 0);
    EXPECT_EQ(inside[0], inside[1]) << "grey, not on";
    EXPECT_GT(rim[0], inside[0]) << "the rim is lighter than the fill";
    EXPECT_GT(At(69, 47)[3], 0) << "the bottom-right corner";
    const int outside[][2] = {{9, 8}, {10, 7}, {70, 47}, {69, 48}, {0, 0}, {95, 63}};
    for (const auto& p : outside)
        EXPECT_EQ(0, At(p[0], p[1])[3]) << p[0] << "," << p[1];
}
