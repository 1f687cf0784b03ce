#pragma once
// Reads or writes typed values through a bit stream with one set of calls, so
// one serialization routine serves both directions.
//
// Plain mode: each value goes to or comes from the stream as it is. Delta mode
// (a new-state vector is given): each value is compared with the previous
// state, the bytes the last exchange left, and costs one "changed" bit when it
// did not change. The state buffers hold the values in serialization order in
// their in-memory form, nothing between them; values the previous state does
// not reach read as zero (strings as empty).
//
// Reads never fail loudly: a read that runs out of bits clears m_NoErrors
// (strings excepted) and leaves the variable's previous value.

#include "Runtime/Network/NetworkViewID.h"

#include <string>
#include <vector>

struct Vector3f;
struct Quaternionf;

namespace RakNet
{
class BitStream;
}

class BitstreamPacker
{
public:
    BitstreamPacker(RakNet::BitStream& stream, bool reading);
    BitstreamPacker(RakNet::BitStream& stream, std::vector<char>* newState, const char* previousState,
                    int previousSize, bool reading);
    void Init(RakNet::BitStream& stream, std::vector<char>* newState, const char* previousState, int previousSize,
              bool reading);

    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    bool IsDelta() const { return m_WriteData != nullptr; }
    // Something went out that the receiver did not have.
    bool HasChanged() const { return m_IsDifferent; }
    // Every read found its data.
    bool NoErrors() const { return m_NoErrors; }
    RakNet::BitStream* GetBitStream() { return m_BitStream; }

    void Serialize(NetworkViewID& value);
    // Changed unless |value - previous| < maxDelta (strict; NaN counts as changed).
    void Serialize(float& value, float maxDelta = 0.00001f);
    void Serialize(bool& value);
    void Serialize(uint32_t& value);
    void Serialize(int32_t& value) { Serialize(reinterpret_cast<uint32_t&>(value)); }
    void Serialize(int16_t& value);
    void Serialize(uint8_t& value);
    void Serialize(char& value) { Serialize(reinterpret_cast<uint8_t&>(value)); }
    void Serialize(Vector3f& value, float maxDelta = 0.00001f);
    void Serialize(Quaternionf& value, float maxDelta = 0.00001f);
    void Serialize(std::string& value);
    // Exactly length raw bytes (the caller sizes the buffer for reading).
    void Serialize(char* buffer, int length);

private:
    template<class T> T ReadPackState();
    template<class T> void WritePackState(const T& value);
    std::string ReadPackStateString();
    void WritePackStateBytes(const char* bytes, int length);
    template<class T, class Same> void SerializeScalar(T& value, Same same);
    template<class T> void SerializeExact(T& value);

    RakNet::BitStream* m_BitStream;
    int m_ReadPos;
    const char* m_ReadData;
    int m_ReadSize;
    std::vector<char>* m_WriteData;
    int m_WritePos;
    bool m_IsDifferent;
    bool m_IsReading;
    bool m_NoErrors;
};
