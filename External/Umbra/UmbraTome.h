#pragma once
// A tome is one contiguous block: a header, then cells (boxes), gates (portal
// rectangles between two cells, each with a user ID), objects (user ID, box
// and the cells it touches) and the object-cell index list. Offsets stand in
// place of pointers, so the block is its own stored form.

#include <cstddef>
#include <cstdint>

namespace Umbra
{
class Allocator;

enum : uint32_t
{
    kTomeMagic = 0x454D4F54u, // "TOME"
    kTomeVersion = 1u
};

// Limits the loader enforces, so that every working set stays bounded.
enum
{
    kMaxCells = 4096,
    kMaxGates = 65536,
    kMaxObjects = 1 << 20,
    kMaxObjectCells = 1 << 22
};

enum TomeStatus
{
    kTomeOk = 0,
    kTomeNoData = 1,
    kTomeTruncated = 2,
    kTomeBadMagic = 3,
    kTomeBadVersion = 4,
    kTomeBadSize = 5,
    kTomeBadCount = 6,
    kTomeBadOffset = 7,
    kTomeBadContent = 8
};

// Stored layout; all fields little-endian 32-bit.
struct TomeHeader
{
    uint32_t magic;
    uint32_t version;
    uint32_t status; // 0 in every stored tome
    uint32_t totalSize;
    int32_t cellCount, cellOffset;
    int32_t gateCount, gateOffset;
    int32_t objectCount, objectOffset;
    int32_t objectCellCount, objectCellOffset;
};

struct TomeCell
{
    float min[3], max[3];
};

struct TomeGate
{
    int32_t cellA, cellB, userID;
    float min[3], max[3];
};

struct TomeObject
{
    int32_t userID, firstCell, cellCount;
    float min[3], max[3];
};

static_assert(sizeof(TomeHeader) == 48 && sizeof(TomeCell) == 24 && sizeof(TomeGate) == 36 && sizeof(TomeObject) == 36,
              "the stored layout is fixed");

class Tome
{
public:
    Tome() = delete;

    int getStatus() const { return int(header().status); }
    // The block's bytes, starting at the tome itself.
    size_t getSize() const { return header().totalSize; }
    // 0: total data size; 1: portal (gate) data size.
    size_t getStatistic(int which) const;

    int getCellCount() const { return header().cellCount; }
    int getObjectCount() const { return header().objectCount; }
    int getGateCount() const { return header().gateCount; }
    int getClusterCount() const { return header().cellCount; }
    int getObjectUserID(int object) const;
    int getGateUserID(int gate) const;
    // One bit per gate.
    size_t getGateStateSize() const { return (size_t(getGateCount()) + 7) / 8; }

    const TomeCell& cell(int i) const { return cells()[i]; }
    const TomeGate& gate(int i) const { return gates()[i]; }
    const TomeObject& object(int i) const { return objects()[i]; }
    int objectCell(int i) const { return objectCells()[i]; }

private:
    const TomeHeader& header() const { return *reinterpret_cast<const TomeHeader*>(this); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(this); }
    const TomeCell* cells() const { return reinterpret_cast<const TomeCell*>(bytes() + header().cellOffset); }
    const TomeGate* gates() const { return reinterpret_cast<const TomeGate*>(bytes() + header().gateOffset); }
    const TomeObject* objects() const { return reinterpret_cast<const TomeObject*>(bytes() + header().objectOffset); }
    const int32_t* objectCells() const { return reinterpret_cast<const int32_t*>(bytes() + header().objectCellOffset); }
};

class TomeLoader
{
public:
    // Copies the bytes and checks every count and offset against them. Never
    // null: a tome that fails a check carries a non-zero status and no content.
    static const Tome* loadFromBuffer(const void* data, size_t size, Allocator* allocator = nullptr);
    static void freeTome(const Tome* tome);
};
} // namespace Umbra
