// Script fields in stored form: which fields a class stores, their bytes in
// both byte orders, nested objects, hooks, and the cached command queues.

#include <atomic>
#include <cstdio>
#include <sstream>
#include <thread>
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/SerializableFieldRules.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Mono/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::string& LoggedText()
{
    static std::string text;
    return text;
}

void CollectLog(const std::string& condition, const std::string&, int) { LoggedText() += condition + "\n"; }

// The log entries made while it lives.
struct LogCollector
{
    LogCollector()
    {
        LoggedText().clear();
        RegisterLogCallback(CollectLog, true);
    }
    ~LogCollector() { RegisterLogCallback(nullptr, false); }
    const std::string& Text() const { return LoggedText(); }
};

std::vector<std::string> QueueFieldNames(const char* className)
{
    SerializationCommandQueue queue;
    bool reported = false;
    BuildSerializationCommandQueueFor<StreamedBinaryWrite<false>>(GetTestScriptClass(className), 0, queue, reported,
                                                                  false);
    std::vector<std::string> names;
    for (const SerializationCommand& command : queue)
        names.push_back(command.arguments.method.IsNull() ? command.arguments.info.fieldName : "<hook>");
    return names;
}

// The fields the rules pick for a class, its base classes' first, not nested.
void CollectPickedFields(MonoClass* klass, const CommonScriptingClasses& common, std::vector<std::string>& names)
{
    MonoClass* parent = scripting_class_get_parent(klass);
    if (parent != nullptr && parent != common.dazuRavodorud && parent != common.scriptableObject &&
        parent != common.systemObject)
        CollectPickedFields(parent, common, names);
    std::vector<MonoClassField*> fields;
    scripting_class_get_fields(klass, fields);
    bool reported = true;
    for (MonoClassField* handle : fields)
    {
        TransferFieldInfo field = DescribeField(handle);
        if (ShouldTransferField(reported, klass, 0, field, common))
            names.push_back(field.name);
    }
}

// "Name: field field ..." per script class, as the reflection oracle prints it.
std::string PickedFieldsLine(const std::string& className)
{
    std::vector<std::string> names;
    CollectPickedFields(GetTestScriptClass(className.c_str()), GetScriptingManager().GetCommonClasses(), names);
    std::string line = className + ":";
    for (const std::string& name : names)
        line += " " + name;
    return line;
}

Bytes WriteComponent(DazuRavodorud& component)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(kCopySerialized).InitWrite(sink); // as cloning: no m_GameObject
    component.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

size_t ReadComponent(const Bytes& bytes, DazuRavodorud& component)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(kCopySerialized).InitRead(source, 0, bytes.size());
    component.VirtualRedirectTransfer(reader);
    return reader.GetCachedReader().End();
}

DazuRavodorud& NewComponent()
{
    DazuRavodorud* component = static_cast<DazuRavodorud*>(
        Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    return *component;
}
} // namespace

