/*
 * Moves a sequence of values through a bit stream, with the same calls for writing and reading.
 * Nothing in the stream or in the state buffers names a value, so both ends must make the same
 * calls in the same order. In delta mode a typed value first takes its old copy from the previous
 * state, then exchanges its bits, then appends the result to the new state, which can serve as the
 * previous state of the next exchange. Errors and changes gather in two flags that stay set until
 * Init, and a failed read does not stop the calls that follow.
 */
#include "Runtime/Network/BitstreamPacker.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/Transport/BitStream.h"
#include "Runtime/Network/Transport/StringCompressor.h"

#include <climits>
#include <cmath>
#include <cstring>

// Passed to both the encoder and the decoder, so the two ends work with the same limit.
enum { kMaxPackedStringCharacters = 4096 };

BitstreamPacker::BitstreamPacker(RakNet::BitStream& stream, bool reading)
{
    // Without a new-state vector IsDelta() is false, which selects plain mode.
    Init(stream, nullptr, nullptr, 0, reading);
}

BitstreamPacker::BitstreamPacker(RakNet::BitStream& stream, std::vector<char>* newState, const char* previousState,
                                 int previousSize, bool reading)
{
    Init(stream, newState, previousState, previousSize, reading);
}

void BitstreamPacker::Init(RakNet::BitStream& stream, std::vector<char>* newState, const char* previousState,
                           int previousSize, bool reading)
{
    m_BitStream = &stream;
    m_ReadPos = 0;
    m_ReadData = previousState;
    // A null previous state counts as empty whatever size was passed, so each value is compared
    // with zero.
    m_ReadSize = previousState ? previousSize : 0;
    m_WriteData = newState;
    // Writing starts at offset 0 and only ever grows the vector; contents it already has are not
    // cleared.
    m_WritePos = 0;
    m_IsDifferent = false;
    m_IsReading = reading;
    m_NoErrors = true;
}

// Stops at INT_MAX instead of wrapping: 2147483640 advanced by 20 gives 2147483647. A wrapped,
// negative position could pass for one inside the buffer.
static int AdvancedPosition(int position, long long by)
{
    const long long next = (long long)position + by;
    return next > INT_MAX ? INT_MAX : int(next);
}

template<class T>
T BitstreamPacker::ReadPackState()
{
    T value{};
    // The value must fit completely. With a size of 6, a four-byte value at position 4 would end
    // at 8, so it reads as zero rather than from the two bytes left.
    if (m_ReadData && m_ReadPos >= 0 && (long long)m_ReadPos + (long long)sizeof(T) <= m_ReadSize)
        std::memcpy(&value, m_ReadData + m_ReadPos, sizeof(T));
    else
        std::memset(&value, 0, sizeof(T));
    // Advances after a miss too, so the next value does not pick up the leftover bytes.
    m_ReadPos = AdvancedPosition(m_ReadPos, sizeof(T));
    return value;
}

std::string BitstreamPacker::ReadPackStateString()
{
    if (m_ReadData == nullptr || (long long)m_ReadPos + 4 > m_ReadSize)
        return std::string();
    int32_t length = 0;
    std::memcpy(&length, m_ReadData + m_ReadPos, 4);
    // A negative length is treated as an empty string, and only the length field is skipped.
    if (length < 0)
    {
        m_ReadPos = AdvancedPosition(m_ReadPos, 4);
        return std::string();
    }
    const int start = m_ReadPos + 4;
    // Moves past the whole claimed length even when the text is cut off, so later values read as
    // missing and not as pieces of this string.
    m_ReadPos = AdvancedPosition(m_ReadPos, 4LL + length);
    if ((long long)start + length > m_ReadSize)
        return std::string();
    return std::string(m_ReadData + start, size_t(length));
}

template<class T>
void BitstreamPacker::WritePackState(const T& value)
{
    if (size_t(m_WritePos) + sizeof(T) > m_WriteData->size())
        m_WriteData->resize(size_t(m_WritePos) + sizeof(T), 0);
    // Values are packed without padding and may lie at unaligned offsets, hence the byte copy. The
    // pointer is taken after the resize, which can move the storage.
    std::memcpy(m_WriteData->data() + m_WritePos, &value, sizeof(T));
    m_WritePos += int(sizeof(T));
}

void BitstreamPacker::WritePackStateBytes(const char* bytes, int length)
{
    const int32_t stored = length;
    // The length goes first, in the layout ReadPackStateString expects: "abc" takes 4 + 3 = 7
    // bytes, an empty string 4.
    WritePackState(stored);
    if (size_t(m_WritePos) + size_t(length) > m_WriteData->size())
        m_WriteData->resize(size_t(m_WritePos) + size_t(length), 0);
    if (length > 0)
        std::memcpy(m_WriteData->data() + m_WritePos, bytes, size_t(length));
    m_WritePos += length;
}

// One scalar in either mode; `same` says whether a written value equals the
// previous one (exact for integers, the tolerance for floats).
template<class T, class Same>
void BitstreamPacker::SerializeScalar(T& value, Same same)
{
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            if (!m_BitStream->Read(value))
                m_NoErrors = false;
        }
        else
        {
            m_BitStream->Write(value);
            // Plain mode has nothing to compare with, so every write counts as a change.
            m_IsDifferent = true;
        }
        return;
    }
    // Read before the mode is chosen, so the read position advances on every delta path.
    const T previous = ReadPackState<T>();
    if (m_IsReading)
    {
        bool changed = false;
        if (!m_BitStream->ReadBit(changed))
        {
            m_NoErrors = false;
            value = previous;
        }
        else if (changed)
        {
            if (!m_BitStream->Read(value))
                m_NoErrors = false;
        }
        else
            value = previous;
        // Written even after a failed read, so that later values keep their offsets in the new
        // state.
        WritePackState(value);
        return;
    }
    if (same(value, previous))
    {
        m_BitStream->Write0();
        // Stores the value the receiver still holds, not the slightly different current one, so
        // slow drift is sent in the end. With a tolerance of 0.1 and values 1.00, 1.06, 1.12, the
        // second is skipped and the third differs from 1.00 by 0.12 and goes out. Had 1.06 been
        // stored, the third would be skipped as well.
        WritePackState(previous);
    }
    else
    {
        m_BitStream->Write1();
        m_BitStream->Write(value);
        WritePackState(value);
        m_IsDifferent = true;
    }
}

