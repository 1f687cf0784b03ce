/*
 * Finds the fields of a stored object by name in its stored type tree and turns each into a byte
 * position to read from. BeginTransfer pushes a level onto m_StackInfo, reads and nested lookups
 * work on the top level, and EndTransfer pops it. Walk computes positions by adding up stored
 * sizes, reading array counts where a size varies, and ReadAt fetches the bytes. Arrays also push
 * an entry onto m_PositionInArray, whose counter moves with each element lookup. Init has to come
 * before the first BeginTransfer, and the stored tree must outlive the reader, which keeps
 * pointers into it.
 */
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <map>
#include <string>

namespace
{
typedef std::map<std::pair<const char*, const char*>, ConversionFunction*, CStringPairLess> ConverterTable;

// Filled at start-up on the main thread, read-only afterwards. The table
// copies nothing: the registered names must be literals.
ConverterTable& GetConverterTable()
{
    static ConverterTable table;
    return table;
}

// Sizes below -1 only come from hostile trees; they count as variable, so no
// node ever moves a position backwards.
bool HasFixedSize(const TypeTree& node)
{
    return node.m_ByteSize >= 0;
}

// Padding depends on where an element starts, so only a node without alignment flags has the same
// stride everywhere and allows index * size.
bool HasFixedSizeWithoutAlign(const TypeTree& node)
{
    return HasFixedSize(node) && (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0;
}
} // namespace

void SafeBinaryRead::RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction* converter)
{
    GetConverterTable()[std::make_pair(storedType, requestedType)] = converter;
}

ConversionFunction* SafeBinaryRead::FindConverter(const char* storedType, const char* requestedType)
{
    const ConverterTable& table = GetConverterTable();
    auto found = table.find(std::make_pair(storedType, requestedType));
    return found != table.end() ? found->second : nullptr;
}

void SafeBinaryRead::CleanupConverterTable()
{
    GetConverterTable().clear();
}

CachedReader& SafeBinaryRead::Init(const TypeTree& oldBase, size_t bytePosition, size_t byteSize, int flags)
{
    m_OldBaseType = &oldBase;
    m_BaseBytePosition = static_cast<std::int64_t>(bytePosition);
    m_BaseByteSize = static_cast<std::int64_t>(byteSize);
    m_Flags = flags;
    m_StackInfo.clear();
    m_PositionInArray.clear();
    // Keyed by node address, so entries of an earlier tree must not survive into the next one.
    m_MinimumStoredBytes.clear();
    m_StackInfo.reserve(kInlineLevels);
    m_DidReadLastProperty = false;
    return m_Cache;
}

CachedReader& SafeBinaryRead::Init(SafeBinaryRead& transfer)
{
    const StackedInfo& info = transfer.Top();
    const std::int64_t end = transfer.m_BaseBytePosition + transfer.m_BaseByteSize;
    // Keeps end - position from going negative, which the casts below would turn into a huge size.
    const std::int64_t position = std::min(info.bytePosition, end);
    Init(*info.type, static_cast<size_t>(position), static_cast<size_t>(end - position), transfer.m_Flags);
    m_Cache.InitRead(*transfer.m_Cache.GetCacheReader(), static_cast<size_t>(position), static_cast<size_t>(end - position));
    return m_Cache;
}

void SafeBinaryRead::ReadAt(void* data, std::int64_t position, size_t size)
{
    // Positions past the object come only from corrupt data; clamping keeps
    // block arithmetic sane and the reader's check reports the failure.
    const std::int64_t end = m_BaseBytePosition + m_BaseByteSize;
    if (position < m_BaseBytePosition)
        position = m_BaseBytePosition;
    if (position > end)
        position = end;
    m_Cache.Read(data, static_cast<size_t>(position), size);
}

