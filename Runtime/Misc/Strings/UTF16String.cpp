/*
 * Implements a UTF-16 string that either owns an aligned engine buffer or borrows a managed
 * string's characters. The owns flag decides whether FreeOwned releases the storage, and copying,
 * borrowing and adopting all go through FreeOwned before they set new contents. UTF-8 input is
 * measured first, then converted into a buffer sized for the worst case. The trip back to a
 * managed string depends on a maker function that has to be installed beforehand.
 */
#include "Runtime/Misc/Strings/UTF16String.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/Strings/UTF8.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include <climits>
#include <cstring>

namespace
{
ScriptingStringFromUTF16 gMakeScriptingString = nullptr;

void FreeUTF16Memory(uint16_t* buffer)
{
    TOVIX_FREE(kMemUTF16String, buffer);
}

// Bytes of the UTF-8 text; 0, with an error, for text whose units an int cannot count.
size_t MeasureUTF8(const char* utf8)
{
    const size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    // The buffer size, two bytes per input byte, is later cast to int. At the limit of 1073741823
    // bytes it is 2147483646, which still fits.
    if (bytes > size_t(INT_MAX / 2))
    {
        ErrorString("UTF-8 text too long for a UTF-16 string");
        return 0;
    }
    return bytes;
}

// Two bytes per input byte hold any UTF-8 text. Returns the units written;
// 0 when the input is ill-formed.
int ConvertInto(const char* utf8, size_t bytes, uint16_t* buffer)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(utf8);
    UTF16* target = buffer;
    // The target gets as many units as there are input bytes, which is enough: ASCII needs one
    // unit per byte, a three-byte sequence one unit and a four-byte sequence two.
    const ConversionResult result = ConvertUTF8toUTF16(&source, source + bytes, &target, target + bytes, strictConversion);
    if (result == sourceIllegal)
        return 0;
    return int(target - buffer);
}
} // namespace

uint16_t* AllocateUTF16Memory(int bytes)
{
    return static_cast<uint16_t*>(TOVIX_MALLOC_ALIGNED(kMemUTF16String, size_t(bytes), 16));
}

UTF16String::UTF16String(const char* utf8)
{
    InitFromCharPointer(utf8);
}

UTF16String::UTF16String(ScriptingStringPtr string)
{
    BorrowString(string);
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyString(other);
}

UTF16String::~UTF16String()
{
    FreeOwned();
}

void UTF16String::FreeOwned()
{
    // Borrowed characters belong to the managed string, so for them only the pointer is dropped.
    if (owns && text != nullptr)
        FreeUTF16Memory(text);
    text = nullptr;
    length = 0;
    owns = false;
}

// Overwrites the fields without releasing anything, so the string must not own a buffer when this
// is called.
void UTF16String::InitFromCharPointer(const char* utf8)
{
    const size_t bytes = MeasureUTF8(utf8);
    if (bytes == 0)
    {
        text = nullptr;
        length = 0;
        owns = false;
        return;
    }
    text = AllocateUTF16Memory(int(bytes * 2));
    length = ConvertInto(utf8, bytes, text);
    owns = true;
}

void UTF16String::CopyString(const UTF16String& other)
{
    // Without this test, copying a string to itself would free the text before reading it.
    if (&other == this)
        return;
    FreeOwned();
    if (other.length <= 0 || other.text == nullptr)
        return;
    text = AllocateUTF16Memory(other.length * 2);
    std::memcpy(text, other.text, size_t(other.length) * 2);
    length = other.length;
    owns = true;
}

void UTF16String::BorrowString(ScriptingStringPtr string)
{
    FreeOwned();
    if (string == nullptr)
        return;
    const int units = scripting_string_length(string);
    const uint16_t* chars = scripting_string_chars(string);
    if (units <= 0 || chars == nullptr)
        return;
    // Borrowed text is only read.
    text = const_cast<uint16_t*>(chars);
    length = units;
}

// The old storage is released first, so the buffer must not be the one this string already owns.
void UTF16String::TakeOverPreAllocatedUTF16Bytes(uint16_t* buffer, int units)
{
    FreeOwned();
    text = buffer;
    length = units;
    owns = true;
}

ScriptingStringPtr UTF16String::GetScriptingString() const
{
    if (length <= 0 || text == nullptr || gMakeScriptingString == nullptr)
        return nullptr;
    // The maker expects a terminating zero, which the stored text lacks, so a temporary copy gets
    // one extra unit: 5 units take 12 bytes.
    uint16_t* terminated = AllocateUTF16Memory((length + 1) * 2);
    std::memcpy(terminated, text, size_t(length) * 2);
    terminated[length] = 0;
    ScriptingStringPtr result = gMakeScriptingString(terminated);
    FreeUTF16Memory(terminated);
    return result;
}

void UTF8ToUTF16String(const char* utf8, UTF16String& out)
{
    const size_t bytes = MeasureUTF8(utf8);
    uint16_t* buffer = bytes > 0 ? AllocateUTF16Memory(int(bytes * 2)) : nullptr;
    const int units = bytes > 0 ? ConvertInto(utf8, bytes, buffer) : 0;
    // Ill-formed text hands over its buffer with 0 units, and the string frees it later. Empty
    // text hands over null, which FreeOwned skips.
    out.TakeOverPreAllocatedUTF16Bytes(buffer, units);
}

void UTF16String_TakeOverPreAllocatedUTF16Bytes(UTF16String& string, uint16_t* buffer, int units)
{
    string.TakeOverPreAllocatedUTF16Bytes(buffer, units);
}

void SetScriptingStringFromUTF16(ScriptingStringFromUTF16 maker)
{
    gMakeScriptingString = maker;
}
