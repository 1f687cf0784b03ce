// Script fields across layouts: the type trees script classes give, reads of
// data stored with an earlier layout of a class, and reference remapping of
// script fields as cloning and collection drive it.

#include <cstdio>
#include <sstream>
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Mono/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StdConverters.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// One line per node: name, type, byte size, meta flags, version.
void Describe(const TypeTree& node, int depth, std::ostringstream& out)
{
    char line[256];
    std::snprintf(line, sizeof(line), "%*s%s:%s %d 0x%x v%d\n", depth * 2, "", node.m_Name.c_str(), node.m_Type.c_str(),
                  node.m_ByteSize, unsigned(node.m_MetaFlag), node.m_Version);
    out << line;
    for (const TypeTree& child : node.m_Children)
        Describe(child, depth + 1, out);
}

// The script fields' nodes: the root's children after the engine data.
std::string DescribeScriptFields(const TypeTree& root)
{
    std::ostringstream out;
    bool afterName = false;
    for (const TypeTree& child : root.m_Children)
    {
        if (afterName)
            Describe(child, 0, out);
        afterName = afterName || child.m_Name == "m_Name";
    }
    return out.str();
}

TypeTree TreeOf(DazuRavodorud& component)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kCopySerialized, &component, int(sizeof(component)));
    component.VirtualRedirectTransfer(proxy);
    return tree;
}

TypeTree* NodeAt(TypeTree& root, std::initializer_list<const char*> path)
{
    TypeTree* node = &root;
    for (const char* name : path)
    {
        TypeTree* next = nullptr;
        for (TypeTree& child : node->m_Children)
            if (child.m_Name == name)
                next = &child;
        if (next == nullptr)
            return nullptr;
        node = next;
    }
    return node;
}

struct StoredComponent
{
    Bytes bytes;
    TypeTree tree;
};

StoredComponent Store(DazuRavodorud& component)
{
    StoredComponent stored;
    MemoryCacheWriter sink(stored.bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(kCopySerialized).InitWrite(sink);
    component.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    stored.tree = TreeOf(component);
    return stored;
}

// Reads the stored script fields into an instance of another class, as the
// component's guided read does once its script is set.
void ReadStoredFieldsInto(const StoredComponent& stored, MonoObject* instance)
{
    // The stored-type conversions and renames, as the player's start registers them.
    static const bool registered = (InitializeStdConverters(), InitializeGlobalNameConversion(), true);
    (void)registered;
    MemoryCacheReader bytes(stored.bytes);
    SafeBinaryRead reader;
    reader.Init(stored.tree, 0, stored.bytes.size(), kCopySerialized).InitRead(bytes, 0, stored.bytes.size());
    MonoClass* klass = scripting_object_get_class(instance);
    ASSERT_NE(0, reader.BeginTransfer("Base", "DazuRavodorud", nullptr, true));
    reader.OverrideRootTypeName(scripting_class_get_name(klass));
    // With the class's cache: a stored layout that differs is not streamed.
    MonoScriptCache* cache = AcquireMonoScriptCache(klass, 0, nullptr);
    TransferScriptingObject(reader, instance, klass, cache);
    cache->Release();
    reader.EndTransfer();
}

std::vector<int> IntElements(MonoArray* array)
{
    std::vector<int> values;
    for (uintptr_t i = 0; array != nullptr && i < scripting_array_length(array); ++i)
        values.push_back(*static_cast<int*>(scripting_array_element_ptr(array, int(i), 4)));
    return values;
}

std::vector<int> ByteElements(MonoArray* array)
{
    std::vector<int> values;
    for (uintptr_t i = 0; array != nullptr && i < scripting_array_length(array); ++i)
        values.push_back(*static_cast<uint8_t*>(scripting_array_element_ptr(array, int(i), 1)));
    return values;
}

std::string StringField(MonoObject* object, const char* name)
{
    return scripting_cpp_string_for(Field<MonoString*>(object, name));
}

GUIStyle& StyleOf(MonoObject* wrapper)
{
    GUIStyle* style = NativeRecordOf<GUIStyle>(wrapper);
    EXPECT_NE(nullptr, style);
    static GUIStyle none;
    return style != nullptr ? *style : none;
}


void SetReference(MonoObject* object, const char* name, MonoObject* value)
{
    scripting_object_set_field_reference(object, FieldOf(object, name), value);
}

// Answers through a table, remembering each question and its meta flags.
class RecordingRemap : public ReferenceRemapFunction
{
public:
    std::map<int, int> table;
    std::vector<std::pair<int, int>> asked;
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        asked.push_back({instanceID, metaFlags});
        auto found = table.find(instanceID);
        return found != table.end() ? found->second : instanceID;
    }
};

