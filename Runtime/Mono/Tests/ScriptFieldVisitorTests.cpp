// Script fields through the other visitors: arrays and lists in stored form,
// type trees of script components, guided reads against them, and reference
// remapping.

#include <map>
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include <limits>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Mono/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// The store goes through the scripting call that takes the owning object along with the slot, so
// the write barrier covers it. Pass the object that holds the field, not the one being stored. A
// null value clears the field, which the list test uses to make the reader create a new list.
void SetVisitedReference(MonoObject* object, const char* name, MonoObject* value)
{
    scripting_object_set_field_reference(object, FieldOf(object, name), value);
}

// A list's count and the length of its backing array.
std::pair<int, int> ListShape(MonoObject* list)
{
    MonoArray* items = Field<MonoArray*>(list, "_items");
    return {Field<int>(list, "_size"), int(scripting_array_length_safe(items))};
}

// The stride is fixed at 4 bytes whatever the array's element class, so an array of structs is
// seen as the raw ints in its storage. Nothing compares count with the array's length: the caller
// must keep it within the backing array.
std::vector<int> IntElements(MonoArray* array, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(*static_cast<int*>(scripting_array_element_ptr(array, i, 4)));
    return values;
}

// Going through an unsigned value keeps the shifts well defined for negative input and makes the
// result independent of the host's byte order. 0x7FFFFFFF becomes FF FF FF 7F, and -2 becomes FE
// FF FF FF.
Bytes Le32(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int value : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(std::uint32_t(value) >> (8 * i)));
    return bytes;
}


