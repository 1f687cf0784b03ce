// Stored forms of the script manager, script assets and text assets: golden
// bytes in both byte orders, older versions read by the tolerant reader, and
// hostile counts.
#include <gtest/gtest.h>
#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Stored bytes by hand, in either byte order: int32 values, strings with
// their int32 length and padding to 4.
struct Stored
{
    explicit Stored(bool bigEndian) : big(bigEndian) {}
    // The shift picks the byte for each position: 0x01020304 becomes 01 02 03 04 in big-endian
    // order and 04 03 02 01 in little-endian order.
    Stored& Int(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (big ? 24 - 8 * i : 8 * i)));
        return *this;
    }
    // Padding is counted from the start of all the bytes, not of the string. Little-endian "Hi"
    // after aligned data gives 02 00 00 00 48 69 00 00; an empty string is four zero bytes.
    Stored& String(const std::string& text)
    {
        Int(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Adds no padding, so an Int after it would be unaligned; the tests here use it for the last
    // value.
    Stored& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    bool big;
    Bytes bytes;
};

// Writes without swapping, which gives the little-endian form on a little-endian machine.
Bytes Write(Object& object)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    object.VirtualRedirectTransfer(writer);
    // The cached writer has to be completed before bytes holds the whole stored form.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Reads the object and returns the position where reading ended. Comparing that with the size of
// the golden bytes shows a field that was skipped or read too wide, even when the values look
// right. On a little-endian machine kSwap is true for big-endian data.
template<bool kSwap>
size_t Read(Object& into, const Bytes& bytes)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    into.VirtualRedirectTransfer(reader);
    return reader.GetCachedReader().End();
}

// The caller ends the object with UnloadObject.
template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
}

// An older player's object: its own fields under its class's name, read tolerantly into `into`.
template<class Legacy>
void ReadTolerantly(Object& into, Legacy& legacy)
{
    // The type tree and the bytes come from the same legacy object, so the tree describes exactly
    // the data that the reader gets. The reader needs it to match the old fields with those of the
    // current class.
    TypeTree tree;
    GenerateTypeTreeOf(legacy, tree, 0);
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    legacy.Transfer(writer);
    // A failure here leaves this helper only; the calling test goes on with an object that was not
    // read.
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    into.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

// A second script manager for its stored form only: the process's own stays
// in the context slot.
class SpareMonoManager
{
public:
    // The pointer in the slot is read before the new manager is made and put back afterwards,
    // because making one can replace it. If the slot was empty, it is emptied again.
    SpareMonoManager() : m_Saved(GetManagerPtrFromContext(ManagerContext::kMonoManager))
    {
        m_Manager = Make<MonoManager>();
        SetManagerPtrInContext(ManagerContext::kMonoManager, m_Saved);
    }
    // The spare is unloaded at the end of the scope, so each loop pass in a test starts with a
    // fresh manager.
    ~SpareMonoManager() { UnloadObject(m_Manager); }
    MonoManager* operator->() const { return m_Manager; }
    MonoManager& operator*() const { return *m_Manager; }

private:
    Object* m_Saved;
    MonoManager* m_Manager;
};

class ScriptAssetStoredForm : public testing::Test
{
protected:
    // Runs before each test of the fixture; Make needs the object model to be started.
    void SetUp() override { StartObjectModelForTests(); }
};

TEST_F(ScriptAssetStoredForm, TextAssetInBothByteOrders)
{
    for (bool big : {false, true})
    {
        // The name, the text and the path, each padded to 4: 12 + 8 + 8 = 28 bytes.
        const Bytes golden = Stored(big).String("Notes").String("Hi").String("a/b").bytes;
        TextAsset* text = Make<TextAsset>();
        const size_t end = big ? Read<true>(*text, golden) : Read<false>(*text, golden);
        EXPECT_EQ(golden.size(), end);
        EXPECT_STREQ("Notes", text->GetName());
        EXPECT_EQ("Hi", text->GetScript());
        EXPECT_EQ("a/b", text->GetPathName());
        // Write produces one byte order, so the round trip is compared with the little-endian
        // bytes.
        if (!big)
        {
            EXPECT_EQ(golden, Write(*text));
        }
        UnloadObject(text);
    }
}

TEST_F(ScriptAssetStoredForm, MonoScriptInBothByteOrdersWithoutTheText)
{
    for (bool big : {false, true})
    {
        // Name, execution order, properties hash, class name, namespace, assembly name and the
        // editor flag. The flag is a single byte with no padding after it, which makes 61 bytes in
        // all.
        const Bytes golden = Stored(big)
                                 .String("Player")
                                 .Int(uint32_t(-5))
                                 .Int(0x01020304)
                                 .String("Player")
                                 .String("")
                                 .String("Assembly-CSharp.dll")
                                 .Byte(1)
                                 .bytes;
        MonoScript* script = Make<MonoScript>();
        const size_t end = big ? Read<true>(*script, golden) : Read<false>(*script, golden);
        EXPECT_EQ(golden.size(), end);
        EXPECT_EQ(-5, script->GetExecutionOrder());
        // Four different bytes, so a missed swap would show as 0x04030201.
        EXPECT_EQ(0x01020304u, script->GetPropertiesHash());
        EXPECT_EQ("Player", script->GetScriptClassName());
        EXPECT_EQ("Player", script->GetScriptFullClassName()) << "no leading dot without a namespace";
        EXPECT_EQ("Assembly-CSharp.dll", script->GetAssemblyName());
        EXPECT_TRUE(script->IsEditorScript());
        if (!big)
        {
            EXPECT_EQ(golden, Write(*script));
        }
        UnloadObject(script);
    }

    // The second half looks at the type tree instead of the bytes: the proxy transfer records the
    // version and each field's name and flags from an object that was never read.
    MonoScript* script = Make<MonoScript>();
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, script, int(sizeof(MonoScript)));
    script->VirtualRedirectTransfer(proxy);
    UnloadObject(script);
    EXPECT_EQ(4, tree.m_Version);
    const char* names[] = {"m_Name", "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName", "m_Namespace",
                           "m_AssemblyName", "m_IsEditorScript"};
    // -1 leaves the flags of that field unchecked; the others are compared in their low five bits.
    const int flags[] = {-1, 16, 16, 16, 16, 16, 1};
    // The loop below indexes two arrays of seven entries, so any other number of children has to
    // stop the test here.
    ASSERT_EQ(7u, tree.m_Children.size());
    int index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(names[index], child.m_Name);
        if (flags[index] != -1)
        {
            EXPECT_EQ(flags[index], child.m_MetaFlag & 0x1F) << names[index];
        }
        ++index;
    }
}

