#include "PlatformDependent/CommonWebPlugin/TovixWebStreamHeader.h"

#include <algorithm>
#include <cstring>

const char kTovixWebSignature[] = "TovixWeb";
const char kTovixRawSignature[] = "TovixRaw";

namespace
{
// A cursor whose every read says whether the bytes were there.
class HeaderCursor
{
public:
    HeaderCursor(const std::uint8_t* begin, const std::uint8_t* end) : m_Begin(begin), m_Cursor(begin), m_End(end) {}

    bool ReadString(std::string& text)
    {
        const void* terminator = std::memchr(m_Cursor, 0, size_t(m_End - m_Cursor));
        if (terminator == nullptr)
            return false;
        const std::uint8_t* stop = static_cast<const std::uint8_t*>(terminator);
        text.assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
        m_Cursor = stop + 1;
        return true;
    }

    bool ReadUInt32(std::uint32_t& value)
    {
        if (Left() < 4)
            return false;
        value = ReadBigEndian32(m_Cursor);
        m_Cursor += 4;
        return true;
    }

    size_t Left() const { return size_t(m_End - m_Cursor); }
    size_t Consumed() const { return size_t(m_Cursor - m_Begin); }

private:
    const std::uint8_t* m_Begin;
    const std::uint8_t* m_Cursor;
    const std::uint8_t* m_End;
};

// Whether the bytes so far may still begin a signature with its 0 byte: a
// download of other data is told apart from its first bytes, not searched
// for a terminator again each time more of it arrives.
bool MayBeginSignature(const std::uint8_t* begin, const std::uint8_t* end)
{
    const size_t have = size_t(end - begin);
    for (const char* signature : {kTovixWebSignature, kTovixRawSignature})
        if (std::memcmp(begin, signature, std::min(have, std::strlen(signature) + 1)) == 0)
            return true;
    return false;
}
} // namespace

int ParseStreamHeader(TovixWebStreamHeader& header, const std::uint8_t* begin, const std::uint8_t* end)
{
    if (begin == nullptr || end < begin)
        return kParseHeaderNeedsMoreData;
    if (!MayBeginSignature(begin, end))
        return kParseHeaderNotAContainer;
    HeaderCursor cursor(begin, end);

    std::string signature;
    if (!cursor.ReadString(signature))
        return kParseHeaderNeedsMoreData;
    if (signature != kTovixWebSignature && signature != kTovixRawSignature)
        return kParseHeaderNotAContainer;
    header.compressed = signature == kTovixWebSignature;

    std::uint32_t levelCount = 0;
    if (!cursor.ReadUInt32(header.streamVersion) || !cursor.ReadString(header.playerVersion) ||
        !cursor.ReadString(header.engineVersion) || !cursor.ReadUInt32(header.unused) ||
        !cursor.ReadUInt32(header.headerSize))
        return kParseHeaderNeedsMoreData;
    if (header.headerSize > size_t(end - begin))
        return kParseHeaderNeedsMoreData;
    if (!cursor.ReadUInt32(header.levelsToDownload) || !cursor.ReadUInt32(levelCount))
        return kParseHeaderNeedsMoreData;
    if (header.levelsToDownload > levelCount)
        return kParseHeaderNotAContainer;
    // The entries lie inside the header: a count they cannot fit in is not a
    // size to allocate for.
    const size_t headerLeft = header.headerSize > cursor.Consumed() ? header.headerSize - cursor.Consumed() : 0;
    if (levelCount > headerLeft / 8)
        return kParseHeaderNotAContainer;

    header.levels.resize(levelCount);
    for (TovixWebStreamHeader::LevelInfo& level : header.levels)
        if (!cursor.ReadUInt32(level.compressedEnd) || !cursor.ReadUInt32(level.uncompressedEnd))
            return kParseHeaderNeedsMoreData;

    header.completeFileSize = 0;
    if (header.streamVersion >= 2)
    {
        if (!cursor.ReadUInt32(header.completeFileSize))
            return kParseHeaderNeedsMoreData;
        std::uint32_t presentOnly = 0;
        if (header.streamVersion >= 3 && !cursor.ReadUInt32(presentOnly))
            return kParseHeaderNeedsMoreData;
    }
    header.parsed = true;
    return kParseHeaderComplete;
}
