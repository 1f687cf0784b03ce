#pragma once
// The joint axes of a skeleton node: the neutral frame of the joint relative
// to its parent (m_PreQ), the bone frame relative to the node (m_PostQ, its x
// axis along the bone), per degree-of-freedom signs and angular limits
// (radians), the bone length and how the rotation splits into degrees of
// freedom (m_Type: 1 twist then swing, 2 swing then twist, 3 Euler angles,
// others each lane on its own).
#include <cstdint>
#include "Runtime/kinemar/KinemarTransfer.h"
#include "Runtime/kinemar/math/float4.h"

namespace math
{
struct Limit
{
    KINEMAR_DECLARE_TRANSFER(Limit)

    float4 m_Min;
    float4 m_Max;
};
static_assert(sizeof(Limit) == 32 && alignof(Limit) == 16, "the blob layout of a limit");

struct Axes
{
    KINEMAR_DECLARE_TRANSFER(Axes)

    // A new node's axes: identity frames, positive signs, and a limit whose
    // minimum lies above 0 and maximum below 0, so degrees of freedom read as
    // plain angles.
    Axes()
        : m_PreQ(0, 0, 0, 1), m_PostQ(0, 0, 0, 1), m_Sgn(1, 1, 1, 1),
          m_Limit{float4(1, 1, 1, 1), float4(-1, -1, -1, -1)}
    {
    }

    float4 m_PreQ;
    float4 m_PostQ;
    float4 m_Sgn;
    Limit m_Limit;
    float m_Length = 1;
    std::uint32_t m_Type = 3;
};
static_assert(sizeof(Axes) == 96 && alignof(Axes) == 16, "the blob layout of an axes record");

template<class TransferFunction>
void Limit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Min, "m_Min");
    transfer.Transfer(m_Max, "m_Max");
}

template<class TransferFunction>
void Axes::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PreQ, "m_PreQ");
    transfer.Transfer(m_PostQ, "m_PostQ");
    transfer.Transfer(m_Sgn, "m_Sgn");
    transfer.Transfer(m_Limit, "m_Limit");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_Type, "m_Type");
}
} // namespace math
