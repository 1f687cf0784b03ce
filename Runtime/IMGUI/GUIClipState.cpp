/*
 * Keeps the stack of nested clip rectangles for a GUI pass and derives from its top the event's
 * local mouse position and, on a repaint, the device's projection. BeginOnGUI saves the absolute
 * mouse positions and pushes a root clip; Push, Pop and SetMatrix change the state and then apply
 * the top clip again. Mouse values are recalculated from the saved absolute positions each time,
 * so nested clips don't accumulate errors. EndOnGUI removes the root and gives the event its
 * absolute position back.
 */
#include "Runtime/IMGUI/GUIClipState.h"

#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Far past any screen; the scroll cancels the position so children use screen coordinates.
const float kRootExtent = 10000.0f;

// A child at x = 20 lands at 20 - 10000 + 10000 = 20. The third argument is the clip's own scroll;
// the summed scroll starts at 0, so the root's 10000 isn't passed on to nested clips.
GUIClip RootClip()
{
    const Rectf rect(-kRootExtent, -kRootExtent, 4.0f * kRootExtent, 4.0f * kRootExtent);
    return GUIClip(rect, rect, Vector2f(kRootExtent, kRootExtent), Vector2f(0, 0), Vector2f(0, 0));
}

// Halves round up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Edges therefore move the
// same way wherever they lie, which std::round wouldn't do.
float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}
} // namespace

// Transforms a point at z = 0 by a column-major matrix, so the third column isn't needed. The
// division by w allows for perspective; a w close to zero gives (0, 0) instead of an infinite
// result.
Vector2f MultiplyPointProjective(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.m_Data[0] * p.x + m.m_Data[4] * p.y + m.m_Data[12];
    const float y = m.m_Data[1] * p.x + m.m_Data[5] * p.y + m.m_Data[13];
    const float w = m.m_Data[3] * p.x + m.m_Data[7] * p.y + m.m_Data[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0, 0);
    return Vector2f(x / w, y / w);
}

GUIClipState::GUIClipState()
    : m_AbsoluteMousePosition(0, 0), m_AbsoluteLastMousePosition(0, 0), m_VisibleRect(0, 0, 0, 0), m_Enabled(0)
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

// The absolute positions must be saved before Apply, which overwrites the event's mouse position
// with a local one. A mouse at (100, 50) with delta (3, 0) gives a last position of (97, 50).
void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    // Drops any clips that an unbalanced earlier pass left behind.
    m_GUIClips.clear();
    m_GUIClips.push_back(RootClip());
    Apply(event, m_GUIClips.back(), Vector2f(1, 1));
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    // Balanced pushes and pops leave exactly the root. Ignored and used events are let through
    // without a message.
    if (m_GUIClips.size() != 1 && event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_GUIClips.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Only one: the next pass start empties whatever is left.
    if (!m_GUIClips.empty())
        m_GUIClips.pop_back();
    // The next pass reads these fields as absolute values, so local ones must not remain. The
    // subtraction also gives back a scroll event's amount, since the last position was derived
    // from it.
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

// Drops the clips without reporting them as unbalanced. Until the next BeginOnGUI, Push is refused
// and the rectangle getters return empty ones.
void GUIClipState::EndThroughException()
{
    m_GUIClips.clear();
}

// Takes a rectangle in the parent's local coordinates and cuts it to the parent's physical one.
// Take a parent at x = 100, 200 wide and unscrolled, and a child at -30, 80 wide: it would span 70
// to 150, so it is cut to 100 to 150 and its scroll becomes -30. A control at local x = 40 still
// lands at 40 + 100 - 30 = 110, as if nothing were cut.
void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, Vector2f scroll, const Vector2f& renderOffset, bool resetOffset)
{
    if (m_GUIClips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    // A copy, because push_back may reallocate the stack and leave a reference dangling.
    const GUIClip parent = m_GUIClips.back();
    const Rectf& p = parent.m_PhysicalRect;
    const float left0 = screenRect.x + p.x + parent.m_ScrollOffset.x;
    const float top0 = screenRect.y + p.y + parent.m_ScrollOffset.y;
    const float right0 = left0 + screenRect.width;
    const float bottom0 = top0 + screenRect.height;

    float left = left0, top = top0;
    if (left0 < p.x)
    {
        scroll.x += left0 - p.x;
        left = p.x;
    }
    if (top0 < p.y)
    {
        scroll.y += top0 - p.y;
        top = p.y;
    }
    // A rectangle wholly outside the parent gets size zero, not a negative one: with left at 350
    // and the parent's edge at 300, right becomes 350.
    const float right = std::max(left, std::min(p.x + p.width, right0));
    const float bottom = std::max(top, std::min(p.y + p.height, bottom0));

    // With resetOffset, the clip's own corner cancels out when Apply subtracts this offset. Given
    // no scroll and no renderOffset, the clip is then placed at the target's corner.
    const Vector2f render = resetOffset ? Vector2f(left + scroll.x + renderOffset.x, top + scroll.y + renderOffset.y)
                                        : parent.m_RenderOffset + renderOffset;
    m_GUIClips.push_back(GUIClip(Rectf(left, top, right - left, bottom - top), screenRect, scroll,
                                 parent.m_GlobalScrollOffset + scroll, render));
    Apply(event, m_GUIClips.back(), Vector2f(1, 1));
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root can't be popped here; EndOnGUI removes it.
    if (m_GUIClips.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_GUIClips.pop_back();
    Apply(event, m_GUIClips.back(), Vector2f(1, 1));
}

void GUIClipState::Reapply(InputEvent& event)
{
    if (!m_GUIClips.empty())
        Apply(event, m_GUIClips.back(), Vector2f(1, 1));
}

// Inverts into a local first, so a matrix that can't be inverted leaves the current pair
// untouched. Mouse values and projection both depend on the matrix, hence the reapply.
void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_Full(matrix.m_Data, inverse.m_Data))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Reapply(event);
}

