/*
 * Builds a muscle-clip payload with recognisable values, turns it into bytes and a type tree,
 * reads it back in several ways and evaluates the result. The writer and the streamed reader take
 * the byte order as a template argument, so a runtime `swap` flag picks the instantiation; the
 * tolerant reader takes it as a flag along with the stored type tree. Records live in the caller's
 * arena, which must outlive the returned pointers. EvaluateAsHumanoid is the exception: it makes
 * its working memory with its own allocator and hands back only a string.
 */
#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/kinemar/animation/ClipMuscleEvaluation.h"
#include "Runtime/kinemar/animation/ClipSampling.h"
#include "Runtime/kinemar/animation/MotionOutput.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

#include <cmath>

using namespace kinemar::animation;

namespace
{
template<class T>
T* Array(kinemar::memory::Allocator& alloc, size_t count)
{
    return alloc.ConstructArray<T>(count);
}
} // namespace

ClipMuscleConstant* MakeSamplePayload(kinemar::memory::ChainedAllocator& arena, size_t samples)
{
    kinemar::animation::Clip* clip = CreateClipSimple(arena);
    std::uint32_t* words = Array<std::uint32_t>(arena, 11);
    // The words differ from each other and from their own byte-reversed form: word 0 has the bytes
    // 01 02 03 00, so a missed or doubled swap shows.
    for (std::uint32_t i = 0; i < 11; ++i)
        words[i] = 0x01020300u + i;
    clip->m_StreamedClip.data = words;
    clip->m_StreamedClip.dataSize = 11;
    clip->m_StreamedClip.curveCount = 1;
    float* dense = Array<float>(arena, samples);
    // Each sample tells its own index: sample 5 is 5.5, which lets a test spot a shifted or cut
    // array from one element.
    for (size_t i = 0; i < samples; ++i)
        dense[i] = 0.5f + float(i);
    clip->m_DenseClip.m_SampleArray = dense;
    clip->m_DenseClip.m_SampleArraySize = std::uint32_t(samples);
    clip->m_DenseClip.m_CurveCount = 3;
    // Whole frames of three curves: 6 samples give 2 frames. 6151 samples give 2050 frames with
    // one float left over, so the array size need not be a multiple of the curve count.
    clip->m_DenseClip.m_FrameCount = std::int32_t(samples / 3);
    clip->m_DenseClip.m_SampleRate = 30;
    clip->m_DenseClip.m_BeginTime = -0.25f;
    CreateConstantClip(clip->m_ConstantClip, 2, arena);
    clip->m_ConstantClip.data[0] = 7;
    clip->m_ConstantClip.data[1] = -7;
    kinemar::ValueArrayConstant* binding = arena.Construct<kinemar::ValueArrayConstant>();
    kinemar::ValueConstant* values = Array<kinemar::ValueConstant>(arena, 3);
    for (std::uint32_t i = 0; i < 3; ++i)
        values[i] = {0xabc00000u + i, 0x1000u + i, kinemar::kValueFloat, i};
    binding->m_ValueArray = values;
    binding->m_Count = 3;
    clip->m_Binding = binding;

    // Called once the clip's parts and binding are in place, as the constant is made from the
    // clip. It also supplies the delta array, which the loop below fills but does not size.
    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip, arena);
    for (std::uint32_t i = 0; i < constant->m_ValueArrayDeltaCount; ++i)
        constant->m_ValueArrayDelta[i] = {float(i), -float(i)};
    constant->m_DeltaPose.m_RootX.t = math::float4(1, 2, 3, 0);
    constant->m_DeltaPose.m_GoalArray[3].m_WeightR = 0.75f;
    constant->m_DeltaPose.m_LeftHandPose.m_Grab = 0.5f;
    constant->m_DeltaPose.m_RightHandPose.m_DoFArray[19] = 0.25f;
    constant->m_DeltaPose.m_DoFArray[51] = -0.5f;
    // A unit quaternion: 0.6 squared plus 0.8 squared is 1.
    constant->m_MotionStopX.q = math::float4(0, 0.6f, 0, 0.8f);
    constant->m_AverageSpeed = math::float4(1, 0, 2, 0);
    constant->m_StartTime = 0.125f;
    constant->m_StopTime = 2.5f;
    constant->m_Level = 0.01f;
    constant->m_AverageAngularSpeed = 3;
    constant->m_IndexArray[0] = 0;
    // The clip has 1 streamed, 3 dense and 2 constant curves, so 5 is the highest index that names
    // a curve. Larger ones would be cleared on reading.
    constant->m_IndexArray[13] = 5;
    constant->m_IndexArray[133] = 3;
    constant->m_LoopTime = true;
    constant->m_HeightFromFeet = true;
    constant->m_KeepOriginalPositionY = false;
    return constant;
}

// The constant is not const because writing can change it: one without a clip is given an empty
// clip and layout from `arena`. A constant that already has both can be written with a null arena.
Bytes WritePayload(ClipMuscleConstant& constant, bool swap, kinemar::memory::ChainedAllocator* arena)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    if (swap)
    {
        StreamedBinaryWrite<true> writer;
        writer.Init(kSwapEndianess).InitWrite(sink);
        writer.SetUserData(arena);
        SerializeTraits<ClipMuscleConstant>::Transfer(constant, writer);
        // Flushes what the cached writer still holds into `bytes`, so it must come before the
        // return.
        writer.GetCachedWriter().CompleteWriting();
    }
    else
    {
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        writer.SetUserData(arena);
        SerializeTraits<ClipMuscleConstant>::Transfer(constant, writer);
        writer.GetCachedWriter().CompleteWriting();
    }
    return bytes;
}

