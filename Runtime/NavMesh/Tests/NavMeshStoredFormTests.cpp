// The NavMesh asset's stored form: name, tile set bytes aligned to 4 and the
// terrain list, read and written byte-exact in every transfer direction, the
// tile set of the other byte order converted on reading, and its type tree.
#include "External/Recast/Detour/DetourNavMeshBuilder.h"
#include "Runtime/NavMesh/Tests/NavMeshTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <cstring>

using namespace NavMeshTest;

namespace
{
// One terrain takes 20 bytes in the stream: 12 of position, 4 of ID and a zero word that
// StoredBytes adds.
struct StoredTerrain
{
    float position[3];
    int instanceID; // in-memory copies keep the instance ID as the file ID
};

// The stored form by hand, in either byte order.
Bytes StoredBytes(const std::string& name, const Bytes& meshData, const std::vector<StoredTerrain>& terrains, bool swapped)
{
    Bytes bytes;
    // Native order puts the low byte first, swapped order the high byte: 0x00012345 becomes 45 23
    // 01 00 or 00 01 23 45.
    auto word = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * (swapped ? 3 - i : i))));
    };
    auto real = [&](float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        word(bits);
    };
    // Padding counts from the start of the stream: a 13-character name after its 4-byte length
    // ends at 17 and is filled up to 20.
    auto align = [&] {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    };
    word(std::uint32_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    align();
    // The tile set goes in as it stands even when the rest is swapped, so a caller wanting its
    // contents in the other order passes it through Swapped first.
    word(std::uint32_t(meshData.size()));
    bytes.insert(bytes.end(), meshData.begin(), meshData.end());
    align();
    word(std::uint32_t(terrains.size()));
    for (const StoredTerrain& terrain : terrains)
    {
        for (float v : terrain.position)
            real(v);
        word(std::uint32_t(terrain.instanceID));
        // The second word of the reference, m_PathID in the type tree, stays zero here because the
        // instance ID fills m_FileID.
        word(0);
    }
    return bytes;
}

// The tile set in the other byte order.
Bytes Swapped(Bytes set)
{
    // The conversion works in place on the by-value copy, so the caller's native bytes remain
    // available for comparison.
    EXPECT_TRUE(dtNavMeshSetSwapEndian(set.data(), int(set.size())));
    return set;
}

// Searches depth first and tests a node before its children, so the first match in stored order
// wins. The result points into the given tree and is null when no name matches.
const TypeTree* Find(const TypeTree& node, const std::string& name)
{
    if (node.m_Name == name)
        return &node;
    for (const TypeTree& child : node.m_Children)
        if (const TypeTree* found = Find(child, name))
            return found;
    return nullptr;
}

// Records the IDs offered to it in order and answers with a shifted one, so a test sees both that
// a reference was visited and that the new ID was written back.
class AddHundred : public ReferenceRemapFunction
{
public:
    int GenerateInstanceID(int instanceID, int) override
    {
        seen.push_back(instanceID);
        return instanceID + 100;
    }
    std::vector<int> seen;
};

class StoredForm : public AssetTest
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        asset = MakeAsset();
        NavGridLayout layout = TwoTileGridLayout();
        layout.offMesh = {{{1.5f, 0, 1.5f}, {3.5f, 0, 2.5f}, 0.5f, 7, 0, 2, 1}};
        mesh = LayoutBytes(layout);
        // Bytes whose count leaves the stream unaligned (no set: only swapped reads look inside).
        odd = mesh;
        odd.insert(odd.end(), {1, 2, 3});
        terrains = {{{1.0f, 2.0f, 3.0f}, 42}, {{-4.0f, 0.5f, 8.0f}, 0}};
    }

    Bytes Write() { return WriteStreamedObject(*asset); }
    // The flags have to agree with the reader type: the swapping reader goes with kSwapEndianess,
    // the other with 0.
    template<class Reader>
    void Read(const Bytes& bytes, int flags)
    {
        ReadStored<Reader>(*asset, bytes, flags);
    }
    TypeTree Tree() { return TypeTreeOf(*asset, int(sizeof(NavMesh))); }
    void SafeRead(const TypeTree& tree, const Bytes& bytes, int flags) { SafeReadStored(*asset, tree, bytes, flags); }
    // Empties all three stored fields, so a following read cannot pass on values left by the one
    // before.
    void Clear()
    {
        asset->SetData(nullptr, 0);
        asset->SetHeightmaps({});
        asset->SetName("");
    }

    NavMesh* asset = nullptr;
    Bytes mesh, odd;
    std::vector<StoredTerrain> terrains;
};
} // namespace

