// The navigation layers manager: its default table, lookups, costs with their
// bounds, and its stored form in every transfer direction.
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/NavMesh/Tests/NavMeshTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <cstring>

namespace
{
// The tests hold the manager against a table built by hand: DefaultLayers lists the 32 expected
// rows, StoredLayersForm turns rows into bytes, and the fixture's Read, SafeRead and Write push
// such bytes through the manager and back. SetUp produces a manager, fills it with Reset and puts
// it in the context slot, so each test starts from the default table. Cost changes leave the
// manager through a global hook, which the cost test points at a global list and TearDown removes.
typedef std::vector<std::uint8_t> Bytes;

// Members stand in stored order, which is also the order the braced rows below rely on.
struct StoredLayer
{
    std::string name;
    float cost;
    // Bit 1 leaves the name editable and bit 2 the cost: 2 locks only the name, 0 locks both, 3
    // locks neither.
    int editType;
};

// The stored form by hand, in either byte order: per layer a padded string, a float, an int.
Bytes StoredLayersForm(const std::vector<StoredLayer>& layers, bool swapped)
{
    Bytes bytes;
    // Appends four bytes, lowest first, or highest first when swapped. The length 7 of "Default"
    // becomes 7 0 0 0, or 0 0 0 7 swapped.
    auto word = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * (swapped ? 3 - i : i))));
    };
    for (const StoredLayer& layer : layers)
    {
        word(std::uint32_t(layer.name.size()));
        bytes.insert(bytes.end(), layer.name.begin(), layer.name.end());
        // Testing the whole buffer's size works because every record starts on a multiple of 4.
        // "Default" takes 4 + 7 = 11 bytes and gets one zero; "Jump" and an empty name get none.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        std::uint32_t cost;
        // The bit pattern is copied so that the float passes through the same byte order code as
        // the integers; a cast would turn 0.75 into 0.
        std::memcpy(&cost, &layer.cost, 4);
        word(cost);
        word(std::uint32_t(layer.editType));
    }
    return bytes;
}

std::vector<StoredLayer> DefaultLayers()
{
    // Rows 3 to 31 stay as filled here: unnamed, cost 1, fully editable.
    std::vector<StoredLayer> layers(32, StoredLayer{"", 1.0f, 3});
    layers[0] = {"Default", 1.0f, 2};
    layers[1] = {"Not Walkable", 1.0f, 0};
    layers[2] = {"Jump", 2.0f, 2};
    return layers;
}

// Looks at direct children only and gives the first match, or null. The pointer leads into the
// caller's tree, so that tree must outlive it.
const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

class Layers : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        layers = static_cast<NavMeshLayers*>(Object::Produce(ClassID(NavMeshLayers), 0, kMemBaseObject, kCreateObjectDefault));
        // A fatal failure here keeps the test body from running, yet TearDown still runs; it copes
        // because it never dereferences the pointer.
        ASSERT_NE(nullptr, layers);
        layers->Reset();
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, layers);
    }
    void TearDown() override
    {
        SetUpdateAllNavMeshAgentCostsHook(nullptr);
        // The slot is emptied before the objects are destroyed, so the context never holds a
        // dangling manager.
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, nullptr);
        DestroyAllObjectsForTests();
    }

    Bytes Write() { return WriteStreamedObject(*layers); }
    // The reader type and the flags must agree on byte order: StreamedBinaryRead<true> goes with
    // kSwapEndianess, StreamedBinaryRead<false> with 0.
    template<class Reader>
    void Read(const Bytes& bytes, int flags)
    {
        NavMeshTest::ReadStored<Reader>(*layers, bytes, flags);
    }
    TypeTree Tree() { return NavMeshTest::TypeTreeOf(*layers, int(sizeof(NavMeshLayers))); }
    void SafeRead(const TypeTree& tree, const Bytes& bytes, int flags)
    {
        NavMeshTest::SafeReadStored(*layers, tree, bytes, flags);
    }

    NavMeshLayers* layers = nullptr;
};

