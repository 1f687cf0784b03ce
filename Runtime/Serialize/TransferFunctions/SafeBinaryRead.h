#pragma once
// Reads an object whose stored layout (its stored TypeTree) differs from the
// class's current one. The stored tree is walked alongside the class's
// Transfer and each field is found by name, so data survives added, removed,
// reordered and renamed fields, changed basic types (through converters) and
// changed class versions. Fields that the stored data lacks keep their value.
//
// All positions come from the stored tree and the data; they are clamped to
// the object's range and every array count is checked against the bytes left
// before a container grows.

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SwapEndianArray.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

#include <map>
#include <memory_resource>
#include <type_traits>
#include <vector>

class SafeBinaryRead;
// Converts the stored field the reader has open into the value at `data`.
typedef bool ConversionFunction(void* data, SafeBinaryRead& transfer);

class SafeBinaryRead : public TransferBase
{
public:
    static constexpr bool IsReading() { return true; }
    static constexpr bool IsSafeBinaryRead() { return true; }

    // One object: stored root, the object's byte range, the flags. The caller
    // binds the returned reader with InitRead over the same range.
    CachedReader& Init(const TypeTree& oldBase, size_t bytePosition, size_t byteSize, int flags);
    // A reader rooted at the other reader's open field, over the bytes from
    // there to the end of the other's range, bound already (converters).
    CachedReader& Init(SafeBinaryRead& transfer);
    CachedReader& GetCachedReader() { return m_Cache; }

    // 0: no such field (nothing opened); -1: stored with another basic type,
    // `*converter` receives the converter or null; 1: read it; 2: as 1 and the
    // field has a fixed size without alignment.
    int BeginTransfer(const char* name, const char* typeString, ConversionFunction** converter, bool ignoreTypeCheck);
    void EndTransfer();
    // False when the array is not stored; else `size` holds the checked count.
    bool BeginArrayTransfer(const char* name, const char* typeString, std::int32_t& size);
    void EndArrayTransfer();
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }

    void SetVersion(int version);
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    bool IsCurrentVersion() const;
    // Renames of the root are looked up under this type name (script data).
    void OverrideRootTypeName(const char* typeName);
    // When the open level's stored children after the last one looked up
    // are exactly `expected`'s children (names, types, sizes, versions,
    // alignment), hands `read` a streamed reader of the stored byte order
    // positioned at the first of them and returns true: data in the current
    // layout then reads without a lookup per field. Else false, nothing read.
    template<class Read>
    bool ReadRemainingChildrenStreamed(const TypeTree& expected, Read read);
    // The stored node of the innermost open field.
    const TypeTree& GetActiveOldTypeTree() const { return *m_StackInfo.back().type; }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0);

    template<class T>
    void TransferBasicData(T& data);

    template<class Container>
    void TransferSTLStyleArray(Container& data, int metaFlags = 0);
    template<class Container>
    void TransferSTLStyleMap(Container& data, int metaFlags = 0);

    void TransferTypeless(unsigned* byteSize, const char* name, int metaFlags = 0);
    void TransferTypelessData(unsigned byteSize, void* data, int metaFlags = 0);
    // Positions come from the stored tree: nothing to skip.
    void Align() {}

    static void RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction* converter);
    static ConversionFunction* FindConverter(const char* storedType, const char* requestedType);
    static void CleanupConverterTable();

