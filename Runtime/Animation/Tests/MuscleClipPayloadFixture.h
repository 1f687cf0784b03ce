#pragma once
// A muscle-clip payload with every part filled, and its stored bytes and
// type tree, for the payload tests, the mutation test and the benchmark.

#include "Runtime/Animation/MuscleClipPayload.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

// Builds a payload in `arena`: `samples` dense floats over three curves,
// eleven streamed words (one curve), two constants, three bound values.
kinemar::animation::ClipMuscleConstant* MakeSamplePayload(kinemar::memory::ChainedAllocator& arena,
                                                          size_t samples = 6);

// With an arena, it is the writer's allocator (for the records it must create).
Bytes WritePayload(kinemar::animation::ClipMuscleConstant& constant, bool swap = false,
                   kinemar::memory::ChainedAllocator* arena = nullptr);
TypeTree PayloadTypeTree();

// The three readers; each takes a fresh constant from the arena.
kinemar::animation::ClipMuscleConstant* ReadPayloadStreamed(const Bytes& bytes, bool swap,
                                                            kinemar::memory::ChainedAllocator& arena,
                                                            std::uint32_t reserve = 0);
kinemar::animation::ClipMuscleConstant* ReadPayloadSafe(const Bytes& bytes, const TypeTree& stored, bool swap,
                                                        kinemar::memory::ChainedAllocator& arena);

// The sample payload's curves as the clip's bindings: one float each.
dynamic_array<TovixEngine::Animation::GenericBinding> SampleBindings(std::uint32_t curves);

// What an Animator's layer pass does with one humanoid clip, at times before,
// inside, across and after the clip: empty when every root, goal, muscle and
// motion value it gave was finite, else the first that was not.
std::string EvaluateAsHumanoid(const kinemar::animation::ClipMuscleConstant& constant);
