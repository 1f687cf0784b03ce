#pragma once
// How the transfer visitors walk kinemar records' relative pointers and
// arrays (the pointer itself: Runtime/kinemar/memory/OffsetPtr.h).
//
// Stored streams hold a pointer's target in place, under a node "OffsetPtr"
// with one child "data", and nothing of the pointer. A counted array
// (OffsetPtrArrayTransfer) is a "vector"; a fixed array (StaticArrayTransfer)
// a "staticvector" whose writer always writes the capacity as the count.
//
// Readers take every target and array from the kinemar allocator in the
// visitor's user data (the owner sets it before such records, and it stays
// set), on every read: memory an array held before is not reused. A reader
// without an allocator, or whose allocator gives nothing, still walks the
// data (into scratch memory) so the stream stays in step, and leaves the
// pointer null. Every count is checked against the bytes left before
// anything is allocated; a fixed array stored with more elements than its
// capacity keeps the first ones and skips the rest.
//
// The blob visitors (BlobWrite.h) lay the records out as in memory instead.

#include "Runtime/kinemar/memory/Allocator.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/memory/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianArray.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <type_traits>

namespace OffsetPtrTransfer
{
inline kinemar::memory::Allocator* StreamAllocator(const void* userData)
{
    return static_cast<kinemar::memory::Allocator*>(const_cast<void*>(userData));
}

// The heap that readers fall back on for scratch when the stream has no
// allocator: the data is read and thrown away.
inline kinemar::memory::Allocator& ScratchAllocator()
{
    static kinemar::memory::KinemarAllocator scratch(kMemTempAlloc);
    return scratch;
}

inline void ReportMissingAllocator()
{
    ErrorString("Kinemar data is read without an allocator on the stream: it is skipped");
}

template<class TransferFunction>
constexpr bool IsStreamedRead()
{
    return TransferFunction::IsReading() && !TransferFunction::IsSafeBinaryRead();
}

// A counted array seen as a container: the readers and writers that walk
// containers (block reads and writes, element positions of the tolerant
// reader) walk it unchanged. resize() takes fresh elements from the
// allocator, constructed with their defaults.
template<class T>
class ArrayView
{
public:
    typedef T value_type;
    typedef T* iterator;

