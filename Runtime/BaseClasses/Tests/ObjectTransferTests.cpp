// Stored forms of the object core: a named object's "m_Name", references and a game object's layer.

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include <cstring>

namespace
{
// Raw stored form, one element for each byte, so that a test can compare or patch exact offsets.
typedef std::vector<std::uint8_t> Bytes;

// A named asset that stores its name alone. Every named class of the table is
// built now, so the tests keep one of their own under the movie texture's ID
// (only its name and ID are looked at).
class NameOnlyAsset : public NamedObject
{
public:
    NameOnlyAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    // This ID decides the type name at the root of the type tree, which is why NamedObjectTypeTree
    // expects "MovieTexture" there.
    int GetClassIDVirtualInternal() const override { return ClassID(MovieTexture); }
};

// Returns a new asset with its class ID cached from the virtual override and an instance ID
// assigned. The caller has to end it with DestroySingleObject, as the tests below do.
NamedObject* MakeNamedAsset()
{
    Object* object = ProduceObjectOfType<NameOnlyAsset>(kMemBaseObject, kCreateObjectDefault);
    Object::CalculateCachedClassID(object);
    return static_cast<NamedObject*>(Object::AllocateAndAssignInstanceID(object));
}

// Runs the object's own virtual transfer into a byte vector. CompleteWriting has to come before
// the bytes are used, since the cached writer may still hold data until then. The check on it does
// not stop the test, so the bytes are returned even when it fails.
Bytes WriteObject(Object& obj)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    obj.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// A plain struct, not an Object, that sends both kinds of reference through the same transfer code
// so that their stored forms can be compared.
struct Holder
{
    DECLARE_SERIALIZE(Holder)
    PPtr<Object> m_Ref;
    ImmediatePtr<Object> m_Immediate;
};
template<class TransferFunction>
void Holder::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the order of the bytes: m_Ref takes bytes 0 to 7 and m_Immediate
    // bytes 8 to 15.
    transfer.Transfer(m_Ref, "m_Ref");
    transfer.Transfer(m_Immediate, "m_Immediate");
}

// Names, types and meta flag bit 0 of every node.
std::string Describe(const TypeTree& node, int depth = 0)
{
    // Each level indents by two spaces, so a field directly under the root reads "  m_Ref
    // PPtr<Object> 0". Only the lowest flag bit is printed, and other flags cannot break a
    // comparison.
    std::string text = std::string(size_t(depth) * 2, ' ') + std::string(node.m_Name.c_str()) + " " +
                       std::string(node.m_Type.c_str()) + " " + std::to_string(node.m_MetaFlag & 1u) + "\n";
    // A parent comes before its children and the children keep their stored order, so the text
    // also pins the field order.
    for (const TypeTree& child : node.m_Children)
        text += Describe(child, depth + 1);
    return text;
}
} // namespace

TEST(ObjectTransfer, NameRoundTripsThroughTheStreamedForm)
{
    StartObjectModelForTests();
    NamedObject* original = MakeNamedAsset();
    ASSERT_NE(nullptr, original);
    original->SetName("Brick");
    const Bytes bytes = WriteObject(*original);
    // The length 5 as a little-endian int32, the five characters, then three zero bytes that bring
    // the total from 9 to 12, the next multiple of 4.
    const Bytes expected = {5, 0, 0, 0, 'B', 'r', 'i', 'c', 'k', 0, 0, 0};
    EXPECT_EQ(expected, bytes);

    NamedObject* copy = MakeNamedAsset();
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    copy->VirtualRedirectTransfer(reader);
    // The end position equals the size only if the read also stepped over the three padding bytes.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    EXPECT_STREQ("Brick", copy->GetName());
    DestroySingleObject(original);
    DestroySingleObject(copy);
}

TEST(ObjectTransfer, NamedObjectTypeTree)
{
    StartObjectModelForTests();
    NamedObject* obj = MakeNamedAsset();
    TypeTree tree;
    // The proxy goes through the same transfer code as a read or write, but records the fields as
    // tree nodes instead of moving bytes.
    ProxyTransfer proxy(tree, 0, obj, int(sizeof(NamedObject)));
    obj->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("Base", tree.m_Name.c_str());
    EXPECT_STREQ("MovieTexture", tree.m_Type.c_str()) << "the object's own class, not the class of its fields";
    // This one is an assertion because front() on an empty child list would be undefined.
    ASSERT_EQ(1u, tree.m_Children.size());
    const TypeTree& name = tree.m_Children.front();
    EXPECT_STREQ("m_Name", name.m_Name.c_str());
    EXPECT_STREQ("string", name.m_Type.c_str());
    EXPECT_EQ(1u, name.m_MetaFlag & 1u) << "m_Name carries meta flag 1";
    DestroySingleObject(obj);
}

