#pragma once
// A self-relative pointer inside a relocatable blob: the target lies `offset`
// bytes from the pointer's own address (0 is null), so a blob can be copied
// with one memory copy and used at any address.
//
// Layout on this 64-bit player: a signed 64-bit offset followed by a 64-bit
// debug pointer word that Get() refreshes with the resolved address (16 bytes,
// 8-byte aligned). The blob writer lays pointers out the same way for target
// platform -2 (this player); see BlobWrite.h.

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

template<class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    // Relative pointers cannot be copied member-wise to another address.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    OffsetPtr& operator=(T* target)
    {
        m_Offset = target != nullptr ? reinterpret_cast<const char*>(target) - reinterpret_cast<const char*>(this) : 0;
        m_DebugPtr = target;
        return *this;
    }
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        m_DebugPtr = reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + m_Offset);
        return m_DebugPtr;
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    std::int64_t GetOffset() const { return m_Offset; }

private:
    std::int64_t m_Offset = 0;
    mutable T* m_DebugPtr = nullptr;
};

static_assert(sizeof(OffsetPtr<int>) == 16, "the blob layout of platform -2 depends on it");

// An OffsetPtr to `size` elements; the record stores the count in its own field.
template<class T>
struct OffsetPtrArrayTransfer
{
    OffsetPtr<T>& data;
    std::uint32_t& size;
};

// A fixed-length array inside the record.
template<class T, int kCount>
struct StaticArrayTransfer
{
    T (&data)[kCount];
};

template<class T>
struct SerializeTraits<OffsetPtr<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return "OffsetPtr"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(OffsetPtr<T>& data, TransferFunction& transfer) { transfer.TransferOffsetPtr(data); }
};

template<class T>
struct SerializeTraits<OffsetPtrArrayTransfer<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(OffsetPtrArrayTransfer<T>& data, TransferFunction& transfer) { transfer.TransferOffsetPtrArray(data); }
};

template<class T, int kCount>
struct SerializeTraits<StaticArrayTransfer<T, kCount>>
{
    static const char* GetTypeString(const void* = nullptr) { return "staticvector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(StaticArrayTransfer<T, kCount>& data, TransferFunction& transfer) { transfer.TransferStaticArray(data); }
};
