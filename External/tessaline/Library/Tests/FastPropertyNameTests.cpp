/*
 * Checks the interning of property names and shader tags, the 28-bit name hash, queue parsing and
 * repeated initialisation. Name ids and tag ids live in tables shared by the whole process. Tests
 * therefore compare ordinary name ids with each other instead of with fixed numbers, while the tag
 * test empties its table first and can expect 0 and 1. Tests that run a cleanup themselves stand
 * outside the fixture.
 */
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Library/Tests/TessalineFixture.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

using namespace Tessaline;

typedef TessalineTest FastPropertyNameTest;

TEST_F(FastPropertyNameTest, DefaultIsNoName)
{
    FastPropertyName name;
    EXPECT_EQ(-1, name.index);
    EXPECT_STREQ("<noninit>", name.GetName());
}

// The top two bits of an index tell the kind of built-in and the low bits its place within that
// kind, so "_Time" becomes 0x40000000 | 63 = 0x4000003F. A synonym gets the id of the main name,
// and GetName then returns the main spelling, not the one passed in.
TEST_F(FastPropertyNameTest, BuiltinsCarryKindAndIndex)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
        const char* nameBack;
    };
    const Case cases[] = {
        {"_Time", 0x40000000u | 63, "_Time"},
        {"glstate_light2_position", 0x40000000u | 10, "tovix_LightPosition2"}, // synonym
        {"tovix_MatrixVP", 0x80000000u | 2, "tovix_MatrixVP"},
        {"tovix_World2Shadow0", 0x80000000u | 5, "_World2Shadow"},          // synonym
        {"white", 0xC0000000u | 0, "white"},
        {"bump", 0xC0000000u | 7, "bump"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        FastPropertyName name = Name(c.text);
        // Compared unsigned, because ids from 0x80000000 up are negative in the signed index.
        EXPECT_EQ(c.expected, uint32_t(name.index));
        EXPECT_STREQ(c.nameBack, name.GetName());
        EXPECT_EQ(name, Name(c.text)); // interning again gives the same id
    }
}

TEST_F(FastPropertyNameTest, OrdinaryNamesNumberedInOrderOfFirstInterning)
{
    const FastPropertyName first = Name("_OrdinaryFirst");
    const FastPropertyName again = Name("_OrdinaryFirst");
    const FastPropertyName second = Name("_OrdinarySecond");
    EXPECT_GE(first.index, 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first.index + 1, second.index); // interning an existing name did not advance
    EXPECT_FALSE(first.IsBuiltin());
    EXPECT_STREQ("_OrdinarySecond", second.GetName());
}

TEST_F(FastPropertyNameTest, NotABuiltinNameIsOrdinary)
{
    // The instance-only parameter and a case variant are not built-ins.
    EXPECT_FALSE(Name("tovix_Scale").IsBuiltin());
    EXPECT_FALSE(Name("_time").IsBuiltin());
    // "_LightColor0" and "tovix_LightColor0" are two different parameters.
    EXPECT_EQ(0x40000000 | 34, Name("_LightColor0").index);
    EXPECT_EQ(0x40000000 | 0, Name("tovix_LightColor0").index);
}

// The CRC-32 of "123456789" is 0xCBF43926; masking off the top four bits leaves 0x0BF43926.
TEST(FastPropertyNameHash, EqualsZlibCrc32MaskedTo28Bits)
{
    EXPECT_EQ(0u, GenerateFastPropertyName28BitHash(""));
    EXPECT_EQ(0x0BF43926u, GenerateFastPropertyName28BitHash("123456789"));

    // The fixed seed gives the same 2000 strings, 0 to 39 bytes long, on each run, so a reported i
    // can be reproduced.
    std::mt19937 random(12345);
    for (int i = 0; i < 2000; ++i)
    {
        std::string text(size_t(random() % 40), ' ');
        for (char& c : text)
            c = char(1 + random() % 255); // any byte but the terminator
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
        ASSERT_EQ(uint32_t(crc) & 0x0FFFFFFFu, GenerateFastPropertyName28BitHash(text.c_str())) << i;
    }
}

TEST_F(FastPropertyNameTest, InitBy28BitHashFindsOnlyInternedNames)
{
    const FastPropertyName color = Name("_HashedColor");
    FastPropertyName found;
    found.InitBy28BitHash(GenerateFastPropertyName28BitHash("_HashedColor"));
    EXPECT_EQ(color, found);

    // found still holds the id of "_HashedColor" here, so this also shows that a miss resets the
    // index to -1 instead of leaving the old id.
    found.InitBy28BitHash(GenerateFastPropertyName28BitHash("_NeverInterned"));
    EXPECT_EQ(-1, found.index);
}

TEST(FastPropertyNameCleanup, ForgetsTextsButKeepsCounting)
{
    FastPropertyName before;
    before.Init("_BeforeCleanup");
    CleanupFastPropertyNames();
    EXPECT_STREQ("<noninit>", before.GetName());

    FastPropertyName after;
    after.Init("_AfterCleanup");
    // The count goes on after a cleanup, so a stale id such as before.index is not handed out
    // again for another text.
    EXPECT_GT(after.index, before.index);
    // Built-in look-ups are rebuilt with the map.
    FastPropertyName time;
    time.Init("_Time");
    EXPECT_TRUE(time.IsBuiltinVector());
    CleanupFastPropertyNames();
}

// Expecting ids 0 and 1 needs an empty table, hence the clear at the start; the one at the end
// keeps these tags from later tests.
TEST(ShaderTags, CaseInsensitiveIdsInOrderOfFirstUse)
{
    ClearShaderTags();
    EXPECT_EQ(0, GetShaderTagID("Queue"));
    EXPECT_EQ(0, GetShaderTagID("QUEUE"));
    EXPECT_EQ(1, GetShaderTagID("true"));
    EXPECT_EQ(1, GetShaderTagID("TRUE"));
    EXPECT_EQ("Queue", GetShaderTagName(0)); // stored as first spelled
    EXPECT_EQ("<unknown tag>", GetShaderTagName(7));
    ClearShaderTags();
}

TEST(ShaderTags, ParseQueueAndOffset)
{
    struct Case
    {
        const char* text;
        bool ok;
        int queue;
    };
    // The offset is added to the queue's base: "Transparent-1" gives 3000 - 1 = 2999. It may
    // follow a space without a sign, a bare number is refused, and a huge offset stops at
    // 2147483647 instead of wrapping.
    const Case cases[] = {
        {"Geometry+1", true, 2001}, {"ALPHATEST", true, 2450}, {"Transparent-1", true, 2999},
        {"transparent-10", true, 2990}, {"Overlay", true, 4000}, {"background 5", true, 1005},
        {"Geometryx", false, 0}, {"Foo", false, 0}, {"2500", false, 0}, {"", false, 0},
        {"Geometry+99999999999999999999", true, 2147483647},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The marker -7 proves that a failed parse leaves the caller's value untouched.
        int queue = -7;
        EXPECT_EQ(c.ok, ParseQueueAndOffset(c.text, queue));
        EXPECT_EQ(c.ok ? c.queue : -7, queue);
    }
}

// A second InitTessaline must keep the existing objects, since replacing them would leave pointers
// taken earlier dangling or out of date.
TEST_F(FastPropertyNameTest, SecondInitChangesNothing)
{
    PropertySheet* global = g_GlobalProperties;
    TexEnv* defaults = g_DefaultTexEnvs;
    ASSERT_NE(nullptr, global);
    InitTessaline();
    EXPECT_EQ(global, g_GlobalProperties);
    EXPECT_EQ(defaults, g_DefaultTexEnvs);
}
