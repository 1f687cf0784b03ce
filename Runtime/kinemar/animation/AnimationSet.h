#pragma once
// The animation set: one controller's clip table. Entry k is the clip of one
// (layer, state, leaf), with the bindings that place the clip's curves into
// the animated values; beside it the layout and per-layer masks of those
// values and the parameters that curves drive. Shared and read-only while
// evaluating. Its memory holds one instance's clip sampling caches and the
// clip output that every leaf samples into.
#include <cstdint>
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/animation/ClipSampling.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"

namespace kinemar
{
namespace animation
{
// Per animated value of each kind, the first clip curve that animates it
// (kNoClipCurve none): a position or scale reads three consecutive curves, a
// rotation four. Integer curves select entries of the remap table. Indices
// are unsigned, so a clip may hold up to kMaxClipCurves curves.
const std::uint16_t kNoClipCurve = 0xFFFF;
const std::uint32_t kMaxClipCurves = 0xFFFE;

struct ClipBindings
{
    std::uint16_t* m_PositionIndex = nullptr;
    std::uint16_t* m_QuaternionIndex = nullptr;
    std::uint16_t* m_ScaleIndex = nullptr;
    std::uint16_t* m_FloatIndex = nullptr;
    std::uint16_t* m_IntIndex = nullptr;
    const std::int32_t* m_IntegerRemap = nullptr; // not owned
    std::uint32_t m_IntegerRemapCount = 0;        // int32 entries of m_IntegerRemap
};

struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr; // not owned; null: an empty entry
    std::int32_t m_ClipIndex = -1;              // in the controller's clip list
    std::uint32_t m_TotalUsedOptimizedCurveCount = 0;
    ClipBindings m_Bindings;
};

struct AnimationSet
{
    std::uint32_t m_MaxBlendState = 0; // blending slots one layer evaluation may fill
    std::uint32_t m_LayerCount = 0;
    std::uint32_t m_ClipCount = 0;
    AnimationSetClip* m_ClipConstant = nullptr;
    std::uint32_t m_ParameterCount = 0;
    std::int32_t* m_ParameterCurveIndexArray = nullptr; // animated value driving each parameter, -1 none
    ValueArrayConstant* m_DynamicValuesConstant = nullptr; // owned
    ValueArrayMask** m_LayerMaskArray = nullptr;           // owned, one per layer: values the layer may write
    std::int32_t m_GravityWeightIndex = -1;                // float index of "GravityWeight"
    std::int32_t m_IntegerRemapStride = -1;                // bytes
};

struct AnimationSetMemory
{
    std::uint32_t m_ClipCount = 0;
    ClipMemory** m_ClipMemory = nullptr; // null for an empty entry
    ClipOutput* m_ClipOutput = nullptr;  // sized for the largest clip
};

// C empty entries, every parameter undriven, every layer mask none, and the
// slot count: twice the most leaves any blend tree of the controller can
// weight, at least 2. Also installs the clip-length query of the blend trees.
AnimationSet* CreateAnimationSet(const ControllerConstant* controller, std::uint32_t clipCount,
                                 memory::Allocator& alloc);
// Destroys the layer masks, the entries' index arrays and the value layout;
// the clips and remap tables stay with their owners. Null is ignored.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& alloc);

// One clip memory per filled entry, sized by the entry's used curve count or
// the clip's whole curve count, and one clip output for the largest clip.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useOptimizedCurveCount,
                                             memory::Allocator& alloc);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& alloc);

// Index arrays of one entry's bindings sized from the value layout, all none;
// false when the allocator gives nothing.
bool CreateClipBindings(ClipBindings& bindings, const ValueArrayConstant* values, memory::Allocator& alloc);
void DestroyClipBindings(ClipBindings& bindings, memory::Allocator& alloc);
} // namespace animation
} // namespace kinemar
