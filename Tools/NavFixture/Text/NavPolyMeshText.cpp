/*
 * Writes and reads a set of poly mesh tiles as keyed text. Writer and reader follow the same fixed
 * order of keys, so a field added, moved or renamed in one must change in the other. Lists carry
 * their record count in front. Reading goes through Reader, whose methods return false on a
 * mismatch, so that calls chained with || stop at the first one.
 */
#include "Tools/NavFixture/Text/NavPolyMeshText.h"

#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

namespace
{
// The reader takes this as two words, a key and a version number, and accepts only version 1.
const char* const kSetHeader = "navpolymesh-set 1";

// The count written is of records, not values: six values at three per line give 2. values must
// hold whole records, since the inner loop reads perLine values each time, and perLine must not be
// 0.
template<class T>
void WriteList(std::ostream& out, const char* key, const std::vector<T>& values, size_t perLine)
{
    out << key << ' ' << values.size() / perLine << '\n';
    for (size_t i = 0; i < values.size(); i += perLine)
    {
        // Unary plus promotes a std::uint8_t to int; without it the stream would print a
        // character.
        for (size_t k = 0; k < perLine; ++k)
            out << (k ? " " : "") << +values[i + k];
        out << '\n';
    }
}

// Reads the text word by word. Any whitespace separates words, so line breaks carry no meaning. It
// only refers to the stream and the error text, which must outlive it.
class Reader
{
public:
    Reader(std::istream& in, std::string& error) : m_in(in), m_error(error) {}

    bool Key(const char* expected)
    {
        std::string word;
        if (!(m_in >> word) || word != expected)
            return Fail(std::string("expected \"") + expected + "\"");
        return true;
    }
    // Reads through long double so that one-byte types are parsed as numbers, not characters, and
    // checks the range before the cast, which is undefined for values that do not fit: 300 fails
    // for a std::uint8_t. Integer types lose any fraction.
    template<class T> bool Value(T& value)
    {
        long double raw;
        if (!(m_in >> raw))
            return Fail("expected a number");
        // lowest rather than min, because min of a float is its smallest positive normal value and
        // would turn away negative coordinates.
        if (raw < (long double)std::numeric_limits<T>::lowest() || raw > (long double)std::numeric_limits<T>::max())
            return Fail("number out of range");
        value = T(raw);
        return true;
    }
    bool Floats(float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!Value(values[i]))
                return false;
        return true;
    }
    template<class T> bool List(const char* key, std::vector<T>& values, size_t perLine)
    {
        size_t count = 0;
        if (!Key(key) || !Value(count))
            return false;
        // At most 16777216 records; a larger count fails before any memory is asked for.
        if (count > (1u << 24))
            return Fail(std::string("too many entries in ") + key);
        values.resize(count * perLine);
        for (T& value : values)
            if (!Value(value))
                return false;
        return true;
    }
    // Keeps the first message, the one nearest to the cause, and returns false so that callers can
    // return its result directly.
    bool Fail(const std::string& what)
    {
        if (m_error.empty())
            m_error = what;
        return false;
    }

private:
    std::istream& m_in;
    std::string& m_error;
};
} // namespace

void WriteNavPolyMeshSet(const NavPolyMeshSet& set, std::ostream& out)
{
    // Nine digits bring a float back exactly. The setting stays on the caller's stream afterwards.
    out << std::setprecision(9);
    out << kSetHeader << '\n';
    out << "origin " << set.origin[0] << ' ' << set.origin[1] << ' ' << set.origin[2] << '\n';
    out << "tile-size " << set.tileWidth << ' ' << set.tileHeight << '\n';
    out << "max-tiles " << set.maxTiles << '\n';
    out << "max-polys " << set.maxPolys << '\n';
    out << "tiles " << set.tiles.size() << '\n';
    for (const NavPolyMeshTile& tile : set.tiles)
    {
        out << "tile " << tile.tileX << ' ' << tile.tileY << ' ' << tile.layer << '\n';
        out << "user-id " << tile.userId << '\n';
        out << "nvp " << tile.nvp << '\n';
        out << "cell " << tile.cellSize << ' ' << tile.cellHeight << '\n';
        out << "bounds " << tile.bmin[0] << ' ' << tile.bmin[1] << ' ' << tile.bmin[2] << ' ' << tile.bmax[0] << ' '
            << tile.bmax[1] << ' ' << tile.bmax[2] << '\n';
        out << "walkable " << tile.walkableHeight << ' ' << tile.walkableRadius << ' ' << tile.walkableClimb << '\n';
        out << "flags-value " << tile.flagsValue << '\n';
        out << "bv-tree " << (tile.buildBvTree ? 1 : 0) << '\n';
        WriteList(out, "verts", tile.verts, 3);
        WriteList(out, "polys", tile.polys, size_t(2 * tile.nvp));
        WriteList(out, "poly-flags", tile.flags, 1);
        WriteList(out, "poly-areas", tile.areas, 1);
        WriteList(out, "detail-meshes", tile.detailMeshes, 4);
        WriteList(out, "detail-verts", tile.detailVerts, 3);
        WriteList(out, "detail-tris", tile.detailTris, 4);
        out << "offmesh " << tile.offMesh.size() << '\n';
        for (const NavOffMeshRecord& con : tile.offMesh)
            out << con.start[0] << ' ' << con.start[1] << ' ' << con.start[2] << ' ' << con.end[0] << ' ' << con.end[1]
                << ' ' << con.end[2] << ' ' << con.radius << ' ' << con.userId << ' ' << con.linkType << ' '
                << +con.area << ' ' << +con.direction << '\n';
        out << "end-tile\n";
    }
}

