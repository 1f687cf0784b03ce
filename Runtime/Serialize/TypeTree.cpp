#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

TypeTree::TypeTree(const TypeTreeString& name, const TypeTreeString& type, int byteSize)
    : m_Type(type), m_Name(name), m_ByteSize(byteSize)
{
}

TypeTree::TypeTree(const TypeTree& other)
{
    *this = other;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    m_Children = other.m_Children;
    for (TypeTree& child : m_Children)
        child.m_Father = this;
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    return *this;
}

void TypeTree::DebugPrint(std::string& out, int level) const
{
    out.append(static_cast<size_t>(level), '\t');
    out += m_Name;
    out += " Type:";
    out += m_Type;
    out += " ByteSize:";
    out += std::to_string(m_ByteSize);
    out += " MetaFlag:";
    out += std::to_string(m_MetaFlag);
    if (m_IsArray)
        out += " IsArray";
    out += "\n";
    for (const TypeTree& child : m_Children)
        child.DebugPrint(out, level + 1);
}

static void FinishEdit(TypeTree& tree)
{
    tree.m_ByteSize = -1;
    int index = 0;
    RecalculateTypeTreeByteSize(tree, index);
}

void TypeTree::AppendChildren(const TypeTreeIterator& source)
{
    for (const TypeTree& child : source.GetNode()->m_Children)
        m_Children.push_back(child);
    FinishEdit(*this);
}

void TypeTree::AppendChildrenRange(const TypeTreeIterator& source, int firstIndex, int endIndex, bool copyHeader)
{
    const TypeTree& node = *source.GetNode();
    if (copyHeader)
    {
        m_Type = node.m_Type;
        m_Name = node.m_Name;
        m_ByteSize = node.m_ByteSize;
        m_Index = node.m_Index;
        m_IsArray = node.m_IsArray;
        m_Version = node.m_Version;
        m_MetaFlag = node.m_MetaFlag;
    }
    int index = 0;
    for (const TypeTree& child : node.m_Children)
    {
        if (index >= firstIndex && index < endIndex)
            m_Children.push_back(child);
        ++index;
    }
    FinishEdit(*this);
}

// ---- stored form ----

namespace
{
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";

template<bool kSwap>
bool ReadInt32(const std::uint8_t*& cursor, const std::uint8_t* end, std::int32_t& value)
{
    if (end - cursor < 4)
        return false;
    std::memcpy(&value, cursor, 4);
    if constexpr (kSwap)
        SwapEndianBytes(value);
    cursor += 4;
    return true;
}

void RenameDeprecatedIntegerType(TypeTreeString& type)
{
    // DeprecatedConvertTovix43BetaIntegerTypeNames
    if (type == "SInt32")
        type = "int";
    else if (type == "UInt32")
        type = "unsigned int";
}

template<bool kSwap>
bool ReadTypeTreeImpl(TypeTree& tree, const std::uint8_t*& cursor, const std::uint8_t* end, int version, int depth)
{
    ReadString(tree.m_Type, cursor, end);
    RenameDeprecatedIntegerType(tree.m_Type);
    ReadString(tree.m_Name, cursor, end);

    std::int32_t value = 0;
    bool ok = ReadInt32<kSwap>(cursor, end, tree.m_ByteSize);
    if (version == 2)
        ok = ok && ReadInt32<kSwap>(cursor, end, value);
    if (version != 3)
        ok = ok && ReadInt32<kSwap>(cursor, end, tree.m_Index);
    ok = ok && ReadInt32<kSwap>(cursor, end, tree.m_IsArray);
    ok = ok && ReadInt32<kSwap>(cursor, end, tree.m_Version);
    if (version != 3)
    {
        ok = ok && ReadInt32<kSwap>(cursor, end, value);
        tree.m_MetaFlag = static_cast<std::uint32_t>(value);
    }
    std::int32_t childCount = 0;
    ok = ok && ReadInt32<kSwap>(cursor, end, childCount);

    // Truncated nodes fail like trees past the limits: the header is unusable.
    if (!ok || depth + 1 > kMaxTypeTreeDepth || static_cast<std::uint32_t>(childCount) > kMaxTypeTreeChildren)
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    for (std::int32_t i = 0; i < childCount; ++i)
    {
        tree.m_Children.emplace_back();
        TypeTree& child = tree.m_Children.back();
        child.m_Father = &tree;
        if (!ReadTypeTreeImpl<kSwap>(child, cursor, end, version, depth + 1))
            return false;
    }
    return true;
}

template<bool kSwap>
void WriteInt32(std::vector<std::uint8_t>& buffer, std::int32_t value)
{
    if constexpr (kSwap)
        SwapEndianBytes(value);
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    buffer.insert(buffer.end(), bytes, bytes + 4);
}

template<bool kSwap>
void WriteTypeTreeImpl(const TypeTree& tree, std::vector<std::uint8_t>& buffer)
{
    WriteString(tree.m_Type, buffer);
    WriteString(tree.m_Name, buffer);
    WriteInt32<kSwap>(buffer, tree.m_ByteSize);
    WriteInt32<kSwap>(buffer, tree.m_Index);
    WriteInt32<kSwap>(buffer, tree.m_IsArray);
    WriteInt32<kSwap>(buffer, tree.m_Version);
    WriteInt32<kSwap>(buffer, static_cast<std::int32_t>(tree.m_MetaFlag));
    WriteInt32<kSwap>(buffer, static_cast<std::int32_t>(tree.m_Children.size()));
    for (const TypeTree& child : tree.m_Children)
        WriteTypeTreeImpl<kSwap>(child, buffer);
}
} // namespace

