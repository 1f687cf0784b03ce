#pragma once
// The transform of UI elements: a Transform that also lays out a rectangle
// against its parent's. Two anchors (fractions of the parent rectangle), the
// pivot's anchored position, a size delta added to the anchor span and a
// pivot (a fraction of the own rectangle) give the local position (the
// pivot in the parent's space) and a cached rectangle in the own space.
//
// Layout and position are kept in step both ways: a changed input re-lays
// out this rectangle and the rect transforms below it (each changed game
// object hears "OnRectTransformDimensionsChange", the deepest first), and a
// direct move of the local position becomes a new anchored position.
// Main thread only.

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

namespace UI
{
// The largest anchor or pivot, in fractions of the parent's or the own
// rectangle (usually 0..1): far past that the offsets they give overflow.
// Anchored positions and size deltas share the transform's own range
// (kMaxTransformComponent), and so does every laid-out rectangle value and
// local position, so that nested layouts saturate instead of overflowing.
constexpr float kMaxRectTransformFraction = 1e6f;

class RectTransform : public Transform
{
    REGISTER_DERIVED_CLASS(RectTransform, Transform)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef int DrivenProperties;

    // What UpdateCachedRect changed.
    enum
    {
        kLocalPositionChanged = 1,
        kRectChanged = 2
    };

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Stored anchors, pivot, anchored position and size delta: one that is
    // not finite takes Reset's value, one beyond its range the nearest end.
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // The rectangle in the own space, laid out first when never computed
    // (all four zero).
    const Rectf& GetRect();
    int UpdateCachedRect();
    void DirtyRect();
    static void DirtyRectRecurse(Transform& transform);
    Rectf CalculateRectInParentSpace() const;
    Vector3f CalculateLocalPosition() const;

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // A value approximately equal to the stored one changes nothing.
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    // Stored as given, without layout: for the script binding's anchor
    // setters (which dirty the rect themselves) and the canvas's driving.
    void SetAnchorMinRaw(const Vector2f& value) { m_AnchorMin = value; }
    void SetAnchorMaxRaw(const Vector2f& value) { m_AnchorMax = value; }
    void SetAnchoredPositionRaw(const Vector2f& value) { m_AnchoredPosition = value; }
    void SetSizeDeltaRaw(const Vector2f& value) { m_SizeDelta = value; }
    void SetPivotRaw(const Vector2f& value) { m_Pivot = value; }

    // Lower-left, upper-left, upper-right, lower-right.
    void GetLocalCorners(Vector3f (&corners)[4]);
    void GetWorldCorners(Vector3f (&corners)[4]);

    // Keep a world position and a rectangle size across re-parenting.
    void GetWorldSpace(Vector3f& position, Rectf& rect);
    void SetWorldSpace(Vector3f& position, Rectf& rect);

    void SendReapplyDrivenProperties();
    void OnTransformChanged(int mask);

    // Driven properties are not kept.
    void SetDrivenByObject(Object*) {}
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenProperties(DrivenProperties) {}
    DrivenProperties GetDrivenProperties() const { return 0; }

private:
    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
};

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}
} // namespace UI