// The component gets default field values from Reset but no script. In GuidedRead its script can
// come only from the stored m_Script reference, so GetInstance is worth asking for after the read,
// not before. The caller destroys the component.
DazuRavodorud& NewVisitedComponent()
{
    DazuRavodorud* component = static_cast<DazuRavodorud*>(
        Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    return *component;
}

// Stored data and type tree of a component as a memory copy stores them.
struct VisitedComponent
{
    Bytes bytes;
    TypeTree tree;
};

// Transfers the component twice, first for the bytes and then for the tree. Both passes must use
// the same flags, because a field present in one and absent from the other would leave a tree that
// no longer describes the bytes.
VisitedComponent StoreVisited(DazuRavodorud& component)
{
    VisitedComponent stored;
    MemoryCacheWriter sink(stored.bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(kCopySerialized).InitWrite(sink);
    component.VirtualRedirectTransfer(writer);
    // The writer works through a cache in front of the sink, so the byte vector counts as complete
    // only after this has returned true.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    ProxyTransfer proxy(stored.tree, kCopySerialized, &component, int(sizeof(component)));
    component.VirtualRedirectTransfer(proxy);
    return stored;
}

// A new component read from stored data through its stored tree.
DazuRavodorud& GuidedRead(const VisitedComponent& stored)
{
    // The flags given to the reader below match those of StoreVisited, and the read covers the
    // stored bytes from offset 0 to their end. The caller destroys the returned component.
    DazuRavodorud& component = NewVisitedComponent();
    MemoryCacheReader bytes(stored.bytes);
    SafeBinaryRead reader;
    reader.Init(stored.tree, 0, stored.bytes.size(), kCopySerialized).InitRead(bytes, 0, stored.bytes.size());
    component.VirtualRedirectTransfer(reader);
    return component;
}

// Lists direct children only, in tree order, as name and type joined by a colon, such as
// "precise:double". Grandchildren need a second call on the child, as the type tree test does for
// "nested".
std::vector<std::string> ChildrenOf(const TypeTree& node)
{
    std::vector<std::string> children;
    for (const TypeTree& child : node.m_Children)
        children.push_back(child.m_Name + ":" + child.m_Type);
    return children;
}

// Returns the first direct child of that name, or null if there is none. The pointer leads into
// the node's own child storage, so it is valid only while the tree it came from lives.
const TypeTree* ChildNamed(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Maps instance IDs through a table, remembering what it was asked.
class TableRemap : public ReferenceRemapFunction
{
public:
    std::map<int, int> table;
    // IDs in the order of the visit, with repeats and zeros kept. Comparing this vector therefore
    // checks which references were visited, how often and in what order.
    std::vector<int> asked;
    // The second argument plays no part. An ID outside the table comes back unchanged, so a remap
    // with write back leaves such a reference, including an empty one with ID 0, as it was.
    int GenerateInstanceID(int instanceID, int) override
    {
        asked.push_back(instanceID);
        auto found = table.find(instanceID);
        return found != table.end() ? found->second : instanceID;
    }
};
} // namespace

// Each case compares the complete output of one script class, so a surplus byte fails as surely as
// a wrong one. In the last case the two bytes FE FF are a 16-bit -2, and the three fields end on
// 12, 20 and 24 bytes.
TEST_F(ScriptComponentTest, CollectionsWriteTheirCountOfElementsAndPadSmallOnes)
{
    const struct
    {
        const char* className;
        Bytes expected;
    } cases[] = {
        // Count 3 of capacity 8: three elements.
        {"IntList", Le32({3, 1, 2, 3})},
        // A null array writes as empty.
        {"NullIntArray", Le32({0})},
        // 4 + 5 bytes and 3 of padding; 4 + 2 bytes and 2 of padding; then the int.
        {"SmallElements", {5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0, 0, 9, 0, 0, 0}},
    };
    for (const auto& each : cases)
    {
        DazuRavodorud& component = NewScriptObject(each.className);
        EXPECT_EQ(each.expected, WriteFields(component.GetInstance())) << each.className;
        DestroySingleObject(&component);
    }
    // The write stores nothing back: the null array stays null.
    DazuRavodorud& component = NewScriptObject("NullIntArray");
    // The returned bytes were already checked in the loop above. This call is made for its effect
    // on the instance, which must be none.
    WriteFields(component.GetInstance());
    EXPECT_EQ(nullptr, Field<MonoArray*>(component.GetInstance(), "values"));
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, ListReadKeepsItsBackingArrayOnlyForTheSameCount)
{
    DazuRavodorud& component = NewScriptObject("IntList");
    MonoObject* instance = component.GetInstance();
    MonoObject* list = Field<MonoObject*>(instance, "values");
    // The array's address is taken before the first read, so the checks can tell a backing array
    // filled in place from a new one with equal contents.
    MonoArray* backing = Field<MonoArray*>(list, "_items");

    // Four bytes of count and three ints make 16. The count equals the list's present size of 3,
    // so the list object and its array of capacity 8 both stay, and just the first three elements
    // are overwritten.
    EXPECT_EQ(16u, ReadFields<false>(Le32({3, 7, 8, 9}), instance));
    EXPECT_EQ(list, Field<MonoObject*>(instance, "values"));
    EXPECT_EQ(backing, Field<MonoArray*>(list, "_items"));
    EXPECT_EQ(std::make_pair(3, 8), ListShape(list));
    EXPECT_EQ((std::vector<int>{7, 8, 9}), IntElements(backing, 3));

    // Five elements would fit the old capacity of 8, yet the array is replaced by one of exactly
    // 5. What decides is whether the count is equal, not whether the array has room. The list
    // object itself stays.
    ReadFields<false>(Le32({5, 1, 2, 3, 4, 5}), instance);
    EXPECT_EQ(std::make_pair(5, 5), ListShape(list));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), IntElements(Field<MonoArray*>(list, "_items"), 5));

    // A null list field gets a new list holding the stored count.
    SetVisitedReference(instance, "values", nullptr);
    ReadFields<false>(Le32({2, 4, 6}), instance);
    MonoObject* fresh = Field<MonoObject*>(instance, "values");
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(std::make_pair(2, 2), ListShape(fresh));
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, NullArrayReadsBackEmptyAndHostileCountsReadNothing)
{
    DazuRavodorud& component = NewScriptObject("NullIntArray");
    MonoObject* instance = component.GetInstance();
    // The null array writes as a bare zero count, and reading that count creates an array of
    // length 0. A round trip thus does not preserve the difference between null and empty.
    ReadFields<false>(WriteFields(instance), instance);
    MonoArray* values = Field<MonoArray*>(instance, "values");
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(0u, scripting_array_length(values));

    // A count the data cannot hold: logged, an empty array, nothing that size allocated.
    LogMessageCapture log;
    // The count asks for almost 8 GiB of ints, while 4 bytes follow it. The read has to compare
    // the count with what is left before it allocates.
    ReadFields<false>(Le32({0x7FFFFFFF, 1}), instance);
    values = Field<MonoArray*>(instance, "values");
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(0u, scripting_array_length(values));
    EXPECT_TRUE(log.Contains("corrupted"));
    DestroySingleObject(&component);

    // The same for a collection of plain objects.
    DazuRavodorud& mixed = NewScriptObject("MixedCollections");
    MonoObject* objects = mixed.GetInstance();
    // A second capture, so that the message logged for the int array cannot satisfy the check for
    // the object array.
    LogMessageCapture again;
    // The two zero counts pass over "words" and "targets", which come first in the class, so the
    // large number lands as the count of "items".
    ReadFields<false>(Le32({0, 0, 0x7FFFFFFF}), objects);
    EXPECT_EQ(0u, scripting_array_length(Field<MonoArray*>(objects, "items")));
    EXPECT_TRUE(again.Contains("corrupted"));
    DestroySingleObject(&mixed);
}

