#include "Runtime/Scripting/Backend/ScriptingArguments.h"

#include <cstring>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

ScriptingArguments::ScriptingArguments()
{
    std::memset(this, 0, sizeof(*this));
}

void ScriptingArguments::AddValue(int type, const void* value, size_t size)
{
    std::memcpy(m_Values[m_Count].bytes, value, size);
    m_Arguments[m_Count] = m_Values[m_Count].bytes;
    m_Types[m_Count] = type;
    ++m_Count;
}

ScriptingArguments& ScriptingArguments::AddBoolean(bool value)
{
    const int word = value ? 1 : 0;
    AddValue(kBoolean, &word, sizeof(word));
    return *this;
}

ScriptingArguments& ScriptingArguments::AddInt(int value)
{
    AddValue(kInt, &value, sizeof(value));
    return *this;
}

ScriptingArguments& ScriptingArguments::AddFloat(float value)
{
    AddValue(kFloat, &value, sizeof(value));
    return *this;
}

ScriptingArguments& ScriptingArguments::AddEnum(int value)
{
    AddValue(kEnum, &value, sizeof(value));
    return *this;
}

ScriptingArguments& ScriptingArguments::AddInt64(long long value)
{
    AddValue(kInt64, &value, sizeof(value));
    return *this;
}

void ScriptingArguments::AddString(const char* utf8)
{
    m_Arguments[m_Count] = scripting_string_new(utf8);
    m_Types[m_Count] = kString;
    ++m_Count;
}

void ScriptingArguments::AddString(const std::string& utf8)
{
    AddString(utf8.c_str());
}

ScriptingArguments& ScriptingArguments::AddObject(MonoObject* object)
{
    m_Arguments[m_Count] = object;
    m_Types[m_Count] = kObject;
    ++m_Count;
    return *this;
}

ScriptingArguments& ScriptingArguments::AddStruct(void* pointer)
{
    m_Arguments[m_Count] = pointer;
    m_Types[m_Count] = kStruct;
    ++m_Count;
    return *this;
}

ScriptingArguments& ScriptingArguments::AddStructCopy(const void* value, size_t size)
{
    AddValue(kStruct, value, size < sizeof(Slot) ? size : sizeof(Slot));
    return *this;
}

ScriptingArguments& ScriptingArguments::AddArray(MonoArray* array)
{
    m_Arguments[m_Count] = array;
    m_Types[m_Count] = kArray;
    ++m_Count;
    return *this;
}

bool ScriptingArguments::GetBooleanAt(int index) const { return m_Values[index].intValue == 1; }
int ScriptingArguments::GetIntAt(int index) const { return m_Values[index].intValue; }
long long ScriptingArguments::GetInt64At(int index) const { return m_Values[index].int64Value; }
float ScriptingArguments::GetFloatAt(int index) const { return m_Values[index].floatValue; }

int ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodMono method)
{
    const int parameterCount = scripting_method_get_argument_count(method);
    if (parameterCount < m_Count)
        m_Count = parameterCount;
    return parameterCount;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodMono method) const
{
    if (scripting_method_get_argument_count(method) != m_Count)
        return false;
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Types[i] != kObject || m_Arguments[i] == nullptr)
            continue;
        MonoClass* parameterClass = scripting_class_from_type(scripting_method_get_nth_argumenttype(method, i));
        MonoClass* argumentClass = scripting_object_get_class(GetObjectAt(i));
        // Base classes only: interfaces are not considered.
        bool fits = false;
        for (MonoClass* c = argumentClass; c != nullptr && !fits; c = scripting_class_get_parent(c))
            fits = c == parameterClass;
        if (!fits)
            return false;
    }
    return true;
}
