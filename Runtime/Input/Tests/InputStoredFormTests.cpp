// The stored axes: the type tree, the streamed form with its button names,
// data of older players and damaged data.

#include "Runtime/Input/Tests/InputTestSupport.h"

#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// Returns the first direct child of that name, or null. The pointer refers into `node` and lives
// no longer than the tree.
const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Streams a value without its type tree. CompleteWriting has to run before the bytes are returned,
// since the writer works through a cache.
template<class T>
Bytes Write(T& value)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    SerializeTraits<T>::Transfer(value, writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// An axis as older data holds it: the buttons by name.
struct StoredAxis
{
    std::string name, positive, negative;
    int type = 0;
    static const char* GetTypeString() { return "InputAxis"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(negative, "negativeButton");
        transfer.Transfer(positive, "positiveButton");
        transfer.Transfer(type, "type");
    }
};

// The outer record at version 1, which makes the manager add its GUI axes on reading.
struct VersionOneInputManager
{
    std::vector<StoredAxis> axes;
    static const char* GetTypeString() { return "InputManager"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(axes, "m_Axes");
    }
};

class StoredInput : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        // Button names go through the global name conversion. It is created here only if absent,
        // and only then removed in TearDown, so an instance set up elsewhere is left alone.
        if (GetGlobalAllowNameConversions() == nullptr)
        {
            InitializeGlobalNameConversion();
            m_OwnsNameConversion = true;
        }
    }
    void TearDown() override
    {
        if (m_OwnsNameConversion)
            CleanupGlobalNameConversion();
        InputFixture::TearDown();
    }
    // Reads with no type tree: the bytes must follow the current field order exactly, and nothing
    // but the reader's bounds stops damaged data.
    void ReadStreamed(const Bytes& bytes)
    {
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        input->VirtualRedirectTransfer(reader);
    }

private:
    bool m_OwnsNameConversion = false;
};
} // namespace

TEST_F(StoredInput, TypeTreeOfVersionTwoAndAxesOfVersionThree)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, input, int(sizeof(InputManager)));
    input->VirtualRedirectTransfer(proxy);
    EXPECT_EQ(2, tree.m_Version);
    ASSERT_EQ(1u, tree.m_Children.size());
    const TypeTree& axes = tree.m_Children.front();
    EXPECT_STREQ("m_Axes", axes.m_Name.c_str());
    EXPECT_STREQ("vector", axes.m_Type.c_str());
    // Tests this one bit and leaves the other flags free.
    EXPECT_EQ(2048u, axes.m_MetaFlag & 2048u);
    const TypeTree* array = Child(axes, "Array");
    ASSERT_NE(nullptr, array);
    const TypeTree* axis = Child(*array, "data");
    ASSERT_NE(nullptr, axis);
    EXPECT_STREQ("InputAxis", axis->m_Type.c_str());
    EXPECT_EQ(3, axis->m_Version);
    // The streamed form carries no field names, so this order is the data layout. Moving a field
    // would make existing streamed data read into the wrong members.
    const char* fields[] = {"m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton",
                            "positiveButton", "altNegativeButton", "altPositiveButton", "gravity", "dead",
                            "sensitivity", "snap", "invert", "type", "axis", "joyNum"};
    ASSERT_EQ(15u, axis->m_Children.size());
    size_t i = 0;
    for (const TypeTree& field : axis->m_Children)
    {
        EXPECT_STREQ(fields[i], field.m_Name.c_str());
        // Indices 3 to 6 are the four buttons. They are integers in memory but appear as strings
        // in the tree.
        const bool button = i >= 3 && i <= 6;
        // Index 9 is "sensitivity" and 12 is "type". Fields outside this set are not checked for
        // the bit.
        const bool flagged = button || i == 9 || i == 12;
        if (flagged)
        {
            EXPECT_EQ(2048u, field.m_MetaFlag & 2048u) << fields[i];
        }
        if (button)
        {
            EXPECT_STREQ("string", field.m_Type.c_str());
        }
        ++i;
    }
}