TEST_F(ScriptComponentTest, StringReferencePlainObjectAndStructCollectionsRoundTrip)
{
    Tovix::GameObject& go = NewObject("Target");
    DazuRavodorud& source = NewScriptObject("MixedCollections");
    MonoObject* instance = source.GetInstance();
    MonoArray* targets = Field<MonoArray*>(instance, "targets");
    // One slot of the reference array gets a live transform and slot 0 is left alone. The copy is
    // later expected to hold ID 0 there and the transform's ID in slot 1.
    Scripting::SetScriptingArrayObjectElementImpl(targets, 1, Scripting::ScriptingWrapperFor(&go.GetTransform()));

    const Bytes bytes = WriteFields(instance);
    // A null string element writes as empty; every string pads to 4.
    const Bytes words = {3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'c', 'd', 'e', 0};
    // Guards the range built on the next line. The expected 24 bytes are the count (4), "ab" with
    // its length and padding (8), the null string's zero length (4) and "cde" with its length and
    // padding (8).
    ASSERT_GE(bytes.size(), words.size());
    EXPECT_EQ(words, Bytes(bytes.begin(), bytes.begin() + words.size()));
    // The write fills the null slots of a plain-object array.
    MonoArray* items = Field<MonoArray*>(instance, "items");
    EXPECT_NE(nullptr, Scripting::GetScriptingArrayObjectElementNoRefImpl(items, 0));
    EXPECT_NE(nullptr, Scripting::GetScriptingArrayObjectElementNoRefImpl(items, 1));
    // The element exists only because the first write created it, so the value can be set no
    // earlier. The second write below then carries 1.5 and is the one the copy is read from.
    Field<float>(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, 1), "x") = 1.5f;
    const Bytes again = WriteFields(instance);

    DazuRavodorud& copy = NewScriptObject("MixedCollections");
    MonoObject* read = copy.GetInstance();
    // With the field cleared, the read has to create the struct array itself instead of filling
    // the one that the new instance came with.
    Field<MonoArray*>(read, "pairs") = nullptr;
    // The returned byte count must equal the input's size: a field read too short or too long
    // would shift everything after it.
    EXPECT_EQ(again.size(), ReadFields<false>(again, read));
    MonoObject* wordList = Field<MonoObject*>(read, "words");
    MonoArray* wordItems = Field<MonoArray*>(wordList, "_items");
    EXPECT_EQ("ab", scripting_cpp_string_for(Scripting::GetScriptingArrayStringElementNoRefImpl(wordItems, 0)));
    EXPECT_EQ("", scripting_cpp_string_for(Scripting::GetScriptingArrayStringElementNoRefImpl(wordItems, 1)));
    MonoArray* readTargets = Field<MonoArray*>(read, "targets");
    EXPECT_EQ(0, IDOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(readTargets, 0)));
    EXPECT_EQ(go.GetTransform().GetInstanceID(), IDOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(readTargets, 1)));
    MonoArray* readItems = Field<MonoArray*>(read, "items");
    EXPECT_EQ(1.5f, Field<float>(Scripting::GetScriptingArrayObjectElementNoRefImpl(readItems, 1), "x"));
    MonoArray* pairs = Field<MonoArray*>(read, "pairs");
    ASSERT_NE(nullptr, pairs);
    EXPECT_EQ((std::vector<int>{1, 2}), IntElements(pairs, 2));
    // Writing the copy must give the same bytes again, which also covers elements that the checks
    // above do not look at one by one.
    EXPECT_EQ(again, WriteFields(read));
    DestroySingleObject(&copy);
    DestroySingleObject(&source);
}

TEST_F(ScriptComponentTest, TypeTreeOfAComponentDescribesItsScriptFields)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& component = AddScript(go, "ValueFields");
    const VisitedComponent stored = StoreVisited(component);
    // The comparison fixes the order as well as the names. The component's own three fields come
    // before those of the script, and no entry for the game object appears although the component
    // is attached to one. The type name of a script's reference field has a "$" before the class,
    // while the built-in m_Script has none.
    EXPECT_EQ((std::vector<std::string>{"m_Enabled:UInt8", "m_Script:PPtr<MonoScript>", "m_Name:string",
                                        "tint:ColorRGBA", "mask:BitField", "precise:double", "position:Vector3f",
                                        "target:PPtr<$Transform>", "nested:Nested"}),
              ChildrenOf(stored.tree));
    const TypeTree* nested = ChildNamed(stored.tree, "nested");
    ASSERT_NE(nullptr, nested);
    EXPECT_EQ((std::vector<std::string>{"x:float", "y:int"}), ChildrenOf(*nested));
    // The mask singles out one bit, so other meta flags on the field do not affect the result.
    EXPECT_EQ(0x800u, ChildNamed(stored.tree, "precise")->m_MetaFlag & 0x800);

    DazuRavodorud& list = AddScript(go, "IntList");
    const VisitedComponent storedList = StoreVisited(list); // the tree must outlive the lookups below
    const TypeTree* values = ChildNamed(storedList.tree, "values");
    ASSERT_NE(nullptr, values);
    // A managed list is described as a vector with one "Array" child. Its own fields, "_items" and
    // "_size", do not show in the tree.
    EXPECT_EQ("vector", values->m_Type);
    EXPECT_EQ((std::vector<std::string>{"Array:Array"}), ChildrenOf(*values));
}

