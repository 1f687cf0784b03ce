#pragma once
// Lays a structure out as a relocatable blob: every record exactly as in
// memory, every pointer a self-relative OffsetPtr, pointees depth-first after
// the record that points at them, into one growing 16-aligned byte array. The
// blob is used in place as the records themselves, so the C++ layout rules:
// a record's alignment is its type's alignof (16 when it holds a math::float4
// or math::xform, else 4), its size its fields rounded up to that.
//
// Pointer layout by target platform:
//   -2 (this player): 4-byte signed offset, then a 4-byte debug word left
//       zero; 8 bytes, 4-aligned (the OffsetPtr record itself).
//   19, 22, 24, 25 (64-bit targets): 8-byte offset; 8 bytes, 4-aligned.
//   any other platform: 4-byte offset; 4 bytes, 4-aligned.
// Other sizes and alignments: bool and UInt8 1/1, 16-bit 2/2, int, unsigned
// int and float 4/4, 64-bit values 8/8.

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

#include <cstring>
#include <vector>

bool IsBuildTarget64BitBlob(int targetPlatform);
inline bool HasOffsetPtrWithDebugPtr(int targetPlatform) { return targetPlatform == -2; }
inline bool DoesBuildTargetSupportBlobification(int, int flags) { return (flags & kAllowBlobification) != 0; }

inline size_t AlignBlobSize(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Stored size and alignment of one pointer for a target.
struct BlobPointerLayout
{
    explicit BlobPointerLayout(int targetPlatform);
    size_t offsetSize; // bytes of the offset itself (4 or 8)
    size_t size;       // with the debug word
    size_t alignment;
};

// How the writer treats a type: basic values, pointers, static arrays and
// records (every other struct with a Transfer).
template<class T>
struct BlobTraits
{
    static constexpr bool kIsRecord = !SerializeTraits<T>::kIsBasicType;
    static size_t Alignment(const BlobPointerLayout&);
};
template<class T>
struct BlobTraits<OffsetPtr<T>>
{
    static constexpr bool kIsRecord = false;
    static size_t Alignment(const BlobPointerLayout& layout);
};
template<class T>
struct BlobTraits<OffsetPtrArrayTransfer<T>> : BlobTraits<OffsetPtr<T>> {};
template<class T, int kCount>
struct BlobTraits<StaticArrayTransfer<T, kCount>>
{
    static constexpr bool kIsRecord = false;
    static size_t Alignment(const BlobPointerLayout& layout) { return BlobTraits<T>::Alignment(layout); }
};

template<class T>
size_t BlobTraits<T>::Alignment(const BlobPointerLayout&)
{
    if constexpr (SerializeTraits<T>::kIsBasicType)
        return sizeof(T);
    else
        return alignof(T);
}

template<class T>
size_t BlobTraits<OffsetPtr<T>>::Alignment(const BlobPointerLayout& layout)
{
    return layout.alignment;
}

// Counts the blob size of a structure with the writer's rules.
class BlobSize : public TransferBase
{
public:
    static constexpr bool IsBlobTransfer() { return true; }

    explicit BlobSize(int targetPlatform) : m_Pointer(targetPlatform) {}
    size_t GetSize() const { return m_Size; }

    template<class T>
    void Transfer(T& data, const char* name = nullptr, int metaFlags = 0);
    template<class T>
    void TransferBasicData(T&) { m_Size += sizeof(T); }
    template<class T>
    void TransferOffsetPtr(OffsetPtr<T>&) { m_Size += m_Pointer.size; }
    template<class T>
    void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>&) { m_Size += m_Pointer.size; }
    template<class T, int kCount>
    void TransferStaticArray(StaticArrayTransfer<T, kCount>& array)
    {
        for (T& element : array.data)
            Transfer(element);
    }
    void Align() {}

private:
    BlobPointerLayout m_Pointer;
    size_t m_Size = 0;
};

template<class T>
void BlobSize::Transfer(T& data, const char*, int)
{
    m_Size = AlignBlobSize(m_Size, BlobTraits<T>::Alignment(m_Pointer));
    if constexpr (BlobTraits<T>::kIsRecord)
    {
        const size_t start = m_Size;
        SerializeTraits<T>::Transfer(data, *this);
        m_Size = start + AlignBlobSize(m_Size - start, alignof(T));
    }
    else
        SerializeTraits<T>::Transfer(data, *this);
}

// The blob size of a record: its fields counted, rounded up to its alignment.
template<class T>
size_t GetBlobSize(T& data, int targetPlatform)
{
    BlobSize counter(targetPlatform);
    if constexpr (SerializeTraits<T>::kIsBasicType)
        return sizeof(T);
    else
    {
        counter.Transfer(data);
        return counter.GetSize();
    }
}