void Remap(MonoObject* instance, ReferenceRemapFunction& remap, bool writeBack)
{
    RemapPPtrTransfer transfer(0, writeBack);
    transfer.SetGenerateIDFunctor(&remap);
    transfer.PushMetaFlag(0);
    TransferScriptingObject(transfer, instance, scripting_object_get_class(instance), nullptr);
}
} // namespace

TEST_F(ScriptComponentTest, TypeTreesOfScriptFieldsGiveEachShapeItsTypeSizeAndMarks)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& component = AddScript(go, "TreeShapes");
    ASSERT_EQ(nullptr, Field<MonoObject*>(component.GetInstance(), "single"));
    const TypeTree tree = TreeOf(component);
    // Marks are a node's own flags ORed with its ancestors' (0x800 for every
    // script field, 0x900 for bools); 0x4000 marks alignment after a node.
    const char* expected = R"(flag:UInt8 1 0x4900 v1
small:UInt8 1 0x4800 v1
smallEnum:UInt8 1 0x4800 v1
signedSmall:SInt8 1 0x4800 v1
count:int 4 0x800 v1
label:string -1 0x8800 v1
  Array:Array -1 0x4801 v1
    size:int 4 0x801 v1
    data:char 1 0x801 v1
position:Vector3f 12 0x200800 v1
  x:float 4 0x200800 v1
  y:float 4 0x200800 v1
  z:float 4 0x200800 v1
area:Rectf 16 0x800 v2
  x:float 4 0x800 v1
  y:float 4 0x800 v1
  width:float 4 0x800 v1
  height:float 4 0x800 v1
color:ColorRGBA 16 0x200800 v1
  r:float 4 0x200801 v1
  g:float 4 0x200801 v1
  b:float 4 0x200801 v1
  a:float 4 0x200801 v1
tint:ColorRGBA 4 0x800 v2
  rgba:unsigned int 4 0x801 v1
mask:BitField 4 0x800 v2
  m_Bits:unsigned int 4 0x400801 v1
target:PPtr<$Transform> 8 0x800 v1
  m_FileID:int 4 0x801 v1
  m_PathID:int 4 0x801 v1
offset:RectOffset 16 0x800 v1
  m_Left:int 4 0x800 v1
  m_Right:int 4 0x800 v1
  m_Top:int 4 0x800 v1
  m_Bottom:int 4 0x800 v1
bytes:vector -1 0xc800 v1
  Array:Array -1 0x4800 v1
    size:int 4 0x800 v1
    data:UInt8 1 0x800 v1
sbytes:vector -1 0x4800 v1
  Array:Array -1 0x800 v1
    size:int 4 0x800 v1
    data:SInt8 1 0x800 v1
ints:vector -1 0x800 v1
  Array:Array -1 0x800 v1
    size:int 4 0x800 v1
    data:int 4 0x800 v1
longs:vector -1 0x800 v1
  Array:Array -1 0x800 v1
    size:int 4 0x800 v1
    data:SInt64 8 0x800 v1
items:Nested -1 0x800 v1
  Array:Array -1 0x800 v1
    size:int 4 0x800 v1
    data:Generic Mono 8 0x800 v1
      x:float 4 0x800 v1
      y:int 4 0x800 v1