TEST_F(ScriptComponentTest, FieldRulesPickStoredFieldsInDeclarationOrder)
{
    const struct
    {
        const char* className;
        std::vector<std::string> fields;
    } cases[] = {
        // Refused: private without attribute, static, const, read-only, not-serialized,
        // the narrow and wide integers, arrays of them, delegates, unmarked classes,
        // and a plain class's field of its own type.
        {"FieldRules", {"a", "shown", "position", "tint", "mask", "target", "nested", "x", "y", "mode"}},
        // The declaring class decides about private fields; base fields come first.
        {"PrivatesDerived", {"basePrivate", "derivedPublic"}},
        {"WithHooks", {"<hook>", "value", "<hook>"}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.fields, QueueFieldNames(each.className)) << each.className;
}

// A tool may make a script manager of its own, which then sits in the context
// slot; queues of a class keep using the classes of the manager that loaded it.
TEST_F(ScriptComponentTest, QueuesAreBuiltAgainstTheManagerThatLoadedTheClass)
{
    const std::vector<std::string> fields = {"tint", "mask", "precise", "position", "target", "nested", "x", "y"};
    EXPECT_EQ(fields, QueueFieldNames("ValueFields"));
    Object* loader = GetManagerPtrFromContext(ManagerContext::kMonoManager);
    Object* other = Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_EQ(other, GetManagerPtrFromContext(ManagerContext::kMonoManager)) << "a new manager takes the slot";
    const std::vector<std::string> withOther = QueueFieldNames("ValueFields");
    std::vector<std::string> unstored;
    FindUnstoredScriptFields(GetTestScriptClass("ValueFields"), unstored);
    SetManagerPtrInContext(ManagerContext::kMonoManager, loader);
    DestroySingleObject(other);
    EXPECT_EQ(fields, withOther);
    EXPECT_TRUE(unstored.empty()) << unstored.front();
}

// The fields the rules store but no command can: what a writer must refuse.
TEST_F(ScriptComponentTest, FieldsTheWriteCannotStoreAreNamed)
{
    const struct
    {
        const char* className;
        std::vector<std::string> unstored;
    } cases[] = {
        {"FieldRules", {"FieldRules.notMarked"}},
        {"ValueFields", {}},
        {"MixedCollections", {}},
    };
    for (const auto& each : cases)
    {
        std::vector<std::string> unstored;
        FindUnstoredScriptFields(GetTestScriptClass(each.className), unstored);
        EXPECT_EQ(each.unstored, unstored) << each.className;
    }
}

TEST_F(ScriptComponentTest, FieldRulesAgreeWithTheReflectionOracle)
{
    const std::string command = std::string("mono ") + TOVIX_TEST_DATA_DIR + "/FieldRulesOracle.exe " + TOVIX_TEST_DATA_DIR +
                                "/Managed/ScriptComponentTests.dll";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof(buffer), pipe))
        output.append(buffer, read);
    EXPECT_EQ(0, pclose(pipe)) << output;
    EXPECT_NE(std::string::npos, output.find("\nFieldRules: a shown position tint mask target nested notMarked mode\n")) << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line, PickedFieldsLine(line.substr(0, line.find(':'))));
}

TEST_F(ScriptComponentTest, PlainFieldsWriteAlignedLittleEndian)
{
    DazuRavodorud& component = NewScriptObject("PlainFields");
    const Bytes expected = {1, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_EQ(expected, WriteFields(component.GetInstance()));
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, SwappedReadSwapsNumbersAndRefusesHostileStringCount)
{
    DazuRavodorud& component = NewScriptObject("PlainFields");
    MonoObject* instance = component.GetInstance();
    const Bytes bytes = {1, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0};
    LogCollector log;
    ReadFields<true>(bytes, instance);
    const std::string text = log.Text();
    EXPECT_EQ(0x07000000, Field<int>(instance, "count"));
    // 0x03000000 bytes cannot follow: an error and an empty string, nothing that size allocated.
    MonoString* label = Field<MonoString*>(instance, "label");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("", scripting_cpp_string_for(label));
    EXPECT_NE(std::string::npos, text.find("corrupted")) << text;
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, SwappedReadKeepsColor32ByteOrderAndSwapsTheRest)
{
    DazuRavodorud& component = NewScriptObject("ValueFields");
    MonoObject* instance = component.GetInstance();
    Bytes bytes = {1, 2, 3, 4, 0, 0, 0, 5, 1, 2, 3, 4, 5, 6, 7, 8};
    bytes.resize(bytes.size() + 12 + 8 + 8, 0); // position, target, nested x and y
    ReadFields<true>(bytes, instance);
    const std::uint8_t* tint = &Field<std::uint8_t>(instance, "tint");
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{tint[0], tint[1], tint[2], tint[3]}));
    EXPECT_EQ(5, Field<int>(instance, "mask"));
    double expected;
    const std::uint8_t reversed[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    std::memcpy(&expected, reversed, 8);
    EXPECT_EQ(expected, Field<double>(instance, "precise"));
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, ComponentRoundTripCarriesValuesReferencesAndNestedObjects)
{
    Tovix::GameObject& go = NewObject("Holder");
    DazuRavodorud& source = AddScript(go, "ValueFields");
    MonoObject* instance = source.GetInstance();
    Field<float>(instance, "position") = 2.5f;
    Field<double>(instance, "precise") = 0.125;
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&go.GetTransform());
    ASSERT_NE(nullptr, wrapper);
    scripting_object_set_field_reference(instance, &Field<MonoObject*>(instance, "target"), wrapper);
    // A null serializable class field is filled by the write itself.
    ASSERT_EQ(nullptr, Field<MonoObject*>(instance, "nested"));
    const Bytes bytes = WriteComponent(source);
    EXPECT_NE(nullptr, Field<MonoObject*>(instance, "nested"));

    DazuRavodorud& copy = NewComponent();
    EXPECT_EQ(bytes.size(), ReadComponent(bytes, copy));
    MonoObject* read = copy.GetInstance();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(2.5f, Field<float>(read, "position"));
    EXPECT_EQ(0.125, Field<double>(read, "precise"));
    MonoObject* target = Field<MonoObject*>(read, "target");
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(go.GetTransform().GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(target));
    EXPECT_NE(nullptr, Field<MonoObject*>(read, "nested"));
    // Written again, the copy stores the same bytes.
    EXPECT_EQ(bytes, WriteComponent(copy));
    DestroySingleObject(&copy);
}