bool ReadString(TypeTreeString& text, const std::uint8_t*& cursor, const std::uint8_t* end)
{
    const std::uint8_t* start = cursor;
    while (cursor < end && *cursor != 0)
        ++cursor;
    text.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(cursor - start));
    if (cursor < end)
        ++cursor; // the terminator
    return true;
}

void WriteString(const TypeTreeString& text, std::vector<std::uint8_t>& buffer)
{
    buffer.insert(buffer.end(), text.begin(), text.end());
    buffer.push_back(0);
}

bool ReadTypeTree(TypeTree& tree, const std::uint8_t*& cursor, const std::uint8_t* end, int version, bool swap)
{
    return swap ? ReadTypeTreeImpl<true>(tree, cursor, end, version, 0) : ReadTypeTreeImpl<false>(tree, cursor, end, version, 0);
}

void WriteTypeTree(const TypeTree& tree, std::vector<std::uint8_t>& buffer, bool swap)
{
    if (swap)
        WriteTypeTreeImpl<true>(tree, buffer);
    else
        WriteTypeTreeImpl<false>(tree, buffer);
}

bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const std::uint8_t*& cursor, const std::uint8_t* end, bool swap)
{
    if (cursor >= end)
    {
        tree = TypeTree();
        return false;
    }
    std::int32_t version = 0;
    const bool ok = swap ? ReadInt32<true>(cursor, end, version) : ReadInt32<false>(cursor, end, version);
    if (!ok)
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    return ReadTypeTree(tree, cursor, end, version, swap);
}

void GetTypePath(const TypeTree* node, std::string& out)
{
    if (node == nullptr)
        return;
    if (node->m_Father != nullptr)
    {
        GetTypePath(node->m_Father, out);
        out += " -> ";
    }
    out += node->m_Name;
    out += "(";
    out += node->m_Type;
    out += ") ";
}

// ---- comparison and sizes ----

static bool IsCompatibleImpl(const TypeTree& lhs, const TypeTree& rhs, bool compareIndices)
{
    if (lhs.m_ByteSize != rhs.m_ByteSize || lhs.m_Name != rhs.m_Name || lhs.m_Type != rhs.m_Type || lhs.m_Version != rhs.m_Version)
        return false;
    if ((lhs.m_MetaFlag & 0x4000) != (rhs.m_MetaFlag & 0x4000))
        return false;
    if (compareIndices && lhs.m_Index != rhs.m_Index)
        return false;
    if (lhs.m_Children.size() != rhs.m_Children.size())
        return false;
    auto r = rhs.m_Children.begin();
    for (auto l = lhs.m_Children.begin(); l != lhs.m_Children.end(); ++l, ++r)
    {
        if (!IsCompatibleImpl(*l, *r, compareIndices))
            return false;
    }
    return true;
}

bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs)
{
    return IsCompatibleImpl(lhs, rhs, false);
}

bool IsStreamedBinaryCompatbileAndIndices(const TypeTree& lhs, const TypeTree& rhs)
{
    return IsCompatibleImpl(lhs, rhs, true);
}

void RecalculateTypeTreeByteSize(TypeTree& tree, int& index)
{
    tree.m_Index = index++;
    if (tree.m_Children.empty())
        return;
    int size = 0;
    for (TypeTree& child : tree.m_Children)
    {
        child.m_Father = &tree;
        RecalculateTypeTreeByteSize(child, index);
        if (size != -1)
            size = child.m_ByteSize == -1 ? -1 : size + child.m_ByteSize;
    }
    tree.m_ByteSize = tree.m_IsArray ? -1 : size;
}

void AppendTypeTree(TypeTree& tree, const TypeTree& other)
{
    tree.m_Children.push_back(other);
    FinishEdit(tree);
}

void AppendTypeTree(TypeTree& tree, TypeTree::TypeTreeList::const_iterator first, TypeTree::TypeTreeList::const_iterator last)
{
    for (; first != last; ++first)
        tree.m_Children.push_back(*first);
    FinishEdit(tree);
}

void RemoveFromTypeTree(TypeTree& tree, TypeTree::TypeTreeList::iterator first, TypeTree::TypeTreeList::iterator last)
{
    tree.m_Children.erase(first, last);
    FinishEdit(tree);
}

const TypeTree* GetElementTypeFromContainer(const TypeTree& container)
{
    if (container.m_Children.empty() || container.m_Children.back().m_Children.empty())
        return nullptr;
    return &container.m_Children.back().m_Children.back();
}

int GetContainerArraySize(const TypeTree&, const void* data)
{
    std::int32_t size;
    std::memcpy(&size, data, 4);
    return size;
}

// ---- iterator ----

TypeTreeIterator::TypeTreeIterator(const TypeTree* node)
    : m_Node(node)
{
    if (node == nullptr || node->m_Father == nullptr)
        return;
    const TypeTree::TypeTreeList& siblings = node->m_Father->m_Children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
    {
        if (&*it == node)
        {
            m_Place = it;
            m_HasPlace = true;
            return;
        }
    }
}

TypeTreeIterator::TypeTreeIterator(const TypeTree* node, TypeTree::TypeTreeList::const_iterator place)
    : m_Node(node), m_Place(place), m_HasPlace(node != nullptr && node->m_Father != nullptr)
{
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    return TypeTreeIterator(m_Node->m_Father);
}

TypeTreeIterator TypeTreeIterator::Children() const
{
    if (m_Node->m_Children.empty())
        return TypeTreeIterator();
    return TypeTreeIterator(&m_Node->m_Children.front(), m_Node->m_Children.begin());
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    if (!m_HasPlace)
        return TypeTreeIterator();
    auto next = std::next(m_Place);
    if (next == m_Node->m_Father->m_Children.end())
        return TypeTreeIterator();
    return TypeTreeIterator(&*next, next);
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    if (!m_HasPlace)
        return *this;
    auto last = std::prev(m_Node->m_Father->m_Children.end());
    return TypeTreeIterator(&*last, last);
}

int GetTypeChildrenCount(const TypeTreeIterator& iterator)
{
    return iterator.IsNull() ? 0 : static_cast<int>(iterator.GetNode()->m_Children.size());
}

// ---- Type ----

Type::~Type()
{
    delete m_OldType;
    delete m_NewType;
}

void Type::SetOldType(TypeTree* tree)
{
    delete m_OldType;
    m_OldType = tree;
    UpdateEqual();
}

void Type::SetNewType(TypeTree* tree)
{
    delete m_NewType;
    m_NewType = tree;
    UpdateEqual();
}

void Type::UpdateEqual()
{
    m_Equal = m_OldType != nullptr && m_NewType != nullptr && IsStreamedBinaryCompatbile(*m_OldType, *m_NewType);
}
