// The terrain asset: its users and the change notices they receive, and its
// stored form: written and read back byte-exact, laid out record by record,
// read from data of the other byte order and by name through the type tree,
// with older prototypes and missing fields, and hostile or truncated data.
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>
#include <functional>

using namespace TerrainTest;

namespace
{
typedef std::vector<uint8_t> Bytes;

// Bytes of a stored form in either byte order.
struct StoredBytes
{
    bool bigEndian = false;
    Bytes bytes;

    // Appends the low size bytes of value in the chosen order. Raw(0x0102, 2) gives 02 01 in
    // little endian and 01 02 in big endian.
    StoredBytes& Raw(uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(value >> (8 * (bigEndian ? size - 1 - i : i))));
        return *this;
    }
    StoredBytes& Int(int32_t value) { return Raw(uint32_t(value), 4); }
    StoredBytes& Short(int16_t value) { return Raw(uint16_t(value), 2); }
    StoredBytes& Byte(uint8_t value) { return Raw(value, 1); }
    // Copies the bit pattern into an integer, so that a float goes through the same byte ordering
    // as the integers.
    StoredBytes& Real(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Raw(bits, 4);
    }
    StoredBytes& Reals(std::initializer_list<float> values)
    {
        for (float v : values)
            Real(v);
        return *this;
    }
    // A null object reference takes 8 zero bytes, the same width as the reference Write stores for
    // the detail prototype.
    StoredBytes& Null() { return Int(0).Int(0); }
    // Pads with zeros to a multiple of 4, counted from the start of the buffer: 5 bytes become 8.
    // Data already aligned gets nothing.
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
};

// The fixture: one record of every kind, a 33 x 33 heightmap with two raised samples.
struct Fixture
{
    int prototypeObject = 0; // instance ID of the detail prototype's object
    bool withPatchSamples = true;

    void Fill(TerrainData& data) const
    {
        data.SetName("T");
        Heightmap& map = data.GetHeightmap();
        // One sample by two, starting at (1, 2). The 0.5 is the value the tests later look for as
        // raw height 16383.
        const float heights[2] = {0.5f, 0.25f};
        map.SetHeights(1, 2, 1, 2, heights, false);
    }

    Bytes Write(const TerrainData& filled, bool bigEndian) const
    {
        const Heightmap& map = const_cast<TerrainData&>(filled).GetHeightmap();
        StoredBytes s;
        s.bigEndian = bigEndian;
        s.Int(1).Byte('T').Align(); // m_Name
        // SplatDatabase: one splat, one alpha texture, the resolutions.
        s.Int(1).Null().Null().Reals({15, 15, 0.5f, 0.25f});
        s.Int(1).Null();
        s.Int(512).Int(256);
        // DetailDatabase
        s.Int(1).Reals({1, 2, 3, 4, 5, 6}).Int(3).Byte(1).Byte(2).Byte(3).Align().Int(2).Byte(4).Byte(5).Align();
        // After the count, one detail prototype: two references (16 bytes), six floats (24), nine
        // floats (36) and two integers (8), 84 bytes in all, the size the growth test expects.
        s.Int(1).Int(prototypeObject).Int(0).Null().Reals({1, 2, 1, 2, 10, 1});
        s.Reals({67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1, 205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1, 1});
        s.Int(2).Int(0);
        s.Int(7);
        // Left out to imitate data from before the field existed. The type tree must then lose the
        // field too, or all that follows is read 4 bytes off.
        if (withPatchSamples)
            s.Int(8);
        s.Int(1).Reals({0.1f, 0.2f, 0.3f});
        s.Reals({0.7f, 0.6f, 0.5f, 0, 0.5f, 0.5f, 0.5f});
        // Tree instance: position, scales, colour bytes stay r, g, b, a in both orders.
        s.Int(1).Reals({0.25f, 0, 0.75f, 1.5f, 2.5f});
        // Inserted directly, since Raw would reverse a colour packed in an integer when writing
        // big endian.
        s.bytes.insert(s.bytes.end(), {10, 20, 30, 40, 255, 255, 255, 255});
        s.Int(0);
        s.Int(1).Null().Real(1);
        s.Int(0); // atlas
        // Heightmap
        s.Int(int(map.GetHeightsRaw().size()));
        for (int16_t h : map.GetHeightsRaw())
            s.Short(h);
        // 33 * 33 = 1089 samples take 2178 bytes, 2 more than a multiple of 4, so 2 bytes of
        // padding follow.
        s.Align();
        s.Int(int(map.GetPrecomputedErrors().size()));
        for (float e : map.GetPrecomputedErrors())
            s.Real(e);
        s.Int(int(map.GetMinMaxPatchHeights().size()));
        for (float e : map.GetMinMaxPatchHeights())
            s.Real(e);
        s.Null().Int(33).Int(33).Int(1).Reals({1, 1, 1});
        return s.bytes;
    }
};

class TerrainDataTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The terrain data goes first, while its users still exist to be told of its end.
        // TakeNotices then empties the list, so that these notices do not reach the next test.
        for (TerrainData* data : made)
            DestroySingleObject(data);
        for (Tovix::GameObject* go : users)
            DestroyHierarchy(*go);
        TakeNotices();
    }
    TerrainData& Make(int resolution = 0)
    {
        made.push_back(NewTerrainData(resolution));
        return *made.back();
    }
    Tovix::GameObject& User(const char* name)
    {
        users.push_back(&NewUser(name));
        return *users.back();
    }
    // A terrain filled through the same edits the fixture describes.
    TerrainData& Filled(const Fixture& fixture)
    {
        TerrainData& data = Make(0);
        fixture.Fill(data);
        SplatPrototype splat;
        splat.tileOffset = Vector2f(0.5f, 0.25f);
        data.GetSplatDatabase().GetSplatPrototypes().push_back(splat);
        data.GetSplatDatabase().GetAlphaTextures().push_back(PPtr<Texture2D>());
        // Must come after Fill: Write takes the heights from data, and reading the bytes back
        // would otherwise restore a flat map.
        ReadStreamedObject(data, fixture.Write(data, false)); // the fields without setters
        return data;
    }

    std::vector<TerrainData*> made;
    std::vector<Tovix::GameObject*> users;
};

void ReadOtherOrder(Object& into, const Bytes& bytes)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<true> reader;
    reader.Init(kSwapEndianess).InitRead(source, 0, bytes.size());
    into.VirtualRedirectTransfer(reader);
    // The reader must stop exactly at the end; a field read with the wrong size shows up here even
    // if the values look plausible.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

TypeTree TreeOf(Object& object)
{
    // The proxy runs the object's own transfer function to record its fields in the tree, so the
    // tree always follows the current layout.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// Finds fields through the tree instead of by position, so tree and bytes must describe the same
// layout. The byte order comes from flags, not from the tree.
void ReadByName(Object& into, const TypeTree& tree, const Bytes& bytes, int flags = 0)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), flags).InitRead(source, 0, bytes.size());
    into.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

// Searches depth first, testing a node before its children. The result points into the tree and
// may dangle once children are added or removed around it.
TypeTree* FindNode(TypeTree& node, const std::function<bool(const TypeTree&)>& match)
{
    if (match(node))
        return &node;
    for (TypeTree& child : node.m_Children)
        if (TypeTree* found = FindNode(child, match))
            return found;
    return nullptr;
}

// Removes the first child of that name and stops at this level, as the erase invalidates the
// iterator. Where no child matches, it goes on into all of them, so separate branches can each
// lose one.
void RemoveNamed(TypeTree& node, const std::string& name)
{
    for (auto it = node.m_Children.begin(); it != node.m_Children.end(); ++it)
        if (it->m_Name == name)
        {
            node.m_Children.erase(it);
            return;
        }
    for (TypeTree& child : node.m_Children)
        RemoveNamed(child, name);
}
} // namespace