TEST_F(ScriptComponentTest, GuidedReadFillsScriptFieldsFromTheStoredTree)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& source = AddScript(go, "ValueFields");
    MonoObject* instance = source.GetInstance();
    Field<double>(instance, "precise") = 0.25;
    // The stored field is a Vector3f, so this float view sets its first component and leaves the
    // other two alone. The read is checked through the same view.
    Field<float>(instance, "position") = -3.0f;
    SetVisitedReference(instance, "target", Scripting::ScriptingWrapperFor(&go.GetTransform()));
    const VisitedComponent stored = StoreVisited(source);

    DazuRavodorud& copy = GuidedRead(stored);
    MonoObject* read = copy.GetInstance();
    // The new component had no script before the read, so an instance here shows that the stored
    // script reference was found and applied before the script's fields were filled.
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0.25, Field<double>(read, "precise"));
    EXPECT_EQ(-3.0f, Field<float>(read, "position"));
    EXPECT_EQ(go.GetTransform().GetInstanceID(), IDOf(Field<MonoObject*>(read, "target")));
    EXPECT_NE(nullptr, Field<MonoObject*>(read, "nested"));
    DestroySingleObject(&copy);

    // Collections of every element kind, guided by the stored tree.
    DazuRavodorud& mixed = AddScript(go, "MixedCollections");
    MonoArray* items = Field<MonoArray*>(mixed.GetInstance(), "items");
    // This slot gets its object before the store, so that x can be set to a value the guided read
    // must reproduce.
    Scripting::SetScriptingArrayObjectElementImpl(items, 1, scripting_object_new(GetTestScriptClass("Nested")));
    Field<float>(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, 1), "x") = 4.0f;
    // The stored copy is a temporary. It lives until the end of this full expression, which covers
    // the whole read.
    DazuRavodorud& target = GuidedRead(StoreVisited(mixed));
    MonoObject* filled = target.GetInstance();
    ASSERT_NE(nullptr, filled);
    MonoArray* readItems = Field<MonoArray*>(filled, "items");
    ASSERT_EQ(2u, scripting_array_length(readItems));
    EXPECT_EQ(4.0f, Field<float>(Scripting::GetScriptingArrayObjectElementNoRefImpl(readItems, 1), "x"));
    EXPECT_EQ((std::vector<int>{1, 2}), IntElements(Field<MonoArray*>(filled, "pairs"), 2));
    MonoArray* words = Field<MonoArray*>(Field<MonoObject*>(filled, "words"), "_items");
    EXPECT_EQ("cde", scripting_cpp_string_for(Scripting::GetScriptingArrayStringElementNoRefImpl(words, 2)));
    DestroySingleObject(&target);
}

