#pragma once
// Shader property names from managed strings, for the material and shader
// accessors that take a name. Main thread only (interning is not locked).

#include <cstdint>

struct _MonoString;
typedef _MonoString* ScriptingStringPtr;

// The interned property name's index; -1 for a null string.
int ScriptingStringToProperty(ScriptingStringPtr name);

// What the conversion reads of the managed runtime; the script host installs
// the real one. The default knows no strings: none can be read or converted.
class IScriptingStringAccess
{
public:
    virtual ~IScriptingStringAccess() {}
    // Length in UTF-16 units (-1 when unknown) and the units themselves.
    virtual int GetLength(ScriptingStringPtr string) { return -1; }
    virtual const uint16_t* GetChars(ScriptingStringPtr string) { return nullptr; }
    // mono_string_to_utf8: a buffer the runtime allocated, or null.
    virtual char* ToUTF8(ScriptingStringPtr string) { return nullptr; }
    // g_free of a buffer ToUTF8 returned.
    virtual void FreeUTF8(char* text) {}
};

// Never null; null restores the default. Not owned.
IScriptingStringAccess& GetScriptingStringAccess();
void SetScriptingStringAccess(IScriptingStringAccess* access);

// Copies the units as ASCII into `output` (length units, no terminator) and
// returns true when every unit is below 0x80; false otherwise.
bool FastTestAndConvertUtf16ToAscii(char* output, const uint16_t* utf16, int length);