TEST_F(TerrainDataTest, UsersAreToldInInstanceIDOrderAndAtTheEnd)
{
    TerrainData& data = Make();
    data.UpdateUsers(TerrainData::kFlushAll); // no users: nothing sent
    EXPECT_TRUE(TakeNotices().empty());
    Tovix::GameObject& a = User("A");
    Tovix::GameObject& b = User("B");
    data.AddUser(&b);
    data.AddUser(&a);
    data.AddUser(&a);
    data.AddUser(nullptr); // stored as 0, never told
    // Five calls would be too many to count: b, a and the null entry make 3, and adding a twice
    // counts once.
    EXPECT_EQ(3u, data.GetUsers().size());
    EXPECT_TRUE(data.HasUser(&a));
    data.UpdateUsers(TerrainData::kTreeInstancesChanged);
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(2u, notices.size());
    // Compared through min and max because the order in which objects are created need not be the
    // order of their IDs.
    EXPECT_EQ(std::min(a.GetInstanceID(), b.GetInstanceID()), notices[0].receiver);
    EXPECT_EQ(std::max(a.GetInstanceID(), b.GetInstanceID()), notices[1].receiver);
    EXPECT_EQ(2, notices[1].flags);
    data.RemoveUser(&b);
    data.RemoveUser(&b);
    EXPECT_FALSE(data.HasUser(&b));

    // The test destroys the asset itself, so TearDown must no longer hold it or it would be
    // destroyed twice.
    made.clear();
    DestroySingleObject(&data);
    const std::vector<Notice> last = TakeNotices();
    // Only a is left to be told: b was removed and the null entry has no receiver.
    ASSERT_EQ(1u, last.size());
    EXPECT_EQ(a.GetInstanceID(), last[0].receiver);
    EXPECT_EQ(TerrainData::kDataDestroyed, last[0].flags);
}

TEST_F(TerrainDataTest, AwakeTellsUsersToFlushAndMissingShadersAreReported)
{
    TerrainData& data = Make();
    Tovix::GameObject& a = User("A");
    data.AddUser(&a);
    data.AwakeFromLoad(kDefaultAwakeFromLoad);
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(2u, notices.size()); // the tree prototypes' refresh, then the asset's own
    EXPECT_EQ(TerrainData::kFlushAll, notices[0].flags);
    EXPECT_EQ(TerrainData::kFlushAll, notices[1].flags);

    LogMessageCapture log;
    std::vector<PPtr<Object>> shaders{PPtr<Object>()};
    data.ExtractPreloadShaders(shaders);
    EXPECT_EQ(10u, shaders.size());
    EXPECT_EQ(10, log.CountContaining("Terrain preloaded shaders could not be found"));
}

TEST_F(TerrainDataTest, StoredFormRecordByRecordAndBackByteExact)
{
    Fixture fixture;
    TerrainData& data = Filled(fixture);
    const Bytes written = WriteStreamedObject(data);
    EXPECT_EQ(fixture.Write(data, false), written);

    TerrainData& copy = Make();
    ReadStreamedObject(copy, written);
    EXPECT_EQ(written, WriteStreamedObject(copy));
    EXPECT_EQ(16383, copy.GetHeightmap().GetRawHeight(1, 2));

    // Record sizes: one more of a kind grows the stream by its size.
    struct Growth
    {
        const char* what;
        std::function<void(TerrainData&)> add;
        size_t bytes;
    };
    // The sizes follow from the records in Fixture::Write. A tree instance is 5 floats, 8 colour
    // bytes and an index, 20 + 8 + 4 = 32; a splat is two references and 4 floats, 16 + 16 = 32; a
    // tree prototype is a reference and a float, 8 + 4 = 12.
    const Growth rows[] = {
        {"tree instance", [](TerrainData& d) { d.GetTreeDatabase().GetInstances().push_back(TreeInstance()); }, 32},
        {"splat", [](TerrainData& d) { d.GetSplatDatabase().GetSplatPrototypes().push_back(SplatPrototype()); }, 32},
        {"detail prototype", [](TerrainData& d) { d.GetDetailDatabase().GetDetailPrototypes().push_back(DetailPrototype()); }, 84},
        {"tree prototype", [](TerrainData& d) { d.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype()); }, 12},
    };
    for (const Growth& row : rows)
    {
        row.add(copy);
        const size_t before = written.size();
        const Bytes grown = WriteStreamedObject(copy);
        EXPECT_EQ(before + row.bytes, grown.size()) << row.what;
        // Reading the original bytes drops the added record, so the next row again grows from the
        // same base.
        ReadStreamedObject(copy, written);
    }
}

TEST_F(TerrainDataTest, OtherByteOrderReadsTheSameIncludingTreeColours)
{
    Fixture fixture;
    TerrainData& data = Filled(fixture);
    const Bytes plain = fixture.Write(data, false);
    const Bytes swapped = fixture.Write(data, true);
    // If both forms were equal, the reads below would prove nothing about byte order.
    ASSERT_NE(plain, swapped);

    TerrainData& streamed = Make();
    ReadOtherOrder(streamed, swapped);
    EXPECT_EQ(plain, WriteStreamedObject(streamed));
    const ColorRGBA32 colour = streamed.GetTreeDatabase().GetInstances().at(0).color;
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), colour);

    TerrainData& byName = Make();
    ReadByName(byName, TreeOf(data), swapped, kSwapEndianess);
    EXPECT_EQ(plain, WriteStreamedObject(byName));
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), byName.GetTreeDatabase().GetInstances().at(0).color);
}

