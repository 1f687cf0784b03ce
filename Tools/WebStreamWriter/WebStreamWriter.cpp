/*
 * Turns a list of named files into one byte container in three stages: lay out a directory and the
 * file bytes, optionally compress that block with liblzma, then put a header in front.
 * PackWebStream runs the stages in order, and each hands its result on as a byte vector, with no
 * shared state. An empty vector signals failure. The header comes last because it records both the
 * compressed and the uncompressed sizes.
 */
#include "Tools/WebStreamWriter/WebStreamWriter.h"

#include <lzma.h>

#include <algorithm>

void AppendBigEndian32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(std::uint8_t(value >> shift));
}

void AppendCString(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

std::uint32_t WebStreamDirectorySize(const std::vector<WebStreamFile>& files)
{
    // Four bytes hold the count; each file adds its name, a terminating zero and two 32-bit
    // fields. One file named "CAB-1" gives 4 + 5 + 1 + 8 = 18.
    std::uint32_t size = 4;
    for (const WebStreamFile& file : files)
        size += std::uint32_t(file.name.size()) + 1 + 8;
    return size;
}

namespace
{
std::uint32_t AlignTo4(std::uint32_t value)
{
    // Rounds up: 18 becomes 20, while 20 stays 20.
    return (value + 3) & ~3u;
}
} // namespace

std::vector<std::uint8_t> BuildWebStreamData(const std::vector<WebStreamFile>& files)
{
    std::vector<std::uint8_t> data;
    AppendBigEndian32(data, std::uint32_t(files.size()));
    std::vector<std::uint32_t> offsets;
    // Offsets count from the start of the data, directory included, so its size must be known
    // before any entry is written. It has to match what the loop below appends.
    std::uint32_t offset = AlignTo4(WebStreamDirectorySize(files));
    for (const WebStreamFile& file : files)
    {
        AppendCString(data, file.name);
        AppendBigEndian32(data, offset);
        AppendBigEndian32(data, std::uint32_t(file.bytes.size()));
        offsets.push_back(offset);
        offset = AlignTo4(offset + std::uint32_t(file.bytes.size()));
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        // Zero-fills the gap up to the offset promised in the directory. Nothing is padded after
        // the last file.
        data.resize(offsets[i], 0);
        data.insert(data.end(), files[i].bytes.begin(), files[i].bytes.end());
    }
    return data;
}

std::vector<std::uint8_t> CompressLZMAAlone(const std::vector<std::uint8_t>& data, std::uint32_t preset)
{
    lzma_options_lzma options;
    // Returns true on failure, here for an unsupported preset.
    if (lzma_lzma_preset(&options, preset))
        return {};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return {};
    // Only a first guess, since the loop grows it. The constant keeps it non-empty for empty data,
    // so doubling always gains room.
    std::vector<std::uint8_t> out(data.size() + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK)
    {
        if (stream.avail_out == 0)
        {
            const size_t used = out.size();
            out.resize(used * 2);
            // The resize may have moved the buffer, so the output pointer is rebuilt from the new
            // start plus the bytes already written.
            stream.next_out = out.data() + used;
            stream.avail_out = out.size() - used;
        }
        // All input is supplied up front, so every call asks to finish; the loop ends on stream
        // end or an error.
        result = lzma_code(&stream, LZMA_FINISH);
    }
    const size_t written = out.size() - stream.avail_out;
    lzma_end(&stream);
    // 13 is 5 property bytes plus the 8 size bytes, so the overwrite below stays in range.
    if (result != LZMA_STREAM_END || written < 13)
        return {};
    out.resize(written);
    // The encoder writes "size unknown"; the container carries the real one.
    const std::uint64_t size = data.size();
    for (int i = 0; i < 8; ++i)
        out[5 + size_t(i)] = std::uint8_t(size >> (8 * i));
    return out;
}

std::vector<std::uint8_t> PackWebStreamPayload(const std::vector<std::uint8_t>& payload, std::uint32_t dataSize,
                                               std::uint32_t directorySize, const WebStreamLayout& layout)
{
    std::vector<std::uint32_t> levelEnds = layout.levelEnds;
    if (levelEnds.empty())
        levelEnds.push_back(dataSize);

    std::vector<std::uint8_t> header;
    AppendCString(header, layout.compressed ? "TovixWeb" : "TovixRaw");
    AppendBigEndian32(header, layout.streamVersion);
    AppendCString(header, layout.playerVersion);
    AppendCString(header, layout.engineVersion);
    AppendBigEndian32(header, 0);
    const size_t headerSizeAt = header.size();
    AppendBigEndian32(header, 0);
    AppendBigEndian32(header, layout.levelsToDownload);
    AppendBigEndian32(header, std::uint32_t(levelEnds.size()));
    for (size_t i = 0; i < levelEnds.size(); ++i)
    {
        // Compressed ends are proportional estimates: with 1000 data bytes, a 400-byte payload and
        // a level ending at 250, the entry is 250 * 400 / 1000 = 100. The last level always gets
        // the whole payload size.
        const bool last = i + 1 == levelEnds.size();
        const std::uint64_t scaled =
            dataSize == 0 ? payload.size() : std::uint64_t(levelEnds[i]) * payload.size() / dataSize;
        AppendBigEndian32(header, last ? std::uint32_t(payload.size()) : std::uint32_t(std::min<std::uint64_t>(scaled, payload.size())));
        AppendBigEndian32(header, levelEnds[i]);
    }
    // The complete size includes the header, so the trailing fields are counted before they are
    // written. With the default layout and one level, 51 + 4 + 4 = 59, aligned to 60.
    const size_t fieldsEnd = header.size() + (layout.streamVersion >= 2 ? 4 : 0) + (layout.streamVersion >= 3 ? 4 : 0);
    const size_t headerSize = AlignTo4(std::uint32_t(fieldsEnd));
    if (layout.streamVersion >= 2)
        AppendBigEndian32(header, std::uint32_t(headerSize + payload.size()));
    if (layout.streamVersion >= 3)
        AppendBigEndian32(header, directorySize);
    header.resize(headerSize, 0);
    // Fills in the placeholder reserved earlier, most significant byte first.
    for (int i = 0; i < 4; ++i)
        header[headerSizeAt + size_t(i)] = std::uint8_t(std::uint32_t(headerSize) >> (24 - 8 * i));
    header.insert(header.end(), payload.begin(), payload.end());
    return header;
}

std::vector<std::uint8_t> PackWebStream(const std::vector<WebStreamFile>& files, const WebStreamLayout& layout)
{
    const std::vector<std::uint8_t> data = BuildWebStreamData(files);
    const std::vector<std::uint8_t> payload = layout.compressed ? CompressLZMAAlone(data, layout.preset) : data;
    // Stored data holds at least the file count, so an empty payload can only mean that
    // compression failed.
    if (layout.compressed && payload.empty())
        return {};
    return PackWebStreamPayload(payload, std::uint32_t(data.size()), WebStreamDirectorySize(files), layout);
}