// Every class, those without fields of their own among them, describes itself
// as a root "Base" of its own class name.
TEST(ObjectTransfer, EveryClassTreeHasARootOfItsOwnClassName)
{
    StartObjectModelForTests();
    int checked = 0;
    for (const ClassIDTableRow& row : kClassIDTable)
    {
        // An abstract class has no instance to describe, so its row is passed over.
        if (row.isAbstract)
            continue;
        // Puts the class name into any failure message of this pass, since one loop covers the
        // whole table.
        SCOPED_TRACE(row.name);
        Object* obj = Object::Produce(row.classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, obj);
        TypeTree tree;
        GenerateTypeTree(*obj, tree, kBuildCurrentTypeTree);
        EXPECT_EQ("Base", tree.m_Name);
        EXPECT_EQ(row.name, tree.m_Type);
        if (tree.m_Children.empty())
        {
            // A class without fields stores nothing, so the size of its root must be 0.
            EXPECT_EQ(0, tree.m_ByteSize);
        }
        DestroySingleObject(obj);
        ++checked;
    }
    // Without this count the test would also pass on a table that had no concrete rows.
    EXPECT_GT(checked, 0);
}

TEST(ObjectTransfer, ReferencesStoreFileIDThenPathID)
{
    StartObjectModelForTests();
    Holder holder;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &holder, int(sizeof(Holder)));
    // Holder has no VirtualRedirectTransfer to open the root node, so the test opens and closes
    // "Base" by hand around the fields.
    proxy.BeginTransfer("Base", "Holder", &holder, 0);
    holder.Transfer(proxy);
    proxy.EndTransfer();
    EXPECT_EQ("Base Holder 0\n"
              "  m_Ref PPtr<Object> 0\n    m_FileID int 1\n    m_PathID int 1\n"
              "  m_Immediate PPtr<Object> 0\n    m_FileID int 1\n    m_PathID int 1\n",
              Describe(tree));

    // In memory (no file remapping) the file ID carries the instance ID and the path ID is 0.
    holder.m_Ref.SetInstanceID(-12);
    holder.m_Immediate.SetInstanceID(-14);
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    holder.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    // Two's complement, low byte first: -12 is 0xFFFFFFF4 and gives f4 ff ff ff, -14 is 0xFFFFFFF2
    // and gives f2 ff ff ff. Four zero bytes of path ID follow each.
    const Bytes expected = {0xf4, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0xf2, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    EXPECT_EQ(expected, bytes);

    Holder read;
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    read.Transfer(reader);
    reader.GetCachedReader().End();
    EXPECT_EQ(-12, read.m_Ref.GetInstanceID());
    // Checked before the instance ID is asked for, so that no earlier use of the reference can
    // have changed its state.
    EXPECT_FALSE(read.m_Immediate.IsResolved()) << "read references stay tagged until first use";
    EXPECT_EQ(-14, read.m_Immediate.GetInstanceID());
}

// Layers index 32-bit masks: a stored layer past 31 loads as layer 0, with
// the setter's message; layers in range load as stored.
TEST(ObjectTransfer, AStoredLayerOutsideTheLayerRangeReadsAsLayerZero)
{
    // The variant with messages is needed because the test looks for the setter's text in the log.
    StartObjectModelWithMessagesForTests();
    struct Case
    {
        std::uint32_t stored;
        int expected;
    };
    // 32 and 31 are the two sides of the limit. The values with the top bit set turn negative when
    // taken as int, so they show that the lower bound is checked as well.
    const Case cases[] = {{40, 0}, {0x80000000u, 0}, {0xFFFFFFFFu, 0}, {32, 0}, {8, 8}, {31, 31}, {0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Tovix::GameObject* written = static_cast<Tovix::GameObject*>(
            Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        written->SetName("Stored");
        Bytes bytes = WriteObject(*written);
        // The empty component list (its count) comes first, then the layer.
        ASSERT_GE(bytes.size(), 8u);
        // Overwrites bytes 4 to 7 in place. The length and all later fields stay as written, so
        // only the layer differs from a normal stored object.
        std::memcpy(&bytes[4], &c.stored, sizeof(c.stored));

        Tovix::GameObject* read = static_cast<Tovix::GameObject*>(
            Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        // The capture has to start before the read, because the message is logged during the
        // transfer.
        LogCapture log;
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        read->VirtualRedirectTransfer(reader);
        const bool refused = log.Stop().find("The layer needs to be in the range [0...31]") != std::string::npos;
        EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
        EXPECT_EQ(c.expected, read->GetLayer());
        // The mask must follow the corrected layer: a stored 40 gives 1u << 0, which is 1, and a
        // stored 31 gives 0x80000000.
        EXPECT_EQ(1u << c.expected, read->GetLayerMask());
        // A message is expected exactly when the value was changed: 40 loads as 0 and is reported,
        // 8 loads as 8 and is silent.
        EXPECT_EQ(c.expected != int(c.stored), refused);
        // The name is stored after the layer, so it also shows that a refused layer does not shift
        // the rest of the read.
        EXPECT_STREQ("Stored", read->GetName());
        DestroySingleObject(written);
        DestroySingleObject(read);
    }
}
