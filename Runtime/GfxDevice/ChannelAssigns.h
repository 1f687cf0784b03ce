#pragma once
// Which mesh channel feeds which shader vertex input. "Directly wired" means
// every fed input takes its natural channel, so buffers bind without remapping.

#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <cstdint>
#include <string>

class ChannelAssigns
{
public:
    ChannelAssigns();

    void Bind(ShaderChannel source, VertexComponent target);
    void Unbind(VertexComponent target);
    void MergeWith(const ChannelAssigns& other);
    void RecalculateIsDirectlyWired();

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    bool IsEmpty() const { return m_TargetMap == 0; }
    bool IsDirectlyWired() const { return m_DirectlyWired; }
    ShaderChannel GetSourceForTarget(VertexComponent target) const { return ShaderChannel(m_Channels[target]); }

    // The directly-wired flag is not compared.
    bool operator==(const ChannelAssigns& other) const;
    bool operator!=(const ChannelAssigns& other) const { return !(*this == other); }

private:
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
    int8_t m_Channels[kVertexCompCount];
    bool m_DirectlyWired;
};
