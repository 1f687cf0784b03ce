#pragma once
// The stored form of VertexData: channel and stream entries, then the block
// as typeless data. Files of the older layout (flag kWorkaroundOlderEngineVersion,
// streamed reads only) hold four separate stream fields and one interleaved
// stream in the default formats.
#include "Runtime/Filters/Mesh/MeshTransferHelpers.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <vector>

namespace vertex_data_transfer_detail
{
// The older layout's stream entry: every field 32 bits, an alignment for the
// divider and frequency.
struct OldStreamInfo
{
    DECLARE_SERIALIZE_TRAITS_IMPL("StreamInfo", false, false)
    uint32_t channelMask = 0, offset = 0, stride = 0, align = 0;
};

template<class TransferFunction>
void OldStreamInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(channelMask, "channelMask");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(stride, "stride");
    transfer.Transfer(align, "align");
}
} // namespace vertex_data_transfer_detail

template<class TransferFunction>
bool VertexData::TransferStored(TransferFunction& transfer, const char* ownerName)
{
    using vertex_data_transfer_detail::OldStreamInfo;
    uint32_t currentChannels = m_CurrentChannels, vertexCount = m_VertexCount;
    transfer.Transfer(currentChannels, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    if constexpr (!TransferFunction::IsReading())
    {
        std::vector<ChannelInfo> channels(m_Channels, m_Channels + kShaderChannelCount);
        std::vector<StreamInfo> streams(m_Streams, m_Streams + kMaxVertexStreams);
        transfer.Transfer(channels, "m_Channels");
        transfer.Transfer(streams, "m_Streams");
        unsigned size = m_Data != nullptr ? m_DataSize : 0;
        transfer.TransferTypeless(&size, "m_DataSize", kHideInEditorMask);
        transfer.TransferTypelessData(size, m_Data);
        return true;
    }
    else
    {
        std::vector<ChannelInfo> channels(m_Channels, m_Channels + kShaderChannelCount);
        std::vector<StreamInfo> streams(m_Streams, m_Streams + kMaxVertexStreams);
        constexpr bool kSafe = TransferFunction::IsSafeBinaryRead();
        if (!kSafe && (transfer.GetFlags() & kWorkaroundOlderEngineVersion))
        {
            static const char* const kNames[kMaxVertexStreams] = {"m_Streams[0]", "m_Streams[1]", "m_Streams[2]", "m_Streams[3]"};
            uint32_t masks = 0;
            for (int s = 0; s < kMaxVertexStreams; ++s)
            {
                OldStreamInfo old;
                transfer.Transfer(old, kNames[s]);
                masks |= old.channelMask;
            }
            if (vertexCount != 0 && currentChannels == 0)
                currentChannels = masks;
            streams.clear(); // one interleaved stream in the default formats
        }
        else
        {
            transfer.Transfer(channels, "m_Channels");
            transfer.Transfer(streams, "m_Streams");
        }
        unsigned size = 0;
        transfer.TransferTypeless(&size, "m_DataSize", kHideInEditorMask);
        if constexpr (kSafe)
            if (!transfer.DidReadLastProperty())
                return true; // the block stays as it is
        const bool adopted = AdoptStoredForm(currentChannels, vertexCount, channels.data(), uint32_t(channels.size()), streams.data(),
                                             uint32_t(streams.size()), nullptr, size, ownerName);
        transfer.TransferTypelessData(size, adopted ? m_Data : nullptr);
        return adopted;
    }
}
