/*
 * Tests the drawing of the software cursor with a recording graphics device and a fake that
 * supplies the texture, hotspot and mouse position. The fake checks the drawing state inside the
 * draw call, because the pixel projection is only set for that moment. After the call the tests
 * check the drawn rectangle and that the device's matrices are back to what they were. The fixture
 * installs device, screen manager and cursor services as globals and unsets them afterwards.
 */
#include "Runtime/Misc/SoftwareCursor.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
class FakeCursor : public ISoftwareCursorServices
{
public:
    Texture* GetSoftwareCursor() override { return texture; }
    Vector2f GetCursorHotspot() override { return Vector2f(4, 6); }
    // The fractions are there on purpose, to show that the drawn position is cut to whole pixels.
    Vector2f GetMousePosition() override { return Vector2f(100.7f, 200.2f); }
    int GetGLWidth(const Texture&) override { return 32; }
    int GetGLHeight(const Texture&) override { return 32; }
    void DrawGUITexture(const Rectf& rect, Texture* drawn, const ColorRGBA32& color, Tovix::Material* material) override
    {
        draws.push_back(rect);
        EXPECT_EQ(drawn, texture);
        EXPECT_EQ(color.r, 128);
        EXPECT_EQ(color.g, 128);
        EXPECT_EQ(color.b, 128);
        EXPECT_EQ(color.a, 128);
        EXPECT_EQ(material, nullptr);
        // Drawn in pixel coordinates of the window (the 640 x 480 viewport
        // while there is no render manager).
        Matrix4x4f pixels;
        // Spans 0 to the window's width and height with y pointing up, which is why the cursor's
        // height is negative in the expected rectangle.
        pixels.SetOrtho(0, window.width, 0, window.height, -1, 100);
        // Compares the bytes of all 16 floats, so the projection must match exactly and not just
        // closely.
        EXPECT_EQ(0, std::memcmp(GetGfxDevice().GetProjectionMatrix().GetPtr(), pixels.GetPtr(), sizeof(float) * 16));
    }

    // A made-up non-null address: the fake only returns and compares it, and must never read
    // through it.
    Texture* texture = reinterpret_cast<Texture*>(0x1000);
    std::vector<Rectf> draws;
    // Must be set to the same size as the window under test, or the projection check in
    // DrawGUITexture fails.
    Rectf window = Rectf(0, 0, 640, 480);
};

class HiddenCursorScreen : public ScreenManager
{
public:
    bool GetShowCursor() const override { return false; }
};

class SoftwareCursor : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Device.SetViewport(0, 0, 640, 480);
        Matrix4x4f projection;
        // Perspective and the shifted view below differ from what the cursor is drawn with, so a
        // matrix that isn't restored shows up in the comparison.
        projection.SetPerspective(60, 1.5f, 0.3f, 1000);
        m_Device.SetProjectionMatrix(projection);
        Matrix4x4f view;
        view.SetTranslate(Vector3f(1, 2, 3));
        m_Device.SetViewMatrix(view.GetPtr());
        // Forgets the calls made by this set-up, so that an empty call list later means the cursor
        // code did nothing.
        m_Device.ClearCalls();
        SetScreenManager(&m_Screen);
        SetSoftwareCursorServices(&m_Cursor);
    }
    void TearDown() override
    {
        SetSoftwareCursorServices(nullptr);
        SetScreenManager(nullptr);
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice m_Device;
    ScreenManager m_Screen;
    FakeCursor m_Cursor;
};
} // namespace

TEST_F(SoftwareCursor, DrawnAtTheTruncatedHotspotCornerWithNegativeHeightAndMatricesRestored)
{
    const Matrix4x4f world = m_Device.GetWorldMatrix();
    const Matrix4x4f view = m_Device.GetViewMatrix();
    const Matrix4x4f projection = m_Device.GetProjectionMatrix();
    Cursors::RenderSoftwareCursor();
    ASSERT_EQ(m_Cursor.draws.size(), 1u);
    // The mouse at (100.7, 200.2) is cut to (100, 200). The hotspot (4, 6) moves the corner left
    // to 96 and, as y points up, upwards to 206; the height of -32 then reaches down to 174.
    EXPECT_EQ(m_Cursor.draws[0], Rectf(96, 206, 32, -32));
    EXPECT_EQ(0, std::memcmp(m_Device.GetWorldMatrix().GetPtr(), world.GetPtr(), sizeof(world)));
    EXPECT_EQ(0, std::memcmp(m_Device.GetViewMatrix().GetPtr(), view.GetPtr(), sizeof(view)));
    EXPECT_EQ(0, std::memcmp(m_Device.GetProjectionMatrix().GetPtr(), projection.GetPtr(), sizeof(projection)));
}

TEST_F(SoftwareCursor, HiddenOrAbsentCursorDrawsNothingAndLeavesTheDeviceAlone)
{
    HiddenCursorScreen hidden;
    // First case: a texture is present but the screen hides the cursor. The second case below has
    // a visible cursor without a texture.
    SetScreenManager(&hidden);
    Cursors::RenderSoftwareCursor();
    SetScreenManager(&m_Screen);
    m_Cursor.texture = nullptr;
    Cursors::RenderSoftwareCursor();
    EXPECT_TRUE(m_Cursor.draws.empty());
    EXPECT_TRUE(m_Device.GetCalls().empty());
}

TEST_F(SoftwareCursor, PixelsFollowTheRenderManagersWindowRectangle)
{
    // The render manager is global. Only one created here is cleaned up at the end; otherwise its
    // window rectangle is put back.
    const bool made = GetRenderManagerPtr() == nullptr;
    if (made)
        RenderManager::InitializeClass();
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    // Differs from the device's 640 x 480 viewport, so the result shows which of the two sizes was
    // used.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 200));
    m_Cursor.window = Rectf(0, 0, 320, 200);
    Cursors::RenderSoftwareCursor();
    ASSERT_EQ(m_Cursor.draws.size(), 1u);
    int viewport[4];
    m_Device.GetViewport(viewport);
    // The viewport has taken the window's size as well, not just the projection.
    EXPECT_EQ(320, viewport[2]);
    EXPECT_EQ(200, viewport[3]);
    GetRenderManager().SetWindowRect(savedWindow);
    if (made)
        RenderManager::CleanupClass();
}