TEST_F(ScriptComponentTest, SerializationHooksRunOncePerWriteAndRead)
{
    DazuRavodorud& component = NewScriptObject("WithHooks");
    ScriptCalls().clear();
    const Bytes bytes = WriteFields(component.GetInstance());
    EXPECT_EQ(std::vector<std::string>{"OnBeforeSerialize"}, ScriptCallsOf(component));
    ScriptCalls().clear();
    ReadFields<false>(bytes, component.GetInstance());
    EXPECT_EQ(std::vector<std::string>{"OnAfterDeserialize"}, ScriptCallsOf(component));
    DestroySingleObject(&component);
}

// A nested struct's hook is called on the struct's own stored data.
TEST_F(ScriptComponentTest, ANestedStructsHookRunsOnItsStoredValue)
{
    DazuRavodorud& component = NewScriptObject("WithHookedValue");
    const Bytes bytes = WriteFields(component.GetInstance());
    ReadFields<false>(bytes, component.GetInstance());
    ScriptingInvocation seen(GetTestScriptClass("WithHookedValue"), "Seen");
    seen.object = component.GetInstance();
    MonoObject* result = seen.Invoke();
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(42, *static_cast<int*>(scripting_object_unbox(result)));
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, DepthLimitIsReportedOncePerCachePopulation)
{
    MonoScriptCache* cache = AcquireMonoScriptCache(GetTestScriptClass("DeepChain"), 0, nullptr);
    ASSERT_NE(nullptr, cache);
    LogCollector log;
    bool reported = false;
    const SerializationCommandQueue* queue = FindCommandsInCache(cache, SignatureOf<StreamedBinaryRead<false>>(), reported);
    const std::string text = log.Text();
    ASSERT_NE(nullptr, queue);
    size_t count = 0;
    for (size_t at = text.find("Serialization depth limit exceeded at 'ScriptComponentTests::LinkBack'");
         at != std::string::npos; at = text.find("Serialization depth limit", at + 1))
        ++count;
    EXPECT_EQ(1u, count) << text;
    // The objects at depths 1 to 8 each store their value; the next link stops at 8.
    size_t values = 0;
    for (const SerializationCommand& command : *queue)
        values += std::string(command.arguments.info.fieldName) == "value";
    EXPECT_EQ(8u, values);
    cache->Release();
}

namespace
{
std::atomic<int> gDepthLimitContext{-1};

void CollectDepthLimitContext(const std::string& message, int, const char*, int, int, int instanceID, int)
{
    if (message.find("Serialization depth limit") != std::string::npos)
        gDepthLimitContext = instanceID;
}

int DepthLimitContextOfTemporaryQueue(const char* className)
{
    gDepthLimitContext = -1;
    SerializationCommandQueue queue;
    bool reported = false;
    BuildSerializationCommandQueueFor<StreamedBinaryRead<false>>(GetTestScriptClass(className), 0, queue, reported, false);
    return gDepthLimitContext;
}
} // namespace