private:
    struct StackedInfo
    {
        const TypeTree* type;
        const char* currentTypeName;
        std::int64_t bytePosition;
        int version;
        std::int64_t cachedBytePosition;
        TypeTree::TypeTreeList::const_iterator cachedIterator;
        // Whether a lookup at this level matched: the cursor then names that child.
        bool cursorMatched = false;
    };
    struct ArrayPositionInfo
    {
        std::int32_t arrayPosition = 0;
        std::int64_t cachedArrayPosition = -1;
        std::int32_t cachedArrayIndex = 2147483647;
    };

    bool LocateRemainingChildren(const TypeTree& expected, std::int64_t& position);
    template<bool kSwap, class Read>
    void ReadStreamedFrom(std::int64_t position, Read& read);
    // Advances `position` past the stored data of `node`.
    void Walk(const TypeTree& node, std::int64_t& position);
    void ReadAt(void* data, std::int64_t position, size_t size);
    bool CheckElementCount(std::int32_t count, const TypeTree& element, std::int64_t position);
    std::int64_t MinimumStoredBytes(const TypeTree& node);
    // Reads the open array's elements with the streamed reader when their
    // stored layout is the current one; false when it is not.
    template<class Container>
    bool TryReadElementsStreamed(Container& data);
    template<bool kSwap, class Container>
    void ReadElementsStreamed(Container& data, std::int64_t position);
    StackedInfo& Top() { return m_StackInfo.back(); }

    CachedReader m_Cache;
    std::int64_t m_BaseBytePosition = 0;
    std::int64_t m_BaseByteSize = 0;
    const TypeTree* m_OldBaseType = nullptr;
    const char* m_RootTypeOverride = nullptr;
    // A reader per stored object: its usual depth needs no heap block.
    static constexpr size_t kInlineLevels = 16;
    alignas(StackedInfo) unsigned char m_StackStorage[kInlineLevels * sizeof(StackedInfo)];
    std::pmr::monotonic_buffer_resource m_StackMemory{m_StackStorage, sizeof(m_StackStorage)};
    std::pmr::vector<StackedInfo> m_StackInfo{&m_StackMemory};
    std::vector<ArrayPositionInfo> m_PositionInArray;
    std::int64_t m_TypelessDataPosition = 0;
    bool m_DidReadLastProperty = false;
    // Per stored element node, the least bytes one element can occupy.
    std::map<const TypeTree*, std::int64_t> m_MinimumStoredBytes;
};

template<class T>
void SafeBinaryRead::TransferWithTypeString(T& data, const char* name, const char* typeName, int)
{
    // Basic values and strings are type-checked; structs match their
    // children by name whatever their stored type name.
    constexpr bool kTypeChecked = SerializeTraits<T>::kIsBasicType || std::is_same_v<T, std::string>;
    ConversionFunction* converter = nullptr;
    const int result = BeginTransfer(name, typeName, &converter, !kTypeChecked);
    if (result == 0)
        return;
    if (result < 0)
    {
        if (converter != nullptr)
            converter(&data, *this);
    }
    else
        SerializeTraits<T>::Transfer(data, *this);
    EndTransfer();
}

template<class T>
void SafeBinaryRead::TransferBasicData(T& data)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        std::uint8_t byte = 0;
        ReadAt(&byte, Top().bytePosition, 1);
        data = byte != 0;
    }
    else
    {
        ReadAt(&data, Top().bytePosition, sizeof(T));
        if (ConvertEndianess())
            SwapEndianBytes(data);
    }
}

template<class Container>
void SafeBinaryRead::TransferSTLStyleArray(Container& data, int)
{
    typedef typename Container::value_type Element;
    std::int32_t size = static_cast<std::int32_t>(data.size());
    if (!BeginArrayTransfer("Array", "Array", size))
        return;
    data.resize(static_cast<size_t>(size));
    if (size != 0 && TryReadElementsStreamed(data))
    {
        EndArrayTransfer();
        return;
    }
    if (size != 0)
    {
        const int probe = BeginTransfer("data", SerializeTraits<Element>::GetTypeString(nullptr), nullptr, false);
        m_PositionInArray.back().arrayPosition = 0;
        if (probe == 2)
        {
            const std::int64_t first = Top().bytePosition;
            const std::int64_t stride = Top().type->m_ByteSize;
            if constexpr (SerializeTraits<Element>::kAllowTransferOptimization && IsContiguousContainer<Container>::value)
            {
                // One block read; the stored element has the requested type.
                // Plain structs of the other byte order swap field by field
                // through the loop below.
                if (stride == static_cast<std::int64_t>(sizeof(Element)) && (SerializeTraits<Element>::kIsBasicType || !ConvertEndianess()))
                {
                    ReadAt(&data[0], first, static_cast<size_t>(size) * sizeof(Element));
                    if constexpr (SerializeTraits<Element>::kIsBasicType)
                    {
                        if (ConvertEndianess())
                            SwapEndianBytesArray(&data[0], data.size());
                    }
                    EndTransfer();
                    EndArrayTransfer();
                    return;
                }
            }
            std::int32_t index = 0;
            for (auto& element : data)
            {
                StackedInfo& info = Top();
                info.bytePosition = info.cachedBytePosition = first + index * stride;
                info.cachedIterator = info.type->m_Children.begin();
                ++m_PositionInArray.back().arrayPosition;
                ++index;
                SerializeTraits<Element>::Transfer(element, *this);
            }
            EndTransfer();
        }
        else if (probe != 0)
        {
            EndTransfer();
            for (auto& element : data)
                Transfer(element, "data");
        }
        // probe 0: no element is stored, so no element can be found.
    }
    EndArrayTransfer();
}