void SafeBinaryRead::Walk(const TypeTree& node, std::int64_t& position)
{
    const std::int64_t end = m_BaseBytePosition + m_BaseByteSize;
    // A position of end + 1 marks lost data: a walk that starts past the end changes nothing, so
    // the mark survives the remaining siblings.
    if (position > end)
        return;
    // The node's own alignment is applied at the bottom, so only padding inside it rules out this
    // shortcut. A node of 5 bytes with kAlignBytesFlag takes position 8 to 13, then to 16.
    if (HasFixedSize(node) && (node.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
        position += node.m_ByteSize;
    else if (node.m_IsArray)
    {
        std::int32_t count = 0;
        ReadAt(&count, position, sizeof(count));
        if (ConvertEndianess())
            SwapEndianBytes(count);
        position += 4;
        if (count < 0 || node.m_Children.size() < 2)
        {
            if (count != 0)
                position = end + 1; // corrupt: nothing after this can be located
        }
        else
        {
            const TypeTree& element = node.m_Children.back();
            if (HasFixedSizeWithoutAlign(element))
                position += static_cast<std::int64_t>(count) * element.m_ByteSize;
            else
            {
                for (std::int32_t i = 0; i < count && position <= end; ++i)
                {
                    const std::int64_t before = position;
                    Walk(element, position);
                    // An element that read nothing reads nothing again; each
                    // element that goes on consumes at least a byte, which
                    // bounds the loop by the object's size.
                    if (position <= before)
                        break;
                }
            }
        }
    }
    else
    {
        for (const TypeTree& child : node.m_Children)
            Walk(child, position);
    }
    if (node.m_MetaFlag & kAlignBytesFlag)
        position = (position + 3) & ~std::int64_t(3);
}

// Any result other than 0, -1 included, has opened a level that the caller must close with
// EndTransfer.
int SafeBinaryRead::BeginTransfer(const char* name, const char* typeString, ConversionFunction** converter, bool ignoreTypeCheck)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_StackInfo.empty())
    {
        if (m_OldBaseType->m_Name != name)
            ErrorString("name != m_OldBaseType->m_Name");
        const char* rootType = m_RootTypeOverride != nullptr ? m_RootTypeOverride : typeString;
        m_StackInfo.push_back({m_OldBaseType, rootType, m_BaseBytePosition, 1, m_BaseBytePosition, m_OldBaseType->m_Children.begin()});
        return 1;
    }

    // The push_back below may move the stack, so info must not be used after it; father refers to
    // the tree and stays valid.
    StackedInfo& info = Top();
    const TypeTree& father = *info.type;
    const auto childrenEnd = father.m_Children.end();

    // From where the last lookup ended: fields normally come in stored order.
    std::int64_t position = info.cachedBytePosition;
    auto match = info.cachedIterator;
    // The cursor rests on the child found last, so asking an array for "data" again matches at
    // once. With children a, b, c and the cursor on a, a lookup of b walks only a.
    for (; match != childrenEnd; ++match)
    {
        if (match->m_Name == name)
            break;
        Walk(*match, position);
    }
    // The second pass starts at the first child, to find names behind the cursor and, through
    // oldNames, renamed fields. A miss returns 0 with the cursor unmoved, so the next lookup in
    // stored order stays cheap.
    if (match == childrenEnd)
    {
        const OldFieldNames* oldNames = GetAllowNameConversions(GetGlobalAllowNameConversions(), info.currentTypeName, name);
        position = info.bytePosition;
        for (match = father.m_Children.begin(); match != childrenEnd; ++match)
        {
            if (match->m_Name == name || (oldNames != nullptr && oldNames->count(match->m_Name.c_str()) != 0))
                break;
            Walk(*match, position);
        }
        if (match == childrenEnd)
            return 0;
    }
    // Saved before an element offset is added: for an array this stays the position of element 0,
    // from which later lookups count.
    info.cachedIterator = match;
    info.cachedBytePosition = position;
    info.cursorMatched = true;

    // The first child is the count. BeginArrayTransfer reads it before pushing its own entry, so
    // without this test a nested array's count would advance the outer array's counter.
    if (father.m_IsArray && match != father.m_Children.begin() && !m_PositionInArray.empty())
    {
        ArrayPositionInfo& array = m_PositionInArray.back();
        const std::int32_t index = array.arrayPosition;
        if (!HasFixedSizeWithoutAlign(*match))
        {
            std::int64_t elementPosition = position;
            std::int32_t elementIndex = 0;
            // The cached index starts at 2147483647, so the first lookup counts from element 0.
            // After element 4, element 5 costs one Walk; a smaller index starts over.
            if (index >= array.cachedArrayIndex)
            {
                elementPosition = array.cachedArrayPosition;
                elementIndex = array.cachedArrayIndex;
            }
            for (; elementIndex < index; ++elementIndex)
            {
                const std::int64_t before = elementPosition;
                Walk(*match, elementPosition);
                if (elementPosition <= before)
                    break;
            }
            array.cachedArrayIndex = index;
            array.cachedArrayPosition = elementPosition;
            position = elementPosition;
        }
        else
            position += static_cast<std::int64_t>(index) * match->m_ByteSize;
        // Successive lookups yield successive elements. A probe counts too, which is why
        // TransferSTLStyleArray sets the counter back to 0 after its own.
        ++array.arrayPosition;
    }
    // Past the object only after a corrupt count: the data cannot be
    // located, so the field is treated as not stored and keeps its value.
    if (position > m_BaseBytePosition + m_BaseByteSize)
        return 0;

    m_StackInfo.push_back({&*match, typeString, position, 1, position, match->m_Children.begin()});

    if (!ignoreTypeCheck && match->m_Type != typeString)
    {
        if (converter != nullptr)
            *converter = FindConverter(match->m_Type.c_str(), typeString);
        return -1;
    }
    return HasFixedSizeWithoutAlign(*match) ? 2 : 1;
}

