#pragma once
// Axis-aligned boxes. AABB (centre and extent) is the stored form used for local
// and world bounds; MinMaxAABB (two corners) is the form grown point by point.
// Both include their faces.

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent; // half size per axis, 0 or more

    AABB() {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    Vector3f& GetCenter() { return m_Center; }
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    const Vector3f& GetExtent() const { return m_Extent; }

    // Corner i takes the + side of x for bit 0, of y for bit 1, of z for bit 2.
    void GetVertices(Vector3f outVertices[8]) const;
    bool IsInside(const Vector3f& point) const;
    void Encapsulate(const Vector3f& point);

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    // Stored as "AABB": "m_Center", "m_Extent".
    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    static const AABB zero;
};

// Centre and half size of the box between two corners, halved before they
// are added or subtracted: (max + min) / 2 overflows for corners near the
// float range (MaxValue - -MaxValue is +inf), these never do for finite ones.
// Equal to the plain forms wherever those are finite and normal.
inline float CenterOfCorners(float lo, float hi) { return hi * 0.5f + lo * 0.5f; }
inline float ExtentOfCorners(float lo, float hi) { return hi * 0.5f - lo * 0.5f; }
inline Vector3f CenterOfCorners(const Vector3f& lo, const Vector3f& hi) { return hi * 0.5f + lo * 0.5f; }
inline Vector3f ExtentOfCorners(const Vector3f& lo, const Vector3f& hi) { return hi * 0.5f - lo * 0.5f; }

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // Empty: min +inf, max -inf, so growing by any point yields that point.
    MinMaxAABB() { Init(); }
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init();
    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return CenterOfCorners(m_Min, m_Max); }
    Vector3f GetExtent() const { return ExtentOfCorners(m_Min, m_Max); }

    void Encapsulate(const Vector3f& point)
    {
        m_Min = min(m_Min, point);
        m_Max = max(m_Max, point);
    }
    void Encapsulate(const MinMaxAABB& other)
    {
        m_Min = min(m_Min, other.m_Min);
        m_Max = max(m_Max, other.m_Max);
    }

    // Empty when min is exactly (+inf, +inf, +inf) or max exactly (-inf, -inf, -inf).
    bool IsValid() const;
    // Face by face: the z-min face, then the z-max face, each from (min x, min y)
    // through (max x, min y), (max x, max y), (min x, max y).
    void GetVertices(Vector3f outVertices[8]) const;
    bool IsInside(const Vector3f& point) const;
};

inline AABB MinMaxToAABB(const MinMaxAABB& box)
{
    return AABB(box.GetCenter(), box.GetExtent());
}

// The union, honouring the empty rule.
MinMaxAABB AddAABB(const MinMaxAABB& lhs, const MinMaxAABB& rhs);

// Squared distance from the point to the box; 0 inside or on it.
float CalculateSqrDistance(const Vector3f& point, const AABB& box);
// The nearest point of the box and the squared distance to it; a point inside
// comes back unchanged with 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);

// The transforms keep finite boxes finite: a centre carried beyond the float
// range by the matrix stays at its largest value, the extents as RotateExtents.
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
// Affine only: no divide by w.
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result);
// The same from the eight transformed corners.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& result);
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
// Per row |m0 * ex| + |m1 * ey| + |m2 * ez|. Finite for finite extents and
// matrices: a zero entry adds nothing whatever the extent, and a sum beyond
// the float range stays at its largest value.
Vector3f RotateExtents(const Vector3f& extents, const Matrix4x4f& rotation);
// Faces may touch.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);