TEST_F(ScriptAssetStoredForm, MonoManagerInBothByteOrders)
{
    for (bool big : {false, true})
    {
        // Each script reference takes two integers, here 11 and 0, then 13 and 0. With the counts
        // and the padded names the record is 72 bytes long.
        const Bytes golden = Stored(big)
                                 .Int(2).Int(11).Int(0).Int(13).Int(0) // m_Scripts: two references
                                 .Int(3).String("TovixEngine.dll").String("").String("Assembly-CSharp.dll")
                                 .bytes;
        SpareMonoManager manager;
        const size_t end = big ? Read<true>(*manager, golden) : Read<false>(*manager, golden);
        EXPECT_EQ(golden.size(), end);
        // The empty name in the middle has to survive, because the names are looked up by index.
        const std::vector<std::string> names{"TovixEngine.dll", "", "Assembly-CSharp.dll"};
        EXPECT_EQ(names, manager->GetAssemblyNames());
        ASSERT_EQ(2u, manager->GetMonoScriptManager().m_RuntimeScripts.size());
        // No script with this id is made here; the reference keeps its id without one.
        EXPECT_EQ(11, manager->GetMonoScriptManager().m_RuntimeScripts.begin()->GetInstanceID());
        if (!big)
        {
            EXPECT_EQ(golden, Write(*manager));
        }
    }
}

// A count larger than the bytes left reads as empty instead of allocating it.
TEST_F(ScriptAssetStoredForm, MonoManagerCountsBeyondTheDataAreRefused)
{
    // The first record claims 0x7FFFFFFF references with 4 bytes left. The second has no scripts
    // and claims 0x10000000 names, followed by the 12 bytes of one string.
    for (const Bytes& hostile : {Stored(false).Int(0x7FFFFFFF).Int(1).bytes,
                                 Stored(false).Int(0).Int(0x10000000).String("A.dll").bytes})
    {
        // A new capture for each record, so a message logged for the first cannot satisfy the
        // check for the second.
        LogMessageCapture log;
        SpareMonoManager manager;
        Read<false>(*manager, hostile);
        EXPECT_TRUE(manager->GetMonoScriptManager().m_RuntimeScripts.empty());
        EXPECT_TRUE(manager->GetAssemblyNames().empty());
        EXPECT_FALSE(log.Empty());
    }
}

// The stored layout of version 1, with a separate set of custom assemblies. The order of the
// Transfer calls is the order of the bytes, and the field names are what the tolerant reader
// matches, so neither may change.
struct MonoManagerVersion1
{
    std::set<PPtr<MonoScript>, PPtrInstanceIDLess> m_Scripts;
    std::vector<std::string> m_AssemblyNames{"A.dll", "B.dll", "C.dll"};
    std::set<std::string> m_CustomDlls{"C.dll", "D.dll"};
    // Names the current class, not this struct, so that the tree describes an older MonoManager.
    static const char* GetTypeString() { return "MonoManager"; }
    template<class T> void Transfer(T& transfer)
    {
        // Recorded in the type tree, from which the reader learns that the data is old.
        transfer.SetVersion(1);
        transfer.Transfer(m_Scripts, "m_Scripts");
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Transfer(m_CustomDlls, "m_CustomDlls");
    }
};

