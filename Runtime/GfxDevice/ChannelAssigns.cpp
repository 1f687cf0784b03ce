/*
 * Builds the map from mesh channels to vertex inputs and keeps its directly-wired flag current.
 * Bind and MergeWith add pairs and can only clear the flag, so they test just the new pairs;
 * Unbind may remove the pair that cleared it and therefore rescans the whole map. An entry in
 * m_Channels is -1 where no source feeds that input.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstring>

namespace
{
bool IsNaturalPair(int channel, int component)
{
    switch (channel)
    {
        case kShaderChannelVertex: return component == kVertexCompVertex;
        case kShaderChannelNormal: return component == kVertexCompNormal;
        case kShaderChannelColor: return component == kVertexCompColor;
        case kShaderChannelTexCoord0: return component == kVertexCompTexCoord0;
        case kShaderChannelTexCoord1: return component == kVertexCompTexCoord0 + 1;
        case kShaderChannelTangent: return component == kVertexCompTexCoord0 + 2;
        default: return false;
    }
}
}

ChannelAssigns::ChannelAssigns()
    : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    // memset fills bytes, so this gives -1 only because the entries are int8_t.
    std::memset(m_Channels, -1, sizeof(m_Channels));
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    // A bind to kVertexCompNone marks the source as used but feeds no input.
    if (target != kVertexCompNone)
    {
        m_Channels[target] = int8_t(source);
        m_TargetMap |= 1u << target;
    }
    m_SourceMap |= 1u << source;
    if (m_DirectlyWired)
        m_DirectlyWired = IsNaturalPair(source, target);
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = -1;
    RecalculateIsDirectlyWired();
}

// Where both maps feed the same input, other wins; inputs that other does not feed keep their
// source.
void ChannelAssigns::MergeWith(const ChannelAssigns& other)
{
    for (int i = 0; i < kVertexCompCount; ++i)
    {
        if (!(other.m_TargetMap & (1u << i)))
            continue;
        const int channel = other.m_Channels[i];
        if (i != kVertexCompNone)
            m_Channels[i] = int8_t(channel);
        m_TargetMap |= 1u << i;
        // A merged entry may hold -1, and shifting by a negative count is undefined.
        if (channel >= 0)
            m_SourceMap |= 1u << channel;
        if (m_DirectlyWired)
            m_DirectlyWired = IsNaturalPair(channel, i);
    }
}

void ChannelAssigns::RecalculateIsDirectlyWired()
{
    m_DirectlyWired = true;
    for (int i = 0; i < kVertexCompCount; ++i)
        if ((m_TargetMap & (1u << i)) && !IsNaturalPair(m_Channels[i], i))
        {
            m_DirectlyWired = false;
            return;
        }
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    // The tables can be compared byte by byte because Unbind puts -1 back into the entry it
    // clears.
    return m_SourceMap == other.m_SourceMap && m_TargetMap == other.m_TargetMap &&
           std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0;
}
