#pragma once
// Up to 10 arguments of one managed call, in the form the runtime's invoke
// takes. Holds managed references: keep it on the stack, never in native
// memory the collector cannot see. No allocation, no bounds check.

#include <string>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingArguments
{
public:
    enum { kMaxArgs = 10 };
    enum Type
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kEnum = 7,
        kInt64 = 8
    };

    ScriptingArguments();

    ScriptingArguments& AddBoolean(bool value);
    ScriptingArguments& AddInt(int value);
    ScriptingArguments& AddFloat(float value);
    void AddString(const char* utf8);
    void AddString(const std::string& utf8);
    ScriptingArguments& AddObject(MonoObject* object);
    // Passes the memory it points at: a method taking the value by
    // reference writes into it.
    ScriptingArguments& AddStruct(void* pointer);
    // A value of at most 8 bytes, copied into the argument's own slot.
    ScriptingArguments& AddStructCopy(const void* value, size_t size);
    ScriptingArguments& AddArray(MonoArray* array);
    ScriptingArguments& AddEnum(int value);
    ScriptingArguments& AddInt64(long long value);

    bool GetBooleanAt(int index) const;
    int GetIntAt(int index) const;
    long long GetInt64At(int index) const;
    float GetFloatAt(int index) const;
    MonoString* GetStringAt(int index) const { return static_cast<MonoString*>(m_Arguments[index]); }
    MonoObject* GetObjectAt(int index) const { return static_cast<MonoObject*>(m_Arguments[index]); }
    int GetTypeAt(int index) const { return m_Types[index]; }
    int GetCount() const { return m_Count; }

    void** InMonoFormat() { return m_Arguments; }
    // Drops the arguments the method does not take; returns its parameter count.
    int AdjustArgumentsToMatchMethod(ScriptingMethodMono method);
    bool CheckArgumentsAgainstMethod(ScriptingMethodMono method) const;

private:
    void AddValue(int type, const void* value, size_t size);

    union Slot
    {
        int intValue;
        float floatValue;
        long long int64Value;
        char bytes[8];
    };
    Slot m_Values[kMaxArgs];
    void* m_Arguments[kMaxArgs];
    int m_Types[kMaxArgs];
    int m_Count;
};