TEST_F(ScriptComponentTest, DepthLimitErrorNamesTheDeclaringClassScriptOnTheMainThreadOnly)
{
    const int script = ScriptFor("LinkBack").GetInstanceID();
    LogCollector quiet;
    RegisterLogToConsole(CollectDepthLimitContext);
    EXPECT_EQ(script, DepthLimitContextOfTemporaryQueue("DeepChain"));
    int offMainThread = -1;
    MonoDomain* domain = scripting_domain_get();
    std::thread builder([&] {
        ScriptingScopedThreadAttach attach(domain);
        offMainThread = DepthLimitContextOfTemporaryQueue("DeepChain");
    });
    builder.join();
    RegisterLogToConsole(nullptr);
    EXPECT_EQ(0, offMainThread);
}

// The cached queues move adjacent plain values as one block: the bytes must
// be those of the field-by-field queue a class without a cache runs.
TEST_F(ScriptComponentTest, CachedQueuesWriteAndReadTheBytesOfFieldByFieldQueues)
{
    for (const char* className : {"RunFields", "ValueFields", "PlainFields", "MixedCollections"})
    {
        MonoScriptCache* cache = AcquireMonoScriptCache(GetTestScriptClass(className), 0, nullptr);
        ASSERT_NE(nullptr, cache);
        DazuRavodorud& component = NewScriptObject(className);
        MonoObject* instance = component.GetInstance();
        const Bytes fieldByField = WriteFields(instance);
        EXPECT_EQ(fieldByField, WriteFields(instance, cache)) << className;

        DazuRavodorud& copy = NewScriptObject(className);
        EXPECT_EQ(fieldByField.size(), ReadFields<false>(fieldByField, copy.GetInstance(), cache)) << className;
        EXPECT_EQ(fieldByField, WriteFields(copy.GetInstance())) << className;
        DestroySingleObject(&copy);
        DestroySingleObject(&component);
        cache->Release();
    }
    // A truncated block reads what there is and reports the rest.
    MonoScriptCache* cache = AcquireMonoScriptCache(GetTestScriptClass("RunFields"), 0, nullptr);
    DazuRavodorud& component = NewScriptObject("RunFields");
    const Bytes full = WriteFields(component.GetInstance());
    LogCollector log;
    ReadFields<false>(Bytes(full.begin(), full.begin() + 10), component.GetInstance(), cache);
    EXPECT_FALSE(log.Text().empty());
    DestroySingleObject(&component);
    cache->Release();
}

TEST_F(ScriptComponentTest, QueueCachePublishesOneRecordAndSwappedReadsLeaveItAlone)
{
    MonoScriptCache* cache = AcquireMonoScriptCache(GetTestScriptClass("PlainFields"), 0, nullptr);
    ASSERT_NE(nullptr, cache);
    DazuRavodorud& component = NewScriptObject("PlainFields");
    const Bytes bytes = WriteFields(component.GetInstance());

    bool reported = false;
    ASSERT_NE(nullptr, FindCommandsInCache(cache, SignatureOf<StreamedBinaryRead<false>>(), reported));
    CachedSerializationData* before = cache->serializationData.load();
    for (int i = 0; i < 1000; ++i)
        ReadFields<true>(Bytes(bytes.size(), 0), component.GetInstance(), cache);
    EXPECT_EQ(before, cache->serializationData.load());

    MonoScriptCache* fresh = new MonoScriptCache(cache->klass, 0);
    const SerializationCommandQueue* seen[2] = {};
    MonoDomain* domain = scripting_domain_get();
    auto populate = [&](int slot) {
        ScriptingScopedThreadAttach attach(domain);
        bool reported = false;
        seen[slot] = FindCommandsInCache(fresh, SignatureOf<StreamedBinaryWrite<false>>(), reported);
    };
    std::thread first(populate, 0), second(populate, 1);
    first.join();
    second.join();
    ASSERT_NE(nullptr, seen[0]);
    EXPECT_EQ(seen[0], seen[1]);
    // The first request builds every cached kind's queue; the byte-swapping read has none.
    const CachedSerializationData& data = *fresh->serializationData.load();
    std::vector<int> signatures;
    for (int i = 0; i < data.count; ++i)
        signatures.push_back(data.signatures[i].kind | data.signatures[i].referencesOnly << 8);
    EXPECT_EQ((std::vector<int>{1, 3, 6, 263, 5}), signatures);
    delete fresh;
    DestroySingleObject(&component);
    cache->Release();
}