    ArrayView(OffsetPtrArrayTransfer<T>& array, kinemar::memory::Allocator* allocator)
        : m_Array(array), m_Allocator(allocator), m_Elements(array.data.Get()), m_Size(array.size) {}
    ~ArrayView()
    {
        if (m_Scratch)
            ScratchAllocator().Deallocate(m_Elements);
    }
    ArrayView(const ArrayView&) = delete;
    ArrayView& operator=(const ArrayView&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T* begin() { return m_Elements; }
    T* end() { return m_Elements + m_Size; }
    T& operator[](size_t index) { return m_Elements[index]; }
    void clear() { resize(0); }
    // The caller has checked `count` against the bytes left.
    void resize(size_t count) { Take(count, true); }
    // For a block read, which writes every byte (zeros where the data ends):
    // plain values are not given their defaults first.
    void ResizeForOverwrite(size_t count) { Take(count, !std::is_trivially_default_constructible_v<T>); }

private:
    void Take(size_t count, bool construct)
    {
        if (m_Scratch)
            ScratchAllocator().Deallocate(m_Elements);
        m_Scratch = false;
        m_Elements = nullptr;
        m_Size = 0;
        m_Array.size = 0;
        m_Array.data = nullptr;
        if (count == 0)
            return;
        T* elements = m_Allocator != nullptr ? Acquire(*m_Allocator, count, construct) : nullptr;
        if (elements != nullptr && m_Array.data.Set(elements))
            m_Array.size = static_cast<std::uint32_t>(count);
        else
        {
            if (m_Allocator == nullptr)
                ReportMissingAllocator();
            if (m_Allocator != nullptr)
                m_Allocator->Deallocate(elements);
            elements = Acquire(ScratchAllocator(), count, construct);
            m_Scratch = elements != nullptr;
        }
        m_Elements = elements;
        m_Size = elements != nullptr ? count : 0;
    }
    static T* Acquire(kinemar::memory::Allocator& allocator, size_t count, bool construct)
    {
        if (construct)
            return allocator.ConstructArray<T>(count);
        if (count == 0 || count > size_t(-1) / sizeof(T))
            return nullptr;
        return static_cast<T*>(allocator.Allocate(count * sizeof(T), alignof(T)));
    }

    OffsetPtrArrayTransfer<T>& m_Array;
    kinemar::memory::Allocator* m_Allocator;
    T* m_Elements;
    size_t m_Size;
    bool m_Scratch = false;
};

// Values of the other byte order read and swapped a few kilobytes at a time,
// while each piece is still in the first-level cache.
template<class T, class Reader>
void ReadSwappedBlock(Reader& reader, T* values, size_t count)
{
    constexpr size_t kPiece = 8192 / sizeof(T);
    for (size_t done = 0; done < count; done += kPiece)
    {
        const size_t piece = count - done < kPiece ? count - done : kPiece;
        reader.Read(values + done, piece * sizeof(T));
        SwapEndianBytesArray(values + done, piece);
    }
}

// The streamed readers: the count, checked, then one block read for plain
// values (swapped in place when the stream is) or element by element.
template<class T, class TransferFunction>
void ReadArrayStreamed(OffsetPtrArrayTransfer<T>& array, TransferFunction& transfer)
{
    std::int32_t count = 0;
    transfer.TransferBasicData(count);
    constexpr bool kBlock = SerializeTraits<T>::kIsBasicType && SerializeTraits<T>::kAllowTransferOptimization;
    ArrayView<T> view(array, StreamAllocator(transfer.GetUserData()));
    if (!transfer.CheckArrayCount(count, kBlock ? sizeof(T) : 1))
    {
        view.resize(0);
        return;
    }
    if constexpr (kBlock)
        view.ResizeForOverwrite(static_cast<size_t>(count));
    else
        view.resize(static_cast<size_t>(count));
    if (view.size() != static_cast<size_t>(count))
    {
        // Not even scratch memory: what the array held cannot be read.
        transfer.GetCachedReader().Skip(kBlock ? static_cast<size_t>(count) * sizeof(T) : 0);
        return;
    }
    if constexpr (kBlock)
    {
        if (transfer.ConvertEndianess())
            ReadSwappedBlock(transfer.GetCachedReader(), view.begin(), view.size());
        else
            transfer.GetCachedReader().Read(view.begin(), view.size() * sizeof(T));
    }
    else
    {
        for (T& element : view)
            transfer.Transfer(element, "data");
    }
}

// A fixed array: the stored count, checked; the first min(count, capacity)
// elements; the rest read past.
template<class T, int kCount, class TransferFunction>
void ReadStaticArray(StaticArrayTransfer<T, kCount>& array, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        std::int32_t count = 0;
        if (!transfer.BeginArrayTransfer("Array", "Array", count))
            return;
        const std::int32_t kept = count < kCount ? count : kCount;
        for (std::int32_t i = 0; i < kept; ++i)
            transfer.Transfer(array.data[i], "data");
        transfer.EndArrayTransfer();
    }
    else
    {
        std::int32_t count = 0;
        transfer.TransferBasicData(count);
        constexpr bool kBlock = SerializeTraits<T>::kIsBasicType && SerializeTraits<T>::kAllowTransferOptimization;
        if (!transfer.CheckArrayCount(count, kBlock ? sizeof(T) : 1))
            return;
        const std::int32_t kept = count < kCount ? count : kCount;
        if constexpr (kBlock)
        {
            if (transfer.ConvertEndianess())
                ReadSwappedBlock(transfer.GetCachedReader(), array.data, static_cast<size_t>(kept));
            else
                transfer.GetCachedReader().Read(array.data, static_cast<size_t>(kept) * sizeof(T));
            transfer.GetCachedReader().Skip(static_cast<size_t>(count - kept) * sizeof(T));
        }
        else
        {
            for (std::int32_t i = 0; i < kept; ++i)
                transfer.Transfer(array.data[i], "data");
            for (std::int32_t i = kept; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                T skipped{};
                transfer.Transfer(skipped, "data");
            }
        }
    }
}

template<class T, class TransferFunction>
void TransferPointer(OffsetPtr<T>& pointer, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        T probe{};
        transfer.Transfer(probe, "data");
    }
    else if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        if (pointer.IsNull())
        {
            kinemar::memory::Allocator* allocator = StreamAllocator(transfer.GetUserData());
            T* target = allocator != nullptr ? allocator->Construct<T>() : nullptr;
            if (target == nullptr || !pointer.Set(target))
            {
                // Readers still walk the stored record; writers write an empty one.
                if (allocator == nullptr && TransferFunction::IsReading())
                    ReportMissingAllocator();
                if (allocator != nullptr)
                    allocator->Deallocate(target);
                T scratch{};
                transfer.Transfer(scratch, "data");
                return;
            }
        }
        transfer.Transfer(*pointer.Get(), "data");
    }
    // Other visitors (reference remapping): kinemar records hold no references.
}
} // namespace OffsetPtrTransfer

template<class T>
struct SerializeTraits<OffsetPtr<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return "OffsetPtr"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(OffsetPtr<T>& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.TransferOffsetPtr(data); })
            transfer.TransferOffsetPtr(data);
        else
            OffsetPtrTransfer::TransferPointer(data, transfer);
    }
};

template<class T>
struct IsContiguousContainer<OffsetPtrTransfer::ArrayView<T>> : std::true_type {};

template<class T>
struct SerializeTraits<OffsetPtrArrayTransfer<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(OffsetPtrArrayTransfer<T>& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.TransferOffsetPtrArray(data); })
            transfer.TransferOffsetPtrArray(data);
        else if constexpr (OffsetPtrTransfer::IsStreamedRead<TransferFunction>())
            OffsetPtrTransfer::ReadArrayStreamed(data, transfer);
        else if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting() ||
                           TransferFunction::IsTypeTreeTransfer())
        {
            OffsetPtrTransfer::ArrayView<T> view(data, OffsetPtrTransfer::StreamAllocator(transfer.GetUserData()));
            transfer.TransferSTLStyleArray(view);
        }
    }
};

template<class T, int kCount>
struct SerializeTraits<StaticArrayTransfer<T, kCount>>
{
    static const char* GetTypeString(const void* = nullptr) { return "staticvector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(StaticArrayTransfer<T, kCount>& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.TransferStaticArray(data); })
            transfer.TransferStaticArray(data);
        else if constexpr (TransferFunction::IsReading())
            OffsetPtrTransfer::ReadStaticArray(data, transfer);
        else if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            T element{};
            std::int32_t size = 0;
            transfer.BeginArrayTransfer("Array", "Array", size, 0);
            transfer.Transfer(element, "data");
            transfer.EndArrayTransfer();
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            std::int32_t count = kCount;
            transfer.TransferBasicData(count);
            for (T& element : data.data)
                transfer.Transfer(element, "data");
        }
    }
};