// Returns the rectangle as it was passed to Push, in the parent's coordinates and uncut;
// GetTopMostPhysicalRect returns the cut one.
Rectf GUIClipState::GetTopRect() const
{
    return m_GUIClips.empty() ? Rectf(0, 0, 0, 0) : m_GUIClips.back().m_ScreenRect;
}

Rectf GUIClipState::GetTopMostPhysicalRect() const
{
    return m_GUIClips.empty() ? Rectf(0, 0, 0, 0) : m_GUIClips.back().m_PhysicalRect;
}

// With an identity matrix, a physical corner at (50, 40) and scroll (0, -10), the local point (5,
// 5) becomes (55, 35), and Clip turns it back into (5, 5).
Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_GUIClips.empty())
        return Vector2f(0, 0);
    const GUIClip& top = m_GUIClips.back();
    const Vector2f transformed = MultiplyPointProjective(m_Matrix, point);
    return Vector2f(transformed.x + top.m_PhysicalRect.x + top.m_ScrollOffset.x,
                    transformed.y + top.m_PhysicalRect.y + top.m_ScrollOffset.y);
}

Vector2f GUIClipState::Clip(const Vector2f& point) const
{
    if (m_GUIClips.empty())
        return Vector2f(0, 0);
    const GUIClip& top = m_GUIClips.back();
    const Vector2f transformed = MultiplyPointProjective(m_InverseMatrix, point);
    return Vector2f(transformed.x - top.m_PhysicalRect.x - top.m_ScrollOffset.x,
                    transformed.y - top.m_PhysicalRect.y - top.m_ScrollOffset.y);
}

// Unlike the point version, this ignores the matrix, so the size is unchanged.
Rectf GUIClipState::Unclip(const Rectf& rect) const
{
    if (m_GUIClips.empty())
        return Rectf(0, 0, 0, 0);
    const GUIClip& top = m_GUIClips.back();
    return Rectf(rect.x + top.m_PhysicalRect.x + top.m_ScrollOffset.x, rect.y + top.m_PhysicalRect.y + top.m_ScrollOffset.y,
                 rect.width, rect.height);
}

// Subtracts the scroll summed over the nested clips, where the point version subtracts just the
// top clip's own.
Rectf GUIClipState::Clip(const Rectf& rect) const
{
    if (m_GUIClips.empty())
        return Rectf(0, 0, 0, 0);
    const GUIClip& top = m_GUIClips.back();
    return Rectf(rect.x - top.m_PhysicalRect.x - top.m_GlobalScrollOffset.x,
                 rect.y - top.m_PhysicalRect.y - top.m_GlobalScrollOffset.y, rect.width, rect.height);
}

