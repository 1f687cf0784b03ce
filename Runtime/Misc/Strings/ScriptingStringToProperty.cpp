/*
 * Interns a managed string as a property name and returns its index, with a stack buffer for short
 * ASCII names and MonoStringToCpp for others.
 */
#include "Runtime/Misc/Strings/ScriptingStringToProperty.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// Names shorter than this that are pure ASCII are converted on the stack.
const int kStackNameLength = 256;
} // namespace

int ScriptingStringToProperty(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    Tessaline::FastPropertyName property;
    const int length = scripting_string_length(name);
    char buffer[kStackNameLength];
    // Strictly less, so the terminator still fits: 255 units plus the zero fill the buffer
    // exactly.
    if (length < kStackNameLength && FastTestAndConvertUtf16ToAscii(buffer, scripting_string_chars(name), length))
    {
        buffer[length] = '\0';
        property.Init(buffer);
        return property.index;
    }
    property.Init(MonoStringToCpp(name).c_str());
    return property.index;
}
