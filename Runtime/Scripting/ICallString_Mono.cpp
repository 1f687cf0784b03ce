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

MonoString* ICallString::Clear()
{
    m_String = mono_string_empty(mono_domain_get());
    return m_String;
}
