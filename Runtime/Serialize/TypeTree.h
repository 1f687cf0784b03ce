#pragma once
// The stored layout of one class: a tree of named, typed fields in transfer
// order. The current layout is built from the class's Transfer (ProxyTransfer);
// a stored layout comes with each serialized file. Two trees that are
// streamed-binary compatible let the fast streamed reader read the bytes;
// otherwise the tolerant reader walks the stored tree by field name.
//
// Children live in a std::list, so their addresses (and the father links
// pointing at them) stay valid while siblings are added or removed.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

typedef std::string TypeTreeString;

class TypeTreeIterator;

class TypeTree
{
public:
    typedef std::list<TypeTree> TypeTreeList;

    TypeTree() = default;
    TypeTree(const TypeTreeString& name, const TypeTreeString& type, int byteSize);
    // A copy is a root: its father is null, its children point at it.
    TypeTree(const TypeTree& other);
    // Copies children and the stored fields; m_Father, the byte offset and
    // the field address of this node stay as they were.
    TypeTree& operator=(const TypeTree& other);

    // One line per node: tabs per depth, name, type, size, meta flags.
    void DebugPrint(std::string& out, int level = 0) const;

    // Copies of the iterated node's children are appended.
    void AppendChildren(const TypeTreeIterator& source);
    // Copies of children [firstIndex, endIndex); with copyHeader, the node's
    // names, size, index, array flag, version and meta flags first.
    void AppendChildrenRange(const TypeTreeIterator& source, int firstIndex, int endIndex, bool copyHeader);

    TypeTreeList m_Children;
    TypeTree* m_Father = nullptr;
    TypeTreeString m_Type;
    TypeTreeString m_Name;
    int m_ByteSize = -1; // -1: variable size
    int m_Index = -1;    // pre-order number, -1 when unnumbered
    int m_IsArray = 0;
    int m_Version = 1;
    std::uint32_t m_MetaFlag = 0;
    // Filled by the builder, never stored or compared.
    int m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;
};

// Limits of a stored tree.
constexpr int kMaxTypeTreeDepth = 50;
constexpr std::uint32_t kMaxTypeTreeChildren = 5000;

// Reads one stored tree into `tree` (an empty node) in the node form of
// `version`, advancing `cursor`; every read is bounded by `end`. False (logged)
// for trees past the limits and for truncated data; the partly filled tree
// is the caller's to discard.
bool ReadTypeTree(TypeTree& tree, const std::uint8_t*& cursor, const std::uint8_t* end, int version, bool swap);
// Appends the tree in the node form of version 4 and up: big-endian when
// swap is set, little-endian otherwise.
void WriteTypeTree(const TypeTree& tree, std::vector<std::uint8_t>& buffer, bool swap);
// An int32 node-form version, then a tree of that version. At the end of the
// buffer the tree is reset to a default node and the result is false.
bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const std::uint8_t*& cursor, const std::uint8_t* end, bool swap);

// A zero-terminated string; at the end of the buffer without a terminator
// the string ends there. Always true.
bool ReadString(TypeTreeString& text, const std::uint8_t*& cursor, const std::uint8_t* end);
void WriteString(const TypeTreeString& text, std::vector<std::uint8_t>& buffer);

// Names the node and its ancestors, root first, for diagnostics.
void GetTypePath(const TypeTree* node, std::string& out);

// Equal sizes, names, types, versions, align bit 0x4000 and children,
// recursively; indices, array flags and the other meta bits do not count.
bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs);
bool IsStreamedBinaryCompatbileAndIndices(const TypeTree& lhs, const TypeTree& rhs);

// Numbers the subtree in pre-order starting at `index` and sums sizes
// bottom-up (-1 when any child varies or the node is an array).
void RecalculateTypeTreeByteSize(TypeTree& tree, int& index);

void AppendTypeTree(TypeTree& tree, const TypeTree& other);
void AppendTypeTree(TypeTree& tree, TypeTree::TypeTreeList::const_iterator first, TypeTree::TypeTreeList::const_iterator last);
void RemoveFromTypeTree(TypeTree& tree, TypeTree::TypeTreeList::iterator first, TypeTree::TypeTreeList::iterator last);

// The element node of a container whose last child is its array, or null.
const TypeTree* GetElementTypeFromContainer(const TypeTree& container);
// The int32 count at the start of a container's data.
int GetContainerArraySize(const TypeTree& container, const void* data);

// A position in a tree: a node and its place among its father's children.
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    explicit TypeTreeIterator(const TypeTree* node);
    TypeTreeIterator(const TypeTree* node, TypeTree::TypeTreeList::const_iterator place);

    bool IsNull() const { return m_Node == nullptr; }
    const TypeTree* GetNode() const { return m_Node; }
    const TypeTreeString& Type() const { return m_Node->m_Type; }
    const TypeTreeString& Name() const { return m_Node->m_Name; }
    TypeTreeIterator Father() const;
    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Last() const;
    bool IsBasicDataType() const { return m_Node->m_Children.empty() && m_Node->m_ByteSize > 0; }

private:
    const TypeTree* m_Node = nullptr;
    TypeTree::TypeTreeList::const_iterator m_Place;
    bool m_HasPlace = false;
};

int GetTypeChildrenCount(const TypeTreeIterator& iterator);

// The stored and the current tree of one type ID of a serialized file. The
// compatible flag is computed once, when the second tree arrives.
class Type
{
public:
    Type() = default;
    ~Type();
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    // Take ownership (null allowed), freeing the tree held in that role.
    void SetOldType(TypeTree* tree);
    void SetNewType(TypeTree* tree);
    const TypeTree* GetOldType() const { return m_OldType; }
    const TypeTree* GetNewType() const { return m_NewType; }
    bool IsStreamedBinaryCompatible() const { return m_Equal; }

private:
    void UpdateEqual();
    TypeTree* m_OldType = nullptr;
    TypeTree* m_NewType = nullptr;
    bool m_Equal = false;
};