TEST_F(ScriptComponentTest, RemapVisitsReferenceFieldsAndReplacesThemOnlyWithWriteBack)
{
    Tovix::GameObject& from = NewObject("From");
    Tovix::GameObject& to = NewObject("To");
    DazuRavodorud& component = AddScript(from, "ReferenceFields");
    MonoObject* instance = component.GetInstance();
    MonoObject* fromWrapper = Scripting::ScriptingWrapperFor(&from.GetTransform());
    // All three places, a direct field, a field of a nested object and a list element, point at
    // the same transform. That the remap then asks three times shows that it does not merge equal
    // references.
    SetVisitedReference(instance, "single", fromWrapper);
    MonoObject* box = Field<MonoObject*>(instance, "box");
    ASSERT_NE(nullptr, box);
    SetVisitedReference(box, "inner", fromWrapper);
    MonoArray* one = scripting_array_new(scripting_object_get_class(fromWrapper), sizeof(void*), 1);
    Scripting::SetScriptingArrayObjectElementImpl(one, 0, fromWrapper);
    MonoObject* many = Field<MonoObject*>(instance, "many");
    // The list is filled by hand, so "_items" and "_size" must be set together: the size says how
    // many elements of the array belong to the list. The array goes in through the reference call,
    // the plain int by direct assignment.
    scripting_object_set_field_reference(many, FieldOf(many, "_items"), reinterpret_cast<MonoObject*>(one));
    Field<int>(many, "_size") = 1;

    const int fromID = from.GetTransform().GetInstanceID();
    const int toID = to.GetTransform().GetInstanceID();
    // The pass without write back must come first. After the other one the fields hold the
    // target's ID, and a later pass would ask for that instead of fromID.
    for (bool writeBack : {false, true})
    {
        TableRemap remap;
        remap.table[fromID] = toID;
        RemapPPtrTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&remap);
        transfer.PushMetaFlag(0);
        // The transfer starts at the script instance rather than at the component, so the
        // component's own m_Script reference is not among the IDs asked for. The null argument
        // means that no script cache is used.
        TransferScriptingObject(transfer, instance, scripting_object_get_class(instance), nullptr);
        // The function is asked in both passes. Write back decides only whether its answer is
        // stored.
        EXPECT_EQ((std::vector<int>{fromID, fromID, fromID}), remap.asked) << writeBack;
        const int expected = writeBack ? toID : fromID;
        EXPECT_EQ(expected, IDOf(Field<MonoObject*>(instance, "single"))) << writeBack;
        EXPECT_EQ(expected, IDOf(Field<MonoObject*>(Field<MonoObject*>(instance, "box"), "inner"))) << writeBack;
        // The list and its array are fetched again after the transfer, so the check follows
        // whatever the field holds by then.
        MonoArray* items = Field<MonoArray*>(Field<MonoObject*>(instance, "many"), "_items");
        EXPECT_EQ(expected, IDOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, 0))) << writeBack;
    }

    // Numbers and reference-free nested objects leave no commands in the remap queue.
    SerializationCommandQueue queue;
    bool reported = false;
    // The queue is built for the remap transfer type, and what goes into it depends on that type.
    // A class without references gives an empty queue, so remapping its instances has no field to
    // visit.
    BuildSerializationCommandQueueFor<RemapPPtrTransfer>(GetTestScriptClass("NumbersOnly"), 0, queue, reported, false);
    EXPECT_TRUE(queue.empty());
}

