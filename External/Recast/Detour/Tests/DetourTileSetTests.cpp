// Tile sets: loading, restoring one slot, damaged and hostile sets, and the
// byte-order conversion.
#include "External/Recast/Detour/DetourNavMeshBuilder.h"
#include "External/Recast/Detour/DetourTileValidation.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

using namespace DetourTest;

namespace
{
typedef std::vector<unsigned char> Bytes;

int ReadInt(const Bytes& bytes, size_t offset)
{
    // The value is copied out because an offset into the bytes need not be aligned for an int.
    int value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void WriteInt(Bytes& bytes, size_t offset, int value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

Bytes TwoTileSet()
{
    return SetBytes(MakeNavGridSet(TwoTileGridLayout()));
}

// Offset of entry i's reference word.
size_t EntryOffset(const Bytes& set, int i)
{
    // The set header takes 40 bytes. An entry is a reference word, a size word and that many data
    // bytes, so entry 1 begins at 40 + 8 + 9476 = 9524. With i equal to the entry count, the
    // result is the end of the set.
    size_t offset = 40;
    for (int k = 0; k < i; ++k)
        offset += 8 + size_t(ReadInt(set, offset + 4));
    return offset;
}

dtStatus Load(const Bytes& bytes, dtNavMesh& mesh)
{
    return mesh.initTiles(bytes.data(), int(bytes.size()));
}
} // namespace

TEST(DetourTileSet, TwoTileSetKeepsItsSavedReferences)
{
    const Bytes set = TwoTileSet();
    EXPECT_EQ(0x4D534554, ReadInt(set, 0));
    EXPECT_EQ(2, ReadInt(set, 8));
    EXPECT_EQ(4, ReadInt(set, 32)) << "max tiles";
    EXPECT_EQ(64, ReadInt(set, 36)) << "max polygons";
    // With at most 64 polygons and 4 tiles, a reference keeps 6 bits for the polygon, 2 for the
    // slot and the other 24 for the salt. So 256 is salt 1 in slot 0, and 320 is salt 1 in slot 1.
    EXPECT_EQ(256, ReadInt(set, EntryOffset(set, 0)));
    EXPECT_EQ(9476, ReadInt(set, EntryOffset(set, 0) + 4));
    EXPECT_EQ(320, ReadInt(set, EntryOffset(set, 1)));
    EXPECT_EQ(set.size(), EntryOffset(set, 2));

    dtNavMesh mesh;
    ASSERT_EQ(kDtStatusSuccess, Load(set, mesh));
    EXPECT_EQ(2, mesh.getLoadedTileCount());
    EXPECT_EQ(2, mesh.getMaxTiles()) << "capacity is the set's tile count";
    EXPECT_EQ(256u, mesh.getTileRefAt(0, 0, 0));
    EXPECT_EQ(320u, mesh.getTileRefAt(1, 0, 0));
    EXPECT_EQ(24u, mesh.getSaltBits());
}

TEST(DetourTileSet, SavedReferencesChooseTheSlots)
{
    Bytes set = TwoTileSet();
    // Swap the saved references: tile 0's block goes to slot 1 with salt 5.
    const int ref0 = (5 << 8) | (1 << 6);
    const int ref1 = (1 << 8) | (0 << 6);
    WriteInt(set, EntryOffset(set, 0), ref0);
    WriteInt(set, EntryOffset(set, 1), ref1);
    dtNavMesh mesh;
    ASSERT_EQ(kDtStatusSuccess, Load(set, mesh));
    EXPECT_EQ(dtTileRef(ref0), mesh.getTileRefAt(0, 0, 0));
    EXPECT_EQ(dtTileRef(ref1), mesh.getTileRefAt(1, 0, 0));
}

TEST(DetourTileSet, EmptyEntriesAreSkipped)
{
    const Bytes full = TwoTileSet();
    // A set of three entries: tile 0, a size-0 slot, then tile 1 with reference 0 cleared to an empty slot
    // holding bytes; the entry after each is found at 8 + size.
    Bytes set(full.begin(), full.begin() + long(EntryOffset(full, 1)));
    const Bytes second(full.begin() + long(EntryOffset(full, 1)), full.end());
    const unsigned char emptyEntry[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    set.insert(set.end(), emptyEntry, emptyEntry + 8);
    Bytes zeroRef = second;
    // A zero reference alone is enough to have the entry skipped, although its size is still used
    // to step over its bytes.
    WriteInt(zeroRef, 0, 0);
    set.insert(set.end(), zeroRef.begin(), zeroRef.end());
    set.insert(set.end(), second.begin(), second.end());
    // The count includes the skipped entries. It also sets the capacity, which is why slot 3 is
    // within range for the last entry.
    WriteInt(set, 8, 4);
    WriteInt(set, EntryOffset(set, 3), 3 << 6 | 1 << 8);

    dtNavMesh mesh;
    ASSERT_EQ(kDtStatusSuccess, Load(set, mesh));
    EXPECT_EQ(2, mesh.getLoadedTileCount());
    EXPECT_EQ(dtTileRef(3 << 6 | 1 << 8), mesh.getTileRefAt(1, 0, 0));
}

TEST(DetourTileSet, NoTilesLeavesTheMeshUninitialised)
{
    Bytes set = TwoTileSet();
    set.resize(40);
    WriteInt(set, 8, 0);
    dtNavMesh mesh;
    // Success alone does not mean the mesh can be used: with no tile to load, it is left without
    // parameters or slots.
    EXPECT_EQ(kDtStatusSuccess, Load(set, mesh));
    EXPECT_EQ(0, mesh.getLoadedTileCount());
    EXPECT_FALSE(mesh.isInitialised());
}

TEST(DetourTileSet, WrongMagicAndVersion)
{
    Bytes set = TwoTileSet();
    Bytes magic = set;
    magic[0] ^= 1;
    Bytes version = set;
    WriteInt(version, 4, 2);
    dtNavMesh a, b;
    EXPECT_EQ(kDtStatusFailure | kDtStatusWrongMagic, Load(magic, a));
    EXPECT_EQ(kDtStatusFailure | kDtStatusWrongVersion, Load(version, b));

    // A tile block of another version inside a valid set.
    Bytes tileVersion = set;
    // Past the entry's two words lies the tile header, whose second int is the version. Entry 0 is
    // intact, so the failure comes after one tile has been added.
    WriteInt(tileVersion, EntryOffset(set, 1) + 8 + 4, 7);
    dtNavMesh c;
    EXPECT_EQ(kDtStatusFailure | kDtStatusWrongVersion, Load(tileVersion, c));
    EXPECT_EQ(1, c.getLoadedTileCount()) << "tiles added before the failure stay";
}

TEST(DetourTileSet, RestoredTileComesBackInItsSlotWithANewSalt)
{
    const Bytes set = TwoTileSet();
    dtNavMesh mesh;
    ASSERT_EQ(kDtStatusSuccess, Load(set, mesh));
    const dtPolyRef oldRef = 320 | 5;
    ASSERT_TRUE(mesh.isValidPolyRef(oldRef));
    const dtPolyRef border = PolyAt(mesh, 7.5f, 0.0f, 0.5f); // tile 0's cell on the portal edge
    ASSERT_NE(0u, border);
    const int linksBefore = int(LinksOf(mesh, border).size());

    EXPECT_EQ(kDtStatusSuccess, mesh.restoreTile(set.data(), int(set.size()), 1));
    const dtTileRef restored = mesh.getTileRefAt(1, 0, 0);
    EXPECT_EQ(1u, mesh.decodePolyIdTile(restored));
    // Restoring takes the old tile out first, which raises the slot's salt from 1 to 2. References
    // to the old polygons go stale even though the same polygons are back under the same indices.
    EXPECT_EQ(2u, mesh.decodePolyIdSalt(restored));
    EXPECT_FALSE(mesh.isValidPolyRef(oldRef));
    EXPECT_TRUE(mesh.isValidPolyRef(restored | 5));
    EXPECT_EQ(2, mesh.getLoadedTileCount());
    // Tile 0's portal polygons link to the restored tile again.
    const std::vector<dtLink> links = LinksOf(mesh, border);
    // An equal count shows that the links to the removed tile were taken out and not left beside
    // the new ones.
    EXPECT_EQ(size_t(linksBefore), links.size());
    bool toRestored = false;
    for (const dtLink& link : links)
        toRestored |= mesh.decodePolyIdTile(link.ref) == 1 && mesh.decodePolyIdSalt(link.ref) == 2;
    EXPECT_TRUE(toRestored);

    EXPECT_TRUE(dtStatusFailed(mesh.restoreTile(set.data(), int(set.size()), 2)));
    EXPECT_TRUE(dtStatusFailed(mesh.restoreTile(set.data(), int(set.size()), -1)));
}

// Every way a tile can arrive where one already is: the attempt fails as
// already occupied and the tile that was there keeps its slot, reference
// and polygons.
TEST(DetourTileSet, AddingWhereATileAlreadyIsFailsAndKeepsTheFirstTile)
{
    const Bytes set = TwoTileSet();
    const size_t entry0 = EntryOffset(set, 0);
    const size_t entry1 = EntryOffset(set, 1);
    const int size0 = ReadInt(set, entry0 + 4);
    // Tile 0's block, and the same block one layer up; both stay the caller's.
    Bytes block(set.begin() + long(entry0 + 8), set.begin() + long(entry0 + 8) + size0);
    Bytes upper = block;
    // The int at offset 16 of the tile header is the layer. Changing it avoids a clash of cells,
    // so the rows that use this block fail on the slot alone.
    WriteInt(upper, 16, 1);
    // Entry 1 saved with slot 0's reference, and entry 1 holding tile 0's cell.
    Bytes slotTwice = set;
    WriteInt(slotTwice, entry1, 256);
    Bytes cellTwice(set.begin(), set.begin() + long(entry1));
    cellTwice.insert(cellTwice.end(), set.begin() + long(entry0), set.begin() + long(entry1));
    // Reference 320 names the free slot 1, so the clash left to find is the cell.
    WriteInt(cellTwice, entry1, 320);

    struct Row
    {
        const char* what;
        bool loaded; // the two-tile set loaded before the attempt
        std::function<dtStatus(dtNavMesh&)> attempt;
        int tilesAfter;
    };
    // The adds pass no ownership flag, so the blocks stay with the vectors above and can serve
    // several rows. The lambdas capture by reference and run while those vectors exist.
    const Row rows[] = {
        {"addTile at a loaded cell and layer", true,
         [&](dtNavMesh& mesh) { return mesh.addTile(block.data(), size0, 0, 0, nullptr); }, 2},
        {"addWrittenTile at a loaded cell and layer", true,
         [&](dtNavMesh& mesh) { return mesh.addWrittenTile(block.data(), size0, 0, 0, nullptr); }, 2},
        {"addTile into a loaded slot", true,
         [&](dtNavMesh& mesh) { return mesh.addTile(upper.data(), size0, 0, 256, nullptr); }, 2},
        {"addWrittenTile into a loaded slot", true,
         [&](dtNavMesh& mesh) { return mesh.addWrittenTile(upper.data(), size0, 0, 256, nullptr); }, 2},
        {"a set naming one slot twice", false, [&](dtNavMesh& mesh) { return Load(slotTwice, mesh); }, 1},
        {"a set holding one cell twice", false, [&](dtNavMesh& mesh) { return Load(cellTwice, mesh); }, 1},
        // Slot 1's tile is taken out first: the caller reloads it (carving does).
        {"restoring slot 1 from a set whose entry 1 is tile 0's cell", true,
         [&](dtNavMesh& mesh) { return mesh.restoreTile(cellTwice.data(), int(cellTwice.size()), 1); }, 1},
    };
    for (const Row& row : rows)
    {
        dtNavMesh mesh;
        if (row.loaded)
        {
            ASSERT_EQ(kDtStatusSuccess, Load(set, mesh)) << row.what;
        }
        const dtMeshTile* before = mesh.getTileAt(0, 0, 0);
        const unsigned char* dataBefore = before != nullptr ? before->data : nullptr;

        EXPECT_EQ(kDtStatusFailure | kDtStatusAlreadyOccupied, row.attempt(mesh)) << row.what;

        EXPECT_EQ(row.tilesAfter, mesh.getLoadedTileCount()) << row.what;
        const dtMeshTile* first = mesh.getTileAt(0, 0, 0);
        ASSERT_NE(nullptr, first) << row.what;
        EXPECT_EQ(256u, mesh.getTileRef(first)) << row.what << ": slot 0, salt 1";
        EXPECT_EQ(size0, first->dataSize) << row.what;
        if (row.loaded)
        {
            // The same data pointer shows that the first tile was not taken out and replaced by an
            // equal one.
            EXPECT_EQ(dataBefore, first->data) << row.what;
        }
        EXPECT_EQ(nullptr, mesh.getTileAt(0, 0, 1)) << row.what;
        const dtPolyRef inside = PolyAt(mesh, 2.5f, 0.0f, 2.5f);
        EXPECT_NE(0u, inside) << row.what;
        EXPECT_EQ(0u, mesh.decodePolyIdTile(inside)) << row.what;
        EXPECT_TRUE(mesh.isValidPolyRef(256 | 5)) << row.what;
    }
}

// A slot emptied by hand and not at the head of the free list still gets
// its own tile back.
TEST(DetourTileSet, RestoringAnEmptySlotFillsThatSlot)
{
    const Bytes set = TwoTileSet();
    dtNavMesh mesh;
    ASSERT_EQ(kDtStatusSuccess, Load(set, mesh));
    // The slot freed last becomes the head of the free list, so the order of the two removals
    // matters. Taking the head would put the tile into slot 0; the restore has to pick slot 1 from
    // further down.
    ASSERT_EQ(kDtStatusSuccess, mesh.removeTile(320, nullptr, nullptr));
    ASSERT_EQ(kDtStatusSuccess, mesh.removeTile(256, nullptr, nullptr)); // slot 0 heads the free list
    EXPECT_EQ(kDtStatusSuccess, mesh.restoreTile(set.data(), int(set.size()), 1));
    const dtTileRef restored = mesh.getTileRefAt(1, 0, 0);
    EXPECT_EQ(1u, mesh.decodePolyIdTile(restored));
    EXPECT_EQ(2u, mesh.decodePolyIdSalt(restored));
    EXPECT_EQ(nullptr, mesh.getTile(0)->header);
}

TEST(DetourTileSet, EveryTruncatedPrefixFails)
{
    const Bytes set = TwoTileSet();
    // The loop stops one byte short of the full set, the length that would load.
    for (size_t size = 0; size < set.size(); ++size)
    {
        // Its own block of exactly that size, so a sanitizer sees any over-read.
        std::vector<unsigned char> prefix(set.begin(), set.begin() + long(size));
        dtNavMesh mesh;
        const dtStatus status = mesh.initTiles(prefix.empty() ? nullptr : prefix.data(), int(size));
        ASSERT_TRUE(dtStatusFailed(status)) << "prefix of " << size << " bytes";
    }
}

TEST(DetourTileSet, HostileCountsFailWithoutReadingOrAllocatingPastTheData)
{
    const Bytes set = TwoTileSet();
    const size_t tile0 = EntryOffset(set, 0) + 8;
    struct Row
    {
        const char* what;
        size_t offset;
        int value;
    };
    // Each row overwrites one int of a good set. Near the end, 2^30 tiles need 30 bits beside the
    // 6 for polygons, more than a 32-bit reference has, and a limit of 1 tile leaves no room for
    // slot 1.
    const Row rows[] = {
        {"tile count past the bytes", 8, 1 << 20},
        {"negative tile count", 8, -1},
        {"tile count one too many", 8, 3},
        {"negative entry size", EntryOffset(set, 0) + 4, -8},
        {"entry size past the set", EntryOffset(set, 1) + 4, 1 << 30},
        {"polygon count overflowing the blocks", tile0 + 24, 0x7fffffff},
        {"negative vertex count", tile0 + 28, -1},
        {"link capacity past the tile", tile0 + 32, 100000},
        {"detail triangles past the tile", tile0 + 44, 0x20000000},
        {"max tiles 2^30", 32, 1 << 30},
        {"max polygons 0", 36, 0},
        {"max tiles too small for the slots", 32, 1},
    };
    for (const Row& row : rows)
    {
        Bytes hostile = set;
        WriteInt(hostile, row.offset, row.value);
        dtNavMesh mesh;
        const dtStatus status = Load(hostile, mesh);
        EXPECT_TRUE(dtStatusFailed(status)) << row.what;
        EXPECT_TRUE(dtStatusDetail(status, kDtStatusInvalidParam)) << row.what;
    }
    // The slot count is refused before anything is allocated for it.
    Bytes many = set;
    // Even an entry without data takes 8 bytes, so the bytes after the header limit the count.
    // This is one more than can fit.
    WriteInt(many, 8, int((set.size() - 40) / 8) + 1);
    dtNavMesh mesh;
    EXPECT_TRUE(dtStatusFailed(Load(many, mesh)));
    EXPECT_FALSE(mesh.isInitialised());
}

TEST(DetourTileSet, DamagedIndicesInsideATileAreRefused)
{
    const Bytes set = TwoTileSet();
    const size_t tile0 = EntryOffset(set, 0) + 8;
    // The tile header is 104 bytes, and the 9 x 9 cell corners make 81 vertices of 12 bytes. The
    // polygons that follow take 36 bytes each; there are 57, the tile's 64 cells less the 7 of the
    // wall.
    const size_t polys = tile0 + 104 + 12 * 81;
    // The sections before the BV nodes add up to 7652 bytes. The remaining 1824 of the tile's 9476
    // are 114 nodes of 16 bytes, with the index in the last 4.
    const size_t bv = tile0 + 104 + 12 * 81 + 36 * 57 + 12 * 244 + 12 * 57 + 8 * 114;
    struct Row
    {
        const char* what;
        size_t offset;
        int size;
        int value;
    };
    // Valid indices end at 80 for vertices and 56 for polygons. A neighbour is stored plus one, so
    // 59 names polygon 58. In a BV node, zero or more is a leaf's polygon, and a negative value is
    // the distance to the node after its subtree.
    const Row rows[] = {
        {"vertex index past the vertices", polys + 4, 2, 81},
        {"neighbour past the polygons", polys + 16, 2, 58 + 1},
        {"vertex count above six", polys + 32, 1, 7},
        {"BV leaf past the polygons", bv + 12, 4, 57},
        {"BV escape past the nodes", bv + 12, 4, -1000},
    };
    for (const Row& row : rows)
    {
        Bytes hostile = set;
        // The first bytes of the int are copied, which on a little-endian machine are its low
        // ones, so the narrower fields receive the value itself.
        std::memcpy(hostile.data() + row.offset, &row.value, size_t(row.size));
        dtNavMesh mesh;
        EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, Load(hostile, mesh)) << row.what;
    }
}

// Positions whose neighbour cells overflow an int, bounds a query cannot
// clamp to, and trees the polygon walk would stop short in: each is refused
// with its own check, and the set fails to load.
TEST(DetourTileSet, TilesOutsideTheGridOrWithATreeThatMissesPolygonsAreRefused)
{
    const Bytes set = TwoTileSet();
    const size_t tile0 = EntryOffset(set, 0) + 8;
    const int tileSize = ReadInt(set, EntryOffset(set, 0) + 4);
    const size_t bv = tile0 + 104 + 12 * 81 + 36 * 57 + 12 * 244 + 12 * 57 + 8 * 114;
    size_t leaf = bv;
    // Inner nodes hold a negative escape, so the first index that is not negative marks a leaf.
    // The walk ends because the undamaged tree has leaves.
    while (ReadInt(set, leaf + 12) < 0)
        leaf += 16;
    unsigned short leafMin = 0;
    std::memcpy(&leafMin, &set[leaf], 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* what;
        size_t offset;
        int size;
        std::uint32_t value;
        dtTileCheck check;
    };
    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    // An escape of -113 from node 1 leads to node 114, past the 113 nodes (2 x 57 - 1) of a tree
    // over 57 polygons. The last row sets the leaf's largest x to its smallest, leaving a box with
    // no width.
    const Row rows[] = {
        {"tile x of INT_MAX", tile0 + 8, 4, 0x7fffffffu, kDtTileOutsideGrid},
        {"tile x of INT_MIN", tile0 + 8, 4, 0x80000000u, kDtTileOutsideGrid},
        {"tile y one past 2^24", tile0 + 12, 4, (1u << 24) + 1, kDtTileOutsideGrid},
        {"tile x of -2^24 is in", tile0 + 8, 4, std::uint32_t(-(1 << 24)), kDtTileValid},
        {"bounds that are not a number", tile0 + 76, 4, bits(nan), kDtTileBadBounds},
        {"bounds upside down", tile0 + 88, 4, bits(-1000.0f), kDtTileBadBounds},
        {"no quantisation factor", tile0 + 100, 4, bits(0.0f), kDtTileBadBounds},
        {"a walkable radius that is not a number", tile0 + 68, 4, bits(nan), kDtTileBadBounds},
        {"the root marked a leaf", bv + 12, 4, 0u, kDtTileBadBVTree},
        {"an escape past its parent's range", bv + 16 + 12, 4, std::uint32_t(-113), kDtTileBadBVTree},
        {"a child box outside its parent's", bv + 16 + 6, 2, 0xffffu, kDtTileBadBVTree},
        {"a leaf box that misses its polygon", leaf + 6, 2, leafMin, kDtTileBadBVTree},
    };
    for (const Row& row : rows)
    {
        Bytes hostile = set;
        std::memcpy(hostile.data() + row.offset, &row.value, size_t(row.size));
        // The tile is also checked on its own, because loading answers the refused rows with the
        // same invalid parameter status, while this check names the reason.
        const std::vector<unsigned char> tile(hostile.begin() + long(tile0), hostile.begin() + long(tile0) + tileSize);
        EXPECT_EQ(row.check, dtCheckTileData(tile.data(), int(tile.size()))) << row.what;
        dtNavMesh mesh;
        const dtStatus status = Load(hostile, mesh);
        if (row.check == kDtTileValid)
        {
            EXPECT_EQ(kDtStatusSuccess, status) << row.what;
        }
        else
        {
            EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, status) << row.what;
        }
    }
}

TEST(DetourTileSet, ByteOrderRoundTripIsExact)
{
    const Bytes set = TwoTileSet();
    Bytes swapped = set;
    ASSERT_TRUE(dtNavMeshSetSwapEndian(swapped.data(), int(swapped.size())));
    EXPECT_NE(set, swapped);
    EXPECT_EQ(0x5445534D, ReadInt(swapped, 0)) << "the magic in the other order";
    dtNavMesh refused;
    EXPECT_EQ(kDtStatusFailure | kDtStatusWrongMagic, Load(swapped, refused));

    // Read direction: the counts are taken after swapping.
    ASSERT_TRUE(dtNavMeshSetSwapEndian(swapped.data(), int(swapped.size())));
    EXPECT_EQ(set, swapped);
}

TEST(DetourTileSet, ASetOfTheOtherOrderConvertsAndLoads)
{
    NavGridLayout layout = TwoTileGridLayout();
    // A connection from tile 0 into tile 1 adds records that the plain set lacks, so their
    // conversion is covered too.
    layout.offMesh = {OffMesh(2.5f, 2.5f, 10.5f, 2.5f, 0.5f, true)};
    const Bytes set = SetBytes(MakeNavGridSet(layout));
    Bytes other = set;
    ASSERT_TRUE(dtNavMeshSetSwapEndian(other.data(), int(other.size())));
    // The first call produces a set in the other byte order, and this one converts it back as a
    // loader on this machine would have to.
    ASSERT_TRUE(dtNavMeshSetSwapEndian(other.data(), int(other.size())));
    dtNavMesh mesh;
    ASSERT_EQ(kDtStatusSuccess, Load(other, mesh));
    EXPECT_EQ(1, mesh.getTileAt(0, 0, 0)->header->offMeshConCount);

    Bytes truncated = set;
    ASSERT_TRUE(dtNavMeshSetSwapEndian(truncated.data(), int(truncated.size())));
    // With one byte missing the last tile no longer fits its stated size, and the conversion
    // reports failure.
    EXPECT_FALSE(dtNavMeshSetSwapEndian(truncated.data(), int(truncated.size()) - 1));
}

TEST(DetourTileSet, TileSwapChecksItsSizeAfterConverting)
{
    const Bytes set = TwoTileSet();
    const size_t tile0 = EntryOffset(set, 0) + 8;
    Bytes tile(set.begin() + long(tile0), set.begin() + long(tile0) + 9476);
    tile.resize(tile.size() + 4, 0);
    const Bytes before = tile;
    // The body is converted before its size is compared with the counts, so a false result does
    // not mean the buffer is unchanged.
    EXPECT_FALSE(dtNavMeshDataSwapEndian(tile.data(), int(tile.size()))) << "4 bytes more than the counts";
    EXPECT_NE(before, tile) << "converted all the same";
    // The header conversion takes either order, but the body conversion reads its counts from a
    // header in native order. Going to the other order therefore means body first, then header;
    // coming back, the header goes first.
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(tile.data(), int(tile.size())));
    EXPECT_FALSE(dtNavMeshDataSwapEndian(tile.data(), int(tile.size()))) << "the header is in the other order now";
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(tile.data(), int(tile.size())));
    tile.resize(9476);
    // The failed first call had already turned the body round, so this one brings it back, and
    // with the exact size it succeeds.
    EXPECT_TRUE(dtNavMeshDataSwapEndian(tile.data(), int(tile.size())));
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(tile.data(), 100)) << "shorter than a header";
    Bytes foreign = tile;
    // With its first byte changed, the magic matches in neither byte order.
    foreign[0] = 'X';
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(foreign.data(), int(foreign.size())));
}
