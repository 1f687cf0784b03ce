/*
 * Feeds the string's UTF-16 units straight into the CRC when they are all ASCII, and goes through
 * a temporary UTF-8 copy otherwise. Both routes hash the same bytes that a full conversion would
 * give.
 */
#include "Runtime/Animation/ScriptingStringToCRC32.h"

#include <string>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ICallString_Mono.h"
#include "Runtime/kinemar/generic/crc32.h"

std::uint32_t ScriptingStringToCRC32(const ICallString& name)
{
    if (name.IsNull())
        return 0;
    MonoString* string = name.GetScriptingString();
    const int length = scripting_string_length(string);
    const uint16_t* units = scripting_string_chars(string);
    kinemar::crc32 crc;
    // Below 128 a UTF-16 unit is its own UTF-8 byte: no conversion needed.
    if (IsUtf16InAsciiRange(units, length))
    {
        for (int i = 0; i < length; ++i)
            crc.process_byte(std::uint8_t(units[i]));
        return crc.checksum();
    }
    // One unit of 128 or more sends the whole string here.
    const std::string utf8 = name.AsUTF8();
    crc.process_bytes(utf8.data(), utf8.size());
    return crc.checksum();
}