template<class Container>
bool SafeBinaryRead::TryReadElementsStreamed(Container& data)
{
    typedef typename Container::value_type Element;
    // Basic elements are block-read below; this is for structs, whose
    // field-by-field search would cost a lookup per field and element.
    if constexpr (SerializeTraits<Element>::kIsBasicType || std::is_same_v<Element, char> || !std::is_default_constructible_v<Element>)
        return false;
    else
    {
        const TypeTree& storedElement = Top().type->m_Children.back();
        Element probe{};
        TypeTree current;
        ProxyTransfer proxy(current, m_Flags, &probe, static_cast<int>(sizeof(Element)));
        proxy.BeginTransfer("data", SerializeTraits<Element>::GetTypeString(&probe), &probe, 0);
        SerializeTraits<Element>::Transfer(probe, proxy);
        proxy.EndTransfer();
        if (!IsStreamedBinaryCompatbile(current, storedElement))
            return false;
        // The elements follow the count.
        const std::int64_t position = Top().bytePosition + 4;
        if (ConvertEndianess())
            ReadElementsStreamed<true>(data, position);
        else
            ReadElementsStreamed<false>(data, position);
        return true;
    }
}

template<bool kSwap, class Container>
void SafeBinaryRead::ReadElementsStreamed(Container& data, std::int64_t position)
{
    const std::int64_t end = m_BaseBytePosition + m_BaseByteSize;
    position = std::min(position, end);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(m_Flags).InitRead(*m_Cache.GetCacheReader(), static_cast<size_t>(position), static_cast<size_t>(end - position));
    reader.SetUserData(GetUserData()); // nested records take their allocator from it
    for (auto& element : data)
        SerializeTraits<typename Container::value_type>::Transfer(element, reader);
    reader.GetCachedReader().End();
}

template<class Read>
bool SafeBinaryRead::ReadRemainingChildrenStreamed(const TypeTree& expected, Read read)
{
    std::int64_t position = 0;
    if (!LocateRemainingChildren(expected, position))
        return false;
    if (ConvertEndianess())
        ReadStreamedFrom<true>(position, read);
    else
        ReadStreamedFrom<false>(position, read);
    return true;
}

template<bool kSwap, class Read>
void SafeBinaryRead::ReadStreamedFrom(std::int64_t position, Read& read)
{
    const std::int64_t end = m_BaseBytePosition + m_BaseByteSize;
    StreamedBinaryRead<kSwap> reader;
    reader.Init(m_Flags).InitRead(*m_Cache.GetCacheReader(), static_cast<size_t>(position), static_cast<size_t>(end - position));
    reader.SetUserData(GetUserData());
    read(reader);
    reader.GetCachedReader().End();
}

template<class Container>
void SafeBinaryRead::TransferSTLStyleMap(Container& data, int)
{
    typedef typename StoredEntryType<Container>::type Entry;
    std::int32_t size = 0;
    if (!BeginArrayTransfer("Array", "Array", size))
        return;
    data.clear();
    for (std::int32_t i = 0; i < size; ++i)
    {
        Entry entry{};
        Transfer(entry, "data");
        data.insert(std::move(entry));
    }
    EndArrayTransfer();
}
