#pragma once
// A rough body volume on one bone: its transform relative to the bone's axes
// frame (the scale holds its size), a shape code, per-axis motion types and
// angular limits (degrees). The runtime stores the codes and limits for the
// tools that read them; it never interprets them.
#include <cstdint>
#include "Runtime/kinemar/KinemarTransfer.h"
#include "Runtime/kinemar/math/xform.h"

namespace math
{
struct Collider
{
    KINEMAR_DECLARE_TRANSFER(Collider)

    xform m_X;
    std::uint32_t m_Type = 1;
    std::uint32_t m_XMotionType = 0;
    std::uint32_t m_YMotionType = 0;
    std::uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0;
    float m_MaxLimitX = 0;
    float m_MaxLimitY = 0;
    float m_MaxLimitZ = 0;
};
static_assert(sizeof(Collider) == 80 && alignof(Collider) == 16, "the blob layout of a collider");

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_XMotionType, "m_XMotionType");
    transfer.Transfer(m_YMotionType, "m_YMotionType");
    transfer.Transfer(m_ZMotionType, "m_ZMotionType");
    transfer.Transfer(m_MinLimitX, "m_MinLimitX");
    transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
    transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
    transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
}
} // namespace math
