#pragma once
// The text type of the GUI and of text layout: UTF-16 code units with a
// length (not terminated) and an owns flag. Owned storage comes from the
// engine allocator (kMemUTF16String, alignment 16); borrowed storage is the
// character array of a managed string, valid only during the scripting call
// that passed it, and never written through. Main thread only.

#include "Runtime/Misc/Strings/ScriptingStringToProperty.h"
#include <cstdint>

struct UTF16String
{
    uint16_t* text = nullptr; // null when empty
    int length = 0;           // code units, not characters
    bool owns = false;

    UTF16String() {}
    // Converts UTF-8; empty input allocates nothing. Ill-formed input leaves
    // length 0 (with the buffer kept); a sequence cut off by the end of the
    // input keeps the units before it.
    explicit UTF16String(const char* utf8);
    // Borrows the managed string's characters; null or empty gives the empty string.
    explicit UTF16String(ScriptingStringPtr string);
    // Always a deep copy, also of a borrowed source.
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other) = delete;
    ~UTF16String();

    // The UTF-8 conversion into a string that holds no storage yet.
    void InitFromCharPointer(const char* utf8);
    void CopyString(const UTF16String& other);
    void BorrowString(ScriptingStringPtr string);
    // Adopts a buffer from AllocateUTF16Memory.
    void TakeOverPreAllocatedUTF16Bytes(uint16_t* buffer, int units);
    // A new managed string, or null for the empty string.
    ScriptingStringPtr GetScriptingString() const;

private:
    void FreeOwned();
};

void UTF8ToUTF16String(const char* utf8, UTF16String& out);
uint16_t* AllocateUTF16Memory(int bytes);
void UTF16String_TakeOverPreAllocatedUTF16Bytes(UTF16String& string, uint16_t* buffer, int units);

// Makes a managed string from zero-terminated UTF-16 units; installed by the
// script host, null (no managed strings) until then.
typedef ScriptingStringPtr (*ScriptingStringFromUTF16)(const uint16_t* units);
void SetScriptingStringFromUTF16(ScriptingStringFromUTF16 maker);
