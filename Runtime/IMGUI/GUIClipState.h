#pragma once
// The GUI's stack of nested clip rectangles and the GUI matrix. Groups,
// scroll views and windows push a clip; what is drawn inside is placed
// relative to it and masked at its edges by the GUI clip texture. While a
// clip is current the event's mouse position is in its coordinates and
// m_Enabled says whether the mouse lies inside it; a repaint also sets the
// device projection so that clip coordinates land on the right pixels.
//
// Every pass starts with BeginOnGUI (the stack emptied, a root clip pushed
// that reaches far past the screen and whose scroll cancels its position, so
// its children use plain screen coordinates) and ends with EndOnGUI, which
// puts the event's mouse values back into screen coordinates. Misuse by
// scripts (unbalanced pushes, a matrix that cannot be inverted) is logged and
// otherwise ignored. Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

struct InputEvent;

struct GUIClip
{
    Rectf m_PhysicalRect;        // visible part in screen coordinates, cut to the parent
    Rectf m_ScreenRect;          // as pushed, in the parent's coordinates
    Vector2f m_ScrollOffset;     // grown by what the parent cut off at the left and top
    Vector2f m_GlobalScrollOffset;
    Vector2f m_RenderOffset;     // subtracted from the position when the projection is built

    GUIClip() : m_ScrollOffset(0, 0), m_GlobalScrollOffset(0, 0), m_RenderOffset(0, 0) {}
    GUIClip(const Rectf& physical, const Rectf& screen, const Vector2f& scroll, const Vector2f& globalScroll,
            const Vector2f& render)
        : m_PhysicalRect(physical), m_ScreenRect(screen), m_ScrollOffset(scroll), m_GlobalScrollOffset(globalScroll),
          m_RenderOffset(render)
    {
    }
};

class GUIClipState
{
public:
    GUIClipState();

    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    // A pass that ended by an exception: the stack is emptied without checks.
    void EndThroughException();

    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    void Reapply(InputEvent& event);
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }

    // The empty rectangle, or (0, 0), while the stack is empty.
    Rectf GetTopRect() const;
    Rectf GetTopMostPhysicalRect() const;
    Vector2f Unclip(const Vector2f& point) const;
    Vector2f Clip(const Vector2f& point) const;
    Rectf Unclip(const Rectf& rect) const;
    Rectf Clip(const Rectf& rect) const;

    void CalculateMouseValues(InputEvent& event);
    void Apply(InputEvent& event, const GUIClip& clip, const Vector2f& factor);
    void SetAbsoluteMousePosition(const Vector2f& position) { m_AbsoluteMousePosition = position; }
    // The device projection over (left, top, right - left, bottom - top) times matrix, identity view.
    static void LoadPixelMatrix(float left, float right, float top, float bottom, const Matrix4x4f& matrix);

    const std::vector<GUIClip>& GetClips() const { return m_GUIClips; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    bool GetEnabled() const { return m_Enabled != 0; }

    std::vector<GUIClip> m_GUIClips;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    int m_Enabled;
};

// x and y of matrix · (x, y, 0, 1) divided by w; (0, 0) when |w| <= 1e-7.
Vector2f MultiplyPointProjective(const Matrix4x4f& matrix, const Vector2f& point);
