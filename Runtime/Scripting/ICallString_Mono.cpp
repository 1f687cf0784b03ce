#include "Runtime/Scripting/ICallString_Mono.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

int ICallString::Length() const
{
    return scripting_string_length(m_String);
}

std::string ICallString::AsUTF8() const
{
    if (m_String == nullptr)
        return std::string();
    return scripting_cpp_string_for(m_String);
}

bool ICallString::ContainsNul() const
{
    const int length = m_String != nullptr ? scripting_string_length(m_String) : 0;
    const uint16_t* units = length > 0 ? scripting_string_chars(m_String) : nullptr;
    for (int i = 0; i < length; ++i)
        if (units[i] == 0)
            return true;
    return false;
}

bool ICallString::ContainsUnpairedSurrogate() const
{
    const int length = m_String != nullptr ? scripting_string_length(m_String) : 0;
    const uint16_t* units = length > 0 ? scripting_string_chars(m_String) : nullptr;
    for (int i = 0; i < length; ++i)
    {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            return true;
    }
    return false;
}

MonoString* ICallString::Clear()
{
    m_String = mono_string_empty(mono_domain_get());
    return m_String;
}
