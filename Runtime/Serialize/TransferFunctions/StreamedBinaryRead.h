#pragma once
// Reads fields in stored form, in Transfer order, through a CachedReader:
// no names, no types, padding only where the class calls Align. The swapping
// form reverses every 2-, 4- and 8-byte value, counts included.
//
// Counts come from the file: every array, string, map and typeless count is
// checked against the bytes left in the object before anything is allocated,
// so a hostile count fails (logged, container left empty) instead of
// allocating without bound.

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>

template<bool kSwap>
class StreamedBinaryRead : public TransferBase
{
public:
    static constexpr bool IsReading() { return true; }

    CachedReader& Init(int flags)
    {
        m_Flags = flags;
        return m_Cache;
    }
    CachedReader& GetCachedReader() { return m_Cache; }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            std::uint8_t byte;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, int metaFlags = 0);
    template<class Container>
    void TransferSTLStyleMap(Container& data, int metaFlags = 0);

    // The byte count of typeless data; 0 (logged) when it exceeds the bytes left.
    void TransferTypeless(unsigned* byteSize, const char* name, int metaFlags = 0);
    // Count 0: nothing; null data: skips the bytes; then aligns.
    void TransferTypelessData(unsigned byteSize, void* data, int metaFlags = 0);

    void Align() { m_Cache.Align4Read(); }
    void ReadDirect(void* data, int byteSize) { m_Cache.Read(data, static_cast<size_t>(byteSize)); }
    // False when no resource image is active; else reads the size and offset
    // that stand in for the array and fills the record.
    bool ReadStreamingInfo(StreamingInfo* info);

    // True when `count` elements of at least `minElementBytes` each can still
    // be in the object; otherwise logs the corruption and marks the reader.
    bool CheckArrayCount(std::int32_t count, size_t minElementBytes);

private:
    template<class Container>
    void ReadArrayFromResourceImage(Container& data, std::int32_t byteSize);

    CachedReader m_Cache;
};

template<bool kSwap>
template<class Container>
void StreamedBinaryRead<kSwap>::TransferSTLStyleArray(Container& data, int)
{
    typedef typename Container::value_type Element;
    std::int32_t size = 0;
    TransferBasicData(size);
    if (m_Cache.GetActiveResourceImage() != nullptr)
    {
        ReadArrayFromResourceImage(data, size);
        return;
    }
    constexpr bool kBlockCopy = !kSwap && SerializeTraits<Element>::kAllowTransferOptimization && IsContiguousContainer<Container>::value;
    if (!CheckArrayCount(size, kBlockCopy ? sizeof(Element) : 1))
    {
        data.clear();
        return;
    }
    if constexpr (kBlockCopy)
    {
        data.resize(static_cast<size_t>(size));
        if (size > 0)
            m_Cache.Read(&data[0], static_cast<size_t>(size) * sizeof(Element));
    }
    else
    {
        // The count was checked at one byte per element only: the array grows
        // with what is read, so a count a file cannot fill never allocates
        // its size in elements up front.
        data.clear();
        const size_t count = static_cast<size_t>(size);
        size_t read = 0;
        while (read < count && !m_Cache.IsOutOfBounds())
        {
            const size_t grown = std::min(count, std::max<size_t>(read * 2, 16));
            data.resize(grown);
            auto element = data.begin();
            std::advance(element, read);
            for (; read < grown && !m_Cache.IsOutOfBounds(); ++read, ++element)
                Transfer(*element, "data");
        }
        if (read < data.size())
            data.resize(read);
    }
}

template<bool kSwap>
template<class Container>
void StreamedBinaryRead<kSwap>::ReadArrayFromResourceImage(Container& data, std::int32_t byteSize)
{
    typedef typename Container::value_type Element;
    std::int32_t offset = 0;
    TransferBasicData(offset);
    data.clear();
    if constexpr (SerializeTraits<Element>::kAllowTransferOptimization && IsContiguousContainer<Container>::value)
    {
        const size_t bytes = static_cast<std::uint32_t>(byteSize);
        const std::uint8_t* source = m_Cache.FetchResourceImageData(static_cast<std::uint32_t>(offset), bytes);
        if (source != nullptr)
        {
            const size_t count = bytes / sizeof(Element);
            bool borrowed = false;
            if constexpr (requires(Element* p) { data.assign_external(p, p); })
            {
                // Engine arrays borrow the image's memory, which lives as long
                // as its file; a misaligned offset is copied instead.
                if (reinterpret_cast<std::uintptr_t>(source) % alignof(Element) == 0)
                {
                    Element* first = reinterpret_cast<Element*>(const_cast<std::uint8_t*>(source));
                    data.assign_external(first, first + count);
                    borrowed = true;
                }
            }
            if (!borrowed)
            {
                // std containers cannot borrow: the bytes are copied.
                data.resize(count);
                if (!data.empty())
                    std::memcpy(static_cast<void*>(&data[0]), source, data.size() * sizeof(Element));
            }
        }
    }
    m_Cache.ClearActiveResourceImage();
}

template<bool kSwap>
template<class Container>
void StreamedBinaryRead<kSwap>::TransferSTLStyleMap(Container& data, int)
{
    typedef typename StoredEntryType<Container>::type Entry;
    std::int32_t size = 0;
    TransferBasicData(size);
    data.clear();
    if (!CheckArrayCount(size, 1))
        return;
    for (std::int32_t i = 0; i < size && !m_Cache.IsOutOfBounds(); ++i)
    {
        Entry entry{};
        Transfer(entry, "data");
        data.insert(std::move(entry));
    }
}

extern template class StreamedBinaryRead<false>;
extern template class StreamedBinaryRead<true>;