namespace
{
// The stored bytes of an engine record through its own transfer.
template<class Record>
Bytes RecordBytes(Record& record)
{
    // Letting the record write itself keeps the expected bytes in step with its layout, so the
    // tests below need not spell that layout out. The record is taken by non-const reference
    // because the writer goes through the same Transfer method that other transfers use.
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    record.Transfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Adds no padding or separator between parts. Each part must already end where the next field
// starts, which holds for the whole records and ints joined here.
Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Keys sit at whole times with twice the time as value: key 9 is (9, 18), so evaluating a curve of
// more than nine keys at 9 gives 18. A count of 0 gives an empty curve.
AnimationCurveTpl<float> CurveWithKeys(int count)
{
    AnimationCurveTpl<float> curve;
    for (int i = 0; i < count; ++i)
        curve.AddKey(KeyframeTpl<float>(float(i), float(i * 2)));
    return curve;
}
} // namespace

TEST_F(ScriptComponentTest, NullNativeClassFieldsWriteDefaultRecordsAndStayNull)
{
    DazuRavodorud& component = NewScriptObject("NativeClassFields");
    MonoObject* instance = component.GetInstance();
    AnimationCurveTpl<float> defaultCurve;
    RectOffset defaultOffset;
    // The stream has no marker for null: a null curve or offset takes the same bytes as a default
    // record, followed by the int field with its 5. Unlike the null slots of a plain-object array,
    // these fields are not filled by the write.
    EXPECT_EQ(Joined({RecordBytes(defaultCurve), RecordBytes(defaultOffset), Le32({5})}), WriteFields(instance));
    EXPECT_EQ(nullptr, Field<MonoObject*>(instance, "curve"));
    EXPECT_EQ(nullptr, Field<MonoObject*>(instance, "offset"));
    DestroySingleObject(&component);
}

// A script's curve field is a bare curve: keys a script could not set (a time
// or a value that is not finite) are left out as it is read, with a warning;
// a stored NaN time had the curve evaluate NaN past its last finite key.
TEST_F(ScriptComponentTest, AStoredCurveFieldLeavesOutKeysAScriptCouldNotSet)
{
    DazuRavodorud& component = NewScriptObject("NativeClassFields");
    MonoObject* instance = component.GetInstance();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two good keys, one that fails by its time and one that fails by its value, so both
    // conditions are exercised separately.
    KeyframeTpl<float> keys[4];
    keys[0].time = 0, keys[0].value = 0;
    keys[1].time = 1, keys[1].value = 1;
    keys[2].time = nan, keys[2].value = 1;
    keys[3].time = 0.5f, keys[3].value = nan;
    AnimationCurveTpl<float> stored;
    stored.Assign(keys, keys + 4);
    RectOffset offset;
    const Bytes bytes = Joined({RecordBytes(stored), RecordBytes(offset), Le32({6})});
    AnimationCurveTpl<float> owned;
    MonoObject* curve = scripting_object_new(GetScriptingManager().GetCommonClasses().animationCurve);
    // The wrapper is pointed at a local curve, so the test can inspect the record directly after
    // the read.
    NativeRecordSlot<AnimationCurveTpl<float>>(curve) = &owned;
    SetVisitedReference(instance, "curve", curve);
    LogMessageCapture log;
    // Keys that are left out still count as consumed. If they did not, the offset and the int
    // after the curve would be read from the wrong place.
    EXPECT_EQ(bytes.size(), ReadFields<false>(bytes, instance));
    EXPECT_EQ(2u, owned.GetKeys().size());
    // Halfway between the kept keys (0, 0) and (1, 1). The dropped fourth key sat at this very
    // time with a NaN value, so it would show here if it had been kept.
    EXPECT_EQ(0.5f, owned.Evaluate(0.5f));
    EXPECT_EQ(1.0f, owned.Evaluate(2.0f)) << "past the last key: its value";
    EXPECT_TRUE(log.Contains("stored keys whose time or value is not finite are left out")) << log.Last();
    // The record is a local of this test. It is detached before the component goes, so that
    // nothing can reach it through the wrapper once the test has returned.
    NativeRecordSlot<AnimationCurveTpl<float>>(curve) = nullptr;
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, NativeClassFieldsReadIntoTheirWrappersRecords)
{
    DazuRavodorud& component = NewScriptObject("NativeClassFields");
    MonoObject* instance = component.GetInstance();
    AnimationCurveTpl<float> stored = CurveWithKeys(1000);
    RectOffset offset;
    offset.m_Left = 1, offset.m_Right = -2, offset.m_Top = 3, offset.m_Bottom = 40;
    const Bytes bytes = Joined({RecordBytes(stored), RecordBytes(offset), Le32({6})});

    // A curve wrapper whose record the test owns; the null offset field gets a new wrapper.
    AnimationCurveTpl<float> owned = CurveWithKeys(2);
    MonoObject* curve = scripting_object_new(GetScriptingManager().GetCommonClasses().animationCurve);
    NativeRecordSlot<AnimationCurveTpl<float>>(curve) = &owned;
    SetVisitedReference(instance, "curve", curve);
    // The owned curve starts with 2 keys and ends with the stored 1000: the read replaces the
    // contents of the record behind the wrapper and does not add to them.
    EXPECT_EQ(bytes.size(), ReadFields<false>(bytes, instance));
    EXPECT_EQ(1000u, owned.GetKeys().size());
    EXPECT_EQ(18.0f, owned.Evaluate(9.0f));
    MonoObject* offsetWrapper = Field<MonoObject*>(instance, "offset");
    ASSERT_NE(nullptr, offsetWrapper);
    ASSERT_NE(nullptr, NativeRecordOf<RectOffset>(offsetWrapper));
    EXPECT_EQ(offset, *NativeRecordOf<RectOffset>(offsetWrapper));
    EXPECT_EQ(6, Field<int>(instance, "after"));
    // Writing after the read returns the input unchanged, now with the curve taken from the test's
    // record and the offset from the newly created wrapper.
    EXPECT_EQ(bytes, WriteFields(instance));

    // A wrapper without a record: the stored curve is consumed and dropped, the rest reads on.
    NativeRecordSlot<AnimationCurveTpl<float>>(curve) = nullptr;
    LogMessageCapture log;
    // The count must match even though the curve has nowhere to go. Fields are found by position
    // alone, so the curve's bytes have to be read through to reach the offset and the int.
    EXPECT_EQ(bytes.size(), ReadFields<false>(bytes, instance));
    EXPECT_TRUE(log.Contains("of field 'curve' has no engine object"));
    EXPECT_EQ(6, Field<int>(instance, "after"));
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, DefaultStyleStoresItsFieldsInOrderWithItsFlagBytesPadded)
{
    GUIStyle style;
    const Bytes bytes = RecordBytes(style);
    // Empty name: a zero count, no bytes, no padding; eight states of a
    // reference and a colour; four offsets; font, size, style, alignment.
    ASSERT_EQ(312u, bytes.size());
    EXPECT_EQ(Le32({0}), Bytes(bytes.begin(), bytes.begin() + 4));
    // Three zero floats and an alpha of 1.0f, which is 0x3F800000 and so 00 00 80 3F in
    // little-endian order. The first state's colour starts at 12, after the name's count and an
    // 8-byte reference.
    const Bytes opaqueBlack = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};
    EXPECT_EQ(opaqueBlack, Bytes(bytes.begin() + 12, bytes.begin() + 28));
    // Word wrap off, rich text on, padding; stretch width on, stretch height off, padding.
    EXPECT_EQ((Bytes{0, 1, 0, 0}), Bytes(bytes.begin() + 280, bytes.begin() + 284));
    EXPECT_EQ((Bytes{1, 0, 0, 0}), Bytes(bytes.end() - 4, bytes.end()));
}