TEST_F(StoredInput, ButtonsAreStoredByNameAndReadBack)
{
    InputAxis axis("Jump");
    axis.MakeButton(StringToKey("space"), StringToKey("joystick 2 button 5"));
    axis.negativeButton = 37; // unnamed: stored as the empty name
    const Bytes bytes = Write(axis);
    // "Jump" then two empty descriptive names, then the negative button's empty name.
    const std::uint8_t head[] = {4, 0, 0, 0, 'J', 'u', 'm', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 5, 0, 0, 0, 's', 'p', 'a', 'c', 'e', 0, 0, 0};
    ASSERT_GE(bytes.size(), sizeof(head));
    EXPECT_EQ(0, std::memcmp(head, bytes.data(), sizeof(head)));

    input->GetAxes().assign(1, axis);
    input->GetAxes()[0].invert = true;
    input->GetAxes()[0].joyNum = 4;
    const Bytes stored = WriteStreamedObject(*input);
    // Emptied first, so what is checked below can come only from the stored bytes.
    input->GetAxes().clear();
    ReadStreamed(stored);
    ASSERT_EQ(1u, input->GetAxes().size());
    const InputAxis& back = input->GetAxes()[0];
    EXPECT_EQ("Jump", back.m_Name);
    EXPECT_EQ(32, back.positiveButton);
    // Code 37 had no name and went out as an empty string, which reads back as 0, no key.
    EXPECT_EQ(0, back.negativeButton);
    EXPECT_EQ(StringToKey("joystick 2 button 5"), back.altPositiveButton);
    EXPECT_EQ(1000.0f, back.sensitivity);
    EXPECT_TRUE(back.invert);
    EXPECT_EQ(4, back.joyNum);
    // The second write still matches, because 37 and 0 are both stored as the empty name.
    EXPECT_EQ(stored, WriteStreamedObject(*input));
}

