#pragma once
// The lightweight database the master server keeps: named tables of rows of
// typed cells (numeric cells as doubles, text, raw bytes), and the requests
// the engine sends it. Requests: 75 table query and 76 row update carry the
// protocol bytes right after their ID; 77 row removal carries none.
//
// Table layout on the wire (our own): column count (u16), each column's name
// and type (u8); row count (u32), each row its ID (u32) and one cell per
// column: present flag (u8), then for a present cell a double (numeric), a
// text (text) or a u32 length and the bytes (raw). The reader never sizes
// anything by a count the remaining bytes cannot hold.

#include "Runtime/Network/Transport/BitStream.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"

#include <string>
#include <vector>

namespace DataStructures
{
struct Cell
{
    enum Type
    {
        kNumeric = 0,
        kText = 1,
        kRaw = 2
    };
    bool isEmpty = true;
    int type = kNumeric;
    double number = 0.0;
    std::string text;              // text cells
    std::vector<unsigned char> raw; // raw cells

    void Set(double value) { isEmpty = false; type = kNumeric; number = value; }
    void Set(const std::string& value) { isEmpty = false; type = kText; text = value; }
    void SetRaw(const void* bytes, size_t length)
    {
        isEmpty = false;
        type = kRaw;
        raw.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + length);
    }
};

struct Column
{
    std::string name;
    int type = Cell::kNumeric;
};

struct Row
{
    uint32_t id = 0;
    std::vector<Cell> cells;
};

struct Table
{
    std::vector<Column> columns;
    std::vector<Row> rows;
};

// Column count and row count limits: what a well-formed table may hold.
enum
{
    kMaxColumns = 256,
    kMaxCellBytes = 1 << 16
};

void SerializeTable(const Table& table, RakNet::BitStream& out);
// Reads what it can: false when the table was cut short or a count could not
// be held by the bytes left; the rows read so far stay in the table.
bool DeserializeTable(RakNet::BitStream& in, Table& table);

void WriteCell(const Cell& cell, RakNet::BitStream& out);
bool ReadCell(int type, RakNet::BitStream& in, Cell& cell);
} // namespace DataStructures

// The requests, sent from a peer to the master server.
class LightweightDatabaseClient : public PluginInterface
{
public:
    // protocol: the bytes written right after 75 and 76.
    void QueryTable(const char* tableName, const char* password, const unsigned char protocol[3],
                    const SystemAddress& server);
    // rowID < 0: a new row.
    void UpdateRow(const char* tableName, const char* password, int mode, int rowID,
                   const std::vector<std::pair<std::string, DataStructures::Cell>>& cells,
                   const unsigned char protocol[3], const SystemAddress& server);
    void RemoveRow(const char* tableName, const char* password, uint32_t rowID, const SystemAddress& server);
};