single:Nested 8 0x800 v1
  x:float 4 0x800 v1
  y:int 4 0x800 v1
)";
    EXPECT_EQ(expected, DescribeScriptFields(tree));
    // The string's alignment mark reaches the root.
    EXPECT_EQ(0x8000u, tree.m_MetaFlag & 0x8000);
    // Describing the instance filled its null nested field.
    EXPECT_NE(nullptr, Field<MonoObject*>(component.GetInstance(), "single"));

    // A style records its name aligned and its text colours as vector-like values.
    TypeTree styles = TreeOf(AddScript(go, "StyleFields"));
    ASSERT_NE(nullptr, NodeAt(styles, {"style", "m_Name"}));
    EXPECT_EQ(0x4000u, NodeAt(styles, {"style", "m_Name"})->m_MetaFlag & 0x4000);
    EXPECT_EQ(0x200000u, NodeAt(styles, {"style", "m_Hover", "m_TextColor"})->m_MetaFlag & 0x200000);
    EXPECT_EQ(1u, NodeAt(styles, {"style", "m_Hover", "m_TextColor", "a"})->m_MetaFlag & 1);
}

TEST_F(ScriptComponentTest, DataStoredBeforeAScriptEditReadsIntoTheEditedClass)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& before = AddScript(go, "SkinBeforeEdit");
    MonoObject* old = before.GetInstance();
    Field<int>(old, "oldMask") = 0x20;
    StyleOf(Field<MonoObject*>(old, "style")).m_Name = "old";
    StyleOf(Field<MonoObject*>(old, "style")).m_Font.SetInstanceID(1234);
    MonoObject* customList = Field<MonoObject*>(old, "customStyles");
    StyleOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(Field<MonoArray*>(customList, "_items"), 0)).m_Name = "custom";
    StoredComponent stored = Store(before);
    // The mask was written by the version that had one layer fewer; the
    // style's font was not stored (the same bytes under another name).
    NodeAt(stored.tree, {"oldMask"})->m_Version = 1;
    NodeAt(stored.tree, {"style", "m_Font"})->m_Name = "m_FontOfAnotherLayout";

    DazuRavodorud& after = NewScriptObject("GUISkin");
    MonoObject* skin = after.GetInstance();
    MonoArray* sameArray = Field<MonoArray*>(skin, "same");
    MonoArray* shorterArray = Field<MonoArray*>(skin, "shorter");
    StyleOf(Field<MonoObject*>(skin, "style")).m_Font.SetInstanceID(77);
    ReadStoredFieldsInto(stored, skin);

    // Reordered fields are all found.
    EXPECT_EQ(11, Field<int>(skin, "first"));
    EXPECT_EQ(22, Field<int>(skin, "second"));
    // int into float converts; float into int does not; SInt64 elements convert to nothing.
    EXPECT_EQ(7.0f, Field<float>(skin, "becameFloat"));
    EXPECT_EQ(3, Field<int>(skin, "becameInt"));
    MonoObject* wide = Field<MonoObject*>(skin, "wide");
    ASSERT_EQ(1, Field<int>(wide, "_size"));
    EXPECT_EQ(0, IntElements(Field<MonoArray*>(wide, "_items"))[0]);
    // A bool is read as a byte: 256 truncates to 0.
    EXPECT_FALSE(Field<bool>(skin, "wasInt256"));
    // A float stored where a string is read leaves it empty; a string not stored keeps its value.
    EXPECT_EQ("", StringField(skin, "wasFloat"));
    EXPECT_EQ("kept", StringField(skin, "added"));
    // Struct members match by name.
    const float* vector = &Field<float>(skin, "wasVector4");
    EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(vector, vector + 3));
    const float* color = &Field<float>(skin, "wasColor32");
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}), std::vector<float>(color, color + 4));
    EXPECT_EQ(0xFFFF0020u, Field<uint32_t>(skin, "oldMask"));
    // A different count gives a new array; the same count refills the array; a stored non-array empties it.
    EXPECT_NE(shorterArray, Field<MonoArray*>(skin, "shorter"));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), IntElements(Field<MonoArray*>(skin, "shorter")));
    EXPECT_EQ(sameArray, Field<MonoArray*>(skin, "same"));
    EXPECT_EQ((std::vector<int>{4, 5, 6}), IntElements(sameArray));
    ASSERT_NE(nullptr, Field<MonoArray*>(skin, "notArray"));
    EXPECT_EQ(0u, scripting_array_length(Field<MonoArray*>(skin, "notArray")));
    EXPECT_EQ((std::vector<int>{1, 44}), ByteElements(Field<MonoArray*>(skin, "asBytes")));
    // The style reads from a default style: the font not stored is the default's.
    EXPECT_EQ("old", StyleOf(Field<MonoObject*>(skin, "style")).m_Name);
    EXPECT_EQ(0, StyleOf(Field<MonoObject*>(skin, "style")).m_Font.GetInstanceID());
    // The skin's renamed styles.
    MonoObject* custom = Field<MonoObject*>(skin, "m_CustomStyles");
    ASSERT_NE(nullptr, custom);
    ASSERT_EQ(1, Field<int>(custom, "_size"));
    EXPECT_EQ("custom", StyleOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(Field<MonoArray*>(custom, "_items"), 0)).m_Name);
    // Fields the data lacks: a null plain object is made, a null array stays null.
    EXPECT_NE(nullptr, Field<MonoObject*>(skin, "addedNested"));
    EXPECT_EQ(nullptr, Field<MonoArray*>(skin, "addedArray"));
    DestroySingleObject(&after);
}