TypeTree PayloadTypeTree()
{
    // A default-constructed record is enough, because the tree describes the types and not the
    // values.
    ClipMuscleConstant probe;
    TypeTree tree;
    GenerateTypeTreeOf(probe, tree, 0);
    return tree;
}

namespace
{
template<bool kSwap>
ClipMuscleConstant* ReadStreamed(const Bytes& bytes, kinemar::memory::ChainedAllocator& arena, std::uint32_t reserve)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> reader;
    // The flag given to Init has to agree with the template argument, so both come from kSwap.
    reader.Init(kSwap ? kSwapEndianess : 0).InitRead(source, 0, bytes.size());
    ClipMuscleConstant* constant = nullptr;
    // Starts from null and comes back pointing at a constant made in the arena. `reserve` is the
    // arena space asked for up front; 0 asks for none.
    TransferMuscleClipPayload(reader, arena, reserve, constant);
    reader.GetCachedReader().End();
    return constant;
}
} // namespace

ClipMuscleConstant* ReadPayloadStreamed(const Bytes& bytes, bool swap, kinemar::memory::ChainedAllocator& arena,
                                        std::uint32_t reserve)
{
    return swap ? ReadStreamed<true>(bytes, arena, reserve) : ReadStreamed<false>(bytes, arena, reserve);
}

ClipMuscleConstant* ReadPayloadSafe(const Bytes& bytes, const TypeTree& stored, bool swap,
                                    kinemar::memory::ChainedAllocator& arena)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    // `stored` describes the layout of the bytes, not of the current types, so a test can edit the
    // tree to imitate older data.
    reader.Init(stored, 0, bytes.size(), swap ? kSwapEndianess : 0).InitRead(source, 0, bytes.size());
    ClipMuscleConstant* constant = nullptr;
    TransferMuscleClipPayload(reader, arena, 0, constant, "Base");
    reader.GetCachedReader().End();
    return constant;
}

namespace
{
bool Finite(const math::float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool Finite(const math::xform& x) { return Finite(x.t) && Finite(x.q) && Finite(x.s); }

std::string FirstNotFinite(const MotionOutput& motion, const kinemar::human::HumanPose& pose)
{
    const std::pair<const char*, const math::xform*> poses[] = {
        {"m_DX", &motion.m_DX},
        {"m_MotionX", &motion.m_MotionX},
        {"m_PrevRootX", &motion.m_PrevRootX},
        {"m_PrevLeftFootX", &motion.m_PrevLeftFootX},
        {"m_PrevRightFootX", &motion.m_PrevRightFootX},
        {"pose m_RootX", &pose.m_RootX},
        {"pose goal 0", &pose.m_GoalArray[0].m_X},
        {"pose goal 1", &pose.m_GoalArray[1].m_X},
        {"pose goal 2", &pose.m_GoalArray[2].m_X},
        {"pose goal 3", &pose.m_GoalArray[3].m_X},
    };
    // Names are tried in table order, so when several transforms are bad the report is the
    // earliest. The muscle values are looked at only after all ten transforms pass.
    for (const auto& [name, x] : poses)
        if (!Finite(*x))
            return name;
    for (float dof : pose.m_DoFArray)
        if (!std::isfinite(dof))
            return "pose m_DoFArray";
    return "";
}
} // namespace

dynamic_array<TovixEngine::Animation::GenericBinding> SampleBindings(std::uint32_t curves)
{
    dynamic_array<TovixEngine::Animation::GenericBinding> bindings;
    for (std::uint32_t i = 0; i < curves; ++i)
    {
        TovixEngine::Animation::GenericBinding binding;
        // The attribute is the curve's own number, which keeps the bindings distinct.
        binding.attribute = i;
        binding.classID = TovixEngine::Animation::kAnimatorClassID;
        bindings.push_back(binding);
    }
    return bindings;
}

std::string EvaluateAsHumanoid(const ClipMuscleConstant& constant)
{
    const kinemar::animation::Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return "";
    // Clip memory and output come from this allocator and go back to it at the end; the payload's
    // arena is not touched.
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    ClipMemory* memory = CreateClipMemory(clip, alloc);
    ClipOutput* output = CreateClipOutput(clip, alloc);
    if (memory == nullptr || output == nullptr)
        return "no clip memory";
    MotionOutput motion;
    kinemar::human::HumanPose pose, reference;
    std::string bad;
    // The same memory and motion carry over from one time to the next, so the order counts: the
    // last step jumps back from 3.0 to 0.2, as a loop or a seek would.
    for (float time : {-1.0f, 0.0f, 0.7f, 3.0f, 0.2f})
    {
        ClipMuscleInput input;
        input.m_Time = time;
        // A small step back from the current time: at 0.7 the previous time is 0.6, and at 0.0 it
        // is negative.
        input.m_PreviousTime = time - 0.1f;
        input.m_TargetTime = 0.5f;
        input.m_TargetIndex = 3;
        // The previous-time pass goes first, and the main pass below receives the same motion and
        // memory. EvaluateClip must also run before that pass, which reads the curve values from
        // output->m_Values.
        EvaluateClipMusclePrevTime(constant, input, motion, *memory);
        ClipInput sample;
        sample.m_Time = time;
        EvaluateClip(*clip, sample, *memory, *output);
        EvaluateClipMuscle(constant, input, output->m_Values, motion, pose, *memory);
        GetHumanPose(constant, constant.m_ValueArrayDelta.Get(), reference);
        // Keeps the first failure; later times are still evaluated but can't overwrite it.
        if (bad.empty())
            bad = FirstNotFinite(motion, pose);
    }
    DestroyClipOutput(output, alloc);
    DestroyClipMemory(memory, alloc);
    return bad;
}