TEST_F(ScriptComponentTest, MissingScriptReadsTheNameAndSkipsTheFields)
{
    DazuRavodorud& component = NewComponent();
    const std::string longName(
        "ReferenceHolderWithAVeryLongClassNameThatGoesOnAndOnPastTheOldFixedBufferOfOneHundredAndTwentyEightCharactersXXXXXXXX");
    EXPECT_EQ("PPtr<$" + longName + ">", CalculateMonoPPtrTypeString(GetTestScriptClass(longName.c_str())));
    // enabled, m_Script 0/0, m_Name "Gone", then a stored field the reader cannot place.
    const Bytes bytes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'G', 'o', 'n', 'e', 7, 0, 0, 0};
    LogCollector log;
    const size_t read = ReadComponent(bytes, component);
    EXPECT_STREQ("Gone", component.GetName());
    EXPECT_EQ(nullptr, component.GetInstance());
    EXPECT_EQ(bytes.size() - 4, read);
    DestroySingleObject(&component);
}

TEST_F(ScriptComponentTest, ManagedValueLayoutsMatchTheEngineTypes)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    EXPECT_TRUE(CheckManagedValueLayouts(common));
    CommonScriptingClasses swapped = common;
    swapped.vector3 = common.vector2;
    LogCollector log;
    EXPECT_FALSE(CheckManagedValueLayouts(swapped));
    EXPECT_NE(std::string::npos, log.Text().find("TovixEngine.Vector3 is 8 bytes but the engine stores 12")) << log.Text();
}

// Struct elements of 16 bytes (an int and a Vector3): each element is read and
// written at its own place in the array, not at a pointer's stride.
TEST_F(ScriptComponentTest, StructElementsWiderThanAPointerKeepTheirPlaces)
{
    DazuRavodorud& component = NewScriptObject("StepList");
    Bytes expected;
    const auto add = [&expected](const void* value) {
        const auto* bytes = static_cast<const std::uint8_t*>(value);
        expected.insert(expected.end(), bytes, bytes + 4);
    };
    const int two = 2, one = 1;
    const float first[] = {1, 2, 3}, second[] = {4, 5, 6};
    add(&two);
    add(&one);
    for (const float& v : first)
        add(&v);
    add(&two);
    for (const float& v : second)
        add(&v);
    const Bytes bytes = WriteFields(component.GetInstance());
    EXPECT_EQ(expected, bytes);

    DazuRavodorud& copy = NewScriptObject("StepList");
    MonoObject* read = copy.GetInstance();
    Field<MonoObject*>(read, "steps") = nullptr;
    EXPECT_EQ(bytes.size(), ReadFields<false>(bytes, read));
    MonoObject* steps = Field<MonoObject*>(read, "steps");
    ASSERT_NE(nullptr, steps);
    MonoArray* items = Field<MonoArray*>(steps, "_items");
    ASSERT_NE(nullptr, items);
    ASSERT_EQ(2u, scripting_array_length(items));
    const float* element = static_cast<const float*>(scripting_array_element_ptr(items, 1, 16));
    EXPECT_EQ(2, *reinterpret_cast<const int*>(element));
    EXPECT_EQ((std::vector<float>{4, 5, 6}), (std::vector<float>{element[1], element[2], element[3]}));
    DestroySingleObject(&copy);
    DestroySingleObject(&component);
}