// Works on the top of the stack, so a new clip must be pushed before it is applied. The delta is
// the difference of two clipped points and so follows the matrix: under a scale of 2, a 10 pixel
// movement becomes 5 units.
void GUIClipState::CalculateMouseValues(InputEvent& event)
{
    if (m_GUIClips.empty())
        return;
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    const Vector2f q = MultiplyPointProjective(m_InverseMatrix, m_AbsoluteMousePosition);
    const Rectf& physical = m_GUIClips.back().m_PhysicalRect;
    // The far edges are excluded, so of two adjoining clips just one is enabled: a clip at 100
    // that is 50 wide takes 100 up to but not including 150.
    m_Enabled = q.x >= physical.x && q.x < physical.x + physical.width && q.y >= physical.y && q.y < physical.y + physical.height;
    // A scroll event's delta is the scroll amount, not a mouse movement.
    if (event.type != InputEvent::kScrollWheel)
        event.delta = event.mousePosition - Clip(m_AbsoluteLastMousePosition);
}

void GUIClipState::Apply(InputEvent& event, const GUIClip& clip, const Vector2f& factor)
{
    CalculateMouseValues(event);
    // In local coordinates the physical corner lies at minus the scroll. A scroll of -30 and a
    // width of 50 make 30 to 80 visible.
    m_VisibleRect = Rectf(-clip.m_ScrollOffset.x, -clip.m_ScrollOffset.y, clip.m_PhysicalRect.width, clip.m_PhysicalRect.height);
    if (event.type != InputEvent::kRepaint || !IsGfxDevice())
        return;

    GfxDevice& device = GetGfxDevice();
    const float ix = RoundToPixel(clip.m_PhysicalRect.x - clip.m_RenderOffset.x);
    const float iy = RoundToPixel(clip.m_PhysicalRect.y - clip.m_RenderOffset.y);
    const float width = RoundToPixel(std::max(0.0f, clip.m_PhysicalRect.width));
    const float height = RoundToPixel(std::max(0.0f, clip.m_PhysicalRect.height));

    float screenWidth, screenHeight;
    // An active render texture takes precedence over the screen, because its size is the one the
    // drawing has to fit.
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        screenWidth = float(active->GetWidth());
        screenHeight = float(active->GetHeight());
    }
    else if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        screenWidth = float(screen->GetWidth());
        screenHeight = float(screen->GetHeight());
    }
    else
        return;
    // Nothing to draw into: no projection rather than one of infinite scale.
    if (screenWidth <= 0 || screenHeight <= 0)
        return;
    // The clip's share of the target. The pixel matrix divides by the clip's size again, so that
    // size cancels out: a clip 50 wide on a target of 400 scales by 0.125, and 0.125 / 50 makes
    // each unit 1/400 of the target's width.
    const Vector3f scale(width / screenWidth * factor.x, height / screenHeight * factor.y, 1.0f);
    const Vector2f origin = MultiplyPointProjective(m_Matrix, Vector2f(ix, iy));
    Matrix4x4f placement;
    placement.SetTRS(Vector3f(origin.x * scale.x, origin.y * scale.y, 0.0f), Quaternionf::identity(), scale);

    SetGLViewport(device, Rectf(0, 0, screenWidth, screenHeight), int(screenHeight));

    const Vector2f scrolled = MultiplyPointProjective(m_Matrix, Vector2f(-clip.m_ScrollOffset.x, -clip.m_ScrollOffset.y));
    const float w = RoundToPixel(clip.m_PhysicalRect.width);
    const float h = RoundToPixel(clip.m_PhysicalRect.height);
    Matrix4x4f pixels;
    // Starting at the far edge with a negative height flips the y axis, so that y grows downwards
    // as GUI coordinates do.
    CalcPixelMatrix(Rectf(scrolled.x * scale.x, scrolled.y * scale.y + h, w, -h), pixels);
    Matrix4x4f placed, projection;
    // Points pass through the product from right to left: first the GUI matrix, then the
    // placement, then the pixel matrix.
    MultiplyMatrices4x4(&pixels, &placement, &placed);
    MultiplyMatrices4x4(&placed, &m_Matrix, &projection);
    ApplyTexelOffsetsToPixelMatrix(device, true, projection);
    device.SetProjectionMatrix(projection);
    // The projection already holds the whole transform, so a view matrix left over from other
    // drawing would move everything a second time.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());

    GUIStyle::SetGUIClipRect(m_VisibleRect);
}

// Sets the projection without touching the clip stack, the stored matrix or the mouse values. The
// next clip applied on a repaint replaces it. A top greater than bottom gives a negative height,
// which flips the y axis as in Apply.
void GUIClipState::LoadPixelMatrix(float left, float right, float top, float bottom, const Matrix4x4f& matrix)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f pixels, projection;
    CalcPixelMatrix(Rectf(left, top, right - left, bottom - top), pixels);
    MultiplyMatrices4x4(&pixels, &matrix, &projection);
    ApplyTexelOffsetsToPixelMatrix(device, true, projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}