std::string NavPolyMeshSetToText(const NavPolyMeshSet& set)
{
    std::ostringstream out;
    WriteNavPolyMeshSet(set, out);
    return out.str();
}

bool ReadNavPolyMeshSet(std::istream& in, NavPolyMeshSet& set, std::string& error)
{
    // Fail never replaces a message, so one left from an earlier call has to go first.
    error.clear();
    Reader r(in, error);
    int formatVersion = 0;
    size_t tileCount = 0;
    if (!r.Key("navpolymesh-set") || !r.Value(formatVersion))
        return false;
    if (formatVersion != 1)
        return r.Fail("unknown format version");
    if (!r.Key("origin") || !r.Floats(set.origin, 3) || !r.Key("tile-size") || !r.Value(set.tileWidth) ||
        !r.Value(set.tileHeight) || !r.Key("max-tiles") || !r.Value(set.maxTiles) || !r.Key("max-polys") ||
        !r.Value(set.maxPolys) || !r.Key("tiles") || !r.Value(tileCount))
        return false;
    if (tileCount > 65536)
        return r.Fail("too many tiles");
    // The tiles are filled in place, so after a failure set holds what was read up to that point.
    set.tiles.assign(tileCount, NavPolyMeshTile());
    for (NavPolyMeshTile& tile : set.tiles)
    {
        int bv = 0;
        size_t offMeshCount = 0;
        if (!r.Key("tile") || !r.Value(tile.tileX) || !r.Value(tile.tileY) || !r.Value(tile.layer) ||
            !r.Key("user-id") || !r.Value(tile.userId) || !r.Key("nvp") || !r.Value(tile.nvp))
            return false;
        // nvp sets the record width of polys, 12 values for an nvp of 6, so it is checked before
        // that list is read.
        if (tile.nvp < 1 || tile.nvp > 32)
            return r.Fail("nvp out of range");
        if (!r.Key("cell") || !r.Value(tile.cellSize) || !r.Value(tile.cellHeight) || !r.Key("bounds") ||
            !r.Floats(tile.bmin, 3) || !r.Floats(tile.bmax, 3) || !r.Key("walkable") || !r.Value(tile.walkableHeight) ||
            !r.Value(tile.walkableRadius) || !r.Value(tile.walkableClimb) || !r.Key("flags-value") ||
            !r.Value(tile.flagsValue) || !r.Key("bv-tree") || !r.Value(bv))
            return false;
        tile.buildBvTree = bv != 0;
        if (!r.List("verts", tile.verts, 3) || !r.List("polys", tile.polys, size_t(2 * tile.nvp)) ||
            !r.List("poly-flags", tile.flags, 1) || !r.List("poly-areas", tile.areas, 1) ||
            !r.List("detail-meshes", tile.detailMeshes, 4) || !r.List("detail-verts", tile.detailVerts, 3) ||
            !r.List("detail-tris", tile.detailTris, 4) || !r.Key("offmesh") || !r.Value(offMeshCount))
            return false;
        // Each list states its own length, so their agreement can only be checked once they are
        // read.
        if (tile.flags.size() != size_t(tile.PolyCount()) || tile.areas.size() != size_t(tile.PolyCount()))
            return r.Fail("one flag and one area per polygon");
        if (offMeshCount > 65536)
            return r.Fail("too many off-mesh records");
        tile.offMesh.assign(offMeshCount, NavOffMeshRecord());
        for (NavOffMeshRecord& con : tile.offMesh)
            if (!r.Floats(con.start, 3) || !r.Floats(con.end, 3) || !r.Value(con.radius) || !r.Value(con.userId) ||
                !r.Value(con.linkType) || !r.Value(con.area) || !r.Value(con.direction))
                return false;
        // Catches surplus values after the last off-mesh record. Text after the last tile is not
        // read.
        if (!r.Key("end-tile"))
            return false;
    }
    return true;
}

bool ReadNavPolyMeshSetFile(const std::string& path, NavPolyMeshSet& set, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    return ReadNavPolyMeshSet(in, set, error);
}

bool WriteNavPolyMeshSetFile(const std::string& path, const NavPolyMeshSet& set)
{
    std::ofstream out(path);
    // A failed open needs no test of its own: the stream is then in a failed state, writes to it
    // do nothing, and the result below is false.
    WriteNavPolyMeshSet(set, out);
    return bool(out);
}