// The hook is a plain function with no user data, so its calls land in a global. Entries outlive a
// test, hence the clear before use.
std::vector<std::pair<unsigned int, float>> gCostChanges;
void RecordCostChange(unsigned int layer, float cost) { gCostChanges.push_back({layer, cost}); }
} // namespace

TEST_F(Layers, ClassAndContext)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(126);
    ASSERT_NE(nullptr, rtti);
    EXPECT_EQ(6, rtti->base->classID);
    EXPECT_EQ("NavMeshLayers", rtti->className);
    EXPECT_FALSE(rtti->isAbstract);
    // Compares addresses: the accessor must return the very object SetUp stored, not another
    // manager.
    EXPECT_EQ(layers, &GetNavMeshLayers());
    EXPECT_EQ(15, int(ManagerContext::kNavMeshLayers));
}

TEST_F(Layers, ConstructionLeavesNamesEmptyAndResetFillsTheTable)
{
    NavMeshLayers* fresh = static_cast<NavMeshLayers*>(Object::Produce(ClassID(NavMeshLayers), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(fresh->NavMeshLayerNames().empty());
    fresh->Reset();
    const std::vector<StoredLayer> expected = DefaultLayers();
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(expected[size_t(i)].name, fresh->GetLayerData(i).name) << i;
        EXPECT_EQ(expected[size_t(i)].cost, fresh->GetLayerData(i).cost) << i;
        EXPECT_EQ(expected[size_t(i)].editType, fresh->GetLayerData(i).editType) << i;
    }
    UnloadObject(fresh);
}

TEST_F(Layers, NamesAreFoundExactly)
{
    struct Row
    {
        const char* name;
        int layer;
    };
    // The comparison respects case and trailing spaces. An empty name is no special case: it
    // matches the first unnamed layer, which is 3 in the default table.
    for (const Row& row : {Row{"Jump", 2}, Row{"Default", 0}, Row{"Not Walkable", 1}, Row{"jump", -1},
                           Row{"Jump ", -1}, Row{"", 3}})
        EXPECT_EQ(row.layer, layers->GetNavMeshLayerFromName(row.name)) << '"' << row.name << '"';
}

TEST_F(Layers, NamesSkipTheGaps)
{
    Read<StreamedBinaryRead<false>>(StoredLayersForm([] {
        std::vector<StoredLayer> stored = DefaultLayers();
        stored[3].name = "Water";
        stored[5].name = "Mud";
        return stored;
    }(), false), 0);
    // Unnamed layers are left out, so a position in this list is not a layer index. Layer 4 has no
    // name here, which shifts "Mud" down by one and makes 4 the first match for an empty name.
    const std::vector<std::string> names = layers->NavMeshLayerNames();
    ASSERT_EQ(5u, names.size());
    EXPECT_EQ("Water", names[3]);
    EXPECT_EQ("Mud", names[4]) << "layer 5's name in position 4";
    EXPECT_EQ(4, layers->GetNavMeshLayerFromName(""));
}

TEST_F(Layers, CostsWithinTheTableReachTheAgents)
{
    SetUpdateAllNavMeshAgentCostsHook(&RecordCostChange);
    gCostChanges.clear();
    layers->SetLayerCost(2, 0.5f);
    EXPECT_EQ(0.5f, layers->GetLayerCost(2)) << "costs below 1 are kept";
    ASSERT_EQ(1u, gCostChanges.size());
    EXPECT_EQ(2u, gCostChanges[0].first);
    EXPECT_EQ(0.5f, gCostChanges[0].second);

    LogCapture log;
    EXPECT_EQ(0.0f, layers->GetLayerCost(32));
    // Wraps to 4294967295, far beyond the 32 layers, while the read above tests the first index
    // past the end.
    layers->SetLayerCost(unsigned(-1), 9.0f);
    const std::string text = log.Stop();
    size_t count = 0;
    // Each search resumes one character after the last hit, so both messages are counted: one from
    // the read, one from the write.
    for (size_t at = text.find("Index out of bounds"); at != std::string::npos; at = text.find("Index out of bounds", at + 1))
        ++count;
    EXPECT_EQ(2u, count) << text;
    EXPECT_EQ(1u, gCostChanges.size()) << "an out-of-range cost changes nothing";
    // No layer costs 9 beforehand, so a stray write into the table would show here.
    for (int i = 0; i < 32; ++i)
        EXPECT_NE(9.0f, layers->GetLayerCost(unsigned(i)));
}

TEST_F(Layers, StoredFormInEveryDirection)
{
    std::vector<StoredLayer> stored = DefaultLayers();
    stored[4] = {"Road", 0.75f, 1};
    // The last row proves that reading gets through all 32 records; a wrong size or padding
    // earlier on would shift it.
    stored[31] = {"Last", 12.0f, 3};
    const Bytes native = StoredLayersForm(stored, false);
    const Bytes swapped = StoredLayersForm(stored, true);

    Read<StreamedBinaryRead<false>>(native, 0);
    EXPECT_EQ("Road", layers->GetLayerData(4).name);
    EXPECT_EQ(12.0f, layers->GetLayerCost(31));
    EXPECT_EQ(native, Write());

    // Back to the defaults before every further read, so that the comparison can't pass on values
    // left by the one before.
    layers->Reset();
    Read<StreamedBinaryRead<true>>(swapped, kSwapEndianess);
    EXPECT_EQ(native, Write()) << "read swapped, written native";

    const TypeTree tree = Tree();
    layers->Reset();
    SafeRead(tree, native, 0);
    EXPECT_EQ(native, Write()) << "read through the type tree";
    layers->Reset();
    SafeRead(tree, swapped, kSwapEndianess);
    EXPECT_EQ(native, Write()) << "read through the type tree, swapped";

    // Layers store strings, floats and ints but no object references, so this pass has nothing to
    // replace.
    RemapPPtrTransfer remap(0, true);
    layers->VirtualRedirectTransfer(remap);
    EXPECT_EQ(native, Write()) << "remapping touches nothing";
}

TEST_F(Layers, TypeTreeMetaFlagsFollowTheEditBits)
{
    const TypeTree tree = Tree();
    EXPECT_EQ("NavMeshLayers", tree.m_Type);
    ASSERT_EQ(32u, tree.m_Children.size());
    EXPECT_EQ("Built-in Layer 0", tree.m_Children.front().m_Name);
    // Numbering restarts after the three built-in layers: user layer n is table index n + 3, so 28
    // is index 31.
    EXPECT_EQ("User Layer 28", tree.m_Children.back().m_Name);
    ASSERT_NE(nullptr, Child(tree, "Built-in Layer 2"));
    EXPECT_EQ(nullptr, Child(tree, "Built-in Layer 3"));
    ASSERT_NE(nullptr, Child(tree, "User Layer 0"));

    struct Row
    {
        const char* field;
        bool nameLocked, costLocked;
    };
    // The expected locks follow from the default edit types 2, 0, 2 and 3.
    const Row rows[] = {{"Built-in Layer 0", true, false}, {"Built-in Layer 1", true, true},
                        {"Built-in Layer 2", true, false}, {"User Layer 0", false, false}};
    for (const Row& row : rows)
    {
        const TypeTree* entry = Child(tree, row.field);
        ASSERT_NE(nullptr, entry) << row.field;
        EXPECT_EQ("NavMeshLayerData", entry->m_Type);
        ASSERT_EQ(3u, entry->m_Children.size());
        const TypeTree* name = Child(*entry, "name");
        const TypeTree* cost = Child(*entry, "cost");
        const TypeTree* editType = Child(*entry, "editType");
        ASSERT_TRUE(name && cost && editType);
        EXPECT_EQ("string", name->m_Type);
        EXPECT_EQ("float", cost->m_Type);
        EXPECT_EQ("int", editType->m_Type);
        EXPECT_EQ(row.nameLocked, (name->m_MetaFlag & 0x10) != 0) << row.field;
        EXPECT_EQ(row.costLocked, (cost->m_MetaFlag & 0x10) != 0) << row.field;
        // 17 is 0x11, so it contains the 0x10 bit tested above: the edit type itself is locked in
        // every row.
        EXPECT_EQ(17u, editType->m_MetaFlag) << row.field;
    }
}