TEST_F(ScriptComponentTest, GuidedReadOfAHostileCountLogsAndReadsTheRestOfTheFields)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& before = AddScript(go, "SkinBeforeEdit");
    StoredComponent stored = Store(before);
    // "shorter": the count 3 and its elements 1, 2, 3; then "same" follows.
    const Bytes shorter = {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    auto at = std::search(stored.bytes.begin(), stored.bytes.end(), shorter.begin(), shorter.end());
    ASSERT_NE(stored.bytes.end(), at);
    at[0] = 0xFF, at[1] = 0xFF, at[2] = 0xFF, at[3] = 0x7F;

    DazuRavodorud& after = NewScriptObject("GUISkin");
    MonoObject* skin = after.GetInstance();
    LogMessageCapture log;
    ReadStoredFieldsInto(stored, skin);
    EXPECT_FALSE(log.Empty());
    MonoArray* hostile = Field<MonoArray*>(skin, "shorter");
    EXPECT_LE(scripting_array_length_safe(hostile), 5u);
    // Fields stored before it read; those stored after it cannot be located and keep their values.
    EXPECT_EQ(22, Field<int>(skin, "second"));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), IntElements(Field<MonoArray*>(skin, "same")));
    EXPECT_EQ((std::vector<int>{1, 2}), IntElements(Field<MonoArray*>(skin, "notArray")));
    DestroySingleObject(&after);
}

TEST_F(ScriptComponentTest, RemapWithoutWriteBackStillDropsReferencesToDestroyedObjects)
{
    Tovix::GameObject& holder = NewObject("Holder");
    Tovix::GameObject& doomed = NewObject("Doomed");
    DazuRavodorud& component = AddScript(holder, "AllReferenceKinds");
    MonoObject* instance = component.GetInstance();
    SetReference(instance, "single", Scripting::ScriptingWrapperFor(&doomed.GetTransform()));
    MonoArray* many = Field<MonoArray*>(instance, "many");
    Scripting::SetScriptingArrayObjectElementImpl(many, 1, Scripting::ScriptingWrapperFor(&holder.GetTransform()));
    const int doomedID = doomed.GetTransform().GetInstanceID();
    DestroyObjectHighLevel(&doomed);

    RecordingRemap remap;
    Remap(instance, remap, false);
    EXPECT_EQ(nullptr, Field<MonoObject*>(instance, "single"));
    // The array keeps its identity; the null element was asked about as 0.
    EXPECT_EQ(many, Field<MonoArray*>(instance, "many"));
    EXPECT_EQ(holder.GetTransform().GetInstanceID(), IDOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(many, 1)));
    // Single, nested, two elements, eight style backgrounds and the font: all as script fields.
    ASSERT_EQ(13u, remap.asked.size());
    EXPECT_EQ(doomedID, remap.asked[0].first);
    EXPECT_EQ(0, remap.asked[2].first);
    for (const auto& [id, flags] : remap.asked)
        EXPECT_EQ(0x800, flags & 0x800) << id;
}