TEST_F(ScriptComponentTest, StyleFieldsKeepTheirWrapperAndOffsetListsFillNullElements)
{
    DazuRavodorud& component = NewScriptObject("StyleFields");
    MonoObject* instance = component.GetInstance();
    MonoObject* style = Field<MonoObject*>(instance, "style");
    // The style field comes with a wrapper and a record from the start, unlike the null curve and
    // offset fields of the other class. The lines below rely on that record.
    ASSERT_NE(nullptr, NativeRecordOf<GUIStyle>(style));
    NativeRecordOf<GUIStyle>(style)->m_Name = "box";
    NativeRecordOf<GUIStyle>(style)->m_FontSize = 13;
    const Bytes bytes = WriteFields(instance);

    NativeRecordOf<GUIStyle>(style)->m_Name.clear();
    EXPECT_EQ(bytes.size(), ReadFields<false>(bytes, instance));
    // The same wrapper must still be in the field: the read restores the name in the existing
    // record and does not replace the object a script may be holding.
    EXPECT_EQ(style, Field<MonoObject*>(instance, "style"));
    EXPECT_EQ("box", NativeRecordOf<GUIStyle>(style)->m_Name);
    EXPECT_EQ(13, NativeRecordOf<GUIStyle>(style)->m_FontSize);
    // The null element wrote a default offset and reads back as a new wrapper.
    MonoArray* offsets = Field<MonoArray*>(Field<MonoObject*>(instance, "offsets"), "_items");
    const RectOffset* first = NativeRecordOf<RectOffset>(Scripting::GetScriptingArrayObjectElementNoRefImpl(offsets, 0));
    const RectOffset* second = NativeRecordOf<RectOffset>(Scripting::GetScriptingArrayObjectElementNoRefImpl(offsets, 1));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ((RectOffset{1, 2, 3, 4}), *first);
    EXPECT_EQ(RectOffset(), *second);
    DestroySingleObject(&component);
}

namespace
{
// A reference slot and the object whose write barrier covers it.
struct ReferenceSlot
{
    // The object whose memory contains the slot, not the one the slot refers to. For a struct
    // stored in place that is the outer instance.
    MonoObject* holder;
    char* address;
};

// The reference slots of a ReferenceRuns instance in field order.
std::vector<ReferenceSlot> ReferenceRunSlots(MonoObject* instance)
{
    std::vector<ReferenceSlot> slots;
    // Field offsets reported by the runtime count from the start of the object, header included,
    // so they are added to the raw object pointer.
    auto both = [&](MonoObject* holder, char* base) {
        for (const char* name : {"first", "second"})
            slots.push_back({holder, base + scripting_field_get_offset(scripting_class_get_field_from_name(
                                                GetTestScriptClass("ReferencePair"), name))});
    };
    slots.push_back({instance, FieldOf(instance, "a")});
    slots.push_back({instance, FieldOf(instance, "b")});
    MonoObject* pair = Field<MonoObject*>(instance, "pair");
    both(pair, reinterpret_cast<char*>(pair));
    MonoClass* structClass = GetTestScriptClass("ReferenceStructPair");
    // A struct held in place has no object header, yet the offsets of its fields count one. Taking
    // the header size off again leaves the distance from the struct's start. With a 16-byte
    // header, a first field reported at 16 lands at the address of "inPlace" itself.
    for (const char* name : {"first", "second"})
        slots.push_back({instance, FieldOf(instance, "inPlace") - scripting_object_header_size() +
                                       scripting_field_get_offset(scripting_class_get_field_from_name(structClass, name))});
    slots.push_back({instance, FieldOf(instance, "c")});
    slots.push_back({instance, FieldOf(instance, "d")});
    MonoArray* pairs = Field<MonoArray*>(instance, "pairs");
    for (int i = 0; i < 2; ++i)
    {
        MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(pairs, i);
        both(element, reinterpret_cast<char*>(element));
    }
    slots.push_back({instance, FieldOf(instance, "e")});
    return slots;
}
} // namespace