template<class T>
void BitstreamPacker::SerializeExact(T& value)
{
    SerializeScalar(value, [](const T& a, const T& b) { return a == b; });
}

void BitstreamPacker::Serialize(uint32_t& value)
{
    SerializeExact(value);
}

void BitstreamPacker::Serialize(int16_t& value)
{
    SerializeExact(value);
}

void BitstreamPacker::Serialize(uint8_t& value)
{
    SerializeExact(value);
}

void BitstreamPacker::Serialize(NetworkViewID& value)
{
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            // Read into a temporary, so a failure leaves the caller's value as it was.
            NetworkViewID read;
            if (read.Read(*m_BitStream))
                value = read;
            else
                m_NoErrors = false;
        }
        else
        {
            value.Write(*m_BitStream);
            m_IsDifferent = true;
        }
        return;
    }
    NetworkViewID previous;
    // The state holds the three fields one by one, in the order in which they are written back at
    // the end; the two orders must stay the same.
    previous.m_LevelPrefix = ReadPackState<uint32_t>();
    previous.m_ID = ReadPackState<uint32_t>();
    previous.m_Type = ReadPackState<uint32_t>();
    // Starting from the previous ID covers a missing flag, an unchanged value and a failed read
    // alike.
    NetworkViewID result = previous;
    if (m_IsReading)
    {
        bool changed = false;
        if (!m_BitStream->ReadBit(changed))
            m_NoErrors = false;
        else if (changed)
        {
            NetworkViewID read;
            if (read.Read(*m_BitStream))
                result = read;
            else
                m_NoErrors = false;
        }
        value = result;
    }
    else if (value == previous)
        m_BitStream->Write0();
    else
    {
        m_BitStream->Write1();
        value.Write(*m_BitStream);
        result = value;
        m_IsDifferent = true;
    }
    WritePackState(result.m_LevelPrefix);
    WritePackState(result.m_ID);
    WritePackState(result.m_Type);
}

// The tolerance must be above zero for anything to be skipped: with maxDelta 0, even equal values
// fail the strict comparison and are sent.
void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    // A difference that is not a number fails the comparison: it counts as changed.
    SerializeScalar(value, [maxDelta](float a, float b) { return maxDelta > std::fabs(a - b); });
}

void BitstreamPacker::Serialize(bool& value)
{
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            if (!m_BitStream->ReadBit(value))
                m_NoErrors = false;
        }
        else
        {
            m_BitStream->Write(value);
            m_IsDifferent = true;
        }
        return;
    }
    const uint8_t previous = ReadPackState<uint8_t>();
    if (m_IsReading)
    {
        // This bit is the value itself, not a "changed" flag: a flag would cost as much as the
        // bool.
        if (!m_BitStream->ReadBit(value))
            m_NoErrors = false;
    }
    else
    {
        m_BitStream->Write(value);
        // The comparison only decides what HasChanged() reports; the bit has gone out either way.
        if (uint8_t(value ? 1 : 0) != previous)
            m_IsDifferent = true;
    }
    WritePackState(uint8_t(value ? 1 : 0));
}

void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    // Each component is compared separately. In delta mode a vector that moved only in y costs
    // three flag bits and one float.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    // The components are compared as plain numbers, so a quaternion and its negation count as
    // different although they describe the same rotation. Nothing is normalised after reading.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void BitstreamPacker::Serialize(std::string& value)
{
    RakNet::StringCompressor& compressor = *RakNet::StringCompressor::Instance();
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            // A failed decode gives an empty string here and leaves m_NoErrors alone.
            if (!compressor.DecodeString(&value, kMaxPackedStringCharacters, m_BitStream))
                value.clear();
        }
        else
        {
            compressor.EncodeString(value.c_str(), kMaxPackedStringCharacters, m_BitStream);
            m_IsDifferent = true;
        }
        return;
    }
    const std::string previous = ReadPackStateString();
    if (m_IsReading)
    {
        bool changed = false;
        std::string decoded;
        // A missing flag, a clear flag and a failed decode all end in the previous string.
        // Decoding into a separate string keeps partial text out of the result.
        if (m_BitStream->ReadBit(changed) && changed &&
            compressor.DecodeString(&decoded, kMaxPackedStringCharacters, m_BitStream))
            value = decoded;
        else
            value = previous;
        WritePackStateBytes(value.data(), int(value.size()));
        return;
    }
    if (value == previous)
        m_BitStream->Write0();
    else
    {
        m_BitStream->Write1();
        compressor.EncodeString(value.c_str(), kMaxPackedStringCharacters, m_BitStream);
        m_IsDifferent = true;
    }
    WritePackStateBytes(value.data(), int(value.size()));
}

void BitstreamPacker::Serialize(char* buffer, int length)
{
    // A length of zero or less touches neither the stream nor the new state.
    if (length <= 0)
        return;
    if (m_IsReading)
    {
        if (!m_BitStream->Read(buffer, unsigned(length)))
            m_NoErrors = false;
    }
    else
    {
        m_BitStream->Write(buffer, unsigned(length));
        m_IsDifferent = true;
    }
    if (IsDelta())
        WritePackStateBytes(buffer, length);
}