class BlobWrite : public TransferBase
{
public:
    typedef std::vector<std::uint8_t> container_type;
    static constexpr bool IsBlobTransfer() { return true; }

    // Instruction flag kSwapEndianess reverses every multi-byte value.
    BlobWrite(container_type& blob, int flags, int targetPlatform);

    template<class T>
    void Transfer(T& data, const char* name = nullptr, int metaFlags = 0);
    template<class T>
    void TransferBasicData(T& data);
    template<class T>
    void TransferOffsetPtr(OffsetPtr<T>& pointer);
    template<class T>
    void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>& array);
    template<class T, int kCount>
    void TransferStaticArray(StaticArrayTransfer<T, kCount>& array);
    void Align() {}

    // Pointees identical to earlier data are shared (off by default).
    void SetReduceCopy(bool reduceCopy) { m_ReduceCopy = reduceCopy; }

    void Push(size_t size, const void* source, size_t alignment);
    void Pop() { m_Context.pop_back(); }

    struct ReduceCopyData
    {
        size_t ptrPosition;
        size_t dataStart;
        size_t blobSize;
    };
    static constexpr size_t kNoReduceCopy = 0xfffff;

private:
    struct TypeContext
    {
        size_t position; // of the record in the blob
        size_t visited;  // bytes of the record visited so far
        const void* source;
        size_t size;
    };

    template<class T>
    size_t AlignmentOf() const;
    void AlignVisited(size_t alignment);
    void WriteBytes(const void* data, size_t size);
    void TransferPtrImpl(bool isNotNull, ReduceCopyData* copy, size_t targetAlignment);
    void ReduceCopyImpl(const ReduceCopyData& copy, size_t alignment);
    bool IsFinal(size_t start, size_t length) const;
    static void ReportArrayWithoutElements(std::uint32_t count);
    void WritePtrValueAtLocation(size_t position, std::int64_t value);

    container_type& m_Blob;
    int m_TargetPlatform;
    BlobPointerLayout m_Pointer;
    bool m_PushNext = true;
    bool m_ReduceCopy = false;
    bool m_Swap;
    std::vector<TypeContext> m_Context;
};

template<class T>
size_t BlobWrite::AlignmentOf() const
{
    return BlobTraits<T>::Alignment(m_Pointer);
}

template<class T>
void BlobWrite::Transfer(T& data, const char*, int)
{
    const bool pushed = m_PushNext;
    if (pushed)
        Push(GetBlobSize(data, m_TargetPlatform), &data, AlignmentOf<T>());
    AlignVisited(AlignmentOf<T>());
    if constexpr (BlobTraits<T>::kIsRecord)
    {
        const size_t start = m_Context.back().visited;
        SerializeTraits<T>::Transfer(data, *this);
        TypeContext& context = m_Context.back();
        context.visited = start + AlignBlobSize(context.visited - start, alignof(T));
    }
    else
        SerializeTraits<T>::Transfer(data, *this);
    if (pushed)
        Pop();
}

template<class T>
void BlobWrite::TransferBasicData(T& data)
{
    T value = data;
    if (m_Swap)
        SwapEndianBytes(value);
    WriteBytes(&value, sizeof(T));
}

template<class T>
void BlobWrite::TransferOffsetPtr(OffsetPtr<T>& pointer)
{
    ReduceCopyData copy;
    const size_t targetAlignment = AlignmentOf<T>();
    TransferPtrImpl(!pointer.IsNull(), &copy, targetAlignment);
    if (!pointer.IsNull())
        Transfer(*pointer.Get(), "data");
    ReduceCopyImpl(copy, targetAlignment);
}

template<class T>
void BlobWrite::TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>& array)
{
    ReduceCopyData copy;
    const size_t elementAlignment = AlignmentOf<T>();
    TransferPtrImpl(array.size != 0, &copy, elementAlignment);
    if (array.size != 0 && array.data.IsNull())
    {
        // A count without elements: as many zero records, so what reads the
        // blob in place finds the count's worth of bytes.
        ReportArrayWithoutElements(array.size);
        T blank{};
        Push(static_cast<size_t>(array.size) * GetBlobSize(blank, m_TargetPlatform), nullptr, elementAlignment);
        Pop();
    }
    else if (array.size != 0)
    {
        T* elements = array.data.Get();
        const size_t elementSize = GetBlobSize(elements[0], m_TargetPlatform);
        Push(static_cast<size_t>(array.size) * elementSize, elements, elementAlignment);
        for (std::uint32_t i = 0; i < array.size; ++i)
            Transfer(elements[i], "data");
        Pop();
    }
    ReduceCopyImpl(copy, elementAlignment);
}

template<class T, int kCount>
void BlobWrite::TransferStaticArray(StaticArrayTransfer<T, kCount>& array)
{
    // Inline in the record, element after element.
    for (T& element : array.data)
        Transfer(element, "data");
}