TEST_F(ScriptComponentTest, RemapOfAdjacentReferencesKeepsEachToItsOwnObject)
{
    DazuRavodorud& component = NewScriptObject("ReferenceRuns");
    MonoObject* instance = component.GetInstance();
    MonoClass* klass = scripting_object_get_class(instance);
    const std::vector<ReferenceSlot> slots = ReferenceRunSlots(instance);
    // Two single fields, two in the nested object, two in the struct, "c" and "d", two in each of
    // two array elements, and "e" make 13. The order has to match the visit, since the asked IDs
    // are compared with it index by index.
    ASSERT_EQ(13u, slots.size());
    // Slot 7 ("d", inside a run) points at an object that is gone.
    const size_t doomed = 7;
    std::vector<int> fromIDs, toIDs;
    std::map<int, int> table;
    std::vector<MonoObject*> wrappers;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        Tovix::GameObject& from = NewObject("From");
        // Every slot gets its own pair of objects, so an ID stored into a neighbouring slot shows
        // up as a mismatch. The ID and the wrapper are both taken before the doomed object is
        // destroyed, while it can still supply them.
        fromIDs.push_back(from.GetTransform().GetInstanceID());
        toIDs.push_back(NewObject("To").GetTransform().GetInstanceID());
        table[fromIDs.back()] = toIDs.back();
        wrappers.push_back(Scripting::ScriptingWrapperFor(&from.GetTransform()));
        if (i == doomed)
            DestroyObjectHighLevel(&from);
    }
    MonoScriptCache* cache = AcquireMonoScriptCache(klass, 0, nullptr);
    // Four passes: without and with the script cache, each without and then with write back. The
    // results must not depend on whether the cache is used.
    for (const MonoScriptCache* used : {static_cast<const MonoScriptCache*>(nullptr), static_cast<const MonoScriptCache*>(cache)})
        for (bool writeBack : {false, true})
        {
            // Each pass changes slots, by replacing references or by clearing the one to the
            // destroyed object, so the starting state is set up anew.
            for (size_t i = 0; i < slots.size(); ++i)
                scripting_object_set_field_reference(slots[i].holder, slots[i].address, wrappers[i]);
            TableRemap remap;
            remap.table = table;
            RemapPPtrTransfer transfer(0, writeBack);
            transfer.SetGenerateIDFunctor(&remap);
            transfer.PushMetaFlag(0);
            TransferScriptingObject(transfer, instance, klass, used);
            // The ID of the destroyed object is among those expected, in its place, so its slot is
            // visited like the others.
            EXPECT_EQ(fromIDs, remap.asked) << writeBack << (used != nullptr);
            for (size_t i = 0; i < slots.size(); ++i)
            {
                // With write back, each slot ends on its own target, the doomed one included,
                // because the table maps its old ID too. Without it, the slot of the destroyed
                // object ends up null and the others keep the very same wrapper.
                MonoObject* held = *reinterpret_cast<MonoObject**>(slots[i].address);
                if (writeBack)
                    EXPECT_EQ(toIDs[i], IDOf(held)) << i;
                else if (i == doomed)
                    EXPECT_EQ(nullptr, held) << i;
                else
                    EXPECT_EQ(wrappers[i], held) << i;
            }
        }
    // Released after the last pass, since half of the passes read through this cache.
    cache->Release();
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, RemapFollowsTheReferencesOfAStyleField)
{
    DazuRavodorud& component = NewScriptObject("StyleFields");
    MonoObject* instance = component.GetInstance();
    GUIStyle& style = *NativeRecordOf<GUIStyle>(Field<MonoObject*>(instance, "style"));
    // The IDs need no objects behind them, as the checks compare numbers. Both sit in the engine
    // record behind the wrapper, so the remap has to go on from the script field into that record.
    style.m_Hover.m_Background.SetInstanceID(11);
    style.m_Font.SetInstanceID(12);
    TableRemap remap;
    remap.table = {{11, 21}, {12, 22}};
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    transfer.PushMetaFlag(0);
    TransferScriptingObject(transfer, instance, scripting_object_get_class(instance), nullptr);
    // Eight backgrounds, then the font.
    EXPECT_EQ((std::vector<int>{0, 11, 0, 0, 0, 0, 0, 0, 12}), remap.asked);
    // The new IDs show through the reference taken before the transfer, so the record was changed
    // in place.
    EXPECT_EQ(21, style.m_Hover.m_Background.GetInstanceID());
    EXPECT_EQ(22, style.m_Font.GetInstanceID());
    DestroySingleObject(&component);
}
