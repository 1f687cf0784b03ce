#pragma once
// Builds a tome from rooms (cells) and doors (gates between two rooms). An
// object touches every room its box overlaps.

#include "External/Umbra/UmbraTome.h"

#include <cstdint>
#include <vector>

namespace Umbra
{
class TomeWriter
{
public:
    int addCell(const float min[3], const float max[3]);
    // A door: the flat box of the opening between rooms a and b.
    int addGate(int cellA, int cellB, const float min[3], const float max[3], int userID);
    int addObject(int userID, const float min[3], const float max[3]);

    std::vector<uint8_t> write() const;

private:
    std::vector<TomeCell> m_Cells;
    std::vector<TomeGate> m_Gates;
    std::vector<TomeObject> m_Objects;
};
} // namespace Umbra