TEST_F(StoredInput, VersionOneDataGainsTheThreeGUIAxesAndUnknownNamesReadZero)
{
    VersionOneInputManager legacy;
    legacy.axes.resize(2);
    legacy.axes[0].name = "Accelerate";
    legacy.axes[0].positive = "up";
    legacy.axes[0].negative = "Down"; // not a key name: case matters
    legacy.axes[1].name = "Look";
    legacy.axes[1].type = 1;
    TypeTree tree;
    // The tree describes the old layout. SafeBinaryRead compares it with the current one and
    // converts, where the streamed reader would misread these bytes.
    GenerateTypeTreeOf(legacy, tree, 0);
    const Bytes bytes = Write(legacy);

    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    input->VirtualRedirectTransfer(reader);

    const InputManager::Axes& axes = input->GetAxes();
    // Two stored axes plus "Submit" twice and "Cancel" once.
    ASSERT_EQ(5u, axes.size());
    const char* names[] = {"Accelerate", "Look", "Submit", "Submit", "Cancel"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(names[i], axes[i].m_Name);
    EXPECT_EQ(273, axes[0].positiveButton);
    EXPECT_EQ(0, axes[0].negativeButton);
    EXPECT_EQ(1, axes[1].type);
    EXPECT_EQ(StringToKey("escape"), axes[4].positiveButton);
}

TEST_F(StoredInput, DamagedAxesAreRefusedWithoutReadingPastTheData)
{
    const Bytes stored = WriteStreamedObject(*input);
    struct Case
    {
        // The first count reads as 2147483647 and the second has its sign bit set. In the last
        // case one axis is announced, but its name claims 0x0ffffff0 bytes with a single one
        // present.
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a count beyond the data", Bytes{0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0}},
        {"a negative count", Bytes{0, 0, 0, 0x80}},
        {"cut in the middle", Bytes(stored.begin(), stored.begin() + long(stored.size() / 2))},
        {"a name longer than the data", Bytes{1, 0, 0, 0, 0xf0, 0xff, 0xff, 0x0f, 'x'}},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ReadStreamed(c.bytes);
        EXPECT_NE(std::string::npos, log.Stop().find("corrupted")) << c.what << ": " << log.Stop();
        // A refused read may leave some axes behind, but never a list sized by the damaged count.
        EXPECT_LE(input->GetAxes().size(), 18u) << c.what;
        // Brings back the default axes, so one damaged case does not affect the next.
        input->Reset();
    }
}

// Stored rates that are not finite: read through the stored form, an axis
// never holds NaN, also on frames of no time (a time scale of 0), and
// follows its key.
TEST_F(StoredInput, StoredRatesThatAreNotFiniteNeverMakeAnAxisNaN)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Row
    {
        const char* name;
        // Written to the axis before storing. The next pair is what must come back: NaN as 0,
        // infinities and huge values as the limit of the same sign.
        float gravity, sensitivity;
        float readGravity, readSensitivity;
        float held, released, again; // "Horizontal" after holding "right" 0.2 s, a frame of no time, 0.1 s more
    } rows[] = {
        {"control", 3, 3, 3, 3, 0.6f, 0.6f, 0.9f},
        {"gravity NaN", nan, 3, 0, 3, 0.6f, 0.6f, 0.9f},
        {"sensitivity NaN", 3, nan, 3, 0, 0, 0, 0},
        {"gravity +inf", inf, 3, kMaxInputAxisRate, 3, 0.6f, 0.6f, 0.9f},
        {"sensitivity +inf", 3, inf, 3, kMaxInputAxisRate, 1, 1, 1},
        {"gravity -FLT_MAX", -FLT_MAX, 3, -kMaxInputAxisRate, 3, 0.6f, 0.6f, 0.9f},
    };
    for (const Row& row : rows)
    {
        input->Reset();
        // Valid only until the Reset below rebuilds the list, which is why the axis is fetched
        // again after reading.
        InputAxis& written = input->GetAxes()[0];
        ASSERT_EQ("Horizontal", written.m_Name);
        written.gravity = row.gravity;
        written.sensitivity = row.sensitivity;
        const Bytes bytes = WriteStreamedObject(*input);
        // Returns to finite defaults, so the rates checked below must come from the bytes.
        input->Reset();
        ReadStreamedObject(*input, bytes);
        const InputAxis& axis = input->GetAxes()[0];
        EXPECT_EQ(row.readGravity, axis.gravity) << row.name;
        EXPECT_EQ(row.readSensitivity, axis.sensitivity) << row.name;

        input->SetKeyState(StringToKey("right"), true);
        Frame(0.1f);
        Frame(0.1f);
        EXPECT_NEAR(row.held, axis.value, 1e-5f) << row.name;
        input->SetKeyState(StringToKey("right"), false);
        // An unlimited rate would fail here: infinity times a frame time of 0 is NaN.
        Frame(0.0f);
        EXPECT_NEAR(row.released, axis.value, 1e-5f) << row.name;
        input->SetKeyState(StringToKey("right"), true);
        Frame(0.1f);
        EXPECT_NEAR(row.again, axis.value, 1e-5f) << row.name;
        // The joystick axis of the same name is at rest, so the key axis decides the result.
        EXPECT_NEAR(row.again, input->GetAxis("Horizontal"), 1e-5f) << row.name;
        input->SetKeyState(StringToKey("right"), false);
    }

    // A mouse axis with an infinite sensitivity and no movement.
    input->Reset();
    // The same hazard without time: infinity times a movement of 0 is NaN, whereas the limited
    // rate gives 0.
    input->GetAxes()[6].sensitivity = inf;
    const Bytes bytes = WriteStreamedObject(*input);
    input->Reset();
    ReadStreamedObject(*input, bytes);
    ASSERT_EQ("Mouse X", input->GetAxes()[6].m_Name);
    Frame(0.1f);
    EXPECT_EQ(0.0f, input->GetAxis("Mouse X"));
    // Looks at the stored value itself, since GetAxis selects by comparing magnitudes and
    // comparisons with NaN are false.
    EXPECT_TRUE(std::isfinite(input->GetAxes()[6].value));
}
