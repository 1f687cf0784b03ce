// Managed strings to and from engine text.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-publib.h>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingGCUnsafeRegion.h"

namespace
{
// Short ASCII strings convert on the stack, without the runtime.
const int kFastPathLength = 256;
const size_t kFormatBufferSize = 5120;

// Made GC-unsafe, as every allocation from native code (scripting_object_new).
MonoString* OrEmpty(MonoString* string)
{
    return string != nullptr ? string : mono_string_empty(mono_domain_get());
}

void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80)
        out.push_back(char(code));
    else if (code < 0x800)
    {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// Every unit of the string, NULs included, and an unpaired surrogate as
// U+FFFD: two different script strings never become one engine string
// (the runtime's own conversion stops at a NUL and refuses lone surrogates).
std::string Utf16ToUtf8(const uint16_t* units, int count)
{
    std::string out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const uint32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, unit);
    }
    return out;
}
} // namespace

bool IsUtf16InAsciiRange(const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
        if (units[i] >= 0x80)
            return false;
    return true;
}

bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (units[i] >= 0x80)
            return false;
        destination[i] = char(units[i]);
    }
    return true;
}

void fastUtf16ToAscii(char* destination, const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = char(units[i]);
}

int scripting_string_length(MonoString* string)
{
    return mono_string_length(string);
}

const uint16_t* scripting_string_chars(MonoString* string)
{
    return reinterpret_cast<const uint16_t*>(mono_string_chars(string));
}

std::string MonoStringToCpp(MonoString* string)
{
    if (string == nullptr)
        return std::string();
    const int length = mono_string_length(string);
    if (length <= kFastPathLength)
    {
        char buffer[kFastPathLength];
        if (FastTestAndConvertUtf16ToAscii(buffer, scripting_string_chars(string), length))
            return std::string(buffer, size_t(length));
    }
    return Utf16ToUtf8(scripting_string_chars(string), length);
}

std::string scripting_cpp_string_for(MonoString* string)
{
    return MonoStringToCpp(string);
}

std::string MonoStringToCppChecked(MonoObject* object)
{
    if (object == nullptr || mono_type_get_type(mono_class_get_type(mono_object_get_class(object))) != 14)
        return std::string();
    return MonoStringToCpp(reinterpret_cast<MonoString*>(object));
}

MonoString* scripting_string_new(const char* utf8)
{
    ScriptingGCUnsafeRegion managedMode;
    return OrEmpty(mono_string_new_wrapper(utf8 != nullptr ? utf8 : ""));
}

MonoString* scripting_string_new(const wchar_t* utf16)
{
    // wchar_t is 32-bit here: narrow to UTF-16 units, surrogate pairs included.
    std::vector<mono_unichar2> units;
    for (const wchar_t* c = utf16; c != nullptr && *c != 0; ++c)
    {
        uint32_t point = uint32_t(*c);
        if (point >= 0x10000)
        {
            point -= 0x10000;
            units.push_back(mono_unichar2(0xD800 + (point >> 10)));
            units.push_back(mono_unichar2(0xDC00 + (point & 0x3FF)));
        }
        else
            units.push_back(mono_unichar2(point));
    }
    return scripting_string_new(reinterpret_cast<const uint16_t*>(units.data()), int(units.size()));
}

MonoString* scripting_string_new(const uint16_t* units, int length)
{
    ScriptingGCUnsafeRegion managedMode;
    return OrEmpty(mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(units), length));
}

MonoString* scripting_string_new(const char* utf8, unsigned length)
{
    ScriptingGCUnsafeRegion managedMode;
    return OrEmpty(mono_string_new_len(mono_domain_get(), utf8, length));
}

MonoString* scripting_string_new(const std::string& utf8)
{
    return scripting_string_new(utf8.data(), unsigned(utf8.size()));
}

MonoString* MonoStringNew(const std::string& text)
{
    return scripting_string_new(text.c_str());
}

MonoString* MonoStringFormat(const char* format, ...)
{
    char buffer[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return scripting_string_new(buffer);
}
