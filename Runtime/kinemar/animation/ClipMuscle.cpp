/*
 * Builds the table of muscle curve names and their CRC-32 IDs, and maps a curve index to its value
 * in a pose or its bit in a mask. The names, the value lookup and the mask lookup share one index
 * layout, so a change to the order of groups has to reach all of them. The rest creates and frees
 * the runtime records of a clip and checks their curve indices. InitializeMuscleClipTables must
 * have run before names or IDs are looked up.
 */
#include "Runtime/kinemar/animation/ClipMuscle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace kinemar
{
namespace animation
{
namespace
{
enum { kNameLength = 128 };

// One contiguous block of fixed-size rows; the goal loop below relies on this when it steps from
// name to name by kNameLength.
char s_ClipMuscleNameArray[s_ClipMuscleCurveCount][kNameLength];
MuscleIndexId s_ClipMuscleIndexIDArray[s_ClipMuscleCurveCount];

const char* const kFixedNames[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                     "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                     "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
const char* const kAxisNames[4] = {".x", ".y", ".z", ".w"};

// Bounded composition: never more than 127 characters and the terminator.
void Compose(char* slot, const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    // snprintf cuts a longer name short and still terminates it, so a slot cannot spill into the
    // next row.
    std::snprintf(slot, kNameLength, "%s%s%s%s", a, b, c, d);
}

bool MuscleIndexIdSortFunction(const MuscleIndexId& a, const MuscleIndexId& b)
{
    return a.id < b.id;
}

void CleanupMuscleClipTables() {}

RegisterRuntimeInitializeAndCleanup s_MuscleClipTablesCallbacks(InitializeMuscleClipTables, CleanupMuscleClipTables);
} // namespace

void InitializeMuscleClipTables()
{
    for (int i = 0; i < 14; ++i)
        Compose(s_ClipMuscleNameArray[i], kFixedNames[i]);
    for (int g = 0; g < human::kLastGoal; ++g)
    {
        const char* bone = human::BoneName(human::s_HumanGoalInfo[g].m_Index);
        // Goal g starts at row 14 + 7g, T before Q: for goal 2 that is row 28, and its Q.x is row
        // 28 + 3 = 31.
        char* slots = s_ClipMuscleNameArray[14 + 7 * g];
        for (int axis = 0; axis < 3; ++axis)
            Compose(slots + kNameLength * axis, bone, "T", kAxisNames[axis]);
        for (int axis = 0; axis < 4; ++axis)
            Compose(slots + kNameLength * (3 + axis), bone, "Q", kAxisNames[axis]);
    }
    for (int m = 0; m < human::kLastDoF; ++m)
        Compose(s_ClipMuscleNameArray[s_ClipMuscleDoFBegin + m], human::MuscleName(m));
    const char* const sides[2] = {"LeftHand.", "RightHand."};
    for (int side = 0; side < 2; ++side)
    {
        // The left hand starts at 42 + 52 = 94 and the right hand 20 rows later at 114. Finger 2,
        // DoF 3 of the left hand is then 94 + 4 * 2 + 3 = 105.
        const int base = s_ClipMuscleDoFBegin + human::kLastDoF + side * hand::s_DoFCount;
        for (int f = 0; f < 5; ++f)
            for (int d = 0; d < 4; ++d)
                Compose(s_ClipMuscleNameArray[base + 4 * f + d], sides[side], hand::FingerName(f), ".",
                        hand::FingerDoFName(d));
    }
    // Runs after all names are composed, since each ID is the hash of the finished text.
    for (int i = 0; i < s_ClipMuscleCurveCount; ++i)
        s_ClipMuscleIndexIDArray[i] = {i, processCRC32(s_ClipMuscleNameArray[i])};
    // After sorting, an entry's position no longer equals its curve index; only its index field
    // tells which curve it belongs to.
    std::sort(s_ClipMuscleIndexIDArray, s_ClipMuscleIndexIDArray + s_ClipMuscleCurveCount, MuscleIndexIdSortFunction);
}

const char* GetMuscleCurveName(int index)
{
    return s_ClipMuscleNameArray[index];
}

int FindMuscleIndex(std::uint32_t id)
{
    // A linear scan that does not depend on the sort order. If two names shared an ID, the first
    // entry in the table would win.
    for (const MuscleIndexId& entry : s_ClipMuscleIndexIDArray)
        if (entry.id == id)
            return entry.index;
    return -1;
}

int GetMuscleCurveTQIndex(int index)
{
    // Motion, root and goal groups all start at multiples of seven, so the remainder is the
    // component: 31 % 7 = 3, which is Q.x.
    return index >= 0 && index < s_ClipMuscleDoFBegin ? index % s_ClipMuscleCurveTQCount : -1;
}

float GetXformCurveValue(const math::xform& x, int component)
{
    switch (component)
    {
    case 0: return x.t.x;
    case 1: return x.t.y;
    case 2: return x.t.z;
    case 3: return x.q.x;
    case 4: return x.q.y;
    case 5: return x.q.z;
    case 6: return x.q.w;
    default: return 0.0f;
    }
}

float GetMuscleCurveValue(const human::HumanPose& pose, const math::xform& motionX, int index)
{
    // The tests below run in ascending order, each relying on the earlier ones to have excluded
    // lower indices. Index 31 lands in the goals: (31 - 14) / 7 = 2 and 17 % 7 = 3, so q.x of goal
    // 2. Index 100 is left-hand DoF 6.
    const int leftHand = s_ClipMuscleDoFBegin + human::kLastDoF;
    const int rightHand = leftHand + hand::s_DoFCount;
    if (index < 0)
        return 0.0f;
    if (index < 7)
        return GetXformCurveValue(motionX, index);
    if (index < 14)
        return GetXformCurveValue(pose.m_RootX, index - 7);
    if (index < s_ClipMuscleDoFBegin)
        return GetXformCurveValue(pose.m_GoalArray[(index - 14) / 7].m_X, (index - 14) % 7);
    if (index < leftHand)
        return pose.m_DoFArray[index - s_ClipMuscleDoFBegin];
    if (index < rightHand)
        return pose.m_LeftHandPose.m_DoFArray[index - leftHand];
    if (index < s_ClipMuscleCurveCount)
        return pose.m_RightHandPose.m_DoFArray[index - rightHand];
    return 0.0f;
}

bool GetMuscleCurveInMask(const human::HumanPoseMask& mask, int index)
{
    // Same boundaries as GetMuscleCurveValue, but coarser bits: the seven curves of the root or of
    // a goal share one, and so do the twenty of a hand. Only body muscles have a bit each.
    const int leftHand = s_ClipMuscleDoFBegin + human::kLastDoF;
    const int rightHand = leftHand + hand::s_DoFCount;
    if (index < 0)
        return false;
    if (index < 7)
        return true;
    if (index < 14)
        return mask.test(human::kMaskRootIndex);
    if (index < s_ClipMuscleDoFBegin)
        return mask.test(human::kMaskGoalStartIndex + (index - 14) / 7);
    if (index < leftHand)
        return mask.test(unsigned(index - s_ClipMuscleDoFBegin + human::kMaskDoFStartIndex));
    if (index < rightHand)
        return mask.test(human::kMaskLeftHand);
    if (index < s_ClipMuscleCurveCount)
        return mask.test(human::kMaskRightHand);
    return false;
}

ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, memory::Allocator& alloc)
{
    ClipMuscleConstant* constant = alloc.Construct<ClipMuscleConstant>();
    if (constant == nullptr)
        return nullptr;
    // The record only links to the clip. When this fails, the record alone is freed and the clip
    // stays with the caller.
    if (!constant->m_Clip.Set(clip))
    {
        alloc.Deallocate(constant);
        return nullptr;
    }
    // Without a clip the count is 0, and the record keeps its empty delta array.
    const std::uint32_t count = clip != nullptr ? GetClipCurveCount(*clip) : 0;
    if (count != 0)
    {
        ValueDelta* deltas = static_cast<ValueDelta*>(alloc.Allocate(size_t(count) * sizeof(ValueDelta), alignof(ValueDelta)));
        if (deltas == nullptr || !constant->m_ValueArrayDelta.Set(deltas))
        {
            alloc.Deallocate(deltas);
            alloc.Deallocate(constant);
            return nullptr;
        }
        // A clip built at run time may fill only some deltas; the rest start still.
        for (std::uint32_t i = 0; i < count; ++i)
            new (&deltas[i]) ValueDelta();
        // Set only once the array is attached and filled, so the count never covers missing
        // deltas.
        constant->m_ValueArrayDeltaCount = count;
    }
    return constant;
}

void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    // Read through the record, so this has to precede freeing it.
    alloc.Deallocate(constant->m_ValueArrayDelta.Get());
    alloc.Deallocate(constant);
}

ClipMuscleInput* CreateClipMuscleInput(const ClipMuscleConstant*, memory::Allocator& alloc)
{
    // The constant is not consulted; each input starts from the member defaults.
    return alloc.Construct<ClipMuscleInput>();
}

void DestroyClipMuscleInput(ClipMuscleInput* input, memory::Allocator& alloc)
{
    alloc.Deallocate(input);
}

std::uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    return clip != nullptr ? GetClipCurveCount(*clip) : 0;
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    for (int i = 0; i < s_ClipMotionCurveCount; ++i)
        if (constant.m_IndexArray[i] != -1)
            return true;
    return false;
}

int ClampClipMuscleIndices(ClipMuscleConstant& constant)
{
    // Signed 64-bit, so that an index of -1 compares as negative. Against an unsigned 32-bit count
    // it would turn into 4294967295 and count as out of range.
    const std::int64_t count = GetClipCurveCount(constant);
    int changed = 0;
    for (std::int32_t& index : constant.m_IndexArray)
    {
        // With 100 curves, 99 stays and 100 becomes -1. Without a clip the count is 0, so each
        // entry ends up -1. Pose unpacking tests indices only against -1 before reading the value
        // array, so a larger index left here would read past its end.
        if (index < -1 || index >= count)
        {
            index = -1;
            changed++;
        }
    }
    return changed;
}
} // namespace animation
} // namespace kinemar
