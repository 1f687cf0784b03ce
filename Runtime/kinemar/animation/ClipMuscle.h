#pragma once
// A humanoid (muscle) clip: its 134 fixed curve names, their CRC-32 IDs and
// human-mask bits, the runtime record of one clip and the per-evaluation
// input. Curve indices 0 to 133:
//     0-6  motion T.x T.y T.z Q.x Q.y Q.z Q.w   7-13 root (same components)
//    14-41 goals 0 to 3, seven components each   42-93 body muscles 0 to 51
//    94-113 left-hand fingers                    114-133 right-hand fingers
// The tables are built once at runtime start-up, before any job or loading
// thread runs, and only read afterwards.
#include "Runtime/kinemar/animation/Clip.h"
#include "Runtime/kinemar/human/HumanPose.h"

namespace kinemar
{
namespace animation
{
constexpr int s_ClipMuscleCurveTQCount = 7;
constexpr int s_ClipMotionCurveCount = 7;
constexpr int s_ClipMuscleDoFBegin = s_ClipMotionCurveCount + s_ClipMuscleCurveTQCount * (1 + human::kLastGoal);
constexpr int s_ClipMuscleCurveCount = s_ClipMuscleDoFBegin + human::kLastDoF + 2 * hand::s_DoFCount;
static_assert(s_ClipMuscleCurveCount == 134, "the muscle-clip vocabulary has 134 curves");

struct MuscleIndexId
{
    std::int32_t index;
    std::uint32_t id;
};

// Builds the names and the ID table (again, with the same content, when
// called again).
void InitializeMuscleClipTables();
// The name of curve `index` (0 to 133; no range check).
const char* GetMuscleCurveName(int index);
// The curve whose ID is `id`, -1 when none.
int FindMuscleIndex(std::uint32_t id);
// Curves 0 to 41: the component slot (0-2 T.x-T.z, 3-6 Q.x-Q.w); -1 beyond.
int GetMuscleCurveTQIndex(int index);
float GetXformCurveValue(const math::xform& x, int component);
// The current value of curve `index` read from a pose and a motion xform; 0 outside 0 to 133.
float GetMuscleCurveValue(const human::HumanPose& pose, const math::xform& motionX, int index);
// Whether the mask lets curve `index` through; motion curves always pass.
bool GetMuscleCurveInMask(const human::HumanPoseMask& mask, int index);

struct ValueDelta
{
    KINEMAR_DECLARE_TRANSFER(ValueDelta)

    float m_Start = 0;
    float m_Stop = 0;
};
static_assert(sizeof(ValueDelta) == 8 && alignof(ValueDelta) == 4, "the blob layout of a value delta");

struct ClipMuscleConstant
{
    KINEMAR_DECLARE_TRANSFER(ClipMuscleConstant)

    human::HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    std::int32_t m_IndexArray[s_ClipMuscleCurveCount];
    std::uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        for (std::int32_t& index : m_IndexArray)
            index = -1;
    }
};
static_assert(sizeof(ClipMuscleConstant) == 1680 && alignof(ClipMuscleConstant) == 16,
              "the blob layout of a muscle-clip constant");

struct ClipMuscleInput
{
    float m_Time = 0;
    float m_PreviousTime = 0;
    std::int32_t m_TargetIndex = 0;
    float m_TargetTime = 1;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

template<class TransferFunction>
void ValueDelta::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Stop, "m_Stop");
}

template<class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_MotionStartX, "m_MotionStartX");
    transfer.Transfer(m_MotionStopX, "m_MotionStopX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
    transfer.Transfer(m_Clip, "m_Clip");
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    StaticArrayTransfer<std::int32_t, s_ClipMuscleCurveCount> indices{m_IndexArray};
    transfer.Transfer(indices, "m_IndexArray");
    KINEMAR_TRANSFER_BLOB_COUNT(m_ValueArrayDeltaCount)
    OffsetPtrArrayTransfer<ValueDelta> deltas{m_ValueArrayDelta, m_ValueArrayDeltaCount};
    transfer.Transfer(deltas, "m_ValueArrayDelta");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    // Version 1 had no m_LoopTime: looping came with loop blending.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_LoopTime = m_LoopBlend;
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    transfer.Align();
}

// A new constant (16-byte aligned) with the defaults above, linked to `clip`,
// and one ValueDelta (contents not initialised) per clip curve; null when the
// allocator fails or the clip lies out of the link's reach.
ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, memory::Allocator& alloc);
// Frees the deltas and the record (not the clip); null is ignored.
void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& alloc);
ClipMuscleInput* CreateClipMuscleInput(const ClipMuscleConstant* constant, memory::Allocator& alloc);
void DestroyClipMuscleInput(ClipMuscleInput* input, memory::Allocator& alloc);

// The clip's streamed + dense + constant curves (0 without a clip).
std::uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);
// Any of the seven motion curves is animated.
bool HasMotionCurves(const ClipMuscleConstant& constant);
// Sets every m_IndexArray entry outside -1 ... curve count - 1 to -1; the
// number of entries changed.
int ClampClipMuscleIndices(ClipMuscleConstant& constant);
} // namespace animation
} // namespace kinemar