TEST_F(TerrainDataTest, OlderDetailPrototypesAndMissingFields)
{
    Tovix::GameObject& grass = User("Grass");
    // The two rounds differ only in the prototype's reference. For version 1 data the mesh flag
    // must therefore come from whether an object is set: 0 without one, 1 with grass.
    for (int object : {0, grass.GetInstanceID()})
    {
        Fixture fixture;
        fixture.prototypeObject = object;
        TerrainData& data = Filled(fixture);
        TypeTree tree = TreeOf(data);
        TypeTree* node = FindNode(tree, [](const TypeTree& n) { return n.m_Type == "DetailPrototype"; });
        ASSERT_NE(nullptr, node);
        // Only the version in the tree is lowered; the bytes keep their present layout.
        node->m_Version = 1;
        TerrainData& read = Make();
        ReadByName(read, tree, fixture.Write(data, false));
        EXPECT_EQ(object != 0 ? 1 : 0, read.GetDetailDatabase().GetDetailPrototypes().at(0).usePrototypeMesh);
    }

    Fixture fixture;
    TerrainData& data = Filled(fixture);
    TypeTree tree = TreeOf(data);
    RemoveNamed(tree, "m_PatchSamples");
    fixture.withPatchSamples = false;
    TerrainData& read = Make();
    ReadByName(read, tree, fixture.Write(data, false));
    EXPECT_EQ(8, read.GetDetailDatabase().GetPatchSamples());
    // The fields on either side of the missing one, the patch count before it and the heights
    // after it, show that the read stayed in step.
    EXPECT_EQ(7, read.GetDetailDatabase().GetPatchCount());
    EXPECT_EQ(16383, read.GetHeightmap().GetRawHeight(1, 2));
}

TEST_F(TerrainDataTest, HostileOrTruncatedHeightmapsLeaveTheFlatGrid)
{
    Fixture fixture;
    TerrainData& data = Filled(fixture);
    const Bytes good = fixture.Write(data, false);
    // Counts back from the end to the sample count: heights 4 + 2178 + 2, errors 4 + 20, patch
    // bounds 4 + 40, a reference 8, width, height and levels 12, scale 12, together 2284 bytes. A
    // change to the heightmap's stored fields must be repeated here.
    const size_t heightsAt = good.size() - (4 + 33 * 33 * 2 + 2) - (4 + 20) - (4 + 40) - 8 - 12 - 12;
    auto patched = [&](size_t at, int32_t value) {
        Bytes bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    const size_t errorsAt = heightsAt + 4 + 33 * 33 * 2 + 2;
    // The levels stand just before the 12 bytes of scale, with the width 8 bytes ahead of them.
    const size_t levelsAt = good.size() - 12 - 4;
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // The truncated row keeps 500 bytes from the sample count on: 4 for the count and 496 for 248
    // of the 1089 samples. That includes the raised ones, so a partly read map would be noticed.
    const Case cases[] = {
        {"huge sample count", patched(heightsAt, 0x7fffffff)},
        {"errors that disagree with the levels", patched(errorsAt, 4)},
        {"levels that disagree with the width", patched(levelsAt, 2)},
        {"negative width", patched(levelsAt - 8, -33)},
        {"truncated", Bytes(good.begin(), good.begin() + long(heightsAt + 500))},
    };
    for (const Case& c : cases)
    {
        LogMessageCapture log;
        TerrainData& read = Make();
        MemoryCacheReader source(c.bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, c.bytes.size());
        read.VirtualRedirectTransfer(reader);
        const Heightmap& map = read.GetHeightmap();
        EXPECT_EQ(33, map.GetWidth()) << c.what;
        EXPECT_EQ(33u * 33u, map.GetHeightsRaw().size()) << c.what;
        EXPECT_EQ(5u, map.GetPrecomputedErrors().size()) << c.what;
        // The undamaged bytes hold 16383 here, so 0 shows that none of the rejected heights were
        // kept.
        EXPECT_EQ(0, map.GetRawHeight(1, 2)) << c.what;
        EXPECT_FALSE(log.Empty()) << c.what;
    }
}