bool SafeBinaryRead::LocateRemainingChildren(const TypeTree& expected, std::int64_t& position)
{
    if (m_StackInfo.empty())
        return false;
    const StackedInfo& info = Top();
    const TypeTree& father = *info.type;
    if (father.m_IsArray)
        return false;
    auto stored = father.m_Children.begin();
    position = info.bytePosition;
    // The cursor names the first child both before any lookup and after that child matched.
    // cursorMatched tells the two apart, so an unread first child is not skipped.
    if (info.cursorMatched)
    {
        stored = info.cachedIterator;
        position = info.cachedBytePosition;
        Walk(*stored, position);
        ++stored;
    }
    if (position > m_BaseBytePosition + m_BaseByteSize)
        return false;
    for (const TypeTree& child : expected.m_Children)
    {
        if (stored == father.m_Children.end() || !IsStreamedBinaryCompatbile(*stored, child))
            return false;
        ++stored;
    }
    return stored == father.m_Children.end();
}

// Nothing is carried back to the parent: its cursor was set at lookup, so a field read partly or
// not at all does not shift the next one.
void SafeBinaryRead::EndTransfer()
{
    m_StackInfo.pop_back();
    m_DidReadLastProperty = true;
}

// A lower bound of the stored bytes of one value of `node`: an array at least
// its count, a leaf at least its size (and never less than 1), a struct the
// sum of its fields. Legitimate data never stores less; a count checked
// against it also bounds the work of reading the elements, since every node
// outside nested arrays weighs at least 1.
std::int64_t SafeBinaryRead::MinimumStoredBytes(const TypeTree& node)
{
    auto cached = m_MinimumStoredBytes.find(&node);
    if (cached != m_MinimumStoredBytes.end())
        return cached->second;
    std::int64_t bytes = 0;
    if (node.m_IsArray)
        bytes = 4;
    else if (node.m_Children.empty())
        bytes = node.m_ByteSize > 0 ? node.m_ByteSize : 1;
    else
    {
        // An int, an array and a one-byte flag weigh 4 + 4 + 1 = 9. Padding is left out, which
        // keeps the sum a lower bound.
        for (const TypeTree& child : node.m_Children)
            bytes += MinimumStoredBytes(child);
    }
    m_MinimumStoredBytes[&node] = bytes;
    return bytes;
}

bool SafeBinaryRead::CheckElementCount(std::int32_t count, const TypeTree& element, std::int64_t position)
{
    const std::int64_t end = m_BaseBytePosition + m_BaseByteSize;
    const std::int64_t left = end > position ? end - position : 0;
    const std::int64_t minBytes = MinimumStoredBytes(element);
    // With 30 bytes left and a minimum of 9, 3 elements (27) pass and 4 (36) fail.
    if (count >= 0 && static_cast<std::int64_t>(count) * minBytes <= left)
        return true;
    m_Cache.CheckReadRange(static_cast<size_t>(std::min(position, end)), static_cast<size_t>(static_cast<std::uint32_t>(count)) * static_cast<size_t>(minBytes));
    return false;
}

bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeString, std::int32_t& size)
{
    const int result = BeginTransfer(name, typeString, nullptr, true);
    if (result == 0)
        return false;
    const TypeTree& array = *Top().type;
    // The level is closed here, so EndArrayTransfer may only follow a true result.
    if (!array.m_IsArray || array.m_Children.size() < 2)
    {
        // Not an array in the stored data: nothing to read.
        EndTransfer();
        return false;
    }
    size = 0;
    Transfer(size, "size");
    m_PositionInArray.emplace_back();
    // A rejected count leaves an open, empty array: the result is still true and EndArrayTransfer
    // is still due.
    if (!CheckElementCount(size, array.m_Children.back(), Top().bytePosition + 4))
        size = 0;
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    m_PositionInArray.pop_back();
    EndTransfer();
}

void SafeBinaryRead::SetVersion(int version)
{
    Top().version = version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return m_StackInfo.back().type->m_Version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    return m_StackInfo.back().type->m_Version <= version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    // A level starts at version 1, so a class that does not call SetVersion is current only for
    // stored version 1.
    return m_StackInfo.back().type->m_Version == m_StackInfo.back().version;
}

void SafeBinaryRead::OverrideRootTypeName(const char* typeName)
{
    // Works before the root is opened, when BeginTransfer picks the name up, and after, when the
    // bottom level is patched. Only the pointer is kept, so the string must outlive its use.
    m_RootTypeOverride = typeName;
    if (!m_StackInfo.empty())
        m_StackInfo.front().currentTypeName = typeName;
}

void SafeBinaryRead::TransferTypeless(unsigned* byteSize, const char* name, int)
{
    std::int32_t size = 0;
    *byteSize = 0;
    if (!BeginArrayTransfer(name, "TypelessData", size))
        return;
    *byteSize = static_cast<unsigned>(size);
    // Kept outside the stack because the level closes on the next line, while TransferTypelessData
    // fetches the bytes later. Another TransferTypeless overwrites it.
    m_TypelessDataPosition = Top().bytePosition + 4;
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(unsigned byteSize, void* data, int)
{
    if (byteSize == 0 || data == nullptr)
        return;
    ReadAt(data, m_TypelessDataPosition, byteSize);
}