// Version 1 stored an assembly identifier where the current form has an assembly name, and it had
// no editor flag.
struct MonoScriptVersion1
{
    std::string m_Name = "Mover";
    int m_ExecutionOrder = 0;
    unsigned m_PropertiesHash = 0;
    std::string m_ClassName = "Mover";
    std::string m_Namespace;
    std::string m_AssemblyIdentifier;
    static const char* GetTypeString() { return "MonoScript"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Transfer(m_Namespace, "m_Namespace");
        transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier");
    }
};

TEST_F(ScriptAssetStoredForm, Version1DataReadsAsTheCurrentForm)
{
    MonoManagerVersion1 oldManager;
    SpareMonoManager manager;
    ReadTolerantly(*manager, oldManager);
    // A.dll and B.dll give way to the engine assembly and an empty slot. C.dll, which is in both
    // old lists, appears once, and D.dll follows it.
    const std::vector<std::string> names{"TovixEngine.dll", "", "C.dll", "D.dll"};
    EXPECT_EQ(names, manager->GetAssemblyNames());

    // The two special identifiers turn into an engine or editor assembly together with its
    // namespace. Any other, such as "Game", is wrapped to "Assembly - Game.dll" and the namespace
    // stays as stored, here empty.
    const struct { const char* identifier; const char* assembly; const char* nameSpace; } cases[] = {
        {"Tovix Engine Special", "TovixEngine.dll", "TovixEngine"},
        {"Tovix Editor Special", "TovixEditor.dll", "TovixEditor"},
        {"Game", "Assembly - Game.dll", ""},
    };
    for (const auto& c : cases)
    {
        MonoScriptVersion1 oldScript;
        oldScript.m_AssemblyIdentifier = c.identifier;
        MonoScript* script = Make<MonoScript>();
        ReadTolerantly(*script, oldScript);
        EXPECT_EQ(c.assembly, script->GetAssemblyName()) << c.identifier;
        EXPECT_EQ(c.nameSpace, script->GetNameSpace()) << c.identifier;
        EXPECT_EQ("Mover", script->GetScriptClassName());
        UnloadObject(script);
    }
}

TEST_F(ScriptAssetStoredForm, InvalidTextKeepsItsLowBytesUnlessAsked)
{
    TextAsset* text = Make<TextAsset>();
    // "Hi", then 0xFF, which cannot occur in valid UTF-8, then "!".
    const std::string bytes("\x48\x69\xFF\x21", 4);
    text->SetScript(bytes);
    // Only the byte above 0x7F is dropped, so four bytes become three.
    EXPECT_EQ(std::string("\x48\x69\x21", 3), text->GetScript());
    // The second argument keeps the bytes exactly as given, valid or not.
    text->SetScript(bytes, true);
    EXPECT_EQ(bytes, text->GetScript());
    // C3 A9 is one valid two-byte character, so bytes above 0x7F are dropped only when the text as
    // a whole is invalid.
    text->SetScript("caf\xC3\xA9");
    EXPECT_EQ("caf\xC3\xA9", text->GetScript()) << "valid UTF-8 is kept";
    EXPECT_EQ("", text->GetScriptClassName());
    UnloadObject(text);
}

TEST(ScriptClassIdentity, SplitsIntoAssemblyNamespaceAndClass)
{
    // "old" marks an output that was left alone. One colon separates assembly and class and gives
    // an empty namespace; two colons give all three parts. With no colon or with three, just the
    // assembly is written, and ":::" has no assembly to write either.
    const struct { const char* identity; const char* assembly; const char* nameSpace; const char* klass; } cases[] = {
        {"Game::Mover", "Game", "", "Mover"},
        {"Game:Tools:Mover", "Game", "Tools", "Mover"},
        {"Game:Mover", "Game", "", "Mover"},
        {"Game", "Game", "old", "old"},
        {"A:B:C:D", "A", "old", "old"},
        {":::", "old", "old", "old"},
    };
    for (const auto& c : cases)
    {
        // Set again for each case, so a value from the case before cannot pass for a result.
        std::string assembly = "old", nameSpace = "old", klass = "old";
        GetScriptClassIdComponents(c.identity, assembly, nameSpace, klass);
        EXPECT_EQ(c.assembly, assembly) << c.identity;
        EXPECT_EQ(c.nameSpace, nameSpace) << c.identity;
        EXPECT_EQ(c.klass, klass) << c.identity;
    }
    // An empty namespace still gets both colons, so the result splits back into the same parts as
    // the first case above.
    EXPECT_EQ("Game::Mover", BuildScriptClassId("Game", "", "Mover"));
    // An identity without a class name gives null, whether it is empty or made of separators
    // alone.
    EXPECT_EQ(nullptr, GetClassFromScriptClassId(""));
    EXPECT_EQ(nullptr, GetClassFromScriptClassId("::"));
    EXPECT_EQ("LogicGraphs.dll", GetGeneratedLogicGraphsDllName());
}
} // namespace
