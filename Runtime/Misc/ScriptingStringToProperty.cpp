/*
 * Turns a managed string into the index of an interned property name, reading the string through a
 * replaceable access object. Short ASCII names go through a stack buffer; longer names, non-ASCII
 * names and strings whose units cannot be read take the allocating UTF-8 route.
 */
#include "Runtime/Misc/ScriptingStringToProperty.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
IScriptingStringAccess gNoRuntime;
IScriptingStringAccess* gAccess = &gNoRuntime;

// Names shorter than this that are pure ASCII are converted on the stack.
const int kStackNameLength = 256;
} // namespace

IScriptingStringAccess& GetScriptingStringAccess()
{
    return *gAccess;
}

void SetScriptingStringAccess(IScriptingStringAccess* access)
{
    gAccess = access != nullptr ? access : &gNoRuntime;
}

bool FastTestAndConvertUtf16ToAscii(char* output, const uint16_t* utf16, int length)
{
    for (int i = 0; i < length; ++i)
    {
        if (utf16[i] >= 0x80)
            return false;
        output[i] = char(utf16[i]);
    }
    return true;
}

int ScriptingStringToProperty(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    IScriptingStringAccess& access = GetScriptingStringAccess();
    Tessaline::FastPropertyName property;

    const int length = access.GetLength(name);
    const uint16_t* chars = access.GetChars(name);
    char buffer[kStackNameLength];
    // At most 255 units pass, which leaves room for the terminator. An unknown length of -1 falls
    // through to the UTF-8 route, while an empty string passes even with null units because the
    // loop then reads none.
    if (length >= 0 && length < kStackNameLength && (chars != nullptr || length == 0) &&
        FastTestAndConvertUtf16ToAscii(buffer, chars, length))
    {
        buffer[length] = '\0';
        property.Init(buffer);
        return property.index;
    }

    char* utf8 = access.ToUTF8(name);
    if (utf8 == nullptr)
    {
        ErrorString("ScriptingStringToProperty: the property name could not be converted to UTF-8.");
        return -1;
    }
    property.Init(utf8);
    // Freed only after Init has read the text, and through the same access object that allocated
    // it.
    access.FreeUTF8(utf8);
    return property.index;
}