TEST_F(ScriptComponentTest, RemapStoresANullListBackOnlyWhenWritingBack)
{
    DazuRavodorud& component = NewScriptObject("NullReferenceList");
    MonoObject* instance = component.GetInstance();
    RecordingRemap remap;
    Remap(instance, remap, false);
    EXPECT_EQ(nullptr, Field<MonoObject*>(instance, "targets"));
    Remap(instance, remap, true);
    MonoObject* list = Field<MonoObject*>(instance, "targets");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, Field<int>(list, "_size"));
    EXPECT_TRUE(remap.asked.empty());
    DestroySingleObject(&component);

    // Hooks: before-serialize on every remap, after-deserialize only when writing back.
    DazuRavodorud& hooked = NewScriptObject("WithHooks");
    for (bool writeBack : {false, true})
    {
        ScriptCalls().clear();
        Remap(hooked.GetInstance(), remap, writeBack);
        std::vector<std::string> expected{"OnBeforeSerialize"};
        if (writeBack)
            expected.push_back("OnAfterDeserialize");
        EXPECT_EQ(expected, ScriptCallsOf(hooked)) << writeBack;
    }
    DestroySingleObject(&hooked);
}

TEST_F(ScriptComponentTest, AClonedHierarchysScriptFieldsPointIntoTheClone)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& child = NewObject("Child", &root);
    Tovix::GameObject& outside = NewObject("Outside");
    DazuRavodorud& component = AddScript(root, "AllReferenceKinds");
    MonoObject* instance = component.GetInstance();
    SetReference(instance, "single", Scripting::ScriptingWrapperFor(&child.GetTransform()));
    SetReference(Field<MonoObject*>(instance, "box"), "inner", Scripting::ScriptingWrapperFor(&outside.GetTransform()));
    Scripting::SetScriptingArrayObjectElementImpl(Field<MonoArray*>(instance, "many"), 0,
                                                  Scripting::ScriptingWrapperFor(&root.GetTransform()));

    Tovix::GameObject* copy = static_cast<Tovix::GameObject*>(CloneObject(root));
    ASSERT_NE(nullptr, copy);
    m_Roots.push_back(copy->GetInstanceID());
    DazuRavodorud* cloned = copy->QueryComponent<DazuRavodorud>();
    ASSERT_NE(nullptr, cloned);
    ASSERT_NE(instance, cloned->GetInstance());
    MonoObject* clone = cloned->GetInstance();
    ASSERT_EQ(1, copy->GetTransform().GetChildrenCount());
    EXPECT_EQ(copy->GetTransform().GetChild(0).GetInstanceID(), IDOf(Field<MonoObject*>(clone, "single")));
    EXPECT_EQ(copy->GetTransform().GetInstanceID(),
              IDOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(Field<MonoArray*>(clone, "many"), 0)));
    EXPECT_EQ(outside.GetTransform().GetInstanceID(), IDOf(Field<MonoObject*>(Field<MonoObject*>(clone, "box"), "inner")));
}

// The collector follows references held in script fields (single and in a
// list), not only the engine's own.
TEST_F(ScriptComponentTest, TheUnusedAssetCollectionKeepsWhatScriptFieldsReference)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& holder = AddScript(go, "SettingsHolder");
    DazuRavodorud& single = NewScriptObject("Settings");
    DazuRavodorud& listed = NewScriptObject("Settings");
    DazuRavodorud& unused = NewScriptObject("Settings");
    const int singleID = single.GetInstanceID(), listedID = listed.GetInstanceID(), unusedID = unused.GetInstanceID();
    MonoObject* instance = holder.GetInstance();
    SetReference(instance, "held", single.GetInstance());
    MonoObject* list = Field<MonoObject*>(instance, "heldInList");
    MonoArray* items = scripting_array_new(scripting_object_get_class(listed.GetInstance()), sizeof(void*), 1);
    Scripting::SetScriptingArrayObjectElementImpl(items, 0, listed.GetInstance());
    SetReference(list, "_items", reinterpret_cast<MonoObject*>(items));
    Field<int>(list, "_size") = 1;
    {
        LogMessageCapture quiet;
        // Managed references aside: only the engine's walk through the fields keeps them.
        GarbageCollectSharedAssets(false);
    }
    EXPECT_NE(nullptr, Object::IDToPointer(singleID));
    EXPECT_NE(nullptr, Object::IDToPointer(listedID));
    EXPECT_EQ(nullptr, Object::IDToPointer(unusedID));
    DestroySingleObject(Object::IDToPointer(singleID));
    DestroySingleObject(Object::IDToPointer(listedID));
}
