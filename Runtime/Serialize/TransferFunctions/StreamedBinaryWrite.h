#pragma once
// Writes fields in stored form through a CachedWriter; the swapping form
// writes every 2-, 4- and 8-byte value byte-reversed. Alignment counts from
// the start of the writer's stream, so objects written one after another
// keep the positions the reader will see.

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

#include <type_traits>

template<bool kSwap>
class StreamedBinaryWrite : public TransferBase
{
public:
    static constexpr bool IsWriting() { return true; }

    CachedWriter& Init(int flags, BuildTargetSelection target = BuildTargetSelection())
    {
        m_Flags = flags;
        m_Target = target;
        return m_Cache;
    }
    // Continues an existing writer (its position and block).
    CachedWriter& Init(const CachedWriter& continueWriting, int flags, BuildTargetSelection target = BuildTargetSelection())
    {
        m_Cache = continueWriting;
        return Init(flags, target);
    }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    BuildTargetSelection GetBuildTarget() const { return m_Target; }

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
    void TransferBasicData(const T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            const std::uint8_t byte = data ? 1 : 0;
            m_Cache.Write(byte);
        }
        else if constexpr (kSwap)
        {
            T swapped = data;
            SwapEndianBytes(swapped);
            m_Cache.Write(swapped);
        }
        else
            m_Cache.Write(data);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, int metaFlags = 0);
    template<class Container>
    void TransferSTLStyleMap(Container& data, int metaFlags = 0);

    void TransferTypeless(unsigned* byteSize, const char* name, int metaFlags = 0);
    void TransferTypelessData(unsigned byteSize, const void* data, int metaFlags = 0);

    void Align() { m_Cache.Align4Write(); }

private:
    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
};

template<bool kSwap>
template<class Container>
void StreamedBinaryWrite<kSwap>::TransferSTLStyleArray(Container& data, int)
{
    typedef typename Container::value_type Element;
    const std::int32_t size = static_cast<std::int32_t>(data.size());
    TransferBasicData(size);
    constexpr bool kBlockCopy = !kSwap && SerializeTraits<Element>::kAllowTransferOptimization && IsContiguousContainer<Container>::value;
    if constexpr (kBlockCopy)
    {
        if (size > 0)
            m_Cache.Write(&data[0], static_cast<size_t>(size) * sizeof(Element));
    }
    else
    {
        for (auto& element : data)
            Transfer(element, "data");
    }
}

template<bool kSwap>
template<class Container>
void StreamedBinaryWrite<kSwap>::TransferSTLStyleMap(Container& data, int)
{
    const std::int32_t size = static_cast<std::int32_t>(data.size());
    TransferBasicData(size);
    for (auto& entry : data)
        Transfer(const_cast<typename Container::value_type&>(entry), "data");
}

extern template class StreamedBinaryWrite<false>;
extern template class StreamedBinaryWrite<true>;