TEST_F(StoredForm, ReadAndWrittenByteExactInEveryDirection)
{
    const Bytes native = StoredBytes("Level NavMesh", odd, terrains, false);
    Read<StreamedBinaryRead<false>>(native, 0);
    EXPECT_STREQ("Level NavMesh", asset->GetName());
    EXPECT_EQ(odd, asset->GetMeshData());
    ASSERT_EQ(2u, asset->GetHeightmaps().size());
    // Entry 1 is checked as well as entry 0 because it is only right if the first entry was read
    // at its full 20 bytes.
    EXPECT_EQ(Vector3f(-4.0f, 0.5f, 8.0f), asset->GetHeightmaps()[1].position);
    EXPECT_EQ(42, asset->GetHeightmaps()[0].terrainData.GetInstanceID());
    EXPECT_EQ(native, Write());

    const TypeTree tree = Tree();
    Clear();
    SafeRead(tree, native, 0);
    EXPECT_EQ(native, Write()) << "read through the type tree";

    AddHundred remapper;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&remapper);
    asset->VirtualRedirectTransfer(remap);
    // The null reference of the second terrain is offered too, so a remapper has to cope with 0.
    EXPECT_EQ(std::vector<int>({42, 0}), remapper.seen) << "each terrain reference is visited";
    EXPECT_EQ(142, asset->GetHeightmaps()[0].terrainData.GetInstanceID());
    EXPECT_EQ(odd, asset->GetMeshData());
}

TEST_F(StoredForm, ATileSetOfTheOtherByteOrderIsConvertedOnReading)
{
    // Both streams describe the same content. This test takes the plain set and not the one with
    // three extra bytes, since a swapped read parses the set itself.
    const Bytes native = StoredBytes("Level NavMesh", mesh, terrains, false);
    const Bytes swapped = StoredBytes("Level NavMesh", Swapped(mesh), terrains, true);
    {
        LogCapture log;
        Read<StreamedBinaryRead<true>>(swapped, kSwapEndianess);
        EXPECT_EQ("", log.Stop());
    }
    EXPECT_EQ(mesh, asset->GetMeshData());
    EXPECT_EQ(native, Write()) << "read swapped, written native";

    const TypeTree tree = Tree();
    Clear();
    SafeRead(tree, swapped, kSwapEndianess);
    EXPECT_EQ(native, Write()) << "read through the type tree, swapped";

    // The converted set loads.
    asset->Create();
    ASSERT_NE(nullptr, asset->GetNavMesh());
    EXPECT_EQ(2, asset->GetNavMesh()->getLoadedTileCount());
}

TEST_F(StoredForm, ASwappedSetThatCannotBeConvertedIsLoggedAndLoadingGoesOn)
{
    Bytes broken = Swapped(mesh);
    // The count in the stream is taken from the shortened set, so the stream stays consistent and
    // only the set inside it is damaged.
    broken.resize(broken.size() - 7);
    const Bytes swapped = StoredBytes("Broken", broken, terrains, true);
    LogCapture log;
    Read<StreamedBinaryRead<true>>(swapped, kSwapEndianess);
    const std::string text = log.Stop();
    // The text is matched as a source expression, spaces included, so respelling that condition
    // changes what has to be searched for.
    EXPECT_NE(std::string::npos, text.find("!dtNavMeshSetSwapEndian (&data[0], data.size ())")) << text;
    EXPECT_EQ(2u, asset->GetHeightmaps().size()) << "the fields after it are still read";
    EXPECT_STREQ("Broken", asset->GetName());
}

TEST_F(StoredForm, TheTypeTreeNamesTheFields)
{
    const TypeTree tree = Tree();
    EXPECT_EQ("NavMesh", tree.m_Type);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    EXPECT_EQ(std::vector<std::string>({"m_Name", "m_MeshData", "m_Heightmaps"}), names);
    const TypeTree* meshData = Find(tree, "m_MeshData");
    ASSERT_NE(nullptr, meshData);
    EXPECT_EQ("vector", meshData->m_Type);
    // This flag is the type tree's counterpart of the padding StoredBytes adds after the tile set.
    EXPECT_NE(0u, meshData->m_MetaFlag & kAlignBytesFlag) << "aligned after the bytes";
    const TypeTree* entry = Find(tree, "m_Heightmaps");
    ASSERT_NE(nullptr, entry);
    // Searching below the list entry keeps a field of the same name elsewhere in the tree from
    // matching.
    const TypeTree* position = Find(*entry, "position");
    const TypeTree* terrainData = Find(*entry, "terrainData");
    ASSERT_TRUE(position && terrainData);
    EXPECT_EQ("Vector3f", position->m_Type);
    EXPECT_EQ("PPtr<Object>", terrainData->m_Type);
    ASSERT_EQ(2u, terrainData->m_Children.size());
    EXPECT_EQ("m_FileID", terrainData->m_Children.front().m_Name);
    EXPECT_EQ("m_PathID", terrainData->m_Children.back().m_Name);
}
