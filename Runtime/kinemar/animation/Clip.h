#pragma once
// The curves of a muscle clip in three encodings. Curves are numbered
// streamed first, then dense, then constant.
//   streamed: runs of (time, key count, key count x (curve index, four cubic
//             coefficients)) in ascending time, ending with (+infinity, 0);
//   dense:    frame-major samples, curve k of frame f at f * curve count + k;
//   constant: one value per curve.
// m_Binding names the curves (ValueArray.h); sampling does not read it.
#include "Runtime/kinemar/generic/ValueArray.h"

namespace kinemar
{
namespace animation
{
struct StreamedClip
{
    KINEMAR_DECLARE_TRANSFER(StreamedClip)

    std::uint32_t dataSize = 0;
    OffsetPtr<std::uint32_t> data;
    std::uint32_t curveCount = 0;
};
static_assert(sizeof(StreamedClip) == 16 && alignof(StreamedClip) == 4, "the blob layout of a streamed clip");

struct DenseClip
{
    KINEMAR_DECLARE_TRANSFER(DenseClip)

    std::int32_t m_FrameCount = 0;
    std::uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    std::uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
};
static_assert(sizeof(DenseClip) == 28 && alignof(DenseClip) == 4, "the blob layout of a dense clip");

struct ConstantClip
{
    KINEMAR_DECLARE_TRANSFER(ConstantClip)

    std::uint32_t dataSize = 0;
    OffsetPtr<float> data;
};
static_assert(sizeof(ConstantClip) == 12 && alignof(ConstantClip) == 4, "the blob layout of a constant clip");

struct Clip
{
    KINEMAR_DECLARE_TRANSFER(Clip)

    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
};
static_assert(sizeof(Clip) == 64 && alignof(Clip) == 4, "the blob layout of a clip");

template<class TransferFunction>
void StreamedClip::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(dataSize)
    OffsetPtrArrayTransfer<std::uint32_t> words{data, dataSize};
    transfer.Transfer(words, "data");
    transfer.Transfer(curveCount, "curveCount");
}

template<class TransferFunction>
void DenseClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FrameCount, "m_FrameCount");
    transfer.Transfer(m_CurveCount, "m_CurveCount");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_BeginTime, "m_BeginTime");
    KINEMAR_TRANSFER_BLOB_COUNT(m_SampleArraySize)
    OffsetPtrArrayTransfer<float> samples{m_SampleArray, m_SampleArraySize};
    transfer.Transfer(samples, "m_SampleArray");
}

template<class TransferFunction>
void ConstantClip::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(dataSize)
    OffsetPtrArrayTransfer<float> values{data, dataSize};
    transfer.Transfer(values, "data");
}

template<class TransferFunction>
void Clip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(m_DenseClip, "m_DenseClip");
    transfer.Transfer(m_ConstantClip, "m_ConstantClip");
    transfer.Transfer(m_Binding, "m_Binding");
}

// A clip with all three encodings empty and no binding; null when the
// allocator gives nothing.
Clip* CreateClipSimple(memory::Allocator& alloc);
// Frees the three arrays, the binding and the clip; null is ignored.
void DestroyClip(Clip* clip, memory::Allocator& alloc);
// Sets the count and allocates that many floats (not initialised); a null
// array for 0. False when the allocator gives nothing (the count is then 0).
bool CreateConstantClip(ConstantClip& clip, std::uint32_t count, memory::Allocator& alloc);

// Each frees the record's data array when it has one (the record stays).
void DestroyStreamedClip(StreamedClip& clip, memory::Allocator& alloc);
void DestroyDenseClip(DenseClip& clip, memory::Allocator& alloc);
void DestroyConstantClip(ConstantClip& clip, memory::Allocator& alloc);

// Streamed + dense + constant curves.
std::uint32_t GetClipCurveCount(const Clip& clip);
} // namespace animation
} // namespace kinemar
