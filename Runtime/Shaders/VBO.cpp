#include "Runtime/Shaders/VBO.h"

#include <cstddef>
#include <cstring>

VBOList::~VBOList()
{
    // VBOs outliving the list must not keep links into it.
    while (m_Root.IsInList())
        m_Root.next->RemoveFromList();
}

void VBOList::PushBack(VBO& vbo)
{
    VBOListNode& node = vbo.GetListNode();
    if (node.IsInList())
        node.RemoveFromList();
    node.prev = m_Root.prev;
    node.next = &m_Root;
    m_Root.prev->next = &node;
    m_Root.prev = &node;
}

void VBOList::Remove(VBO& vbo)
{
    VBOListNode& node = vbo.GetListNode();
    if (node.IsInList())
        node.RemoveFromList();
}

int VBOList::Count() const
{
    int count = 0;
    for (const VBOListNode* node = m_Root.next; node != &m_Root; node = node->next)
        ++count;
    return count;
}

VBO::VBO() : m_ListNode(this), m_IndicesDynamic(false)
{
    std::memset(m_Streams, 0, sizeof(m_Streams));
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_StreamModes[s] = kStreamModeNoAccess;
        m_IsStreamMapped[s] = false;
    }
}

VBO::~VBO()
{
    if (m_ListNode.IsInList())
        m_ListNode.RemoveFromList();
}

bool VBO::IsAnyStreamMapped() const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_IsStreamMapped[s])
            return true;
    return false;
}

bool VBO::HasStreamWithMode(StreamMode mode) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_StreamModes[s] == mode && m_Streams[s].channelMask != 0)
            return true;
    return false;
}

DynamicVBO::DynamicVBO()
    : m_LastChunkShaderChannelMask(0),
      m_LastChunkStride(0),
      m_LastChunkVertices(0),
      m_LastChunkIndices(0),
      m_LastRenderMode(kDrawIndexedTriangles),
      m_IsChunkLocked(false)
{
}
