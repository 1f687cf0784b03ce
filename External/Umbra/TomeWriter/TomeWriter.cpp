/*
 * Collects cells, gates and objects and lays them out as one block of bytes that the tome loader
 * accepts. The add methods only append and return the new index, which is what gates use to name
 * their cells. Nothing is checked or linked before write, which works out the cells of each object
 * and then places the sections behind the header.
 */
#include "External/Umbra/TomeWriter/TomeWriter.h"

#include <cstring>

namespace Umbra
{
namespace
{
void CopyBox(const float* min, const float* max, float* outMin, float* outMax)
{
    std::memcpy(outMin, min, 3 * sizeof(float));
    std::memcpy(outMax, max, 3 * sizeof(float));
}

// Touching counts as overlap: an object that ends exactly at z -10 belongs to the rooms on both
// sides of that face.
bool Overlaps(const TomeObject& o, const TomeCell& c)
{
    for (int a = 0; a < 3; ++a)
        if (o.min[a] > c.max[a] || c.min[a] > o.max[a])
            return false;
    return true;
}
} // namespace

int TomeWriter::addCell(const float min[3], const float max[3])
{
    TomeCell cell;
    CopyBox(min, max, cell.min, cell.max);
    m_Cells.push_back(cell);
    return int(m_Cells.size() - 1);
}

int TomeWriter::addGate(int cellA, int cellB, const float min[3], const float max[3], int userID)
{
    TomeGate gate;
    gate.cellA = cellA;
    gate.cellB = cellB;
    gate.userID = userID;
    CopyBox(min, max, gate.min, gate.max);
    m_Gates.push_back(gate);
    return int(m_Gates.size() - 1);
}

int TomeWriter::addObject(int userID, const float min[3], const float max[3])
{
    TomeObject object;
    object.userID = userID;
    // Filled in by write, since cells may still be added after the object.
    object.firstCell = 0;
    object.cellCount = 0;
    CopyBox(min, max, object.min, object.max);
    m_Objects.push_back(object);
    return int(m_Objects.size() - 1);
}

std::vector<uint8_t> TomeWriter::write() const
{
    // A copy, because write is const and sets the cell ranges; it can be called again after more
    // additions.
    std::vector<TomeObject> objects = m_Objects;
    std::vector<int32_t> objectCells;
    for (TomeObject& object : objects)
    {
        // All objects share one flat list of cell indices, and each holds a range in it. If the
        // first object touches cells 0 and 1 and the second only cell 1, the list is 0, 1, 1 and
        // the ranges start at 0 and 2. An object that touches no cell gets a count of 0.
        object.firstCell = int32_t(objectCells.size());
        for (size_t c = 0; c < m_Cells.size(); ++c)
            if (Overlaps(object, m_Cells[c]))
                objectCells.push_back(int32_t(c));
        object.cellCount = int32_t(objectCells.size()) - object.firstCell;
    }

    TomeHeader header = {};
    header.magic = kTomeMagic;
    header.version = kTomeVersion;
    header.cellCount = int32_t(m_Cells.size());
    header.gateCount = int32_t(m_Gates.size());
    header.objectCount = int32_t(objects.size());
    header.objectCellCount = int32_t(objectCells.size());
    // Offsets count from the start of the block, in the order header, cells, gates, objects,
    // object cells. The copies below rely on these same values.
    size_t offset = sizeof(TomeHeader);
    header.cellOffset = int32_t(offset);
    offset += m_Cells.size() * sizeof(TomeCell);
    header.gateOffset = int32_t(offset);
    offset += m_Gates.size() * sizeof(TomeGate);
    header.objectOffset = int32_t(offset);
    offset += objects.size() * sizeof(TomeObject);
    header.objectCellOffset = int32_t(offset);
    offset += objectCells.size() * sizeof(int32_t);
    header.totalSize = uint32_t(offset);

    std::vector<uint8_t> bytes(offset);
    std::memcpy(bytes.data(), &header, sizeof(header));
    auto put = [&bytes](int32_t at, const void* data, size_t size) {
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (size != 0)
            std::memcpy(bytes.data() + at, data, size);
    };
    put(header.cellOffset, m_Cells.data(), m_Cells.size() * sizeof(TomeCell));
    put(header.gateOffset, m_Gates.data(), m_Gates.size() * sizeof(TomeGate));
    put(header.objectOffset, objects.data(), objects.size() * sizeof(TomeObject));
    put(header.objectCellOffset, objectCells.data(), objectCells.size() * sizeof(int32_t));
    return bytes;
}
} // namespace Umbra
