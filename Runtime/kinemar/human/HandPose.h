#pragma once
// The finger muscles of one hand in muscle space.
#include "Runtime/kinemar/KinemarTransfer.h"
#include "Runtime/kinemar/math/xform.h"
#include "Runtime/kinemar/memory/OffsetPtr.h"

namespace kinemar
{
namespace hand
{
constexpr int s_DoFCount = 20;

struct HandPose
{
    KINEMAR_DECLARE_TRANSFER(HandPose)

    math::xform m_GrabX;
    float m_DoFArray[s_DoFCount] = {};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;
};
static_assert(sizeof(HandPose) == 144 && alignof(HandPose) == 16, "the blob layout of a hand pose");

template<class TransferFunction>
void HandPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_GrabX, "m_GrabX");
    StaticArrayTransfer<float, s_DoFCount> dof{m_DoFArray};
    transfer.Transfer(dof, "m_DoFArray");
    transfer.Transfer(m_Override, "m_Override");
    transfer.Transfer(m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(m_InOut, "m_InOut");
    transfer.Transfer(m_Grab, "m_Grab");
}

// Finger and degree-of-freedom names (fingers 0 to 4, phalanges 0 to 2,
// degrees of freedom 0 to 3); no range check.
const char* FingerName(unsigned finger);
const char* PhalangeName(unsigned phalange);
const char* FingerDoFName(unsigned dof);
} // namespace hand
} // namespace kinemar
