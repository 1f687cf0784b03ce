#include "Runtime/Network/Transport/LightweightDatabase.h"

#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/StringCompressor.h"

namespace DataStructures
{
static void WriteText(const std::string& text, RakNet::BitStream& out)
{
    RakNet::StringCompressor::Instance()->EncodeString(text.c_str(), 4096, &out);
}

static bool ReadText(RakNet::BitStream& in, std::string& text)
{
    return RakNet::StringCompressor::Instance()->DecodeString(&text, 4096, &in);
}

void WriteCell(const Cell& cell, RakNet::BitStream& out)
{
    out.Write(uint8_t(cell.isEmpty ? 0 : 1));
    if (cell.isEmpty)
        return;
    switch (cell.type)
    {
    case Cell::kNumeric: out.Write(cell.number); break;
    case Cell::kText: WriteText(cell.text, out); break;
    default:
        out.Write(uint32_t(cell.raw.size()));
        out.Write(reinterpret_cast<const char*>(cell.raw.data()), unsigned(cell.raw.size()));
        break;
    }
}

bool ReadCell(int type, RakNet::BitStream& in, Cell& cell)
{
    uint8_t present = 0;
    if (!in.Read(present))
        return false;
    cell = Cell();
    cell.type = type;
    if (present == 0)
        return true;
    cell.isEmpty = false;
    switch (type)
    {
    case Cell::kNumeric: return in.Read(cell.number);
    case Cell::kText: return ReadText(in, cell.text);
    case Cell::kRaw:
    {
        uint32_t length = 0;
        if (!in.Read(length) || length > kMaxCellBytes || uint64_t(length) * 8 > in.GetNumberOfUnreadBits())
            return false;
        cell.raw.resize(length);
        return length == 0 || in.Read(reinterpret_cast<char*>(cell.raw.data()), length);
    }
    default: return false;
    }
}

void SerializeTable(const Table& table, RakNet::BitStream& out)
{
    out.Write(uint16_t(table.columns.size()));
    for (const Column& column : table.columns)
    {
        WriteText(column.name, out);
        out.Write(uint8_t(column.type));
    }
    out.Write(uint32_t(table.rows.size()));
    for (const Row& row : table.rows)
    {
        out.Write(row.id);
        for (size_t c = 0; c < table.columns.size(); ++c)
        {
            static const Cell kEmpty;
            WriteCell(c < row.cells.size() ? row.cells[c] : kEmpty, out);
        }
    }
}

bool DeserializeTable(RakNet::BitStream& in, Table& table)
{
    table = Table();
    uint16_t columns = 0;
    // Each column needs at least its name length and type: 24 bits.
    if (!in.Read(columns) || columns > kMaxColumns || uint64_t(columns) * 24 > in.GetNumberOfUnreadBits())
        return false;
    table.columns.resize(columns);
    for (Column& column : table.columns)
    {
        uint8_t type = 0;
        if (!ReadText(in, column.name) || !in.Read(type) || type > Cell::kRaw)
        {
            table.columns.clear();
            return false;
        }
        column.type = type;
    }
    uint32_t rows = 0;
    // Each row needs at least its ID and one flag byte per cell.
    const uint64_t rowBits = 32 + uint64_t(columns) * 8;
    if (!in.Read(rows) || uint64_t(rows) * rowBits > in.GetNumberOfUnreadBits())
        return false;
    for (uint32_t r = 0; r < rows; ++r)
    {
        Row row;
        if (!in.Read(row.id))
            return false;
        row.cells.resize(columns);
        for (uint16_t c = 0; c < columns; ++c)
            if (!ReadCell(table.columns[c].type, in, row.cells[c]))
                return false;
        table.rows.push_back(std::move(row));
    }
    return true;
}
} // namespace DataStructures

static void WriteProtocol(RakNet::BitStream& out, const unsigned char protocol[3])
{
    for (int i = 0; i < 3; ++i)
        out.Write(uint8_t(protocol[i]));
}

void LightweightDatabaseClient::QueryTable(const char* tableName, const char* password, const unsigned char protocol[3],
                                           const SystemAddress& server)
{
    if (m_Peer == nullptr)
        return;
    RakNet::BitStream out;
    out.Write(uint8_t(ID_DATABASE_QUERY_REQUEST));
    WriteProtocol(out, protocol);
    DataStructures::WriteText(tableName ? tableName : "", out);
    DataStructures::WriteText(password ? password : "", out);
    m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}

void LightweightDatabaseClient::UpdateRow(const char* tableName, const char* password, int mode, int rowID,
                                          const std::vector<std::pair<std::string, DataStructures::Cell>>& cells,
                                          const unsigned char protocol[3], const SystemAddress& server)
{
    if (m_Peer == nullptr)
        return;
    RakNet::BitStream out;
    out.Write(uint8_t(ID_DATABASE_UPDATE_ROW));
    WriteProtocol(out, protocol);
    DataStructures::WriteText(tableName ? tableName : "", out);
    DataStructures::WriteText(password ? password : "", out);
    out.Write(uint8_t(mode));
    out.Write(uint8_t(rowID >= 0 ? 1 : 0));
    if (rowID >= 0)
        out.Write(uint32_t(rowID));
    out.Write(uint16_t(cells.size()));
    for (const auto& cell : cells)
    {
        DataStructures::WriteText(cell.first, out);
        out.Write(uint8_t(cell.second.type));
        DataStructures::WriteCell(cell.second, out);
    }
    m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}

void LightweightDatabaseClient::RemoveRow(const char* tableName, const char* password, uint32_t rowID,
                                          const SystemAddress& server)
{
    if (m_Peer == nullptr)
        return;
    RakNet::BitStream out;
    out.Write(uint8_t(ID_DATABASE_REMOVE_ROW));
    DataStructures::WriteText(tableName ? tableName : "", out);
    DataStructures::WriteText(password ? password : "", out);
    out.Write(rowID);
    m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}
