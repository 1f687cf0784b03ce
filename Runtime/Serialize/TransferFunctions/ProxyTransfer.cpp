/*
 * Grows a type tree depth first while a class's Transfer runs. BeginTransfer adds a node below the
 * active one and makes it active; EndTransfer folds its size and alignment mark into its father
 * and returns there, so the calls must nest in pairs. The active node is null only outside the
 * root, and a node begun then becomes the root.
 */
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& tree, int flags, void* object, int objectSize)
    : m_TypeTree(tree), m_ObjectPtr(static_cast<char*>(object)), m_ObjectSize(objectSize)
{
    m_Flags = flags;
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeName, void* data, int metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather == nullptr)
    {
        node = &m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = static_cast<std::uint32_t>(metaFlags);
    }
    else
    {
        m_ActiveFather->m_Children.emplace_back();
        node = &m_ActiveFather->m_Children.back();
        node->m_Father = m_ActiveFather;
        // A child inherits its father's other bits: father 0x1 and field 0x40 give 0x41.
        node->m_MetaFlag = (static_cast<std::uint32_t>(metaFlags) | m_ActiveFather->m_MetaFlag) & ~std::uint32_t(kAnyChildUsesAlignBytesFlag);
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;
    // An unnumbered node leaves the running index untouched, so the next node's number has no gap.
    if ((node->m_MetaFlag & kDebugPropertyMask) && (m_Flags & kIgnoreDebugPropertiesForIndex))
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;

    char* address = static_cast<char*>(data);
    if (m_ObjectPtr != nullptr && address >= m_ObjectPtr && address < m_ObjectPtr + m_ObjectSize)
        node->m_ByteOffset = static_cast<int>(address - m_ObjectPtr);
    node->m_DirectPtr = data;
    m_ActiveFather = node;
}

static void CloseInto(TypeTree& closed, TypeTree* father)
{
    if (father == nullptr)
        return;
    // An unknown size spreads to the father: 4 and 8 give 12, but 4 and -1 give -1.
    if (father->m_ByteSize == -1 || closed.m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += closed.m_ByteSize;
    if (closed.m_MetaFlag & kAnyChildUsesAlignBytesFlag)
        father->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::EndTransfer()
{
    TypeTree* closed = m_ActiveFather;
    m_ActiveFather = closed->m_Father;
    CloseInto(*closed, m_ActiveFather);
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeName, std::int32_t& size, int metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    BeginTransfer("size", SerializeTraits<std::int32_t>::GetTypeString(), &size, 0);
    m_ActiveFather->m_ByteSize = 4;
    EndTransfer();
}

void ProxyTransfer::EndArrayTransfer()
{
    TypeTree* closed = m_ActiveFather;
    // The sum of count and one element says nothing about the stored length, so it is replaced
    // before the father adds it.
    closed->m_ByteSize = -1;
    m_ActiveFather = closed->m_Father;
    CloseInto(*closed, m_ActiveFather);
}

void ProxyTransfer::SetVersion(int version)
{
    m_ActiveFather->m_Version = version;
}

void ProxyTransfer::Align()
{
    if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty())
        return;
    // The field before the alignment is the last closed child; the father's mark then climbs on
    // through CloseInto.
    m_ActiveFather->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
    m_ActiveFather->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::TransferTypeless(unsigned* byteSize, const char* name, int metaFlags)
{
    BeginTransfer(name, "TypelessData", byteSize, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    BeginTransfer("size", "int", byteSize, 0);
    m_ActiveFather->m_ByteSize = 4;
    EndTransfer();
    std::uint8_t element = 0;
    BeginTransfer("data", "UInt8", &element, metaFlags);
    m_ActiveFather->m_ByteSize = 1;
    EndTransfer();
    EndArrayTransfer();
    Align();
}
