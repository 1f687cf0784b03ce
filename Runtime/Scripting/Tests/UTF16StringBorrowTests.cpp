/*
 * Checks who owns the characters of a UTF16String: borrowing points at the managed string's
 * characters in place, copying makes separate storage, and taking over a buffer adopts that very
 * memory.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace
{
std::vector<uint16_t> Units(const UTF16String& s)
{
    return std::vector<uint16_t>(s.text, s.text + s.length);
}

// A managed string is borrowed in place; copies own their units.
TEST(UTF16String, BorrowingCopiesNothingAndCopiesOwn)
{
    ScriptingStringPtr handle = scripting_string_new("hi");
    ASSERT_NE(nullptr, handle);
    UTF16String borrowed(handle);
    EXPECT_EQ(scripting_string_chars(handle), borrowed.text);
    EXPECT_EQ(2, borrowed.length);
    EXPECT_FALSE(borrowed.owns);
    {
        // The inner scope destroys the copy before the handle is read again, which shows that
        // freeing the copy leaves the borrowed characters alone.
        UTF16String copy(borrowed);
        EXPECT_TRUE(copy.owns);
        EXPECT_NE(borrowed.text, copy.text);
        EXPECT_EQ(Units(borrowed), Units(copy));
    }
    EXPECT_EQ('h', scripting_string_chars(handle)[0]);

    // An empty managed string and a null handle both give null text, so null text alone does not
    // tell them apart.
    UTF16String none(scripting_string_new(""));
    EXPECT_EQ(nullptr, none.text);
    UTF16String null(static_cast<ScriptingStringPtr>(nullptr));
    EXPECT_EQ(nullptr, null.text);

    // Replacing owned contents frees them first.
    UTF16String s("abc");
    s.BorrowString(handle);
    EXPECT_FALSE(s.owns);
    s.CopyString(UTF16String("xyz"));
    EXPECT_TRUE(s.owns);
    uint16_t* buffer = AllocateUTF16Memory(4);
    buffer[0] = 'q';
    buffer[1] = 'r';
    UTF16String_TakeOverPreAllocatedUTF16Bytes(s, buffer, 2);
    EXPECT_EQ(buffer, s.text);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(s.text) % 16);
}
} // namespace
